#pragma once

#include "resources/ArtworkLayout.h"

#include <juce_graphics/juce_graphics.h>

// Palette, type and the few drawing habits that every picture of the editor shares. Every
// picture is drawn at the pixel size of its own resolution: `s` is device pixels per editor pixel
// (1 for the low-resolution images, 2 for the high-resolution ones).
namespace art
{
namespace colour
{
const juce::Colour panelTop { 0xff24272c }, panelBottom { 0xff1b1d21 };
const juce::Colour plate { 0xff272a30 }, plateTopEdge { 0xff30343a }, plateBottomEdge { 0xff15171a };
const juce::Colour recess { 0xff141518 };
const juce::Colour title { 0xffc9cdd3 }, legend { 0xff8e949c };
const juce::Colour amber { 0xfff2a43a }, teal { 0xff3cc8c0 }, violet { 0xffb78cf0 };
const juce::Colour levelGreen { 0xff4cd964 }, levelAmber { 0xffffb020 }, levelRed { 0xffff4d4d };
const juce::Colour polarity { 0xffff5a5a };
const juce::Colour ledOff { 0xff3a3f46 };
const juce::Colour white { 0xfff5f7fa };
} // namespace colour

juce::Colour accentColour (ArtworkLayout::Accent accent);

enum class Face
{
    light,
    regular,
    medium,
    semiBold,
    mono,
    monoMedium
};

// Loads every face from the Debian font packages. Returns an empty string when all are there,
// else a message naming the missing file and its package; nothing falls back to another face.
juce::String loadFaces();

// A face sized by the height of its capitals in device pixels.
juce::Font font (Face face, float capHeight);

// One line of text with its baseline at y (device pixels), tracking as a fraction of the
// capital height. x is the left edge, the centre or the right edge as `justification` says.
void text (juce::Graphics& g, const juce::String& line, Face face, float capHeight, float tracking, float x,
           float baseline, juce::Justification justification, juce::Colour colour);
float textWidth (const juce::String& line, Face face, float capHeight, float tracking);

// An image of the given size, transparent (alpha) or black (opaque RGB).
juce::Image newImage (int w, int h, bool alpha);

// Rectangles in editor pixels turned into device pixels.
inline juce::Rectangle<float> dev (float s, float x, float y, float w, float h) { return { x * s, y * s, w * s, h * s }; }
inline juce::Rectangle<float> dev (float s, ArtworkLayout::Rect r)
{
    return dev (s, (float) r.x, (float) r.y, (float) r.w, (float) r.h);
}

// A raised section plate: face colour, lit top edge, dark bottom edge, soft shadow below.
void plate (juce::Graphics& g, juce::Rectangle<float> r, float s, float radius);
// A recess cut into the panel: dark floor, shadowed upper lip, a faint lit lower lip.
void recess (juce::Graphics& g, juce::Rectangle<float> r, float s, float radius);

// A soft shadow of the path, drawn inside what the caller leaves free around it.
void softShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float blur, juce::Point<float> offset);

// A per-pixel deterministic grain, the anodised look of the panel. amount in 0..255 levels.
void grain (juce::Image& image, int seed, float amount);

// Copy of `image` mirrored left to right, pixel for pixel.
juce::Image mirrored (const juce::Image& image);
} // namespace art
