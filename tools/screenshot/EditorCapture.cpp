/*
 * Draws the editor as usual and reads finished frames back from OpenGL. The render thread does the
 * reading in renderOpenGL, either to keep an early frame or to answer a capture request passed
 * through the grabber. Kept frames cross to other threads under the lock, while compose turns a
 * frame into a picture.
 */
#include "EditorCapture.h"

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
    const auto wanted = grabber.requestBeforeDrawing();
    GUI::renderOpenGL();

    const bool keep = framesSinceCreation < framesToKeep;
    ++framesSinceCreation;
    // The read-back is skipped when the frame is neither kept nor requested.
    if (! keep && ! grabber.isWanted (wanted))
        return;

    auto frame = GLFrameGrabber::readViewport ((float) openGLContext.getRenderingScale());
    if (keep)
    {
        const std::lock_guard<std::mutex> g (lock);
        // Stored as a copy, because the same frame is moved into the grabber below.
        firstFrames.push_back (EditorFrame { frame });
    }
    grabber.deliver (wanted, std::move (frame));
}

bool CapturingGUI::capture (EditorFrame& frame, int timeoutMs)
{
    return grabber.capture (frame, timeoutMs);
}

int CapturingGUI::firstFramesKept()
{
    const std::lock_guard<std::mutex> g (lock);
    return (int) firstFrames.size();
}

std::vector<EditorFrame> CapturingGUI::takeFirstFrames()
{
    const std::lock_guard<std::mutex> g (lock);
    // Moving empties the kept list but leaves the frame count alone, so a full set is not
    // collected again until a new context is created.
    return std::move (firstFrames);
}

juce::Image CapturingGUI::compose (const EditorFrame& frame)
{
    // An empty frame still gives a valid 1 x 1 picture.
    juce::Image picture (juce::Image::RGB, std::max (1, frame.width), std::max (1, frame.height), true);
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::black);
    g.drawImageAt (frame.toImage(), 0, 0);
    // The read-back is taken before JUCE draws its component layer into the frame.
    g.drawImageAt (createComponentSnapshot (getLocalBounds(), true, frame.scale), 0, 0);
    return picture;
}
