/*
 * Checks a single AudioFXParameter, built with a null first argument from rows of the parameter
 * table, through its values, texts, names and change flag. Most tests fetch a parameter by row
 * name through a shared helper and then compare the normalised 0 to 1 value, the plain value in
 * the row's own units, or the text made from it. Each test builds its own objects, so a value or
 * flag set in one cannot leak into another. The last test runs a second thread against the text
 * value.
 */
#include "processor/AudioFXParameter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <atomic>
#include <limits>
#include <thread>

namespace
{
const AudioFXParameterDEF::DEF table;

// Looks the row up by name. An unknown name throws instead of returning null, so callers use the
// result without checking it.
std::unique_ptr<AudioFXParameter> make (const char* name)
{
    for (const auto& r : table.parameters)
        if (r.name == name)
            return std::make_unique<AudioFXParameter> (nullptr, r);
    throw std::runtime_error ("no row");
}

// Restores the numeric locale a test switched to.
struct NumericLocale
{
    // The members are initialised in declaration order, so the old name is read before the switch.
    // It is copied into a string because a later setlocale call may overwrite the buffer it
    // returned. A failed switch returns null and leaves the locale as it was.
    explicit NumericLocale (const char* name) : old (std::setlocale (LC_NUMERIC, nullptr)), active (std::setlocale (LC_NUMERIC, name) != nullptr) {}
    ~NumericLocale() { std::setlocale (LC_NUMERIC, old.c_str()); }
    std::string old;
    bool active;
};
}

TEST (ParameterObject, FreshObjectHoldsDefault)
{
    for (const auto& r : table.parameters)
    {
        AudioFXParameter p (nullptr, r);
        SCOPED_TRACE (r.name);
        EXPECT_EQ (p.getDefaultValue(), p.getValue());
        EXPECT_EQ (p.getPlainValue(), r.defaultValue);
        // Construction alone must not count as a change.
        EXPECT_FALSE (p.takeChanged());
        EXPECT_EQ (p.getNumSteps(), r.type == Switch ? 2 : 2147483647);
    }
}

TEST (ParameterObject, SetValue)
{
    struct Case { const char* name; float in; float normalised; float plain; };
    // A switch snaps to an end, so 0.3 becomes 0 and 0.5 already becomes 1. The plain value of a
    // switch need not be 0 or 1: phase_right gives -1 when on. For gain, which runs from -24 to
    // 12, 0.5 gives -24 + 0.5 * 36 = -6.
    const Case cases[] = {
        { "LFO_on_off", 0.3f, 0.0f, 0.0f },
        { "LFO_on_off", 0.5f, 1.0f, 1.0f },
        { "phase_right", 1.0f, 1.0f, -1.0f },
        { "gain", 0.5f, 0.5f, -6.0f },
        // Outside input is held to the range.
        { "pan", 1.2f, 1.0f, 1.0f },
        { "pan", -3.0f, 0.0f, -1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.in));
        auto p = make (c.name);
        p->setValue (c.in);
        EXPECT_EQ (p->getValue(), c.normalised);
        EXPECT_NEAR (p->getPlainValue(), c.plain, 1e-6f);
        EXPECT_TRUE (p->takeChanged());
        // Taking the flag clears it, so one change is reported once.
        EXPECT_FALSE (p->takeChanged());
    }
}

TEST (ParameterObject, NonFiniteValuesAreRefused)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        for (const char* name : { "gain", "LFO_on_off" })
        {
            auto p = make (name);
            const float before = p->getValue();
            p->setValue (bad);
            EXPECT_EQ (p->getValue(), before) << name;
            EXPECT_FALSE (p->takeChanged()) << name;
        }
    }
}

TEST (ParameterObject, NonAutomatableIgnoresSetValue)
{
    // A copy of the row, since the table is const and shared by the tests.
    AudioFXParameterData r = table.parameters[0];
    r.automatable = false;
    AudioFXParameter p (nullptr, r);
    p.setValue (0.1f);
    EXPECT_EQ (p.getValue(), p.getDefaultValue());
    EXPECT_EQ (p.getPlainValue(), r.defaultValue);
    EXPECT_FALSE (p.takeChanged());
}

TEST (ParameterObject, TextFormatting)
{
    struct Case { const char* name; float normalised; const char* text; };
    // Whole numbers are shown without decimals, and the unit follows the number. Gain at 0.1 is
    // -24 + 3.6 = -20.4. Switches give On or Off whatever their plain values are.
    const Case cases[] = {
        { "gain", 0.5f, "-6 dB" },
        { "gain", 0.1f, "-20.4 dB" },
        { "gain", 0.6666667f, "0 dB" },
        { "MS", 0.5f, "100 %" },
        { "pan", 0.75f, "0.5" },
        { "pan", 0.5f, "0" },
        { "size", 0.5991983f, "30 ms" },
        { "size", 0.0f, "0.1 ms" },
        { "LFO_frequency", 0.0f, "0.1 Hz" },
        { "wet_gain", 0.5833333f, "-8 dB" },
        { "phase_right", 1.0f, "On" },
        { "phase_right", 0.0f, "Off" },
        { "LFO_on_off", 0.5f, "On" },
    };
    for (const auto& c : cases)
    {
        auto p = make (c.name);
        EXPECT_EQ (p->getText (c.normalised, 1024), juce::String (c.text)) << c.name << " " << c.normalised;
    }
}

TEST (ParameterObject, TextParsing)
{
    struct Case { const char* name; const char* text; float normalised; };
    // Numbers may have leading spaces, a plus sign, an exponent or a trailing unit: "1e1 dB" is
    // 10, so (10 + 24) / 36. Switch text must match "On" exactly, including case and spaces; the
    // other texts here read as off.
    const Case cases[] = {
        { "gain", "-6 dB", 0.5f },
        { "gain", "  -6", 0.5f },
        { "gain", "+12", 1.0f },
        { "gain", "abc", 0.6666667f }, // no number reads as 0
        { "gain", "1e1 dB", 34.0f / 36.0f },
        { "gain", "100", 1.0f },        // held to the range
        { "gain", "-1000", 0.0f },
        { "pan", ".5", 0.75f },
        { "LFO_on_off", "On", 1.0f },
        { "LFO_on_off", "on", 0.0f },
        { "LFO_on_off", " On", 0.0f },
    };
    for (const auto& c : cases)
    {
        auto p = make (c.name);
        EXPECT_NEAR (p->getValueForText (c.text), c.normalised, 1e-6f) << c.name << " '" << c.text << "'";
    }

    // A number that is not finite leaves the value where it is.
    auto p = make ("gain");
    // 0.25 differs from both range ends and from the 0.6666667 that a text read as 0 would give,
    // so a clamped or defaulted result would show up.
    p->setValue (0.25f);
    for (const char* text : { "nan", "inf dB", "-inf", "1e999" })
        EXPECT_EQ (p->getValueForText (text), 0.25f) << text;
}

TEST (ParameterObject, TextDoesNotDependOnLocale)
{
    // German writes the decimal separator as a comma, so locale-aware formatting would give
    // "-20,4" and locale-aware parsing would stop at the point.
    NumericLocale locale ("de_DE.UTF-8");
    if (! locale.active)
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    auto p = make ("gain");
    EXPECT_EQ (p->getText (0.1f, 1024), juce::String ("-20.4 dB"));
    EXPECT_NEAR (p->getValueForText ("-20.4 dB"), 0.1f, 1e-6f);
}

TEST (ParameterObject, Names)
{
    auto p = make ("LFO_frequency");
    // The argument is a maximum length; zero or a negative one gives an empty name.
    EXPECT_EQ (p->getName (4), juce::String ("LFO_"));
    EXPECT_EQ (p->getName (0), juce::String());
    EXPECT_EQ (p->getName (-1), juce::String());
    EXPECT_EQ (p->getName (128), juce::String ("LFO_frequency"));
    EXPECT_EQ (p->getLabel(), juce::String (" Hz"));
}

TEST (ParameterObject, TextValueIsSwappedWholeWhileAnotherThreadReads)
{
    // Long texts, so a reader that caught a half-replaced or released text would see a mixture
    // or freed memory rather than one of the two.
    const juce::String first = juce::String::repeatedString ("first ", 200);
    const juce::String second = juce::String::repeatedString ("second ", 200);
    auto p = make ("gain");
    EXPECT_TRUE (p->getTextValue().isEmpty());
    // Set before the writer starts, so the reader can never meet the initial empty text and count
    // it as wrong.
    p->setTextValue (first);

    std::atomic<bool> stop { false };
    std::thread writer ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
            p->setTextValue (i % 2 == 0 ? second : first);
    });
    int wrong = 0;
    for (int i = 0; i < 20000; ++i)
    {
        // Keeps one copy for both comparisons; two separate reads could straddle a swap.
        const juce::String seen = p->getTextValue();
        wrong += (seen == first || seen == second) ? 0 : 1;
    }
    // The writer loops until told to stop, so this must come before the join. The join in turn
    // must come before the last check, or the writer could replace "other".
    stop.store (true);
    writer.join();
    EXPECT_EQ (wrong, 0);

    p->setTextValue ("other");
    EXPECT_EQ (p->getTextValue(), juce::String ("other"));
}
