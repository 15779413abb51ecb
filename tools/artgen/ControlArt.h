#pragma once

#include "ArtKit.h"

// The moving controls: knob film strips, the fader handle, the keys, the preset arrows and the
// host highlight field. Each function draws one atlas image at device scale s.
namespace art
{
// Where a knob's parts sit inside its frame, in editor pixels. The background draws the track
// and the scale of the same dial at the same radii.
struct DialGeometry
{
    float frameW, frameH; // one frame
    float skirtR, capR;   // knob body
    float arcR, arcW;     // value arc
    float tickIn, tickOut;
};
DialGeometry dialGeometry (ArtworkLayout::Dial dial);
const ArtworkLayout::Strip& dialStrip (ArtworkLayout::Dial dial);

// The strip's frame f read in the given film-strip mode (1 columns, 2 mirrored columns), as a
// rectangle of the image at scale s (s = 2 is the strip's own high-resolution size).
juce::Rectangle<int> frameRect (const ArtworkLayout::Strip& strip, int frame, int mode, float s);

// Angle of the knob pointer for value v: -135 degrees at 0, +135 at 1, clockwise from up.
float pointerAngle (float v);

juce::Image drawKnobStrip (ArtworkLayout::Dial dial, juce::Colour accent, bool bipolar, int imageW, int imageH, float s);
juce::Image drawFaderHandle (int imageW, int imageH, float s);
juce::Image drawKeys (int imageW, int imageH, float s);
juce::Image drawPresetArrow (bool next, int imageW, int imageH, float s);
juce::Image drawHighlights (int imageW, int imageH, float s);
} // namespace art
