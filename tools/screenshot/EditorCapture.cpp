#include "EditorCapture.h"

using namespace juce::gl;

CapturingGUI::CapturingGUI (int keep) : framesToKeep (keep) {}

CapturingGUI::~CapturingGUI()
{
    shutdownOpenGL();
}

void CapturingGUI::newOpenGLContextCreated()
{
    GUI::newOpenGLContextCreated();
    {
        const std::lock_guard<std::mutex> g (lock);
        firstFrames.clear();
        framesSinceCreation = 0;
    }
    ++contextsCreated;
}

void CapturingGUI::renderOpenGL()
{
    // Taken before drawing: the frame then shows every change made before the request.
    const auto wanted = requested.load();
    GUI::renderOpenGL();

    const bool keep = framesSinceCreation < framesToKeep;
    ++framesSinceCreation;
    if (! keep && wanted == captured.load())
        return;

    auto frame = readBack();
    const std::lock_guard<std::mutex> g (lock);
    if (keep)
        firstFrames.push_back (frame);
    if (wanted != captured.load())
    {
        lastFrame = std::move (frame);
        captured = wanted;
    }
}

EditorFrame CapturingGUI::readBack()
{
    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    EditorFrame f;
    f.width = viewport[2];
    f.height = viewport[3];
    f.scale = (float) openGLContext.getRenderingScale();
    f.rgba.resize ((size_t) (4 * f.width * f.height));
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    return f;
}

bool CapturingGUI::capture (EditorFrame& frame, int timeoutMs)
{
    const auto wanted = ++requested;
    if (! pumpMessagesUntil ([&] { return captured.load() >= wanted; }, timeoutMs))
        return false;
    const std::lock_guard<std::mutex> g (lock);
    frame = lastFrame;
    return true;
}

std::vector<EditorFrame> CapturingGUI::takeFirstFrames()
{
    const std::lock_guard<std::mutex> g (lock);
    return std::move (firstFrames);
}

juce::Image CapturingGUI::compose (const EditorFrame& frame)
{
    juce::Image picture (juce::Image::RGB, std::max (1, frame.width), std::max (1, frame.height), true);
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::black);
    g.drawImageAt (frame.toImage(), 0, 0);
    // The read-back is taken before JUCE draws its component layer into the frame.
    g.drawImageAt (createComponentSnapshot (getLocalBounds(), true, frame.scale), 0, 0);
    return picture;
}
