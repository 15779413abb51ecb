#pragma once

#include "processor/AudioFXParameterDEF.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

class PluginProcessorCommons;

// The host-visible parameter built from one table row. Value fields are lock-free atomics so the
// host, the editor and the audio thread can all touch them without waiting on one another.
// It carries its name as its parameter ID: LV2 hosts key parameters by ID, and index-based IDs
// collide once the wrapper turns them into Turtle names.
class AudioFXParameter : public juce::AudioProcessorParameterWithID
{
public:
    AudioFXParameter (PluginProcessorCommons* owner, const AudioFXParameterData& row);
    ~AudioFXParameter() override;

    // The name length asked for where the name is an attribute name of states and presets.
    static constexpr int attributeNameLength = 128;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;

    // The text of a Text parameter; replaced as a whole, readers get their own copy.
    juce::String getTextValue() const;
    void setTextValue (const juce::String& newText);

    // Takes the changed flag: clears it and answers whether it was up. Audio thread.
    // A plain load first: the locked exchange runs only for a flag that is up.
    bool takeChanged() noexcept
    {
        return changed.load (std::memory_order_relaxed) && changed.exchange (false, std::memory_order_acq_rel);
    }

    // The plain value as last set (not clamped). Any thread.
    float getPlainValue() const noexcept { return plainValue.load (std::memory_order_relaxed); }

    // Plain value clamped into the row's range; what the engine should read (inline: the engine
    // reads a few in every block).
    float getClampedPlainValue() const noexcept
    {
        const float v = plainValue.load (std::memory_order_relaxed);
        const float lo = std::min (minValue, maxValue);
        const float hi = std::max (minValue, maxValue);
        return std::isfinite (v) ? std::clamp (v, lo, hi) : (type == Switch ? minValue : std::clamp (0.0f, lo, hi));
    }

    PluginProcessorCommons* processor;
    const juce::String name;
    const juce::String label;
    const bool inPresets;
    const bool automatable;
    const bool metaParameter;
    const bool inHostState;
    const int32_t type;
    const float minValue;
    const float maxValue;
    const float defaultNormalisedValue;
    const int32_t numSteps;
    const int32_t decimals;

private:
    // Written by setValue and read anywhere: the plain value first, then the normalised one,
    // then the changed flag that the engine takes at the start of a block.
    std::atomic<float> plainValue;
    std::atomic<float> normalisedValue;
    std::atomic<bool> changed { false };
    std::shared_ptr<const juce::String> textValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFXParameter)
};

namespace ParameterText
{
    // Formats like printf's %g with six significant digits, independent of the process locale.
    juce::String formatGeneral (float value);

    enum class Parsed { number, none, notFinite };

    // Reads a decimal number from the start of text (blanks skipped, trailing units ignored).
    Parsed parseLeadingNumber (const juce::String& text, double& result);
}
