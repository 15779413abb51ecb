#include "EditorCapture.h"

using namespace juce::gl;

// The plug-in is built without modal loops, so MessageManager::runDispatchLoopUntil is absent;
// the loop is run through the function it is built on.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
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

juce::PixelARGB EditorFrame::at (int x, int y) const
{
    const auto px = (int) ((float) x * scale), py = height - 1 - (int) ((float) y * scale);
    if (px < 0 || py < 0 || px >= width || py >= height)
        return {};
    const auto* p = &rgba[(size_t) (4 * (py * width + px))];
    return juce::PixelARGB (p[3], p[0], p[1], p[2]);
}

juce::Image EditorFrame::toImage() const
{
    juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true);
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* p = &rgba[(size_t) (4 * ((height - 1 - y) * width + x))];
            bits.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }
    return image;
}

double EditorFrame::coverage() const
{
    if (rgba.empty())
        return 0.0;
    size_t drawn = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if ((rgba[i] | rgba[i + 1] | rgba[i + 2] | rgba[i + 3]) != 0)
            ++drawn;
    return (double) drawn / (double) (rgba.size() / 4);
}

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
