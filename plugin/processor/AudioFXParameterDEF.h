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
    // The parameter indices: the rows of the product's table in order, named as the rows are.
    // The same index serves the host, the engine, change records and element definitions.
    enum ParameterIndex : int32_t
    {
        gain = 0,
        tilt,
        MS,
        pan,
        width,
        pan_delay,
        size,
        feedback,
        phase_left,
        phase_right,
        LFO_frequency,
        LFO_amount,
        LFO_phase_spread,
        LFO_on_off,
        bass,
        body,
        presence,
        brilliance,
        Colour_on_off,
        dry_on_off,
        wet_on_off,
        wet_gain,
        pan_dry_bypass,
        pan_wet_invert,
        numParameters
    };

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
