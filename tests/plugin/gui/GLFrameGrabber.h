#pragma once

#include "GLFrame.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <mutex>

// Reads back the frame the message thread asked for. The renderer takes the request it sees
// before drawing and hands the frame over after drawing, so the frame shows every change made
// before the request. The context draws only when asked, so a request asks it for a frame.
class GLFrameGrabber
{
public:
    explicit GLFrameGrabber (juce::OpenGLContext& c) : context (c) {}

    // Render thread.
    int requestBeforeDrawing() const noexcept { return requested.load(); }
    // Whether a frame drawn for this request is still to be handed over.
    bool isWanted (int request) const noexcept { return request != captured.load(); }
    void deliver (int request, GLFrame frame);
    // Reads the viewport and hands it over, when the request wants it.
    void grabAfterDrawing (int request, juce::OpenGLContext& drawing);
    // The pixels of the current context's viewport.
    static GLFrame readViewport (float scale);

    // Message thread: the first frame drawn after this call; the message loop runs meanwhile.
    bool capture (GLFrame& frame, int timeoutMs = 15000);

private:
    juce::OpenGLContext& context;
    std::atomic<int> requested { 0 }, captured { 0 };
    std::mutex lock;
    GLFrame lastFrame;
};
