/*
 * Carries one framebuffer read-back from the render thread to a waiting message thread, matching
 * frames to requests by rising numbers.
 */
#include "GLFrameGrabber.h"

using namespace juce::gl;

void GLFrameGrabber::deliver (int request, GLFrame frame)
{
    if (! isWanted (request))
        return;
    {
        const std::lock_guard<std::mutex> g (lock);
        lastFrame = std::move (frame);
    }
    // Set after the frame is stored, because capture() copies lastFrame as soon as it sees this
    // number.
    captured = request;
}

void GLFrameGrabber::grabAfterDrawing (int request, juce::OpenGLContext& drawing)
{
    if (isWanted (request))
        deliver (request, readViewport ((float) drawing.getRenderingScale()));
}

GLFrame GLFrameGrabber::readViewport (float scale)
{
    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    GLFrame f;
    f.width = viewport[2];
    f.height = viewport[3];
    f.scale = scale;
    f.rgba.resize ((size_t) (4 * f.width * f.height));
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    return f;
}

bool GLFrameGrabber::capture (GLFrame& frame, int timeoutMs)
{
    // The number stays raised after a timeout, so a late frame for request 1 cannot end the wait
    // for request 2.
    const auto wanted = ++requested;
    context.triggerRepaint();
    if (! pumpMessagesUntil ([&] { return captured.load() >= wanted; }, timeoutMs))
        return false;
    const std::lock_guard<std::mutex> g (lock);
    frame = lastFrame;
    return true;
}
