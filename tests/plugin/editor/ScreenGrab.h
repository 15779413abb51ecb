#pragma once

#include "EditorFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the X server shows in a screen rectangle, read through a connection of the test's own:
// a hosted plug-in draws in its own windows, out of the host's reach. Opaque pixels, scale 1.
EditorFrame grabScreen (juce::Rectangle<int> area);
// Tells a window's client that its content was lost, as the X server does when a window that
// covered it goes and nothing kept what was under it.
void sendExpose (juce::Component& window);
