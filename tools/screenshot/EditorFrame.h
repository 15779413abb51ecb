#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// One frame the editor drew, as read back from the OpenGL framebuffer or from the screen.
struct EditorFrame
{
    int width = 0, height = 0;    // pixels
    float scale = 1.0f;           // pixels per editor pixel
    std::vector<juce::uint8> rgba; // bottom row first, as GL reads it

    // The pixel under editor point (x, y), y down; transparent black outside the frame.
    juce::PixelARGB at (int x, int y) const;
    // The whole frame, top row first, at its own size.
    juce::Image toImage() const;
    // How much of the frame is not transparent black, 0 to 1.
    double coverage() const;
};

// Runs the message loop until the condition holds or the time is up.
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 15000);
