/*
 * Converts parameter values between plain units and 0..1, and fills the product's parameter table.
 * Both conversions take the same type and range, so for continuous types they undo each other
 * inside the range, up to rounding. A row's position in the table is its parameter index.
 */
#include "processor/AudioFXParameterDEF.h"

#include <algorithm>
#include <cmath>

float toPlain (int32_t type, float minValue, float maxValue, float normalised) noexcept
{
    switch (type)
    {
        case Linear:      return minValue + normalised * (maxValue - minValue);
        // Equal steps multiply by equal ratios: a range of 1 to 100 at 0.5 gives 10. Both ends
        // must be non-zero and of the same sign.
        case Logarithmic: return minValue * std::pow (maxValue / minValue, normalised);
        case Switch:      return normalised < switchThreshold ? minValue : maxValue; // NaN lands on max
        default:          return 0.0f;
    }
}

float toNormalised (int32_t type, float minValue, float maxValue, float plain) noexcept
{
    // A range may run downwards, as the phase rows do from 1 to -1, and std::clamp needs the
    // smaller bound first.
    const float lo = std::min (minValue, maxValue);
    const float hi = std::max (minValue, maxValue);
    // NaN would pass through std::clamp unchanged, so it is replaced by minValue, which normalises
    // to 0.
    const float v = std::isnan (plain) ? minValue : std::clamp (plain, lo, hi);

    switch (type)
    {
        // For gain at 0 dB this is (0 + 24) / 36, about 0.667. In a falling range both differences
        // change sign, so the result stays within 0..1.
        case Linear:      return (v - minValue) / (maxValue - minValue);
        case Logarithmic: return std::log (v / minValue) / std::log (maxValue / minValue);
        // Exact comparison works because clamping returns minValue itself at or beyond that end.
        // Anything else counts as on: 0.3 in a 0..1 row gives 1, although toPlain switches at 0.5.
        case Switch:      return v == minValue ? 0.0f : 1.0f;
        default:          return 0.0f;
    }
}

namespace AudioFXParameterDEF
{
namespace
{
    AudioFXParameterData row (const char* name, float def, const char* label, int32_t type,
                              float mn, float mx, float rate, int32_t smoothers, int32_t steps, int32_t decimals)
    {
        AudioFXParameterData d;
        d.defaultValue = def;
        d.name = name;
        d.label = label;
        d.inPresets = d.inHostState = d.automatable = true;
        d.metaParameter = false;
        d.type = type;
        d.minValue = mn;
        d.maxValue = mx;
        d.smoothingRate = rate;
        d.numSmoothers = smoothers;
        d.numSteps = steps;
        d.decimals = decimals;
        return d;
    }
}

DEF::DEF()
{
    numInputChannels = 2;
    numOutputChannels = 2;

    constexpr auto L = Linear;
    constexpr auto S = Switch;

    // The order must match ParameterIndex, since rows become parameters by position. Names are
    // also the attribute names in states and presets, so a renamed row no longer finds its saved
    // value. The numbers after the range are smoothing rate, smoother count, steps and decimals.
    parameters = {
        row ("gain",             0.0f,    " dB", L, -24.0f,  12.0f, 100.0f, 0, 0, 1),
        row ("tilt",             0.0f,    " dB", L,  -6.0f,   6.0f, 100.0f, 2, 0, 1),
        row ("MS",             100.0f,    " %",  L,   0.0f, 200.0f, 100.0f, 2, 0, 0),
        row ("pan",              0.0f,    "",    L,  -1.0f,   1.0f,  30.0f, 8, 0, 2),
        row ("width",          100.0f,    " %",  L,   0.0f, 100.0f,   0.0f, 0, 0, 1),
        row ("pan_delay",        0.0f,    "",    S,   0.0f,   1.0f, 100.0f, 1, 2, 1),
        row ("size",            30.0f,    " ms", L,   0.1f,  50.0f,   0.0f, 0, 0, 2),
        row ("feedback",         0.0f,    " %",  L,   0.0f,  99.0f,  10.0f, 1, 0, 1),
        // Polarity kept by default, like the right side.
        row ("phase_left",       1.0f,    "",    S,   1.0f,  -1.0f,   0.0f, 0, 2, 1),
        row ("phase_right",      1.0f,    "",    S,   1.0f,  -1.0f,   0.0f, 0, 2, 1),
        row ("LFO_frequency",    2.0f,    " Hz", L,   0.1f,  20.0f,   0.0f, 0, 0, 2),
        row ("LFO_amount",     100.0f,    " %",  L,   0.0f, 100.0f,   0.0f, 0, 0, 1),
        row ("LFO_phase_spread", 0.0f,    " %",  L,   0.0f, 100.0f,   0.0f, 0, 0, 1),
        row ("LFO_on_off",       0.0f,    "",    S,   0.0f,   1.0f,   0.0f, 0, 2, 1),
        row ("bass",             0.0f,    " %",  L,-100.0f, 100.0f,   0.0f, 0, 0, 0),
        row ("body",             0.0f,    " %",  L,-100.0f, 100.0f,   0.0f, 0, 0, 0),
        row ("presence",       -30.0f,    " %",  L,-100.0f, 100.0f,   0.0f, 0, 0, 0),
        row ("brilliance",    -100.0f,    " %",  L,-100.0f, 100.0f,   0.0f, 0, 0, 0),
        row ("Colour_on_off",    1.0f,    "",    S,   0.0f,   1.0f, 100.0f, 1, 2, 1),
        row ("dry_on_off",       1.0f,    "",    S,   0.0f,   1.0f, 100.0f, 1, 2, 1),
        row ("wet_on_off",       1.0f,    "",    S,   0.0f,   1.0f,   0.0f, 0, 2, 1),
        row ("wet_gain",        -8.0f,    " dB", L, -36.0f,  12.0f,  50.0f, 1, 0, 1),
        row ("pan_dry_bypass",   0.0f,    "",    S,   0.0f,   1.0f, 100.0f, 1, 2, 1),
        row ("pan_wet_invert",   0.0f,    "",    S,   0.0f,   1.0f, 100.0f, 1, 2, 1),
    };
}
}
