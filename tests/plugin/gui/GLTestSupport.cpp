/*
 * Gives the tests pixel values they can compare. A capture yields a frame, its pixels are looked
 * up by component point, and the comparison prints both colours when they differ.
 */
#include "GLTestSupport.h"

namespace gltest
{
Pixel Frame::at (int x, int y) const
{
    const auto* p = rgbaAt (x, y);
    if (p == nullptr)
        return { -1, -1, -1, -1 };
    return { p[0], p[1], p[2], p[3] };
}

bool Frame::anyDrawnIn (juce::Rectangle<int> area) const
{
    // A point outside the frame reads alpha -1 and so counts as not drawn; the area may reach past
    // the edges.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (at (x, y)[3] > 0)
                return true;
    return false;
}

::testing::AssertionResult near (const Pixel& actual, const Pixel& expected, int tolerance)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs (actual[(size_t) i] - expected[(size_t) i]) > tolerance)
            return ::testing::AssertionFailure() << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                                                 << actual[3] << "), expected (" << expected[0] << ", " << expected[1]
                                                 << ", " << expected[2] << ", " << expected[3] << ")";
    return ::testing::AssertionSuccess();
}

Pixel pixelOf (juce::Colour c)
{
    return { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() };
}

Frame FrameGrabber::capture()
{
    Frame frame;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE (capture (frame)) << "no frame drawn";
    return frame;
}
} // namespace gltest
