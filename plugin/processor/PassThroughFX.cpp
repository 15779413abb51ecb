/*
 * Copies input to output and raises the peaks, after taking any pending reset. Input is measured
 * before anything is written, because both may point into the same buffer. Muting is read once per
 * block.
 */
#include "processor/PassThroughFX.h"

#include <algorithm>
#include <cmath>

void PassThroughFX::renderAudio (int n)
{
    if (resetRequested.load())
        resetStateMachine();

    const bool silent = muted.load();
    const int ins = std::min (numInputChannels, 2);
    const int outs = std::min (numOutputChannels, maxChannels);
    for (int ch = 0; ch < std::min (ins, 2); ++ch)
    {
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (inputs[ch][i]));
        raisePeak (inputLeft + ch, peak);
    }
    for (int ch = 0; ch < outs; ++ch)
    {
        // Mono input feeds both sides: with ins = 1, channel 1 reads inputs[0].
        const float* in = ins > 0 ? inputs[std::min (ch, ins - 1)] : nullptr;
        float* out = outputs[ch];
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            out[i] = (in == nullptr || silent) ? 0.0f : in[i];
            peak = std::max (peak, std::abs (out[i]));
        }
        if (ch < 2)
            raisePeak (outputLeft + ch, peak);
    }
}
