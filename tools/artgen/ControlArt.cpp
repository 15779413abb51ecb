/*
 * Paints the atlases for the editor's controls: knob strips, fader handle, keys, preset arrows and
 * highlight outlines. The functions that return an image make it transparent at the size they are
 * told and paint into its cells through small helpers. Knob, key and arrow cells come from
 * frameRect, which the preview also uses, so the painted and the read layout agree. Geometry is
 * given in editor pixels and multiplied by s, whereas strip sizes and cut rectangles are in
 * high-resolution pixels and take s / 2. Inside a cell the layers go from shadow to highlight, so
 * their order matters.
 */
#include "ControlArt.h"

namespace art
{
using namespace ArtworkLayout;

// Lengths are in editor pixels. paintFrame clips about one editor pixel off each side of a cell,
// so the arc and its bead have to end inside that: with arcR 23 and arcW 2.5 the bead reaches 23 +
// 2 = 25 from the centre, and a frame 61 wide leaves 61 / 2 - 1 = 29.5.
DialGeometry dialGeometry (Dial dial)
{
    switch (dial)
    {
        case Dial::tilt: return { 61.0f, 62.0f, 17.5f, 12.5f, 23.0f, 2.5f, 26.0f, 28.5f };
        case Dial::small: return { 65.0f, 61.0f, 17.5f, 12.5f, 23.5f, 2.5f, 26.5f, 29.0f };
        case Dial::large: return { 86.0f, 80.0f, 23.0f, 17.0f, 30.5f, 3.0f, 34.0f, 37.0f };
        case Dial::pan: return { 81.0f, 79.0f, 22.0f, 16.5f, 29.5f, 3.0f, 33.0f, 36.0f };
    }
    return {};
}

const Strip& dialStrip (Dial dial)
{
    switch (dial)
    {
        case Dial::tilt: return tiltKnob;
        case Dial::small: return smallKnob;
        case Dial::large: return largeKnob;
        case Dial::pan: break;
    }
    return panKnob;
}

// Turns a frame number into its cell. Frames run down a column and then on to the next; mode 2
// reverses both directions, while other modes count from the top left. With 10 frames per column
// and 3 columns, frame 12 is column 1, row 2, and in mode 2 column 3 - 1 - 1 = 1, row 10 - 1 - 2 =
// 7. Writer and reader have to pass the same mode.
juce::Rectangle<int> frameRect (const Strip& strip, int frame, int mode, float s)
{
    const auto m = strip.columns();
    const auto k = frame / strip.perColumn;
    const auto j = frame % strip.perColumn;
    const auto column = mode == 2 ? m - 1 - k : k;
    const auto row = mode == 2 ? strip.perColumn - 1 - j : j;
    // Strip sizes are in high-resolution pixels: a width of 122 gives 61 at s = 1 and 122 at s =
    // 2.
    const auto w = juce::roundToInt ((float) strip.frameW * s / 2.0f);
    const auto h = juce::roundToInt ((float) strip.frameH * s / 2.0f);
    return { column * w, row * h, w, h };
}

// Angles run clockwise from straight up: 0 gives -135 degrees, 0.5 gives 0 and 1 gives 135, which
// leaves a 90-degree gap at the bottom.
float pointerAngle (float v) { return juce::degreesToRadians (-135.0f + 270.0f * v); }

namespace
{
juce::Point<float> polar (juce::Point<float> c, float r, float angle)
{
    // Zero points up and y grows downwards, so the cosine is subtracted; a quarter turn lands at
    // (c.x + r, c.y). addCentredArc uses the same convention, which keeps bead and arc together.
    return { c.x + r * std::sin (angle), c.y - r * std::cos (angle) };
}

// Brightness of a surface facing `angle` under the light from the top left.
float lit (float angle) { return 0.5f + 0.5f * std::cos (angle + juce::MathConstants<float>::pi * 0.25f); }

// Builds the knob from the panel upwards: value arc, skirt, ridges, cap, pointer. Later layers
// cover earlier ones, so moving one changes what stays visible. The arc, bead, ridges and pointer
// follow value, while gradients and shadows stay fixed like the light.
void drawKnob (juce::Graphics& g, juce::Point<float> c, float s, const DialGeometry& geo, float value, juce::Colour accent,
               bool bipolar)
{
    const auto skirtR = geo.skirtR * s, capR = geo.capR * s;
    const auto angle = pointerAngle (value);

    // Value arc on the panel around the knob.
    {
        // A bipolar knob measures its arc from the top, so 0.25 spans 0 to -67.5 degrees and 0.5
        // draws none; otherwise the arc begins at -135 degrees.
        const auto start = bipolar ? 0.0f : pointerAngle (0.0f);
        juce::Path arc;
        if (std::abs (angle - start) > 0.001f)
        {
            arc.addCentredArc (c.x, c.y, geo.arcR * s, geo.arcR * s, 0.0f, start, angle, true);
            g.setColour (accent);
            g.strokePath (arc, juce::PathStrokeType (geo.arcW * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        const auto bead = polar (c, geo.arcR * s, angle);
        const auto br = geo.arcW * 0.8f * s;
        g.setColour (accent.brighter (0.25f));
        g.fillEllipse (bead.x - br, bead.y - br, 2 * br, 2 * br);
    }

    juce::Path skirt;
    skirt.addEllipse (c.x - skirtR, c.y - skirtR, 2 * skirtR, 2 * skirtR);
    softShadow (g, skirt, juce::Colours::black.withAlpha (0.7f), 3.0f * s, { 0.6f * s, 1.6f * s });

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff41454d), c.x - skirtR, c.y - skirtR, juce::Colour (0xff15171a),
                                             c.x + skirtR * 0.7f, c.y + skirtR, false));
    g.fillPath (skirt);

    // Knurling: fine ridges on the skirt that turn with the knob, lit by where they face.
    {
        juce::Graphics::ScopedSaveState ss (g);
        // The ridges run one pixel beyond the skirt, and this clip ends them exactly at its edge.
        g.reduceClipRegion (skirt);
        constexpr int ridges = 60;
        for (int k = 0; k < ridges; ++k)
        {
            // 60 ridges stand 6 degrees apart, offset by the pointer angle so that successive
            // frames appear to turn.
            const auto a = angle + juce::MathConstants<float>::twoPi * (float) k / (float) ridges;
            const auto b = lit (a);
            const auto p0 = polar (c, capR + 1.2f * s, a), p1 = polar (c, skirtR + s, a);
            // Squaring b sharpens the falloff: full light gives an alpha of 0.24, half light 0.09
            // and none 0.04.
            g.setColour (juce::Colours::white.withAlpha (0.04f + 0.20f * b * b));
            g.drawLine ({ p0, p1 }, 0.55f * s);
            const auto a2 = a + juce::MathConstants<float>::twoPi / (float) ridges * 0.5f;
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.drawLine ({ polar (c, capR + 1.2f * s, a2), polar (c, skirtR + s, a2) }, 0.55f * s);
        }
    }
    // Rim of the skirt: lit upper left, shadowed lower right.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), c.x - skirtR, c.y - skirtR,
                                             juce::Colours::black.withAlpha (0.5f), c.x + skirtR, c.y + skirtR, false));
    // The outline is inset by half its 0.8 thickness so that the stroke stays within the skirt.
    g.drawEllipse (c.x - skirtR + 0.4f * s, c.y - skirtR + 0.4f * s, 2 * skirtR - 0.8f * s, 2 * skirtR - 0.8f * s, 0.8f * s);

    // The cap: brushed metal under the light.
    juce::Path cap;
    cap.addEllipse (c.x - capR, c.y - capR, 2 * capR, 2 * capR);
    softShadow (g, cap, juce::Colours::black.withAlpha (0.55f), 1.5f * s, { 0.4f * s, 0.9f * s });
    {
        juce::ColourGradient metal (juce::Colour (0xffb9bec6), c.x - capR * 0.45f, c.y - capR * 0.55f, juce::Colour (0xff50555c),
                                    c.x + capR * 0.9f, c.y + capR * 1.1f, true);
        metal.addColour (0.45, juce::Colour (0xff8b9199));
        g.setGradientFill (metal);
        g.fillPath (cap);

        juce::Graphics::ScopedSaveState ss (g);
        g.reduceClipRegion (cap);
        // Fine concentric turning marks.
        int ring = 0;
        for (float r = 0.6f * s; r < capR; r += 0.7f * s, ++ring)
        {
            g.setColour ((ring % 2 == 0 ? juce::Colours::black : juce::Colours::white).withAlpha (ring % 2 == 0 ? 0.06f : 0.04f));
            g.drawEllipse (c.x - r, c.y - r, 2 * r, 2 * r, 0.45f * s);
        }
    }
    // The lit rim stays darker than the pointer, which alone reads as white.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.3f), c.x - capR, c.y - capR,
                                             juce::Colours::black.withAlpha (0.55f), c.x + capR * 0.8f, c.y + capR, false));
    g.drawEllipse (c.x - capR + 0.45f * s, c.y - capR + 0.45f * s, 2 * capR - 0.9f * s, 2 * capR - 0.9f * s, 0.9f * s);

    // Pointer: a bright line with its small shadow.
    const auto p0 = polar (c, capR * 0.2f, angle), p1 = polar (c, capR * 0.86f, angle);
    const juce::PathStrokeType stroke (1.9f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path pointer;
    pointer.startNewSubPath (p0);
    pointer.lineTo (p1);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (pointer, stroke, juce::AffineTransform::translation (0.35f * s, 0.7f * s));
    g.setColour (colour::white);
    g.strokePath (pointer, stroke);
}

// A rounded hardware key with its engraved label; `down` sinks it by one editor pixel.
void drawKey (juce::Graphics& g, juce::Rectangle<float> key, float s, bool down, float radius)
{
    // key is a copy, so the caller's rectangle does not move. drawKeyFrame and drawPresetArrow
    // repeat this shift for what they put on the face, and the two have to stay equal.
    if (down)
        key = key.translated (0.0f, s);

    juce::Path body;
    body.addRoundedRectangle (key, radius * s);
    softShadow (g, body, juce::Colours::black.withAlpha (down ? 0.55f : 0.7f), (down ? 1.5f : 2.5f) * s,
                { 0.3f * s, (down ? 0.5f : 1.5f) * s });

    const auto top = juce::Colour (down ? 0xff33363c : 0xff3c4047), bottom = juce::Colour (down ? 0xff26292e : 0xff2a2d33);
    g.setGradientFill (juce::ColourGradient (top, key.getX(), key.getY(), bottom, key.getX(), key.getBottom(), false));
    g.fillPath (body);

    juce::Graphics::ScopedSaveState ss (g);
    g.reduceClipRegion (body);
    // Lit top lip, lit left side, dark lower lip.
    g.setColour (juce::Colours::white.withAlpha (down ? 0.07f : 0.14f));
    g.fillRect (key.withHeight (s));
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (key.withWidth (s));
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRect (key.withTop (key.getBottom() - s));
}

void drawLed (juce::Graphics& g, juce::Rectangle<float> led, float s, bool on, juce::Colour accent)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (led.expanded (0.6f * s), led.getHeight());
    if (on)
    {
        // The glow stays on the key face, which is opaque.
        juce::ColourGradient glow (accent.withAlpha (0.45f), led.getCentreX(), led.getCentreY(), accent.withAlpha (0.0f),
                                   led.getCentreX() + led.getWidth() * 0.9f, led.getCentreY(), true);
        // With a 14-pixel lamp the glow fades to nothing 12.6 pixels from the centre, inside the
        // rectangle's 18.2 to either side, so no edge shows at the left or right.
        g.setGradientFill (glow);
        g.fillRect (led.expanded (led.getWidth() * 0.8f, led.getHeight() * 2.5f));
        g.setGradientFill (juce::ColourGradient (accent.brighter (0.5f), led.getCentreX(), led.getY(), accent, led.getCentreX(),
                                                 led.getBottom(), false));
    }
    else
        g.setColour (colour::ledOff);
    g.fillRoundedRectangle (led, led.getHeight() * 0.5f);
}

struct KeyStyle
{
    const char* label;
    bool led;
    juce::Colour accent;
};

KeyStyle keyStyle (int column)
{
    switch (column)
    {
        case ButtonColumn::undo: return { "UNDO", false, {} };
        case ButtonColumn::redo: return { "REDO", false, {} };
        case ButtonColumn::setup: return { "SETUP", false, {} };
        case ButtonColumn::wet: return { "WET", true, colour::levelGreen };
        case ButtonColumn::dry: return { "DRY", true, colour::levelGreen };
        // The bytes c3 98 are UTF-8 for a capital O with a stroke. The space after them ends the
        // hex escape, which would otherwise take in hex digits that follow.
        case ButtonColumn::phaseRight: return { "\xc3\x98 R", true, colour::polarity };
        case ButtonColumn::phaseLeft: return { "\xc3\x98 L", true, colour::polarity };
        case ButtonColumn::wetInvert: return { "WET INVERT", true, colour::amber };
        case ButtonColumn::dryBypass: return { "DRY BYPASS", true, colour::amber };
        case ButtonColumn::delayPan: return { "DELAY PAN", true, colour::amber };
        case ButtonColumn::lfo: return { "LFO", true, colour::teal };
        case ButtonColumn::colour: return { "EQ", true, colour::violet };
        case ButtonColumn::ab: return { "A/B", false, colour::amber };
        default: break;
    }
    return { "", false, {} };
}

void drawKeyFrame (juce::Graphics& g, juce::Rectangle<float> frame, float s, int column, bool down)
{
    const auto key = juce::Rectangle<float> (frame.getX() + 3.5f * s, frame.getY() + 2.5f * s, 57.0f * s, 37.0f * s);
    drawKey (g, key, s, down, 6.0f);
    const auto face = down ? key.translated (0.0f, s) : key;
    const auto style = keyStyle (column);
    const auto labelColour = down ? colour::title.brighter (0.15f) : colour::title.darker (0.1f);
    const auto cap = 6.5f * s;
    const auto cx = face.getCentreX();

    // This key has no lamp: the colours of its letters show the state, so it returns before the
    // label code.
    if (column == ButtonColumn::ab)
    {
        // Which slot is current: A lit when released, B when on.
        const auto base = face.getY() + 23.0f * s;
        text (g, "A", Face::semiBold, 8.0f * s, 0.0f, cx - 10.0f * s, base, juce::Justification::centred,
              down ? colour::legend.darker (0.3f) : colour::amber);
        text (g, "/", Face::regular, 8.0f * s, 0.0f, cx, base, juce::Justification::centred, colour::legend);
        text (g, "B", Face::semiBold, 8.0f * s, 0.0f, cx + 10.0f * s, base, juce::Justification::centred,
              down ? colour::amber : colour::legend.darker (0.3f));
        return;
    }

    auto label = juce::String::fromUTF8 (style.label);
    auto textTop = face.getY() + (style.led ? 13.0f : 10.0f) * s;
    if (style.led)
        drawLed (g, { cx - 7.0f * s, face.getY() + 6.0f * s, 14.0f * s, 2.5f * s }, s, down, style.accent);

    // A label breaks at its first space when it is wider than 46 of the key's 57 pixels. Having a
    // space is not enough: the short phase labels have one and stay on one line.
    const auto twoLines = label.containsChar (' ') && textWidth (label, Face::semiBold, cap, 0.08f) > 46.0f * s;
    if (twoLines)
    {
        const auto first = label.upToFirstOccurrenceOf (" ", false, false), second = label.fromFirstOccurrenceOf (" ", false, false);
        text (g, first, Face::semiBold, cap, 0.08f, cx, textTop + 8.0f * s, juce::Justification::centred, labelColour);
        text (g, second, Face::semiBold, cap, 0.08f, cx, textTop + 18.0f * s, juce::Justification::centred, labelColour);
    }
    else
        text (g, label, Face::semiBold, cap, 0.08f, cx, textTop + (style.led ? 13.0f : 13.5f) * s, juce::Justification::centred,
              labelColour);
}

// Every frame drawn inside its own cell only, two high-resolution pixels clear of its edges,
// so that filtering never reads a neighbour.
template <typename Paint>
void paintFrame (juce::Graphics& g, juce::Rectangle<int> cell, float s, Paint&& paint)
{
    juce::Graphics::ScopedSaveState ss (g);
    g.reduceClipRegion (cell.reduced (juce::roundToInt (s)));
    // paint gets the whole cell, not the clipped part, so its offsets count from the cell corner.
    paint (cell.toFloat());
}
} // namespace

juce::Image drawKnobStrip (Dial dial, juce::Colour accent, bool bipolar, int imageW, int imageH, float s)
{
    auto image = newImage (imageW, imageH, true);
    juce::Graphics g (image);
    const auto& strip = dialStrip (dial);
    const auto geo = dialGeometry (dial);
    for (int f = 0; f < strip.frames; ++f)
    {
        const auto cell = frameRect (strip, f, 2, s);
        paintFrame (g, cell, s, [&] (juce::Rectangle<float> r) {
            // The centre comes from the dial's own frame size rather than the rounded cell, and
            // drawHighlights uses the same formula so that its ring lines up.
            const juce::Point<float> c (r.getX() + geo.frameW * 0.5f * s, r.getY() + geo.frameH * 0.5f * s);
            // Dividing by frames - 1 makes the first frame 0 and the last exactly 1, matching the
            // preview's choice of frame.
            drawKnob (g, c, s, geo, (float) f / (float) (strip.frames - 1), accent, bipolar);
        });
    }
    return image;
}

juce::Image drawFaderHandle (int imageW, int imageH, float s)
{
    auto image = newImage (imageW, imageH, true);
    juce::Graphics g (image);
    paintFrame (g, { 0, 0, juce::roundToInt (40 * s), juce::roundToInt (71 * s) }, s, [&] (juce::Rectangle<float>) {
        const auto body = dev (s, 6.0f, 3.5f, 28.0f, 62.0f);
        juce::Path p;
        p.addRoundedRectangle (body, 3.0f * s);
        softShadow (g, p, juce::Colours::black.withAlpha (0.75f), 3.0f * s, { 0.5f * s, 2.0f * s });

        juce::ColourGradient metal (juce::Colour (0xff5a5f67), body.getX(), body.getY(), juce::Colour (0xff24272c), body.getX(),
                                    body.getBottom(), false);
        metal.addColour (0.48, juce::Colour (0xff3a3e45));
        metal.addColour (0.52, juce::Colour (0xff33373d));
        g.setGradientFill (metal);
        g.fillPath (p);

        juce::Graphics::ScopedSaveState ss (g);
        g.reduceClipRegion (p);
        // Grip ridges above and below the centre line, each lit on its upper edge.
        for (int i = 0; i < 9; ++i)
            for (int side = 0; side < 2; ++side)
            {
                // Ridges start at 7.5 to 31.5 above and 39.5 to 63.5 below. The last of each group
                // ends 1.5 lower, at 33 and 65, clear of the centre line at 34.5 and of the body's
                // end at 65.5.
                const auto y = side == 0 ? 7.5f + 3.0f * (float) i : 39.5f + 3.0f * (float) i;
                g.setColour (juce::Colours::white.withAlpha (0.10f));
                g.fillRect (dev (s, 8.0f, y, 24.0f, 0.5f));
                g.setColour (juce::Colours::black.withAlpha (0.35f));
                g.fillRect (dev (s, 8.0f, y + 0.5f, 24.0f, 1.0f));
            }
        g.setColour (juce::Colours::white.withAlpha (0.22f));
        g.fillRect (body.withHeight (s));
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRect (body.withTop (body.getBottom() - s));
        // The centre line that reads against the scale.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // The dark bar runs from 34.5 to 37 and the white one from 35 to 36.5, leaving half a
        // pixel of dark on either side.
        g.fillRect (dev (s, 6.0f, 34.5f, 28.0f, 2.5f));
        g.setColour (colour::white);
        g.fillRect (dev (s, 6.0f, 35.0f, 28.0f, 1.5f));
    });
    return image;
}

juce::Image drawKeys (int imageW, int imageH, float s)
{
    auto image = newImage (imageW, imageH, true);
    juce::Graphics g (image);
    // Two frames per column: f = 0 is released, f = 1 is sunk, with its lamp on where it has one.
    for (int column = 0; column < buttonColumns; ++column)
        for (int f = 0; f < 2; ++f)
            paintFrame (g, frameRect (button, column * 2 + f, 1, s), s,
                        [&] (juce::Rectangle<float> r) { drawKeyFrame (g, r, s, column, f == 1); });
    return image;
}

juce::Image drawPresetArrow (bool next, int imageW, int imageH, float s)
{
    auto image = newImage (imageW, imageH, true);
    juce::Graphics g (image);
    for (int f = 0; f < presetArrow.frames; ++f)
        paintFrame (g, frameRect (presetArrow, f, 1, s), s, [&] (juce::Rectangle<float> r) {
            // Only frame 3 sinks the key; frames 0 and 1 differ in chevron colour, and later ones
            // are amber.
            const auto down = f == 3;
            const auto key = juce::Rectangle<float> (r.getX() + 4.5f * s, r.getY() + 4.0f * s, 34.0f * s, 34.0f * s);
            drawKey (g, key, s, down, 6.0f);
            const auto c = (down ? key.translated (0.0f, s) : key).getCentre();
            juce::Path chevron;
            // d mirrors the offsets: the tip is 3.5 right of centre for next and 3.5 left of it
            // otherwise.
            const auto d = next ? 1.0f : -1.0f;
            chevron.startNewSubPath (c.x - 2.5f * s * d, c.y - 6.0f * s);
            chevron.lineTo (c.x + 3.5f * s * d, c.y);
            chevron.lineTo (c.x - 2.5f * s * d, c.y + 6.0f * s);
            const juce::PathStrokeType stroke (2.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.strokePath (chevron, stroke, juce::AffineTransform::translation (0.0f, 0.8f * s));
            g.setColour (f == 0 ? colour::title : f == 1 ? colour::white : colour::amber);
            g.strokePath (chevron, stroke);
        });
    return image;
}

juce::Image drawHighlights (int imageW, int imageH, float s)
{
    auto image = newImage (imageW, imageH, true);
    juce::Graphics g (image);
    const auto white = juce::Colours::white;

    // cut is in high-resolution pixels while shape is already in device pixels. The clip keeps the
    // halo from running past the cut into what lies beside it.
    auto ring = [&] (Rect cut, juce::Path shape) {
        juce::Graphics::ScopedSaveState ss (g);
        g.reduceClipRegion (dev (s / 2.0f, cut).toNearestInt().reduced (juce::roundToInt (s)));
        // A soft halo and a crisp line on the control's outline.
        for (int i = 3; i >= 1; --i)
        {
            // The strokes go from widest to narrowest: 6 editor pixels at 0.1, 4 at 0.2 and 2 at
            // 0.3, so they add up towards the outline.
            g.setColour (white.withAlpha (0.10f * (float) (4 - i)));
            g.strokePath (shape, juce::PathStrokeType ((float) i * 2.0f * s));
        }
        g.setColour (white);
        g.strokePath (shape, juce::PathStrokeType (1.2f * s));
    };

    auto knobRing = [&] (Rect cut, Dial dial) {
        const auto geo = dialGeometry (dial);
        const auto h = s / 2.0f;
        const juce::Point<float> c ((float) cut.x * h + geo.frameW * 0.5f * s, (float) cut.y * h + geo.frameH * 0.5f * s);
        const auto r = (geo.arcR + geo.arcW + 1.5f) * s;
        juce::Path p;
        p.addEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
        ring (cut, p);
    };

    {
        juce::Path p;
        // One pixel outside the key on each side: drawKeyFrame places 57 by 37 at (3.5, 2.5), and
        // the corner radius grows from 6 to 7 with it.
        p.addRoundedRectangle (dev (s, 2.5f, 1.5f, 59.0f, 39.0f), 7.0f * s);
        ring (Highlight::button, p);
    }
    knobRing (Highlight::tiltKnob, Dial::tilt);
    knobRing (Highlight::panKnob, Dial::pan);
    knobRing (Highlight::smallKnob, Dial::small);
    knobRing (Highlight::largeKnobWide, Dial::large);
    {
        juce::Path p;
        const auto h = s / 2.0f;
        // 1.5 pixels outside the handle body, which drawFaderHandle places at (6, 3.5) with a size
        // of 28 by 62.
        p.addRoundedRectangle (juce::Rectangle<float> ((float) Highlight::fader.x * h + 4.5f * s, 2.0f * s, 31.0f * s, 65.0f * s),
                               4.0f * s);
        ring (Highlight::fader, p);
    }
    return image;
}
} // namespace art
