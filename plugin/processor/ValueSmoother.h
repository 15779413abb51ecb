#pragma once

// A linear ramp toward a target. A ramp from any value to a new target takes sampleRate / rate
// samples; a rate of 0 freezes the smoother.
struct ValueSmoother
{
    float rate = 0.0f;
    float sampleRate = 44100.0f;
    float current = 0.0f;
    float step = 0.0f;
    float target = 0.0f;

    void setTarget (float value, bool jump) noexcept;

    // Writes exactly n ramp values into out. Real-time safe.
    void getSmoothedValueBlock (float* out, int n) noexcept;
};
