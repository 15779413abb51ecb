#pragma once

// What the OpenGL pixel tests share: frames read back on the render thread right after they are
// drawn, pixel comparison, and running the message loop until something has happened.
#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace gltest
{
using Pixel = std::array<int, 4>; // r, g, b, a

inline const Pixel clear { 0, 0, 0, 0 };

struct Frame
{
    int width = 0, height = 0;
    float scale = 1.0f;
    std::vector<juce::uint8> rgba; // bottom row first, as GL reads it

    // The pixel under component point (x, y), y down; -1s outside the frame.
    Pixel at (int x, int y) const;
    // Whether any pixel of the component rectangle is not clear.
    bool anyDrawnIn (juce::Rectangle<int> area) const;
};

::testing::AssertionResult near (const Pixel& actual, const Pixel& expected, int tolerance = 3);

Pixel pixelOf (juce::Colour c);

// Runs the message loop until condition holds or the time is up.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 15000);

// Reads back the frame the message thread asked for. The renderer calls grabAfterDrawing with
// the request it saw before drawing, so the frame shows every change made before the request.
class FrameGrabber
{
public:
    int requestBeforeDrawing() const noexcept { return requested.load(); }
    void grabAfterDrawing (int wanted, juce::OpenGLContext& context); // render thread
    Frame capture();                                                  // message thread

private:
    std::atomic<int> requested { 0 }, captured { 0 };
    std::mutex lock;
    Frame frame;
};
} // namespace gltest
