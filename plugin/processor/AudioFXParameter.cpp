#include "processor/AudioFXParameter.h"

#include "processor/PluginProcessorCommons.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

AudioFXParameter::AudioFXParameter (PluginProcessorCommons* owner, const AudioFXParameterData& row)
    : juce::AudioProcessorParameterWithID (juce::ParameterID { row.name, 1 }, row.name,
                                           juce::AudioProcessorParameterWithIDAttributes()
                                               .withLabel (row.label)
                                               .withAutomatable (row.automatable)
                                               .withMeta (row.metaParameter)),
      processor (owner),
      name (row.name),
      label (row.label),
      inPresets (row.inPresets),
      automatable (row.automatable),
      metaParameter (row.metaParameter),
      inHostState (row.inHostState),
      type (row.type),
      minValue (row.minValue),
      maxValue (row.maxValue),
      defaultNormalisedValue (toNormalised (row.type, row.minValue, row.maxValue, row.defaultValue)),
      numSteps (row.numSteps),
      decimals (row.decimals),
      plainValue (row.defaultValue),
      normalisedValue (defaultNormalisedValue),
      textValue (std::make_shared<const juce::String>())
{
}

AudioFXParameter::~AudioFXParameter() = default;

float AudioFXParameter::getValue() const
{
    return normalisedValue.load (std::memory_order_relaxed);
}

void AudioFXParameter::setValue (float v)
{
    if (! isAutomatable())
        return;

    // Hosts and project files are outside input: a value that is not a number changes nothing,
    // and anything else is held to the normalised range.
    if (! std::isfinite (v))
        return;
    v = std::clamp (v, 0.0f, 1.0f);

    // Each field is stored once, with its final value: a reader on another thread never sees a
    // switch between its two positions.
    switch (type)
    {
        case Switch:
        {
            const bool on = ! (v < switchThreshold);
            plainValue.store (on ? maxValue : minValue, std::memory_order_relaxed);
            normalisedValue.store (on ? 1.0f : 0.0f, std::memory_order_relaxed);
            break;
        }
        case Logarithmic:
        case Linear:
            plainValue.store (toPlain (type, minValue, maxValue, v), std::memory_order_relaxed);
            normalisedValue.store (v, std::memory_order_relaxed);
            break;
        default:
            normalisedValue.store (v, std::memory_order_relaxed);
            break;
    }
    // Last, so the engine that sees the flag also sees the values; then the processor's note
    // that a flag is up, which spares the engine a look at every flag in every block.
    changed.store (true, std::memory_order_release);
    if (processor != nullptr)
        processor->noteParameterChange();
}

float AudioFXParameter::getDefaultValue() const
{
    return defaultNormalisedValue;
}

juce::String AudioFXParameter::getName (int maximumStringLength) const
{
    if (maximumStringLength <= 0)
        return {};
    return name.substring (0, maximumStringLength);
}

juce::String AudioFXParameter::getLabel() const
{
    return label;
}

int AudioFXParameter::getNumSteps() const
{
    return numSteps == 0 ? juce::AudioProcessor::getDefaultNumParameterSteps() : numSteps;
}

namespace ParameterText
{
juce::String formatGeneral (float value)
{
    // As printf's %g: six significant digits.
    constexpr int significantDigits = 6;
    char buffer[64];
    const auto res = std::to_chars (buffer, buffer + sizeof (buffer) - 1, static_cast<double> (value),
                                    std::chars_format::general, significantDigits);
    *res.ptr = '\0';
    return juce::String (buffer);
}

Parsed parseLeadingNumber (const juce::String& text, double& result)
{
    const auto utf8 = text.toStdString();
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;

    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = (*p == '-');
        ++p;
    }
    if (p < end && (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N'))
        return Parsed::notFinite;
    // Only plain decimal numbers: no hexadecimal forms.
    if (p >= end || ! ((*p >= '0' && *p <= '9') || *p == '.'))
        return Parsed::none;

    double v = 0.0;
    const auto res = std::from_chars (p, end, v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range || (res.ec == std::errc() && ! std::isfinite (v)))
        return Parsed::notFinite;
    if (res.ec != std::errc())
        return Parsed::none;
    result = negative ? -v : v;
    return Parsed::number;
}
}

juce::String AudioFXParameter::getText (float v, int) const
{
    if (type == Switch)
        return v < switchThreshold ? "Off" : "On";
    if (type != Linear && type != Logarithmic)
        return {};

    const float plain = toPlain (type, minValue, maxValue, v);
    const float scale = std::pow (10.0f, static_cast<float> (decimals));
    // Adding 0 turns a negative zero positive: a value just under 0 reads "0 dB", not "-0 dB".
    const float rounded = std::round (plain * scale) / scale + 0.0f;

    const juce::String text = ParameterText::formatGeneral (rounded);
    const int dot = text.indexOfChar ('.');
    juce::String result = dot < 0 ? text : text.substring (0, dot);
    if (dot >= 0 && decimals > 0)
    {
        // The fraction of a %g text never carries an exponent part here: rounding to a few
        // decimals keeps values in the fixed range.
        const juce::String fraction = text.substring (dot + 1);
        if (fraction.containsAnyOf ("123456789"))
            result << "." << fraction.substring (0, decimals);
    }
    return result + label;
}

float AudioFXParameter::getValueForText (const juce::String& text) const
{
    switch (type)
    {
        case Switch:
            return text == "On" ? 1.0f : 0.0f;
        case Linear:
        case Logarithmic:
        {
            double number = 0.0;
            const auto parsed = ParameterText::parseLeadingNumber (text, number);
            // A non-finite number leaves the value where it is; no number at all reads as 0.
            if (parsed == ParameterText::Parsed::notFinite)
                return getValue();
            if (parsed == ParameterText::Parsed::none)
                number = 0.0;
            const float n = toNormalised (type, minValue, maxValue, static_cast<float> (number));
            return std::clamp (n, 0.0f, 1.0f);
        }
        default:
            return 0.0f;
    }
}

bool AudioFXParameter::isAutomatable() const
{
    return automatable;
}

bool AudioFXParameter::isMetaParameter() const
{
    return metaParameter;
}

juce::String AudioFXParameter::getTextValue() const
{
    return *std::atomic_load (&textValue);
}

void AudioFXParameter::setTextValue (const juce::String& newText)
{
    std::atomic_store (&textValue, std::make_shared<const juce::String> (newText));
}

