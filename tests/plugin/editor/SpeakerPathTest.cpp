#include "GUIDefTestSupport.h"

#include <gtest/gtest.h>

using guidef::definition;

namespace
{
// Where speaker k stands once its strip shows `position`: the state the strip picks for it,
// laid out by the speaker's own path from its defined bounds.
juce::Rectangle<double> placed (int speaker, float position, float* alphaOut = nullptr)
{
    const auto& strip = definition().definitionsOf<FilmStripImage2D>()[(size_t) (speaker - 1)];
    const auto state = (int) ((float) (strip.stateCount - 1) * position);
    auto rect = strip.bounds;
    float alpha = 0.0f;
    strip.statePlacement (state, rect, alpha, strip.stateCount);
    if (alphaOut != nullptr)
        *alphaOut = alpha;
    return rect;
}

struct WorkedPoint
{
    int speaker;
    float position;
    double x, y, tolerance;
};

TEST (SpeakerPaths, MeetTheWorkedPoints)
{
    const WorkedPoint points[] = {
        { 1, 0.5f, 195.0, 167.0, 0.1 },   // pan 0, width 0: the top of the first arc
        { 2, 0.5f, 195.0, 167.0, 0.1 },
        { 1, 0.0f, 124.0, 173.15, 0.01 }, // pan -1, or the bypass switch
        { 5, 0.24f * 0.479f, 392.0, 182.0, 1.0 }, // size 30 ms, LFO at rest
        { 5, 0.24f, 362.0, 152.0, 1.0 },  // the top of the size range
        { 9, 0.45f, 430.0, 105.0, 1.0 },
        { 9, 0.4f, 416.0, 185.0, 1.0 },   // the bottom of the size range
        { 11, 0.24f, 362.0, 152.0, 1.0 }, // the inverted twins walk the same paths
        { 15, 0.4f, 416.0, 185.0, 1.0 },
    };
    for (const auto& p : points)
    {
        float alpha = 0.0f;
        const auto r = placed (p.speaker, p.position, &alpha);
        EXPECT_NEAR (r.getX(), p.x, p.tolerance) << "speaker " << p.speaker << " at " << p.position;
        EXPECT_NEAR (r.getY(), p.y, p.tolerance) << "speaker " << p.speaker << " at " << p.position;
        EXPECT_EQ (alpha, 1.0f);
    }
}

TEST (SpeakerPaths, MoveOnlyThePositionAndMirrorAroundEachHead)
{
    const auto& strips = definition().definitionsOf<FilmStripImage2D>();
    for (int k = 1; k <= 16; ++k)
        for (float position : { 0.0f, 0.3f, 1.0f })
        {
            const auto r = placed (k, position);
            EXPECT_EQ (r.getWidth(), strips[(size_t) (k - 1)].bounds.getWidth());
            EXPECT_EQ (r.getHeight(), strips[(size_t) (k - 1)].bounds.getHeight());
        }
    // The two speakers of a pair move by the same amount in opposite directions.
    for (auto [left, right] : { std::pair { 5, 6 }, { 7, 8 }, { 9, 10 }, { 11, 12 }, { 13, 14 }, { 15, 16 } })
        for (float position : { 0.1f, 0.35f, 0.42f })
        {
            const auto dl = placed (left, position).getPosition() - strips[(size_t) (left - 1)].bounds.getPosition();
            const auto dr = placed (right, position).getPosition() - strips[(size_t) (right - 1)].bounds.getPosition();
            EXPECT_NEAR (dl.x, -dr.x, 1.0e-9) << left << " and " << right;
            EXPECT_NEAR (dl.y, dr.y, 1.0e-9) << left << " and " << right;
        }
    // The arcs peak in their middle: u = cos of 0 at a = 1/2.
    EXPECT_LT (placed (3, 0.5f).getY(), placed (3, 0.26f).getY());
    EXPECT_LT (placed (3, 0.5f).getY(), placed (3, 0.74f).getY());
}
} // namespace
