#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// How a parameter maps between its plain value (parameter units) and its normalised value (0..1).
enum AudioFXParameterType : int32_t
{
    Linear = 0,
    Logarithmic = 1,
    Switch = 2,
    Text = 3
};

// A switch's normalised value at and above which it is on (a value that is not a number too).
constexpr float switchThreshold = 0.5f;

// Normalised -> plain. Not clamped: values outside 0..1 extrapolate for the continuous types.
float toPlain (int32_t type, float minValue, float maxValue, float normalised) noexcept;

// Plain -> normalised, after clamping the plain value into the row's range.
float toNormalised (int32_t type, float minValue, float maxValue, float plain) noexcept;

// One row of the parameter table.
struct AudioFXParameterData
{
    float defaultValue = 0.0f;
    juce::String name;
    juce::String label;
    bool inPresets = true;
    bool inHostState = true;
    bool automatable = true;
    bool metaParameter = false;
    int32_t type = Linear;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float smoothingRate = 0.0f;
    int32_t numSmoothers = 0;
    int32_t numSteps = 0;
    int32_t decimals = 0;
};

namespace AudioFXParameterDEF
{
    // Channel configuration and the rows in parameter-index order.
    struct DEFCommons
    {
        int16_t numInputChannels = 0;
        int16_t numOutputChannels = 0;
        std::vector<AudioFXParameterData> parameters;
    };

    // The product's table: stereo in, stereo out, 24 rows.
    struct DEF : DEFCommons
    {
        DEF();
    };
}
