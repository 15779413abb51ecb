/*
 * Compares the pixels of captured frames, either with a decoded image at chosen points or with a
 * second frame over an area. Both ways measure with difference and apply a limit of their own.
 */
#include "FrameChecks.h"

#include <algorithm>
#include <cstdlib>

namespace editortest
{
// The channels are widened to int so that the subtraction can go negative. Gaps of 2, 5 and 0 give
// 5, not their sum.
int difference (juce::PixelARGB p, juce::PixelARGB q, bool withAlpha)
{
    return std::max ({ std::abs ((int) p.getRed() - (int) q.getRed()), std::abs ((int) p.getGreen() - (int) q.getGreen()),
                       std::abs ((int) p.getBlue() - (int) q.getBlue()),
                       withAlpha ? std::abs ((int) p.getAlpha() - (int) q.getAlpha()) : 0 });
}

::testing::AssertionResult showsImageAt (const EditorFrame& frame, const juce::Image& image, int imageScale,
                                         const std::vector<juce::Point<int>>& anchors)
{
    if (! image.isValid())
        return ::testing::AssertionFailure() << "the expected image does not decode";
    if (frame.rgba.empty())
        return ::testing::AssertionFailure() << "no frame";
    for (const auto& p : anchors)
    {
        const auto got = frame.at (p.x, p.y);
        const auto want = image.getPixelAt (p.x * imageScale, p.y * imageScale);
        // Alpha is left out of the difference and tested on the frame alone: a colour gap of 10
        // passes and 11 fails, as does an alpha of 244.
        if (difference (got, want.getPixelARGB(), false) > imageTolerance || got.getAlpha() < 245)
            return ::testing::AssertionFailure() << "at (" << p.x << ", " << p.y << "): drawn "
                                                 << juce::Colour (got).toDisplayString (true) << ", expected "
                                                 << want.toDisplayString (true);
    }
    return ::testing::AssertionSuccess();
}

int changedPixels (const EditorFrame& a, const EditorFrame& b, juce::Rectangle<int> area)
{
    int changed = 0;
    // The right and bottom edges are exclusive, so an empty area counts 0; a gap of exactly 24 is
    // not a change.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            changed += difference (a.at (x, y), b.at (x, y), true) > 24 ? 1 : 0;
    return changed;
}
} // namespace editortest
