/*
 * Gives engines a default zero tail and passes a changed sample rate on to every smoother.
 */
#include "processor/AudioFXCommons.h"

AudioFXCommons::AudioFXCommons() = default;
AudioFXCommons::~AudioFXCommons() = default;

float AudioFXCommons::getTailLength()
{
    return 0.0f;
}

void AudioFXCommons::setSampleRate (int newSampleRate)
{
    const float rate = static_cast<float> (newSampleRate);
    if (rate != getSampleRate())
    {
        sampleRate.store (rate, std::memory_order_relaxed);
        for (auto& list : smoothers)
            for (auto& s : list)
                s->sampleRate = rate;
    }
    // Outside the rate check, so a call with the same rate still requests a reset.
    resetRequested.store (true);
}
