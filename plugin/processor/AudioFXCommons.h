#pragma once

#include "processor/ValueSmoother.h"

#include <atomic>
#include <memory>
#include <vector>

class PluginProcessorCommons;

// The engine interface the processor drives. The product's engine is the one implementation.
class AudioFXCommons
{
public:
    static constexpr int maxChannels = 64;
    static constexpr int maxBlockSize = 4096;

    enum PeakIndex { inputLeft = 0, inputRight = 1, outputLeft = 2, outputRight = 3 };

    AudioFXCommons();
    virtual ~AudioFXCommons();

    virtual void initStateMachine() = 0;
    virtual void updateParameters (int parameterIndex, bool init) = 0;
    virtual void setMute (bool mute) = 0;
    virtual float getTailLength();
    virtual void setSampleRate (int newSampleRate);
    virtual void resetStateMachine() = 0;
    virtual void renderAudio (int numSamples) = 0;

    // One list per parameter index, owned by the engine.
    std::vector<std::vector<std::unique_ptr<ValueSmoother>>> smoothers;
    float sampleRate = 44100.0f;
    // Written by the audio thread, read and zeroed by the editor's tick.
    std::atomic<float> peakLevels[4] {};
    int numInputChannels = 1;
    int numOutputChannels = 1;
    const float* inputs[maxChannels] {};
    float* outputs[maxChannels] {};
    std::atomic<bool> resetRequested { false };
    PluginProcessorCommons* processor = nullptr;

    // Raises a peak value to at least the magnitude given; audio thread only.
    void raisePeak (int index, float magnitude) noexcept
    {
        if (magnitude > peakLevels[index].load (std::memory_order_relaxed))
            peakLevels[index].store (magnitude, std::memory_order_relaxed);
    }

    // Reads a peak value and sets it back to 0; message thread.
    float takePeak (int index) noexcept { return peakLevels[index].exchange (0.0f, std::memory_order_relaxed); }
};
