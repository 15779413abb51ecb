#pragma once

#include "processor/AudioFXCommons.h"

// A minimal engine: copies input to output (mono input to both sides) and raises the peaks.
class PassThroughFX : public AudioFXCommons
{
public:
    void initStateMachine() override {}
    void updateParameters (int, bool) override {}
    void setMute (bool shouldMute) override { muted.store (shouldMute); }
    void resetStateMachine() override { resetRequested.store (false); }
    void renderAudio (int numSamples) override;

private:
    std::atomic<bool> muted { false };
};
