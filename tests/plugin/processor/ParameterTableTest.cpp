/*
 * Pins down the parameter table and the two conversion functions that work on its ranges. Row
 * order, names, defaults and smoother counts are compared with literal lists, so a moved or edited
 * row shows up as a failure at its index. The helpers norm and plain look up a row by name and
 * pass its type and range to toNormalised and toPlain, while the last test calls those functions
 * with ranges of its own.
 */
#include "processor/AudioFXParameterDEF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
const AudioFXParameterDEF::DEF table;

// Returns a reference into the table, which lives as long as the program. An unknown name throws.
const AudioFXParameterData& row (const char* name)
{
    for (const auto& r : table.parameters)
        if (r.name == name)
            return r;
    throw std::runtime_error ("no row");
}

float norm (const char* name, float plain)
{
    const auto& r = row (name);
    return toNormalised (r.type, r.minValue, r.maxValue, plain);
}

float plain (const char* name, float normalised)
{
    const auto& r = row (name);
    return toPlain (r.type, r.minValue, r.maxValue, normalised);
}
}

TEST (ParameterTable, ShapeAndInvariants)
{
    EXPECT_EQ (table.numInputChannels, 2);
    EXPECT_EQ (table.numOutputChannels, 2);
    // ASSERT rather than EXPECT: with another size the checks below would only add noise.
    ASSERT_EQ (table.parameters.size(), 24u);

    std::set<juce::String> names;
    for (const auto& r : table.parameters)
    {
        SCOPED_TRACE (r.name);
        EXPECT_TRUE (names.insert (r.name).second) << "duplicate name";
        EXPECT_NE (r.minValue, r.maxValue);
        // A range may be reversed, as phase_right is with 1 to -1, so the bounds are ordered
        // before the default is compared with them.
        EXPECT_GE (r.defaultValue, std::min (r.minValue, r.maxValue));
        EXPECT_LE (r.defaultValue, std::max (r.minValue, r.maxValue));
        EXPECT_TRUE (r.inPresets && r.inHostState && r.automatable && ! r.metaParameter);
        if (r.type == Switch)
        {
            EXPECT_TRUE (r.defaultValue == r.minValue || r.defaultValue == r.maxValue);
            EXPECT_EQ (r.numSteps, 2);
        }
        // The stored default must survive the round trip through the normalised form.
        const float n = toNormalised (r.type, r.minValue, r.maxValue, r.defaultValue);
        EXPECT_NEAR (toPlain (r.type, r.minValue, r.maxValue, n), r.defaultValue, 1e-4f);
    }
}

TEST (ParameterTable, RowsInIndexOrder)
{
    const char* expected[] = { "gain", "tilt", "MS", "pan", "width", "pan_delay", "size", "feedback",
                               "phase_left", "phase_right", "LFO_frequency", "LFO_amount", "LFO_phase_spread",
                               "LFO_on_off", "bass", "body", "presence", "brilliance", "Colour_on_off",
                               "dry_on_off", "wet_on_off", "wet_gain", "pan_dry_bypass", "pan_wet_invert" };
    const float normalisedDefaults[] = { 0.6666667f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.5991983f, 0.0f, 0.0f, 0.0f,
                                         0.0954774f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.35f, 0.0f, 1.0f, 1.0f, 1.0f,
                                         0.5833333f, 0.0f, 0.0f };
    // These lists run parallel to expected; a new row needs an entry at the same index in all
    // three.
    const int smootherCounts[] = { 0, 2, 2, 8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1 };
    for (size_t i = 0; i < 24; ++i)
    {
        const auto& r = table.parameters[i];
        SCOPED_TRACE (expected[i]);
        EXPECT_EQ (r.name, expected[i]);
        EXPECT_NEAR (toNormalised (r.type, r.minValue, r.maxValue, r.defaultValue), normalisedDefaults[i], 1e-6f);
        EXPECT_EQ (r.numSmoothers, smootherCounts[i]);
    }
}

TEST (ParameterTable, Conversions)
{
    struct Case { const char* name; bool toNorm; float in; float out; };
    // The two directions treat outside input differently. toNormalised clamps first: phase_right 5
    // becomes 1, its minimum, and gives 0. toPlain does not clamp: gain 1.5 gives -24 + 1.5 * 36 =
    // 30. For switches, a plain value other than the minimum becomes 1, so LFO_on_off 0.3 gives 1,
    // whereas in the normalised form the threshold is 0.5.
    const Case cases[] = {
        { "pan", true, 0.0f, 0.5f },
        { "pan", true, 1.5f, 1.0f },
        { "size", true, 0.0f, 0.0f },
        { "phase_right", true, 1.0f, 0.0f },
        { "phase_right", true, -1.0f, 1.0f },
        { "phase_right", true, 0.0f, 1.0f },
        { "phase_right", true, 5.0f, 0.0f },
        { "LFO_on_off", true, 0.0f, 0.0f },
        { "LFO_on_off", true, 0.3f, 1.0f },
        { "LFO_on_off", true, 0.5f, 1.0f },
        { "LFO_on_off", true, 1.0f, 1.0f },
        { "LFO_on_off", false, 0.49f, 0.0f },
        { "LFO_on_off", false, 0.5f, 1.0f },
        { "LFO_on_off", false, std::nanf (""), 1.0f },
        { "phase_left", false, 0.0f, 1.0f },
        { "phase_left", false, 1.0f, -1.0f },
        { "wet_gain", false, 0.5833333f, -8.0f },
        { "gain", false, 1.5f, 30.0f }, // not clamped
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.toNorm ? " toNormalised " : " toPlain ") + juce::String (c.in));
        const float got = c.toNorm ? norm (c.name, c.in) : plain (c.name, c.in);
        EXPECT_NEAR (got, c.out, 2e-6f);
    }
}

TEST (ParameterTable, LogarithmicMapping)
{
    // Halfway on a logarithmic range is the geometric mean of its ends, here sqrt (20 * 20000) =
    // 632.46, and not the arithmetic mean of 10010.
    EXPECT_NEAR (toPlain (Logarithmic, 20.0f, 20000.0f, 0.5f), std::sqrt (20.0f * 20000.0f), 1e-2f);
    EXPECT_NEAR (toNormalised (Logarithmic, 20.0f, 20000.0f, 632.455532f), 0.5f, 1e-6f);
    EXPECT_EQ (toNormalised (Logarithmic, 20.0f, 20000.0f, 1.0f), 0.0f); // clamped first
    // The Text type has no numeric position and gives 0 for a value inside the range too.
    EXPECT_EQ (toNormalised (Text, 0.0f, 1.0f, 0.7f), 0.0f);
}
