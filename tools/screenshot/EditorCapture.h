#pragma once

#include "EditorFrame.h"
#include "GLFrameGrabber.h"

#include "editor/GUI.h"

#include <atomic>
#include <mutex>
#include <vector>

// The product GUI with a read-back: the screenshot tool and the editor's pixel tests build the
// editor on it.
class CapturingGUI : public GUI
{
public:
    // Keeps the first `framesToKeep` frames drawn after each context creation.
    explicit CapturingGUI (int framesToKeep = 0);
    // The render thread reads this object's members: stop it first.
    ~CapturingGUI() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;

    // Message thread: the first frame drawn after this call; the message loop runs meanwhile.
    bool capture (EditorFrame& frame, int timeoutMs = 15000);
    // The frames kept since the last context creation.
    std::vector<EditorFrame> takeFirstFrames();
    // How many frames are kept now; any thread.
    int firstFramesKept();

    // What a user sees: a frame with the components JUCE paints over the OpenGL drawing (the
    // preset name) laid on top, on black where nothing is drawn. Message thread.
    juce::Image compose (const EditorFrame& frame);

    std::atomic<int> contextsCreated { 0 };

private:
    const int framesToKeep;
    GLFrameGrabber grabber { openGLContext };
    std::mutex lock;
    std::vector<EditorFrame> firstFrames;
    int framesSinceCreation = 0; // render thread
};

