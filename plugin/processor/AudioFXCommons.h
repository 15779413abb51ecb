#pragma once

#include "processor/Peak.h"
#include "processor/ValueSmoother.h"

#include <atomic>
#include <memory>
#include <vector>

class PluginProcessorCommons;

// The engine interface the processor drives. The product's engine is the one implementation.
// Each operation says which thread may call it; what the editor reads (sample rate, channel
// counts, peaks) is reached through the readers below, never through the fields.
class AudioFXCommons
{
public:
    static constexpr int maxChannels = 64;
    static constexpr int maxBlockSize = 4096;

    AudioFXCommons();
    virtual ~AudioFXCommons();

    // Message thread, once, during the processor's construction.
    virtual void initStateMachine() = 0;
    // With init true: message thread, during construction. With init false: audio thread, from
    // the engine's own start of a block.
    virtual void updateParameters (int parameterIndex, bool init) = 0;
    // Message thread, while the audio thread may be rendering; the engine hands the request over.
    virtual void setMute (bool mute) = 0;
    // Any thread: reads parameter values only.
    virtual float getTailLength();
    // Audio thread, right before a block, whenever the host's rate differs from the last one.
    virtual void setSampleRate (int newSampleRate);
    // Audio thread, from renderAudio.
    virtual void resetStateMachine() = 0;
    // Audio thread.
    virtual void renderAudio (int numSamples) = 0;

    // The host's preparation thread (prepare, a changed bus layout) while no audio runs.
    void numChannelsChanged (int numInputs, int numOutputs) noexcept
    {
        numInputChannels.store (numInputs, std::memory_order_relaxed);
        numOutputChannels.store (numOutputs, std::memory_order_relaxed);
    }

    // Any thread.
    int getNumInputChannels() const noexcept { return numInputChannels.load (std::memory_order_relaxed); }
    int getNumOutputChannels() const noexcept { return numOutputChannels.load (std::memory_order_relaxed); }
    float getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    // Any thread (the editor's tick): a peak value (Peak::Index), and one read and set back to 0.
    float getPeak (int index) const noexcept { return peakLevels[index].load (std::memory_order_relaxed); }
    float takePeak (int index) noexcept { return peakLevels[index].exchange (0.0f, std::memory_order_relaxed); }

    // Any thread (the editor's tick): how far the LFO moved the delays of one side (0 left, 1
    // right) in the last block; 0 while it is off.
    float getLfoDisplacement (int side) const noexcept { return lfoDisplacement[side & 1].load (std::memory_order_relaxed); }

    // One list per parameter index; the processor's constructor fills it, the engine owns it.
    std::vector<std::vector<std::unique_ptr<ValueSmoother>>> smoothers;
    // Written by the processor on the audio thread before every renderAudio.
    const float* inputs[maxChannels] {};
    float* outputs[maxChannels] {};
    // Raised from any thread; the engine clears it on the audio thread.
    std::atomic<bool> resetRequested { false };
    PluginProcessorCommons* processor = nullptr;

protected:
    // Audio thread: raises a peak value to at least the magnitude given.
    void raisePeak (int index, float magnitude) noexcept
    {
        if (magnitude > peakLevels[index].load (std::memory_order_relaxed))
            peakLevels[index].store (magnitude, std::memory_order_relaxed);
    }

    // Audio thread: the LFO movement of one side in the block just rendered.
    void publishLfoDisplacement (int side, float displacement) noexcept
    {
        lfoDisplacement[side & 1].store (displacement, std::memory_order_relaxed);
    }

    // Audio thread: copies one peak value into another (a mono side shows what the other does).
    void copyPeak (int from, int to) noexcept
    {
        peakLevels[to].store (peakLevels[from].load (std::memory_order_relaxed), std::memory_order_relaxed);
    }

    // The rate changes on the audio thread only (setSampleRate), the channel counts on the
    // host's preparing thread (numChannelsChanged); read anywhere.
    std::atomic<float> sampleRate { 44100.0f };
    std::atomic<int> numInputChannels { 1 };
    std::atomic<int> numOutputChannels { 1 };

private:
    // Written by the audio thread, read (the peaks also zeroed) by the editor's tick.
    std::atomic<float> peakLevels[Peak::count] {};
    std::atomic<float> lfoDisplacement[2] {};
};
