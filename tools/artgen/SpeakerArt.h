#pragma once

#include "ArtKit.h"

// The speaker film strips: a cabinet seen from above, turned toward the listener. Frame s (in
// column order) turns the cabinet's front by phi(s) = 60 degrees x (2s / 99 - 1) from straight
// down toward the right; frames s and 99 - s are pixel-exact mirror images.
namespace art
{
float speakerAngle (int frame);
juce::Image drawSpeakerStrip (const ArtworkLayout::Strip& strip, bool inverted, int imageW, int imageH);
} // namespace art
