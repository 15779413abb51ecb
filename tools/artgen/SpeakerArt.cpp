#include "SpeakerArt.h"

#include "ControlArt.h"

namespace art
{
float speakerAngle (int frame) { return juce::degreesToRadians (60.0f * (2.0f * (float) frame / 99.0f - 1.0f)); }

namespace
{
// One frame at the strip's own scale (2 device pixels per editor pixel). The light falls from
// straight above here: mirrored frames must stay true to it.
juce::Image drawSpeaker (const ArtworkLayout::Strip& strip, bool inverted, float phi)
{
    const float s = 2.0f;
    auto frame = newImage (strip.frameW, strip.frameH, true);
    juce::Graphics g (frame);
    g.reduceClipRegion (frame.getBounds().reduced (2));

    const auto large = strip.frameW > 100;
    const auto w = (large ? 30.0f : 20.0f) * s, d = (large ? 22.0f : 15.0f) * s;
    const juce::Point<float> c ((float) strip.frameW * 0.5f, (float) strip.frameH * 0.5f);
    // Drawn with its front facing down, then turned: the front ends up facing (sin phi, cos phi).
    const auto turn = juce::AffineTransform::rotation (-phi).translated (c);

    juce::Path body;
    body.addRoundedRectangle (-w * 0.5f, -d * 0.5f, w, d, 2.5f * s);
    body.applyTransform (turn);

    if (inverted)
    {
        const auto r = std::hypot (w, d) * 0.5f + 3.0f * s;
        g.setColour (colour::polarity.withAlpha (0.18f));
        g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
        g.setColour (colour::polarity);
        g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, 1.4f * s);
    }

    softShadow (g, body, juce::Colours::black.withAlpha (0.75f), 3.0f * s, { 0.0f, 1.5f * s });
    const auto bounds = body.getBounds();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff565b63), c.x, bounds.getY(), juce::Colour (0xff25282d), c.x,
                                             bounds.getBottom(), false));
    g.fillPath (body);

    {
        juce::Graphics::ScopedSaveState ss (g);
        g.reduceClipRegion (body);
        // Top panel inset, a shade lighter, and the dark baffle at the front.
        juce::Path top;
        top.addRoundedRectangle (-w * 0.5f + 2.0f * s, -d * 0.5f + 2.0f * s, w - 4.0f * s, d - 6.0f * s, 1.5f * s);
        top.applyTransform (turn);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillPath (top);
        juce::Path baffle;
        baffle.addRectangle (-w * 0.5f, d * 0.5f - 3.0f * s, w, 3.0f * s);
        baffle.applyTransform (turn);
        g.setColour (juce::Colour (0xff17191c));
        g.fillPath (baffle);
    }
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (body, juce::PathStrokeType (0.6f * s));

    // The cone's lip along the front and the sound it throws toward the listener.
    juce::Path cone;
    cone.addRoundedRectangle (-w * 0.34f, d * 0.5f - 1.2f * s, w * 0.68f, 2.2f * s, 1.1f * s);
    cone.applyTransform (turn);
    g.setColour (colour::amber);
    g.fillPath (cone);
    for (int i = 0; i < 2; ++i)
    {
        const auto r = (4.5f + 4.0f * (float) i) * s;
        juce::Path wave;
        wave.addCentredArc (0.0f, d * 0.5f, r, r, 0.0f, juce::degreesToRadians (145.0f), juce::degreesToRadians (215.0f), true);
        wave.applyTransform (turn);
        g.setColour (colour::amber.withAlpha (i == 0 ? 0.7f : 0.38f));
        g.strokePath (wave, juce::PathStrokeType (1.1f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (inverted)
    {
        // The minus of the inverted polarity, upright whatever the turn.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRoundedRectangle (c.x - 5.0f * s, c.y - 3.0f * s, 10.0f * s, 4.0f * s, 1.0f * s);
        g.setColour (colour::polarity);
        g.fillRoundedRectangle (c.x - 4.0f * s, c.y - 2.2f * s, 8.0f * s, 2.2f * s, 1.0f * s);
    }
    return frame;
}
} // namespace

juce::Image drawSpeakerStrip (const ArtworkLayout::Strip& strip, bool inverted, int imageW, int imageH)
{
    auto image = newImage (imageW, imageH, true);
    std::vector<juce::Image> frames ((size_t) strip.frames);
    for (int f = 0; f < strip.frames; ++f)
        frames[(size_t) f] = f < (strip.frames + 1) / 2 ? drawSpeaker (strip, inverted, speakerAngle (f))
                                                         : mirrored (frames[(size_t) (strip.frames - 1 - f)]);

    juce::Graphics g (image);
    for (int f = 0; f < strip.frames; ++f)
    {
        const auto cell = frameRect (strip, f, 1, 2.0f);
        g.drawImageAt (frames[(size_t) f], cell.getX(), cell.getY());
    }
    return image;
}
} // namespace art
