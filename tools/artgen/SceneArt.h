#pragma once

#include "ArtKit.h"

// The full-canvas pictures and the brand bar.
namespace art
{
// The main background: panel, sections, legends and scales of every control, meter wells,
// readout wells, lane grooves and the speakers' floors.
juce::Image drawBackground (int imageW, int imageH, float s);
// The options overlay: a dark sheet with the credits card and its two link lines.
juce::Image drawOptionsOverlay (int imageW, int imageH, float s);
// The brand-bar atlas: maker's logo and help icon, two frames each.
juce::Image drawBrandBar (int imageW, int imageH);
} // namespace art
