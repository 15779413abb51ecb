#include "GLTestSupport.h"

using namespace juce::gl;

// The plug-in is built without modal loops, so MessageManager::runDispatchLoopUntil is not
// there; the tests run the message loop through the function it is built on.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace gltest
{
Pixel Frame::at (int x, int y) const
{
    const auto px = (int) ((float) x * scale), py = height - 1 - (int) ((float) y * scale);
    if (px < 0 || py < 0 || px >= width || py >= height)
        return { -1, -1, -1, -1 };
    const auto* p = &rgba[(size_t) (4 * (py * width + px))];
    return { p[0], p[1], p[2], p[3] };
}

bool Frame::anyDrawnIn (juce::Rectangle<int> area) const
{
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

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void FrameGrabber::grabAfterDrawing (int wanted, juce::OpenGLContext& context)
{
    if (wanted == captured.load())
        return;

    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    Frame f;
    f.width = viewport[2];
    f.height = viewport[3];
    f.scale = (float) context.getRenderingScale();
    f.rgba.resize ((size_t) (4 * f.width * f.height));
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());

    {
        const std::lock_guard<std::mutex> g (lock);
        frame = std::move (f);
    }
    captured = wanted;
}

Frame FrameGrabber::capture()
{
    const auto wanted = ++requested;
    const bool ok = pumpUntil ([&] { return captured.load() >= wanted; });
    EXPECT_TRUE (ok) << "no frame drawn";
    const std::lock_guard<std::mutex> g (lock);
    return frame;
}
} // namespace gltest
