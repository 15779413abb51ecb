#pragma once

#include "ArtKit.h"

// The display pictures: meter colours and masks, lane segments, the value glyph strip and the
// listener head. Each function draws one atlas image at device scale s.
namespace art
{
juce::Image drawMeterColours (int imageW, int imageH);
juce::Image drawClipMask (int imageW, int imageH, float s);
juce::Image drawBarMask (int imageW, int imageH, float s);
juce::Image drawLaneSegment (int imageW, int imageH);
juce::Image drawGlyphStrip (int imageW, int imageH, float s);
juce::Image drawHead (int imageW, int imageH, float s);

// The characters of the glyph strip, frame by frame (UTF-8).
juce::StringArray glyphOrder();

// Height of a meter bar for a level in dB, as the meters draw it (0 empty, 1 full).
float meterBarFraction (float db);
} // namespace art
