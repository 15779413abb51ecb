#pragma once

// What the OpenGL pixel tests share on top of GLFrameGrabber: pixels of the frames read back,
// and their comparison.
#include "GLFrameGrabber.h"

#include <gtest/gtest.h>

#include <array>

namespace gltest
{
using Pixel = std::array<int, 4>; // r, g, b, a

inline const Pixel clear { 0, 0, 0, 0 };

struct Frame : GLFrame
{
    // The pixel under component point (x, y), y down; -1s outside the frame.
    Pixel at (int x, int y) const;
    // Whether any pixel of the component rectangle is not clear.
    bool anyDrawnIn (juce::Rectangle<int> area) const;
};

::testing::AssertionResult near (const Pixel& actual, const Pixel& expected, int tolerance = 3);

Pixel pixelOf (juce::Colour c);

// The grabber of the tests: a frame that does not come is a test failure.
class FrameGrabber : public GLFrameGrabber
{
public:
    using GLFrameGrabber::GLFrameGrabber;
    using GLFrameGrabber::capture;
    Frame capture(); // message thread
};
} // namespace gltest
