#include "processor/PluginProcessorCommons.h"

#include "processor/PresetManager.h"
#include "processor/StateManager.h"

#include <algorithm>

juce::AudioProcessor::BusesProperties PluginProcessorCommons::makeBuses (const AudioFXParameterDEF::DEFCommons& table)
{
    BusesProperties buses;
    if (table.numInputChannels > 0)
        buses = buses.withInput ("Input", juce::AudioChannelSet::canonicalChannelSet (table.numInputChannels), true);
    if (table.numOutputChannels > 0)
        buses = buses.withOutput ("Output", juce::AudioChannelSet::canonicalChannelSet (table.numOutputChannels), true);
    return buses;
}

PluginProcessorCommons::PluginProcessorCommons (AudioFXCommons* engine, AudioFXParameterDEF::DEFCommons* table)
    : juce::AudioProcessor (makeBuses (*table)),
      parameterDefinitions (table),
      audioFX (engine)
{
    audioFX->processor = this;

    const auto& rows = parameterDefinitions->parameters;
    parameterObjects.reserve (rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        auto* parameter = new AudioFXParameter (this, row);
        addParameter (parameter);
        parameterObjects.push_back (parameter);

        auto& list = audioFX->smoothers.emplace_back();
        for (int s = 0; s < row.numSmoothers; ++s)
        {
            auto smoother = std::make_unique<ValueSmoother>();
            smoother->rate = row.smoothingRate;
            smoother->sampleRate = audioFX->sampleRate;
            list.push_back (std::move (smoother));
        }
        audioFX->updateParameters ((int) i, true);
    }

    audioFX->initStateMachine();
}

PluginProcessorCommons::~PluginProcessorCommons()
{
    bypassBuffer.setSize (0, 0);
    audioFX.reset();
    parameterDefinitions.reset();
    stateManager.reset();
    presetManager.reset();
}

void PluginProcessorCommons::prepareToPlay (double sampleRate, int)
{
    audioFX->numInputChannels = getTotalNumInputChannels();
    audioFX->numOutputChannels = getTotalNumOutputChannels();
    audioFX->resetRequested.store (true);

    const int outputs = std::min (getTotalNumOutputChannels(), AudioFXCommons::maxChannels);
    if (bypassBuffer.getNumChannels() != outputs || bypassBuffer.getNumSamples() != AudioFXCommons::maxBlockSize)
        bypassBuffer.setSize (outputs, AudioFXCommons::maxBlockSize, false, false, true);

    crossfadeLength = static_cast<int32_t> (sampleRate) / 10;
    // A plug-in that is bypassed when the host prepares again stays dry instead of fading the
    // wet signal out once more.
    crossfadePosition = (lastBlockBypassed && ! firstBlock) ? 0 : crossfadeLength;
}

void PluginProcessorCommons::releaseResources()
{
}

void PluginProcessorCommons::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void PluginProcessorCommons::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void PluginProcessorCommons::process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    const int inputs = std::min (getTotalNumInputChannels(), AudioFXCommons::maxChannels);
    const int outputs = std::min (getTotalNumOutputChannels(), AudioFXCommons::maxChannels);
    // A host that renders without preparing, or hands over fewer channels than the layout has,
    // gets its buffer back untouched rather than a read past the end.
    if (buffer.getNumChannels() < std::max (inputs, outputs)
        || bypassBuffer.getNumChannels() < outputs
        || bypassBuffer.getNumSamples() < AudioFXCommons::maxBlockSize)
        return;

    const double rate = getSampleRate();
    if (rate != lastSampleRate)
    {
        lastSampleRate = rate;
        audioFX->setSampleRate (static_cast<int> (rate));
    }

    if (firstBlock)
    {
        firstBlock = false;
        crossfadePosition = bypassed ? crossfadeLength : 0;
    }
    lastBlockBypassed = bypassed;

    for (int offset = 0; offset < n; offset += AudioFXCommons::maxBlockSize)
        processPiece (buffer, offset, std::min (AudioFXCommons::maxBlockSize, n - offset), bypassed);
}

void PluginProcessorCommons::processPiece (juce::AudioBuffer<float>& buffer, int offset, int n, bool bypassed) noexcept
{
    const int inputs = std::min (getTotalNumInputChannels(), AudioFXCommons::maxChannels);
    const int outputs = std::min (getTotalNumOutputChannels(), AudioFXCommons::maxChannels);

    for (int ch = 0; ch < inputs; ++ch)
        audioFX->inputs[ch] = buffer.getReadPointer (ch, offset);

    const bool fading = bypassed ? crossfadePosition > 0 : crossfadePosition < crossfadeLength;
    const bool intoScratch = bypassed || fading;
    for (int ch = 0; ch < outputs; ++ch)
        audioFX->outputs[ch] = intoScratch ? bypassBuffer.getWritePointer (ch) : buffer.getWritePointer (ch, offset);

    audioFX->renderAudio (n);

    if (fading)
    {
        mix (buffer, offset, n, bypassed ? -1 : 1);
    }
    else if (bypassed && inputs == 1 && outputs == 2)
    {
        buffer.copyFrom (1, offset, buffer, 0, offset, n);
    }
}

void PluginProcessorCommons::mix (juce::AudioBuffer<float>& buffer, int offset, int n, int direction) noexcept
{
    const int inputs = getTotalNumInputChannels();
    const int outputs = std::min (getTotalNumOutputChannels(), AudioFXCommons::maxChannels);
    const int32_t p0 = crossfadePosition;
    const float length = static_cast<float> (crossfadeLength);

    auto mixChannel = [&] (const float* dry, const float* wet, float* out)
    {
        int32_t position = p0;
        for (int i = 0; i < n; ++i)
        {
            position = direction > 0 ? std::min (position + 1, crossfadeLength) : std::max (position - 1, 0);
            const float g = static_cast<float> (position) / length;
            out[i] = (1.0f - g) * dry[i] + g * wet[i];
        }
    };

    if (inputs == 1 && outputs == 2)
    {
        // Right first: both sides take their dry signal from channel 0, which the left mix overwrites.
        mixChannel (buffer.getReadPointer (0, offset), bypassBuffer.getReadPointer (1), buffer.getWritePointer (1, offset));
        mixChannel (buffer.getReadPointer (0, offset), bypassBuffer.getReadPointer (0), buffer.getWritePointer (0, offset));
    }
    else
    {
        for (int ch = 0; ch < outputs; ++ch)
            mixChannel (buffer.getReadPointer (ch, offset), bypassBuffer.getReadPointer (ch), buffer.getWritePointer (ch, offset));
    }

    crossfadePosition = direction > 0 ? std::min (p0 + n, crossfadeLength) : std::max (p0 - n, 0);
}

void PluginProcessorCommons::getStateInformation (juce::MemoryBlock&)
{
}

void PluginProcessorCommons::setStateInformation (const void*, int)
{
}
