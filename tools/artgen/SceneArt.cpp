/*
 * Paints the still pictures of the interface: the main background, the options sheet and the
 * two-frame brand-bar atlas. Positions are written in editor pixels, partly from the ArtworkLayout
 * tables and partly as literals, and are multiplied by the scale s on their way to the Graphics
 * calls. drawBackground works from back to front: gradient and grain, then the top bar and section
 * plates, then the floors, scales, wells and lanes that lie on those plates. The helpers keep no
 * state between calls, so the order of calls alone decides what covers what. The overlay and the
 * brand bar are painted independently of the background.
 */
#include "SceneArt.h"

#include "ControlArt.h"
#include "DisplayArt.h"

namespace art
{
using namespace ArtworkLayout;

namespace
{
// One titled plate of the panel, with its area in editor pixels; drawSection does the scaling.
struct Section
{
    const char* title;
    Rect area;
    Accent accent;
};

// The columns are 8 px apart: INPUT ends at 3 + 103 = 106 and PLACEMENT starts at 114. The last
// ends at 872 + 95 = 967, level with the right edge of the top bar's plate (3 + 964). The three
// middle plates stop at y = 464 and the outer two at 542, which leaves the strip between them for
// the lanes and their legends.
const Section sections[] = {
    { "INPUT", { 3, 72, 103, 470 }, Accent::neutral },
    { "PLACEMENT", { 114, 72, 478, 392 }, Accent::placement },
    { "MOTION", { 600, 72, 84, 392 }, Accent::motion },
    { "COLOUR", { 692, 72, 172, 392 }, Accent::colour },
    { "OUTPUT", { 872, 72, 95, 470 }, Accent::output },
};

// Capital heights in editor pixels: Inter's capitals at 11 px (titles), 9 px (legends) and 8 px,
// the smallest size the panel uses.
constexpr float legendCap = 6.5f, titleCap = 8.0f, smallCap = 5.8f;
// Tracking goes to text() as it is, while the capital heights above are multiplied by s at each
// use.
constexpr float legendTracking = 0.16f, titleTracking = 0.22f;

// The three bytes are the UTF-8 form of U+2212, the true minus sign, so they have to go through
// fromUTF8 rather than the plain char constructor, which expects ASCII.
const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");

// Replaces every hyphen in the string, so it suits numbers and scale ends but not words that
// contain a hyphen.
juce::String withMinus (juce::String t) { return t.replace ("-", minus); }

// Angles are in radians, clockwise from straight up, the same convention as Path::addCentredArc,
// so one angle serves both. With r = 10, angle 0 gives (c.x, c.y - 10) and a quarter turn gives
// (c.x + 10, c.y).
juce::Point<float> polar (juce::Point<float> c, float r, float angle)
{
    return { c.x + r * std::sin (angle), c.y - r * std::cos (angle) };
}

void drawTopBar (juce::Graphics& g, float s)
{
    plate (g, dev (s, 3.0f, 8.0f, 964.0f, 58.0f), s, 5.0f);

    // Wordmark at the left, the maker at the right: both are the splash areas.
    text (g, "TAVRO", Face::light, 15.0f * s, 0.42f, 24.0f * s, 45.0f * s, juce::Justification::left, colour::title);
    text (g, "STEREO", Face::semiBold, smallCap * s, 0.3f, 131.0f * s, 35.5f * s, juce::Justification::left, colour::legend);
    text (g, "PLACEMENT", Face::semiBold, smallCap * s, 0.3f, 131.0f * s, 45.0f * s, juce::Justification::left, colour::legend);
    g.setColour (colour::plateBottomEdge);
    g.fillRect (dev (s, 123.0f, 27.0f, 1.0f, 20.0f));

    // The maker's mark: a ring with a dot, and the name.
    const juce::Point<float> mark (826.0f * s, 37.0f * s);
    g.setColour (colour::amber);
    g.drawEllipse (mark.x - 7.0f * s, mark.y - 7.0f * s, 14.0f * s, 14.0f * s, 1.5f * s);
    g.fillEllipse (mark.x - 2.0f * s, mark.y - 2.0f * s, 4.0f * s, 4.0f * s);
    // The baseline at 42 with 9.5 px capitals puts the middle of the name at 37.25, level with the
    // ring's centre at 37.
    text (g, "Ostrevan", Face::medium, 9.5f * s, 0.06f, 842.0f * s, 42.0f * s, juce::Justification::left, colour::title);

    recess (g, dev (s, presetWell), s, 4.0f);
    text (g, "PRESET", Face::semiBold, smallCap * s, 0.3f, 262.0f * s, 29.0f * s, juce::Justification::left,
          colour::legend.withAlpha (0.7f));
}

// The title and its lamp are placed from the plate's top left corner, so moving a section's area
// moves them along with it. The controls inside have their own coordinates and do not follow.
void drawSection (juce::Graphics& g, const Section& section, float s)
{
    const auto r = dev (s, section.area);
    plate (g, r, s, 6.0f);
    // x is the lamp's left edge and base the title's baseline. With 8 px capitals the letters span
    // 8 to 16 px below the plate's top, so the 4 px lamp is centred on them by running from 10 to
    // 14.
    const auto x = r.getX() + 10.0f * s, base = r.getY() + 16.0f * s;
    // A small lamp of the section's colour before the title.
    const auto dot = juce::Rectangle<float> (x, base - titleCap * s * 0.5f - 2.0f * s, 4.0f * s, 4.0f * s);
    // The halo goes down first, 7 px across at quarter strength, and the solid 4 px lamp then
    // covers its middle.
    g.setColour (accentColour (section.accent).withAlpha (0.25f));
    g.fillEllipse (dot.expanded (1.5f * s));
    g.setColour (accentColour (section.accent));
    g.fillEllipse (dot);
    text (g, section.title, Face::semiBold, titleCap * s, titleTracking, x + 9.0f * s, base, juce::Justification::left,
          colour::title);
}

// The centre in device pixels. Horizontally it takes half of the dial's frame width, not of
// bounds.w, so the scale stays around the dial frame even where the control's bounds have another
// width; vertically it takes half of bounds.h. With bounds.x = 10, frameW = 40 and s = 2, x comes
// to 60.
juce::Point<float> knobCentre (const Knob& k, float s)
{
    const auto geo = dialGeometry (k.dial);
    return { ((float) k.bounds.x + geo.frameW * 0.5f) * s, ((float) k.bounds.y + (float) k.bounds.h * 0.5f) * s };
}

void drawKnobScale (juce::Graphics& g, const Knob& k, float s)
{
    const auto geo = dialGeometry (k.dial);
    const auto c = knobCentre (k, s);
    // The ends of the knob's travel, from the same pointerAngle that places the ticks, so the
    // track ends exactly at ticks 0 and 10.
    const auto start = pointerAngle (0.0f), end = pointerAngle (1.0f);

    // The unlit track of the value arc, sunk into the panel.
    juce::Path track;
    track.addCentredArc (c.x, c.y, geo.arcR * s, geo.arcR * s, 0.0f, start, end, true);
    // The track is 1.2 px wider than arcW, which leaves a dark rim of 0.6 px on either side of an
    // arc of that width.
    const juce::PathStrokeType trackStroke ((geo.arcW + 1.2f) * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // A light copy shifted 0.6 px down is drawn before the dark track, so only a thin sliver of it
    // shows below, as the lower lip of the groove.
    g.strokePath (track, trackStroke, juce::AffineTransform::translation (0.0f, 0.6f * s));
    g.setColour (juce::Colour (0xff101114));
    g.strokePath (track, trackStroke);

    // Eleven ticks; the ends and, on a bipolar knob, the centre are longer.
    for (int i = 0; i <= 10; ++i)
    {
        const auto a = pointerAngle ((float) i / 10.0f);
        const auto major = i == 0 || i == 10 || (i == 5 && k.scale == Scale::bipolar);
        // Radii grow outwards and all ticks end at tickOut. A major tick starts 0.5 px nearer the
        // centre and a minor one 0.5 px further out, so they differ by 1 px in length.
        const auto r0 = (major ? geo.tickIn - 0.5f : geo.tickIn + 0.5f) * s;
        const auto ink = k.accent == Accent::neutral ? colour::legend : accentColour (k.accent).interpolatedWith (colour::legend, 0.35f);
        g.setColour (major ? ink : ink.withAlpha (0.5f));
        g.drawLine ({ polar (c, r0, a), polar (c, geo.tickOut * s, a) }, (major ? 1.1f : 0.8f) * s);
    }

    // Legend above, scale ends below the ends of the arc.
    const auto top = (float) k.bounds.y * s;
    text (g, k.legend, Face::semiBold, legendCap * s, legendTracking, c.x, top - 4.0f * s, juce::Justification::centred,
          colour::title.darker (0.15f));
    // The texts hang from points 1.5 px beyond the ticks. The low one ends 1 px left of its point
    // and the high one starts 1 px right of its own, so longer texts grow away from the knob and
    // not into the gap between them.
    const auto endR = geo.tickOut + 1.5f;
    const auto lowEnd = polar (c, endR * s, start), highEnd = polar (c, endR * s, end);
    text (g, withMinus (k.minText), Face::medium, smallCap * s, 0.05f, lowEnd.x - 1.0f * s, lowEnd.y + 6.5f * s,
          juce::Justification::right, colour::legend);
    text (g, withMinus (k.maxText), Face::medium, smallCap * s, 0.05f, highEnd.x + 1.0f * s, highEnd.y + 6.5f * s,
          juce::Justification::left, colour::legend);
}

// Draws the gain marks on both sides of the slot, at the heights where the middle of the handle
// stands for each value.
void drawFaderScale (juce::Graphics& g, float s)
{
    const auto b = faderBounds;
    const auto cx = (float) b.x + (float) b.w * 0.5f;
    // The handle stays within the bounds, so its centre travels the full height less one handle
    // height. faderMaxDb gives v = 1 and a centre half a handle below the top; faderMinDb gives v
    // = 0 and a centre half a handle above the bottom. Measuring over the full height would put
    // the marks out of step with the handle.
    const auto travel = (float) (b.h - faderHandleH);
    auto yOf = [&] (float db) {
        const auto v = (db - faderMinDb) / (faderMaxDb - faderMinDb);
        return (float) b.y + (float) faderHandleH * 0.5f + travel * (1.0f - v);
    };

    text (g, "GAIN", Face::semiBold, legendCap * s, legendTracking, cx * s, ((float) b.y - 5.0f) * s, juce::Justification::centred,
          colour::title.darker (0.15f));
    for (float db : { 12.0f, 6.0f, 0.0f, -6.0f, -12.0f, -18.0f, -24.0f })
    {
        // Rounds in device pixels and then returns to editor pixels, since dev() scales again. At
        // s = 2, a height of 100.3 becomes 201 / 2 = 100.5, so the 1 px mark starts and ends on
        // whole device pixels.
        const auto y = std::round (yOf (db) * s) / s;
        const auto zero = db == 0.0f;
        g.setColour (zero ? colour::title.withAlpha (0.8f) : colour::legend.withAlpha (0.7f));
        // The left marks all end at x = 34 and the right ones all start at 46; the zero mark gets
        // its extra 3 px on the outer side, clear of the slot.
        g.fillRect (dev (s, zero ? 22.0f : 25.0f, y - 0.5f, zero ? 12.0f : 9.0f, 1.0f));
        g.fillRect (dev (s, 46.0f, y - 0.5f, zero ? 12.0f : 9.0f, 1.0f));
        // The -18 dB mark has its lines but no number.
        if (db != -18.0f)
        {
            const auto label = db > 0.0f ? "+" + juce::String ((int) db) : withMinus (juce::String ((int) db));
            text (g, label, Face::medium, smallCap * s, 0.02f, 19.5f * s, (y + 2.2f) * s, juce::Justification::right,
                  zero ? colour::title : colour::legend);
        }
    }
    // The slot the handle rides in.
    recess (g, dev (s, cx - 2.5f, yOf (faderMaxDb) - 6.0f, 5.0f, travel + 12.0f), s, 2.5f);
}

// left must be the meter with the smaller x. The height of the well and of the dB marks is taken
// from left alone, so both meters need the same vertical position and size, with the clip lamp
// above the bar. labelsRight chooses the side the dB marks stand on.
void drawMeterPair (juce::Graphics& g, const Meter& left, const Meter& right, bool labelsRight, float s)
{
    const auto well = juce::Rectangle<float> ((float) left.clip.x - 3.0f, (float) left.clip.y - 3.0f,
                                              (float) (right.bar.right() - left.bar.x) + 6.0f,
                                              (float) (left.bar.bottom() - left.clip.y) + 6.0f);
    recess (g, dev (s, well.getX(), well.getY(), well.getWidth(), well.getHeight()), s, 3.0f);

    for (const auto* m : { &left, &right })
    {
        // The unlit lamps: dim green, dim amber near the top, a dark red clip lamp.
        const auto bar = dev (s, m->bar);
        // The gradient runs upwards: position 0 is the bottom of the bar and 1 its top.
        juce::ColourGradient dim (juce::Colour (0xff1a3a22), bar.getX(), bar.getBottom(), juce::Colour (0xff3d2a12), bar.getX(),
                                  bar.getY(), false);
        // This stop holds the green until near the top. For any fraction from 0 to 1 it lies
        // between 0.8 and 1, for instance at 0.84 for a fraction of 0.8, and the amber blends in
        // only above it.
        dim.addColour (1.0 - (double) meterBarFraction (-6.0f) * 0.2, juce::Colour (0xff20381f));
        g.setGradientFill (dim);
        g.fillRect (bar);
        g.setColour (juce::Colour (0xff3a1618));
        g.fillRect (dev (s, m->clip));
    }

    const auto bottom = (float) left.bar.bottom();
    for (auto db : meterMarksDb)
    {
        const auto y = std::round ((bottom - meterBarFraction (db) * (float) left.bar.h) * s) / s;
        // The marks start 3.5 px from the bar, half a pixel outside the well's 3 px margin, and
        // run 2.5 px away from it. The label follows 1.5 px after that. The cast to int below
        // drops fractions, so the marks need to be whole decibels to be labelled correctly.
        const auto x = labelsRight ? (float) right.bar.right() + 3.5f : (float) left.bar.x - 3.5f;
        g.setColour (colour::legend.withAlpha (0.8f));
        g.fillRect (dev (s, labelsRight ? x : x - 2.5f, y - 0.5f, 2.5f, 1.0f));
        const auto label = db == 0.0f ? juce::String ("0") : withMinus (juce::String ((int) db));
        text (g, label, Face::medium, smallCap * s, 0.02f, (labelsRight ? x + 4.0f : x - 4.0f) * s, (y + 2.2f) * s,
              labelsRight ? juce::Justification::left : juce::Justification::right, db == 0.0f ? colour::title : colour::legend);
    }
    text (g, "L", Face::semiBold, smallCap * s, 0.0f, ((float) left.bar.x + 2.0f) * s, ((float) left.clip.y - 5.5f) * s,
          juce::Justification::centred, colour::legend);
    text (g, "R", Face::semiBold, smallCap * s, 0.0f, ((float) right.bar.x + 2.0f) * s, ((float) right.clip.y - 5.5f) * s,
          juce::Justification::centred, colour::legend);
}

void drawLanes (juce::Graphics& g, float s)
{
    // Lips first, then floors, then the faint lane, so junctions read as one groove.
    for (const auto& lane : lanes)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRoundedRectangle (dev (s, lane.bounds).expanded (2.0f * s).translated (0.0f, s), 3.0f * s);
    }
    // In a single loop, the lip of a later lane would be painted across the floor of an earlier
    // one where they meet.
    for (const auto& lane : lanes)
    {
        g.setColour (juce::Colour (0xff0e0f11));
        g.fillRoundedRectangle (dev (s, lane.bounds).expanded (2.0f * s), 3.0f * s);
    }
    for (const auto& lane : lanes)
    {
        // This fill is translucent, so lanes whose bounds overlap show a stronger patch there:
        // 0.16 over 0.16 gives about 0.29.
        g.setColour (colour::teal.withAlpha (0.16f));
        g.fillRect (dev (s, lane.bounds));
    }
    text (g, "DRY PATH", Face::semiBold, smallCap * s, 0.3f, 560.0f * s, 521.0f * s, juce::Justification::centred,
          colour::legend.withAlpha (0.8f));
    text (g, "WET", Face::semiBold, smallCap * s, 0.3f, 860.0f * s, 492.0f * s, juce::Justification::centred,
          colour::legend.withAlpha (0.8f));
}

// area and listener arrive already in device pixels; s scales only the distances and line widths
// added here.
void drawFloor (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> listener, const char* caption, float s)
{
    recess (g, area, s, 6.0f);
    juce::Graphics::ScopedSaveState ss (g);
    // Set after the recess, so the clip confines just the light, arcs, rays and caption; the saved
    // state lifts it again on return.
    g.reduceClipRegion (area.toNearestInt());
    // A soft pool of light where the listener sits, arcs and rays of the room around it.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff262a30), listener.x, listener.y, juce::Colour (0x00141518),
                                             listener.x, listener.y - 150.0f * s, true));
    g.fillRect (area);
    for (int i = 1; i <= 5; ++i)
    {
        // Radii of 30 to 150 px, the second and fourth a little brighter. The outermost meets the
        // radius at which the pool of light has faded to nothing.
        const auto r = (float) i * 30.0f * s;
        juce::Path arc;
        arc.addCentredArc (listener.x, listener.y, r, r, 0.0f, juce::degreesToRadians (-80.0f), juce::degreesToRadians (80.0f), true);
        g.setColour (juce::Colours::white.withAlpha (i % 2 == 0 ? 0.07f : 0.045f));
        g.strokePath (arc, juce::PathStrokeType (0.8f * s));
    }
    // Five rays, 30 degrees apart, with 0 pointing straight up and slightly brighter. They start
    // 22 px out, which keeps the listener's own place free.
    for (int a = -60; a <= 60; a += 30)
    {
        g.setColour (juce::Colours::white.withAlpha (a == 0 ? 0.06f : 0.035f));
        g.drawLine ({ polar (listener, 22.0f * s, juce::degreesToRadians ((float) a)),
                      polar (listener, 160.0f * s, juce::degreesToRadians ((float) a)) },
                    0.8f * s);
    }
    text (g, caption, Face::semiBold, smallCap * s, 0.3f, area.getX() + 8.0f * s, area.getY() + 12.0f * s, juce::Justification::left,
          colour::legend.withAlpha (0.75f));
}
} // namespace

juce::Image drawBackground (int imageW, int imageH, float s)
{
    auto image = newImage (imageW, imageH, false);
    {
        // This block closes the first drawing context before grain() works on the image. The grain
        // therefore lies on the bare panel only, and everything drawn by the second context stays
        // free of it.
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (colour::panelTop, 0.0f, 0.0f, colour::panelBottom, 0.0f, (float) imageH, false));
        g.fillAll();
    }
    grain (image, 7, 2.2f);

    juce::Graphics g (image);
    drawTopBar (g, s);
    for (const auto& section : sections)
        drawSection (g, section, s);

    // Both floors lie inside the PLACEMENT plate (x 114 to 592, y 72 to 464), so they have to
    // follow the section loop or the plate would cover them. Each takes the centre of its head as
    // the listener, so moving a head moves its light, arcs and rays too.
    drawFloor (g, dev (s, 120.0f, 96.0f, 212.0f, 190.0f), dev (s, heads[0]).getCentre(), "DIRECT", s);
    drawFloor (g, dev (s, 352.0f, 96.0f, 234.0f, 190.0f), dev (s, heads[1]).getCentre(), "SPACE", s);

    for (const auto& k : knobs)
        drawKnobScale (g, k, s);
    drawFaderScale (g, s);
    // The first pair has its marks on the right and the second on the left.
    drawMeterPair (g, meters[0], meters[1], true, s);
    drawMeterPair (g, meters[2], meters[3], false, s);
    text (g, "IN", Face::semiBold, smallCap * s, 0.3f, 74.0f * s, 123.0f * s, juce::Justification::centred, colour::legend);
    text (g, "OUT", Face::semiBold, smallCap * s, 0.3f, 918.0f * s, 123.0f * s, juce::Justification::centred, colour::legend);

    for (const auto& r : readouts)
    {
        // The well is the text rectangle grown by the padding on every side, hence the doubled
        // padding in width and height.
        const auto t = r.text();
        recess (g, dev (s, (float) (t.x - wellPadX), (float) (t.y - wellPadY), (float) (t.w + 2 * wellPadX), (float) (t.h + 2 * wellPadY)),
                s, 3.0f);
    }
    drawLanes (g, s);
    return image;
}

juce::Image drawOptionsOverlay (int imageW, int imageH, float s)
{
    auto image = newImage (imageW, imageH, true);
    juce::Graphics g (image);
    // A dark sheet: dark where it is half transparent, since the pair blends straight alpha
    // over an image decoded premultiplied.
    g.fillAll (juce::Colour (0xff0b0c0f).withAlpha (0.86f));

    const auto card = dev (s, 285.0f, 112.0f, 400.0f, 392.0f);
    juce::Path cardPath;
    cardPath.addRoundedRectangle (card, 10.0f * s);
    g.setColour (juce::Colour (0xff1d2025));
    g.fillPath (cardPath);
    g.setColour (colour::plateTopEdge);
    g.strokePath (cardPath, juce::PathStrokeType (1.0f * s));

    // The middle of the card: 285 + 400 / 2.
    const auto cx = 485.0f * s;
    text (g, "TAVRO", Face::light, 26.0f * s, 0.5f, cx, 184.0f * s, juce::Justification::centred, colour::white);
    text (g, "STEREO PLACEMENT", Face::semiBold, legendCap * s, 0.35f, cx, 206.0f * s, juce::Justification::centred, colour::legend);
    g.setColour (colour::amber);
    g.fillRect (dev (s, 465.0f, 220.0f, 40.0f, 1.5f));

    // base and cap are in editor pixels and are scaled here, so callers pass unscaled numbers.
    auto line = [&] (const juce::String& t, float base, juce::Colour c, Face face = Face::regular, float cap = 7.0f) {
        text (g, t, face, cap * s, 0.04f, cx, base * s, juce::Justification::centred, c);
    };
    line ("Placement, spread and motion for stereo sources", 254.0f, colour::title);
    line ("Signal processing and code by the Ostrevan workshop", 274.0f, colour::legend);

    // The designer's link line: caption, then the link inside its button's rectangle.
    text (g, "Interface design", Face::regular, 7.0f * s, 0.04f, ((float) designerLink.x - 8.0f) * s,
          ((float) designerLink.y + 14.0f) * s, juce::Justification::right, colour::legend);
    const auto linkColour = colour::amber;
    auto link = [&] (Rect r, const juce::String& t) {
        // The same 14 px below the rectangle's top as the caption beside the designer's link, so
        // the two share a baseline.
        const auto base = ((float) r.y + 14.0f) * s;
        const auto mid = ((float) r.x + (float) r.w * 0.5f) * s;
        text (g, t, Face::medium, 7.0f * s, 0.06f, mid, base, juce::Justification::centred, linkColour);
        // Measured with the same face, height and tracking as the text drawn above; if one call
        // changes without the other, the underline no longer fits the word.
        const auto w = textWidth (t, Face::medium, 7.0f * s, 0.06f);
        g.setColour (linkColour.withAlpha (0.6f));
        g.fillRect (juce::Rectangle<float> (mid - w * 0.5f, base + 2.5f * s, w, 0.8f * s));
    };
    // A width of 90 stands in for the rectangle's own, so the name is centred 45 px from its left
    // edge, next to the caption.
    link ({ designerLink.x, designerLink.y, 90, designerLink.h }, "Velmorand");

    line ("Typefaces: Inter and JetBrains Mono (SIL Open Font License)", 352.0f, colour::legend, Face::regular, 6.0f);
    line ("Version and updates on the maker's home page", 380.0f, colour::legend, Face::regular, 6.0f);

    text (g, "OSTREVAN", Face::semiBold, legendCap * s, 0.4f, ((float) homepageLink.x + (float) homepageLink.w * 0.5f) * s,
          ((float) homepageLink.y - 10.0f) * s, juce::Justification::centred, colour::title);
    link (homepageLink, "ostrevan.example");

    text (g, "Click anywhere to close", Face::regular, 5.8f * s, 0.08f, cx, 492.0f * s, juce::Justification::centred,
          colour::legend.withAlpha (0.7f));

    // The version corner stays dark: its text is drawn over it.
    g.setColour (juce::Colour (0xff0b0c0f));
    // The patch reaches 6 px beyond the corner at the left and right, 4 px above and 2 px below.
    // It has the sheet's colour at full opacity, so the picture underneath does not show through
    // behind the text.
    g.fillRoundedRectangle (dev (s, (float) versionCorner.x - 6.0f, (float) versionCorner.y - 4.0f, (float) versionCorner.w + 12.0f,
                                 (float) versionCorner.h + 6.0f),
                            4.0f * s);
    return image;
}

juce::Image drawBrandBar (int imageW, int imageH)
{
    auto image = newImage (imageW, imageH, true);
    juce::Graphics g (image);
    const float s = 2.0f; // the image is drawn at twice the bar's size for both resolutions

    for (int f = 0; f < 2; ++f)
    {
        // The frames are stacked, each half of the atlas rectangle's height. The division is in
        // integers, so that height has to be even for the two to fill it.
        const auto cell = juce::Rectangle<int> (brandLogoFrames.x, brandLogoFrames.y + f * brandLogoFrames.h / 2,
                                                brandLogoFrames.w, brandLogoFrames.h / 2);
        juce::Graphics::ScopedSaveState ss (g);
        // Keeps 2 image pixels free along each edge of the cell, so the art of the two frames
        // stays at least 4 pixels apart.
        g.reduceClipRegion (cell.reduced (2));
        const auto ox = (float) cell.getX(), oy = (float) cell.getY();
        const juce::Point<float> mark (ox + 16.0f * s, oy + 12.0f * s);
        const auto ink = f == 0 ? colour::legend : colour::white;
        g.setColour (f == 0 ? colour::amber.withAlpha (0.85f) : colour::amber);
        g.drawEllipse (mark.x - 5.5f * s, mark.y - 5.5f * s, 11.0f * s, 11.0f * s, 1.3f * s);
        g.fillEllipse (mark.x - 1.6f * s, mark.y - 1.6f * s, 3.2f * s, 3.2f * s);
        // The baseline lies 3.25 px below the mark's centre at 12, half of the 6.5 px capitals, so
        // the letters are centred on the ring.
        text (g, "OSTREVAN", Face::semiBold, 6.5f * s, 0.35f, ox + 28.0f * s, oy + 15.25f * s, juce::Justification::left, ink);
    }
    for (int f = 0; f < 2; ++f)
    {
        const auto cell = juce::Rectangle<int> (brandHelpFrames.x, brandHelpFrames.y + f * brandHelpFrames.h / 2,
                                                brandHelpFrames.w, brandHelpFrames.h / 2);
        juce::Graphics::ScopedSaveState ss (g);
        g.reduceClipRegion (cell.reduced (2));
        const auto c = cell.toFloat().getCentre();
        const auto ink = f == 0 ? colour::legend : colour::white;
        g.setColour (ink);
        g.drawEllipse (c.x - 8.0f * s, c.y - 8.0f * s, 16.0f * s, 16.0f * s, 1.2f * s);
        // The same centring as for the logo: 3.75 is half of the 7.5 px height.
        text (g, "?", Face::semiBold, 7.5f * s, 0.0f, c.x, c.y + 3.75f * s, juce::Justification::centred, ink);
    }
    return image;
}
} // namespace art
