#pragma once

#include "GLFrame.h"

#include <juce_graphics/juce_graphics.h>

// One frame the editor drew, as read back from the OpenGL framebuffer or from the screen.
struct EditorFrame : GLFrame
{
    // The pixel under editor point (x, y), y down; transparent black outside the frame.
    juce::PixelARGB at (int x, int y) const;
    // The whole frame, top row first, at its own size.
    juce::Image toImage() const;
    // How much of the frame is not transparent black, 0 to 1.
    double coverage() const;
};
