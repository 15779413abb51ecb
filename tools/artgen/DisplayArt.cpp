#include "DisplayArt.h"

namespace art
{
using namespace ArtworkLayout;

juce::StringArray glyphOrder()
{
    juce::StringArray order;
    for (char c = '0'; c <= '9'; ++c)
        order.add (juce::String::charToString (c));
    for (char c = 'a'; c <= 'z'; ++c)
        order.add (juce::String::charToString (c));
    for (char c = 'A'; c <= 'Z'; ++c)
        order.add (juce::String::charToString (c));
    const char* rest[] = { ".", "-", " ", "+", "*", "/", ":", ";", "_", "^", "\xc2\xb0", "!", "\xc2\xa7", "$", "%", "&",
                           "(", ")", "=", "?", "'", "#", "<", ">", "~", "|", "[", "]", "{", "}", "\\", "\"" };
    for (auto* r : rest)
        order.add (juce::String::fromUTF8 (r));
    return order;
}

float meterBarFraction (float db)
{
    // The meter shows state trunc(99 m^2), m = 1 - 0.999 level, of 100 states from full to empty.
    const auto level = std::pow (10.0f, db / 20.0f);
    const auto m = 1.0f - 0.999f * juce::jlimit (0.0f, 1.0f, level);
    return 1.0f - m * m;
}

juce::Image drawMeterColours (int imageW, int imageH)
{
    auto image = newImage (imageW, imageH, false);
    juce::Graphics g (image);
    g.setColour (colour::levelGreen);
    g.fillRect (0, 0, imageW, imageH / 2);
    g.setColour (colour::levelRed);
    g.fillRect (0, imageH / 2, imageW, imageH - imageH / 2);
    return image;
}

juce::Image drawClipMask (int imageW, int imageH, float s)
{
    auto image = newImage (imageW, imageH, true);
    juce::Graphics g (image);
    const auto area = dev (s, 0.0f, 0.0f, 4.0f, 15.0f);
    // The lens of the clip lamp: rounded corners cut from the well's colour, a dark rim.
    juce::Path outside;
    outside.addRectangle (area);
    outside.addRoundedRectangle (area, 1.2f * s);
    outside.setUsingNonZeroWinding (false);
    g.setColour (colour::recess);
    g.fillPath (outside);
    if (s > 1.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawRoundedRectangle (area.reduced (0.5f), 1.2f * s, 1.0f);
    }
    return image;
}

juce::Image drawBarMask (int imageW, int imageH, float s)
{
    auto image = newImage (imageW, imageH, true);
    juce::Graphics g (image);
    // Segment gaps every 3 editor pixels from the bottom up, so the bar reads as a lamp ladder.
    g.setColour (colour::recess);
    for (int y = 101 - 3; y > 0; y -= 3)
        g.fillRect (dev (s, 0.0f, (float) y, 4.0f, s > 1.0f ? 1.0f : 1.0f));
    if (s > 1.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (0, 0, 1, juce::roundToInt (101 * s));
        g.fillRect (juce::roundToInt (4 * s) - 1, 0, 1, juce::roundToInt (101 * s));
    }
    return image;
}

juce::Image drawLaneSegment (int imageW, int imageH)
{
    // One uniform colour: the segments' own alpha makes the pulse.
    auto image = newImage (imageW, imageH, false);
    juce::Graphics g (image);
    g.fillAll (colour::teal);
    return image;
}

juce::Image drawGlyphStrip (int imageW, int imageH, float s)
{
    auto image = newImage (imageW, imageH, true);
    juce::Graphics g (image);
    const auto order = glyphOrder();
    const auto cellW = 7.0f * s, cellH = 14.0f * s;
    const auto capHeight = std::round (8.0f * s); // digits and capitals fill the cell's upper part
    const auto f = font (Face::monoMedium, capHeight);
    const auto baseline = std::round (11.0f * s);
    g.setFont (f);
    g.setColour (juce::Colours::white);
    for (int i = 0; i < order.size(); ++i)
    {
        juce::Graphics::ScopedSaveState ss (g);
        const auto cell = juce::Rectangle<float> ((float) i * cellW, 0.0f, cellW, cellH);
        g.reduceClipRegion (cell.toNearestInt());
        juce::GlyphArrangement ga;
        ga.addLineOfText (f, order[i], 0.0f, 0.0f);
        if (ga.getNumGlyphs() == 0)
            continue;
        const auto& glyph = ga.getGlyph (0);
        // Centred on the cell by the glyph's advance, on whole pixels.
        const auto x = std::round (cell.getX() + (cellW - glyph.getRight() + glyph.getLeft()) * 0.5f - glyph.getLeft());
        ga.moveRangeOfGlyphs (0, -1, x, baseline);
        ga.draw (g);
    }
    return image;
}

juce::Image drawHead (int imageW, int imageH, float s)
{
    auto image = newImage (imageW, imageH, true);
    juce::Graphics g (image);
    const juce::Point<float> c (29.0f * s, 32.0f * s);
    const auto rx = 17.0f * s, ry = 20.0f * s;

    juce::Path head;
    head.addEllipse (c.x - rx, c.y - ry, 2 * rx, 2 * ry);
    // Ears on either side, a small nose pointing forward (up, toward the speakers).
    juce::Path ears;
    for (auto side : { -1.0f, 1.0f })
        ears.addEllipse (c.x + side * rx - 3.0f * s, c.y - 5.5f * s, 6.0f * s, 11.0f * s);
    juce::Path nose;
    nose.addRoundedRectangle (c.x - 4.0f * s, c.y - ry - 4.5f * s, 8.0f * s, 9.0f * s, 3.5f * s);

    juce::Path all (head);
    all.addPath (ears);
    all.addPath (nose);
    softShadow (g, all, juce::Colours::black.withAlpha (0.7f), 4.0f * s, { 0.8f * s, 1.8f * s });

    const juce::ColourGradient skin (juce::Colour (0xffa7adb5), c.x - rx * 0.6f, c.y - ry * 0.7f, juce::Colour (0xff4f545b), c.x + rx,
                                     c.y + ry, true);
    g.setGradientFill (skin);
    g.fillPath (ears);
    g.fillPath (nose);
    g.fillPath (head);

    juce::Graphics::ScopedSaveState ss (g);
    g.reduceClipRegion (head);
    // The back of the head: hair, darker, away from the speakers.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00303339), c.x, c.y - 2.0f * s, juce::Colour (0xff2a2d32), c.x,
                                             c.y + ry, false));
    g.fillRect (head.getBounds());
    // Rim light from the top left.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.45f), c.x - rx, c.y - ry,
                                             juce::Colours::white.withAlpha (0.0f), c.x, c.y, false));
    g.strokePath (head, juce::PathStrokeType (1.2f * s));
    return image;
}
} // namespace art
