#pragma once

#include "EditorFrame.h"

// What the X server shows in a screen rectangle, read through a connection of the test's own:
// a hosted plug-in draws in its own windows, out of the host's reach. Opaque pixels, scale 1.
EditorFrame grabScreen (juce::Rectangle<int> area);
