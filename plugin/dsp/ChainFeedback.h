#pragma once

// One sounding chain's feedback for one sample: its wet pair from what its two delay lines gave
// (each side's wet output is the other side's line, times that side's polarity), and the input
// that goes back into the lines: the chain input plus the wet pair times the feedback gain,
// through the chain input high-pass. A plain record, so that the loop keeps it in registers.
struct ChainFeedback
{
    float* readLeft = nullptr;        // the left delay line's output
    float* readRight = nullptr;
    const float* feedback = nullptr;  // the feedback gain ramp
    const float* inLeft = nullptr;    // the chain input
    const float* inRight = nullptr;
    float* fedLeft = nullptr;         // the high-passed inputs for the lines
    float* fedRight = nullptr;
    float* wetLeft = nullptr;
    float* wetRight = nullptr;
    float phaseLeft = 1.0f;
    float phaseRight = 1.0f;
    float k = 0.0f;                   // the high-pass coefficient
    float stateLeft = 0.0f;           // the high-pass states
    float stateRight = 0.0f;

    inline void step (int i) noexcept
    {
        wet (i);
        feed (i);
    }

    // The two halves of a step: the wet pair from the reads; the lines' inputs from the wet pair.
    inline void wet (int i) noexcept
    {
        wetLeft[i] = phaseLeft * readRight[i];
        wetRight[i] = phaseRight * readLeft[i];
    }

    inline void feed (int i) noexcept
    {
        fedLeft[i] = highPass (feedback[i] * wetLeft[i] + inLeft[i], stateLeft);
        fedRight[i] = highPass (feedback[i] * wetRight[i] + inRight[i], stateRight);
    }

    inline float highPass (float x, float& state) const noexcept
    {
        const float d = (x - state) * k;
        const float lp = state + d;
        state = lp + d;
        return x - lp;
    }
};
