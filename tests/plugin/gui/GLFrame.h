#pragma once

// What the OpenGL pixel tests and the screenshot tool share without a test framework: a frame
// as read back, and the message loop run until something has happened.
#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

// One frame read back from the framebuffer (or from the screen).
struct GLFrame
{
    int width = 0, height = 0;     // pixels
    float scale = 1.0f;            // pixels per component point
    std::vector<juce::uint8> rgba; // bottom row first, as GL reads it

    // The r, g, b, a bytes under component point (x, y), y down; null outside the frame.
    const juce::uint8* rgbaAt (int x, int y) const;
};

// Runs the message loop until the condition holds or the time is up.
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 15000);
