/*
 * Checks the speaker animation in two layers: SpeakerAnimation::compute turns a set of inputs into
 * sixteen positions and opacities, and GUI_DEF::speakerPath turns the strip state picked by a
 * position into a place on the canvas. The value tests start from defaults(), change a few fields
 * and compare either the raw results or, through strip(), shownState() and shownAt(), the point
 * where a speaker ends up. Speakers are numbered from 1 while the result arrays start at 0, hence
 * the recurring minus one. The last two tests sweep extreme inputs and out-of-range states for
 * limits that must hold, rather than worked values.
 */
#include "editor/GUI_DEF.h"
#include "editor/SpeakerAnimation.h"
#include "processor/AudioFXParameterDEF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using Inputs = SpeakerAnimation::Inputs;

// The size parameter's row and the defaults a tick reads with the LFO off.
Inputs defaults()
{
    const AudioFXParameterDEF::DEF table;
    // The row is picked by its fixed index, so reordering the parameter table would feed another
    // parameter's range into these tests. The expected values below count on a range from 0.1 to
    // 50, which is where their divisor 49.9 comes from.
    const auto& size = table.parameters[6];
    Inputs in;
    in.pan = 0.0f;
    in.width = 100.0f;
    in.size = 30.0f;
    in.sizeType = size.type;
    in.sizeMin = size.minValue;
    in.sizeMax = size.maxValue;
    in.wetGain = 0.5f;
    return in;
}

// Where a strip's definition puts each speaker's path (element bounds) and how many states it has.
struct Strip
{
    double x, y;
    int states;
};

// Takes speaker numbers 1 to 16 and does not check them. Rows 11 to 16 repeat rows 5 to 10,
// because the inverted twins start from the same bounds with the same state counts.
Strip strip (int speaker)
{
    static const Strip strips[16] = {
        { 124, 188, 3000 }, { 124, 188, 3000 }, { 144, 145, 3000 }, { 144, 145, 3000 },
        { 420, 210, 5000 }, { 470, 210, 5000 }, { 465, 208, 10000 }, { 445, 208, 10000 },
        { 300, 825, 10000 }, { 610, 825, 10000 }, { 420, 210, 5000 }, { 470, 210, 5000 },
        { 465, 208, 10000 }, { 445, 208, 10000 }, { 300, 825, 10000 }, { 610, 825, 10000 },
    };
    return strips[speaker - 1];
}

// A strip shows state trunc((n - 1) * position).
int shownState (float position, int states)
{
    // The cast drops the fraction: with 3000 states, position 0.5 gives 2999 * 0.5 = 1499.5 and so
    // state 1499, while position 1 gives the last state, 2999. The position must be finite, since
    // converting a NaN to int is undefined.
    return (int) ((float) (states - 1) * position);
}

// Where speaker k shows on the canvas for the frame computed from `in`.
juce::Point<double> shownAt (const Inputs& in, int speaker)
{
    const auto f = SpeakerAnimation::compute (in);
    const auto s = strip (speaker);
    // The path moves this rectangle in place from the strip's defined corner, so the corner
    // returned below is a canvas position and not an offset.
    juce::Rectangle<double> area (s.x, s.y, 58, 60);
    float opacity = 0.0f;
    GUI_DEF::speakerPath (speaker) (shownState (f.positions[(size_t) speaker - 1], s.states), area, opacity, s.states);
    return area.getPosition();
}

// The range each speaker's position keeps to.
juce::Range<float> positionRange (int speaker)
{
    // Speakers 1 and 2 use their whole strip. Speakers 3 and 4 keep to 0.5 plus or minus 0.24, the
    // middle 48 %.
    if (speaker <= 2)
        return { 0.0f, 1.0f };
    if (speaker <= 4)
        return { 0.26f, 0.74f };
    // The remainder folds speakers 11 to 16 onto 5 to 10, and neighbours share a range. Speaker 12
    // gives (12 - 5) % 6 = 1 and so 0 to 0.24; speaker 15 gives 10 % 6 = 4 and so 0.4 to 0.45.
    switch ((speaker - 5) % 6)
    {
        case 0: case 1: return { 0.0f, 0.24f };
        case 2: case 3: return { 0.3f, 0.4f };
        default:        return { 0.4f, 0.45f };
    }
}
} // namespace

TEST (SpeakerAnimation, WorkedPointsOnThePaths)
{
    struct Case
    {
        const char* what;
        std::function<void (Inputs&)> set;
        int speaker;
        double x, y, tolerance;
    };
    // The points are canvas coordinates after the position has been cut to a whole state, so the
    // tolerances must leave room for that step. Hard left with no width, for example, gives
    // position 0, state 0 and the left end of the arc at (124, 173.15).
    const Case cases[] = {
        { "centre, no width: top of the arc", [] (Inputs& in) { in.width = 0; }, 1, 195, 167, 0.5 },
        { "centre, no width: both together", [] (Inputs& in) { in.width = 0; }, 2, 195, 167, 0.5 },
        { "pan hard left", [] (Inputs& in) { in.pan = -1; in.width = 0; }, 1, 124, 173.15, 0.05 },
        { "dry bypass, left end", [] (Inputs& in) { in.panDryBypass = 1; }, 1, 124, 173.15, 0.05 },
        { "dry bypass, right end", [] (Inputs& in) { in.panDryBypass = 1; }, 2, 266, 173.15, 0.05 },
        { "default size, LFO off", [] (Inputs&) {}, 5, 392, 182, 1.0 },
        { "top of the range", [] (Inputs& in) { in.size = 50; in.lfoLeft = 1; }, 5, 362, 152, 1.0 },
        { "top of the range, last pair", [] (Inputs& in) { in.size = 50; in.lfoLeft = 1; }, 9, 430, 105, 1.0 },
        { "smallest size, last pair", [] (Inputs& in) { in.size = 0.1f; }, 9, 416, 185, 1.0 },
        { "LFO at the top of the range", [] (Inputs& in) { in.size = 0.1f; in.lfoLeft = 1000; }, 5, 362, 152, 1.0 },
        { "inverted twin on the same path", [] (Inputs& in) { in.size = 50; in.lfoLeft = 1; }, 15, 430, 105, 1.0 },
    };
    for (const auto& c : cases)
    {
        // Each case starts from fresh defaults, so a field set by one case cannot leak into the
        // next.
        auto in = defaults();
        c.set (in);
        const auto p = shownAt (in, c.speaker);
        EXPECT_NEAR (p.x, c.x, c.tolerance) << c.what;
        EXPECT_NEAR (p.y, c.y, c.tolerance) << c.what;
    }
}

TEST (SpeakerAnimation, PositionsFollowPanWidthSwitchesAndSize)
{
    struct Case
    {
        const char* what;
        std::function<void (Inputs&)> set;
        int speaker;
        float position;
    };
    // The dry pair's values follow (pan -/+ width / 100 + 1) / 2: width 50 at pan 0 gives 0.25 and
    // 0.75, and pan 0.8 with width 50 would pass 1 and is clamped. The wet pair squeezes the same
    // fraction into 0.26 + 0.48 * fraction, so an inverted pan of 0.5 gives 0.26 + 0.48 * 0.25 =
    // 0.38. For the size pairs, 0.8 of the size counts on its own: 30 becomes 24, which lies 23.9
    // above the range's start of 0.1.
    const Case cases[] = {
        { "width spreads the dry pair", [] (Inputs& in) { in.width = 50; }, 1, 0.25f },
        { "width spreads the dry pair", [] (Inputs& in) { in.width = 50; }, 2, 0.75f },
        { "pan and width clamp at the end", [] (Inputs& in) { in.pan = 0.8f; in.width = 50; }, 2, 1.0f },
        { "wet pair in the middle 48 %", [] (Inputs& in) { in.pan = -1; in.width = 0; }, 3, 0.26f },
        { "wet pair in the middle 48 %", [] (Inputs& in) { in.pan = 1; in.width = 0; }, 4, 0.74f },
        { "wet invert mirrors pan", [] (Inputs& in) { in.pan = 0.5f; in.width = 0; in.panWetInvert = 1; }, 3, 0.38f },
        { "wet invert mirrors pan", [] (Inputs& in) { in.pan = 0.5f; in.width = 0; in.panWetInvert = 1; }, 4, 0.38f },
        { "dry bypass leaves the wet pair", [] (Inputs& in) { in.pan = 0.5f; in.width = 0; in.panDryBypass = 1; }, 3, 0.62f },
        { "wet invert leaves the dry pair", [] (Inputs& in) { in.pan = 0.5f; in.width = 0; in.panWetInvert = 1; }, 1, 0.75f },
        { "default size", [] (Inputs&) {}, 5, 0.24f * (23.9f / 49.9f) },
        { "default size, right side", [] (Inputs&) {}, 6, 0.24f * (23.9f / 49.9f) },
        { "largest size alone: 40 of 49.9 ms up", [] (Inputs& in) { in.size = 50; }, 8, 0.3f + 0.1f * (39.9f / 49.9f) },
        { "size and LFO raise the small pairs", [] (Inputs& in) { in.size = 50; in.lfoRight = 1; }, 8, 0.4f },
        { "size and LFO raise the last pair", [] (Inputs& in) { in.size = 50; in.lfoRight = 1; }, 10, 0.45f },
        { "size below the range's start", [] (Inputs& in) { in.size = 0.1f; }, 5, 0.0f },
        { "LFO moves only its side", [] (Inputs& in) { in.size = 0.1f; in.lfoRight = 0.08f; }, 5, 0.0f },
        { "LFO moves only its side", [] (Inputs& in) { in.size = 0.1f; in.lfoRight = 0.08f; }, 6, 0.24f * (19.98f / 49.9f) },
        { "LFO moves only its side", [] (Inputs& in) { in.size = 0.1f; in.lfoRight = 0.08f; }, 12, 0.24f * (19.98f / 49.9f) },
    };
    for (const auto& c : cases)
    {
        auto in = defaults();
        c.set (in);
        EXPECT_NEAR (SpeakerAnimation::compute (in).positions[(size_t) c.speaker - 1], c.position, 1e-5f)
            << c.what << ", speaker " << c.speaker;
    }
}

TEST (SpeakerAnimation, OpacitiesFollowWetGainFeedbackAndPolarity)
{
    struct Case
    {
        float feedback, phaseLeft, phaseRight, wetGain;
        float expected[16];
    };
    // sqrt(0.5) for full feedback (A = 0.5), sqrt(0.25) = 0.5 for half.
    const float r = std::sqrt (0.5f);
    // The wet pair is expected at 0.25 + 0.75 * wetGain, so 0.5 gives 0.625. With A as half the
    // feedback, the three size pairs get 1, sqrt(A) and A. A phase switch moves one side's three
    // values from speakers 5 to 10 to their twins six places on: phaseLeft empties 5, 7 and 9 and
    // fills 11, 13 and 15.
    const Case cases[] = {
        { 0.0f, 0, 0, 0.0f, { 1, 1, 0.25f, 0.25f, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 1.0f, 0, 0, 1.0f, { 1, 1, 1, 1, 1, 1, r, r, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0 } },
        { 0.5f, 1, 0, 0.5f, { 1, 1, 0.625f, 0.625f, 0, 1, 0, 0.5f, 0, 0.25f, 1, 0, 0.5f, 0, 0.25f, 0 } },
        { 0.5f, 0, 1, 0.5f, { 1, 1, 0.625f, 0.625f, 1, 0, 0.5f, 0, 0.25f, 0, 0, 1, 0, 0.5f, 0, 0.25f } },
        { 1.0f, 1, 1, 0.0f, { 1, 1, 0.25f, 0.25f, 0, 0, 0, 0, 0, 0, 1, 1, r, r, 0.5f, 0.5f } },
    };
    for (const auto& c : cases)
    {
        auto in = defaults();
        in.feedback = c.feedback;
        in.phaseLeft = c.phaseLeft;
        in.phaseRight = c.phaseRight;
        in.wetGain = c.wetGain;
        const auto f = SpeakerAnimation::compute (in);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR (f.opacities[(size_t) k], c.expected[k], 1e-6f)
                << "speaker " << k + 1 << " at feedback " << c.feedback << ", phase " << c.phaseLeft << "/" << c.phaseRight;
    }
}

TEST (SpeakerAnimation, EveryInputKeepsPositionsAndOpacitiesInsideTheirStrips)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float extremes[] = { nan, -inf, -1e30f, -100.0f, -1.0f, -1e-30f, 0.0f, 0.1f, 0.5f, 0.999f, 1.0f, 30.0f, 50.0f, 100.0f, 1e30f, inf };
    // The size parameter's type and limits are left out of the sweep and keep the values from the
    // table. The order matters to the combined sweep below, which tells fields apart by even and
    // odd index.
    float Inputs::*fields[] = { &Inputs::pan, &Inputs::width, &Inputs::size, &Inputs::panDryBypass, &Inputs::panWetInvert,
                                &Inputs::feedback, &Inputs::phaseLeft, &Inputs::phaseRight, &Inputs::wetGain,
                                &Inputs::lfoLeft, &Inputs::lfoRight };

    // A failed ASSERT leaves just this lambda, so the sweep carries on with the next input and can
    // report several failures.
    auto check = [] (const Inputs& in, const std::string& what)
    {
        const auto f = SpeakerAnimation::compute (in);
        for (int k = 1; k <= 16; ++k)
        {
            const float p = f.positions[(size_t) k - 1], o = f.opacities[(size_t) k - 1];
            const auto range = positionRange (k);
            // This has to come before shownState below, which converts the position to int and
            // needs it finite. The margin of 1e-6 allows for float rounding at the ends of a
            // range.
            ASSERT_TRUE (std::isfinite (p) && p >= range.getStart() - 1e-6f && p <= range.getEnd() + 1e-6f)
                << what << ": speaker " << k << " at " << p;
            ASSERT_TRUE (std::isfinite (o) && o >= 0.0f && o <= 1.0f) << what << ": speaker " << k << " opacity " << o;
            const int state = shownState (p, strip (k).states);
            ASSERT_TRUE (state >= 0 && state < strip (k).states) << what << ": speaker " << k;
        }
    };

    // Each input alone through every extreme, the others at their defaults ...
    for (size_t field = 0; field < std::size (fields); ++field)
        for (float v : extremes)
        {
            auto in = defaults();
            in.*fields[field] = v;
            check (in, "input " + std::to_string (field) + " = " + std::to_string (v));
        }

    // ... and all of them together, so extremes meet in the same sums (pan - width, size + LFO).
    for (float v : extremes)
        for (float w : extremes)
        {
            auto in = defaults();
            // Alternating the two values puts pan on v and width on w, so every pair of extremes
            // meets in their difference, including infinity minus infinity, which is NaN. Size and
            // lfoLeft get different values in the same way, while size and lfoRight share one.
            for (size_t field = 0; field < std::size (fields); ++field)
                in.*fields[field] = field % 2 == 0 ? v : w;
            check (in, "all at " + std::to_string (v) + " / " + std::to_string (w));
        }

    // A NaN counts as 0.
    auto in = defaults();
    in.pan = nan;
    // With the default width of 100 speaker 1 would stand at 0, so the 0.5 expected below shows
    // that the width was taken as 0 too and not left at its default.
    in.width = nan;
    const auto f = SpeakerAnimation::compute (in);
    EXPECT_EQ (f.positions[0], 0.5f);
    EXPECT_EQ (f.positions[3], 0.5f);
}

TEST (SpeakerAnimation, PathsStayFiniteAndTwinsShareThem)
{
    for (int speaker = 1; speaker <= 16; ++speaker)
    {
        // The indices run past both ends of the strip, and state counts of 0 and 1 leave no
        // interval to divide by, so a path has to cope with both.
        const auto s = strip (speaker);
        for (int index : { -5, 0, 1, s.states / 2, s.states - 1, s.states + 7 })
            for (int states : { 0, 1, 2, s.states })
            {
                juce::Rectangle<double> area (s.x, s.y, 58, 60);
                // Starts at a value other than 1, so the check below proves that the path writes
                // the opacity itself.
                float opacity = 0.25f;
                GUI_DEF::speakerPath (speaker) (index, area, opacity, states);
                EXPECT_EQ (opacity, 1.0f);
                EXPECT_TRUE (std::isfinite (area.getX()) && std::isfinite (area.getY())) << speaker;
                EXPECT_EQ (area.getWidth(), 58.0);
                EXPECT_EQ (area.getHeight(), 60.0);
            }
        // The twins around the second head share their paths.
        if (speaker >= 5 && speaker <= 10)
            for (int index : { 0, 1234, s.states - 1 })
            {
                // Both rectangles start at the same place and are compared exactly, so twins have
                // to share the calculation and not merely come close.
                juce::Rectangle<double> a (s.x, s.y, 40, 40), b (s.x, s.y, 40, 40);
                float o = 0;
                GUI_DEF::speakerPath (speaker) (index, a, o, s.states);
                GUI_DEF::speakerPath (speaker + 6) (index, b, o, s.states);
                EXPECT_EQ (a, b) << speaker;
            }
    }

    // A number without a path leaves the area where it is.
    juce::Rectangle<double> area (10, 20, 30, 40);
    float opacity = 0.0f;
    // The lookup must still return something callable for an unknown number, because the result is
    // called without a test.
    GUI_DEF::speakerPath (17) (3, area, opacity, 10);
    EXPECT_EQ (area, juce::Rectangle<double> (10, 20, 30, 40));
}
