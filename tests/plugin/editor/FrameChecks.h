#pragma once

#include "EditorFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace editortest
{
// Points of the main view's background that no element of the product's definition covers,
// wherever the speakers move; the editor's pixel tests keep them so. Hosted plug-ins are
// checked at them, since a host sees nothing of the definition.
inline const std::vector<juce::Point<int>> hostedAnchors {
    { 6, 6 }, { 374, 74 }, { 811, 91 }, { 6, 142 }, { 98, 227 }, { 305, 278 },
    { 604, 380 }, { 788, 431 }, { 420, 516 }, { 949, 533 },
};

// The gain fader's bounds (element 33), where host automation of the gain shows.
inline const juce::Rectangle<int> gainFader { 20, 112, 40, 166 };

// The largest difference of the colour channels (and of alpha, withAlpha) of two pixels.
int difference (juce::PixelARGB p, juce::PixelARGB q, bool withAlpha);

// How far a drawn pixel may stand from the image it shows.
constexpr int imageTolerance = 10;

// Whether the frame shows `image` (drawn at `imageScale` image pixels per editor pixel) at the
// anchors, opaque; the first point where it does not, when it does not.
::testing::AssertionResult showsImageAt (const EditorFrame& frame, const juce::Image& image, int imageScale,
                                         const std::vector<juce::Point<int>>& anchors);

// How many pixels inside area differ between two frames by more than a small tolerance.
int changedPixels (const EditorFrame& a, const EditorFrame& b, juce::Rectangle<int> area);
} // namespace editortest
