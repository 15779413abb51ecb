#pragma once

#include "dsp/AudioBuildingBlock.h"

struct LinearInterpolatorParamType
{
    float target = 0.0f;
    float glideTime = 0.0f; // seconds; 0 or less jumps
};

// A linear glide of fixed duration towards a target. The other blocks own a few of these to glide
// their settings; the glide step is inline so they can run it per sample.
class LinearInterpolator : protected AudioBuildingBlock<LinearInterpolatorParamType>
{
public:
    // The glide time with which every building block glides its settings.
    static constexpr float settingGlideTime = 0.01f;

    LinearInterpolator() = default;
    ~LinearInterpolator() override = default;

    void changeSamplingFreq (float newSampleRate) override;
    void setParams (const LinearInterpolatorParamType* newParams) override;
    void getParams (LinearInterpolatorParamType* out) override;
    void renderSample (const float* input, float* output) override;
    void renderSampleInplace (float* buffer) override { renderSample (buffer, buffer); }
    void renderBlock (const float* input, float* output, int numSamples) override;
    void renderBlockInplace (float* buffer, int numSamples) override { renderBlock (buffer, buffer, numSamples); }
    void reset() override;

    // One glide step; the result is the new current value.
    inline float next() noexcept
    {
        current += step;
        if ((step < 0.0f && current < params.target) || (step >= 0.0f && current > params.target))
        {
            current = params.target;
            step = 0.0f;
        }
        return current;
    }

    // True when the glide rests on its target, so every further step gives the same value.
    bool isResting() const noexcept { return step == 0.0f && current == params.target; }
    float getCurrent() const noexcept { return current; }

    float sampleRate = 44100.0f;
    float current = 0.0f;
    float step = 0.0f;
    LinearInterpolatorParamType params;
};
