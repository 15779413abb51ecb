/*
 * Composes two kinds of picture from the image files on disk: a sheet showing every image with its
 * frames outlined, and a preview of the whole editor put together from the atlases. Both read
 * their pictures through load, so the files in artDir must be written first, and both draw on a
 * software RGB canvas that save stores as a PNG. An empty string returned means success, otherwise
 * it is the error message. Drawing runs from back to front, so the order of the steps decides what
 * covers what.
 */
#include "ContactSheet.h"

#include "ControlArt.h"
#include "DisplayArt.h"

namespace art
{
using namespace ArtworkLayout;

namespace
{
// A file that cannot be read or decoded gives an invalid image rather than an error, so a caller
// that needs to report it must ask isValid.
juce::Image load (const juce::File& artDir, const juce::String& file)
{
    return juce::ImageFileFormat::loadFrom (artDir.getChildFile (file));
}

juce::String save (const juce::Image& image, const juce::File& out)
{
    // FileOutputStream appends to an existing file; without the deletion the new PNG would land
    // behind the old bytes.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return "cannot write " + out.getFullPathName();
    return {};
}

void checkerboard (juce::Graphics& g, juce::Rectangle<int> r)
{
    g.setColour (juce::Colour (0xff3a3a3a));
    g.fillRect (r);
    g.setColour (juce::Colour (0xff4a4a4a));
    // Every second row starts 8 pixels further right, which makes the squares alternate. The
    // intersection trims those that would stick out at the right and bottom edges.
    for (int y = r.getY(); y < r.getBottom(); y += 8)
        for (int x = r.getX() + ((y - r.getY()) / 8 % 2) * 8; x < r.getRight(); x += 16)
            g.fillRect (juce::Rectangle<int> (x, y, 8, 8).getIntersection (r));
}
} // namespace

juce::String writeContactSheet (const std::vector<ArtImage>& images, const juce::File& artDir, const juce::File& out)
{
    // Shelf layout at each image's own pixel size, tallest first, so that the film strips stand
    // side by side and the small pictures share shelves.
    constexpr int maxWidth = 4200, gap = 24, caption = 28;
    // image points into the caller's vector, and x and y are the top left of the pixels
    // themselves, below the caption band.
    struct Placed
    {
        const ArtImage* image;
        juce::Image pixels;
        int x, y;
    };
    std::vector<Placed> placed;
    std::vector<const ArtImage*> order;
    for (const auto& image : images)
        order.push_back (&image);
    // Sorting pointers leaves the caller's list as it is, and the stable sort keeps images of
    // equal height in that list's order.
    std::stable_sort (order.begin(), order.end(), [] (auto* a, auto* b) { return a->height > b->height; });

    // x and y are the next free place, with y at the top of the caption band; shelf is the tallest
    // image on the current shelf and width the furthest right edge so far.
    int x = gap, y = gap, shelf = 0, width = 0;
    for (const auto* entry : order)
    {
        const auto& image = *entry;
        auto pixels = load (artDir, image.file);
        if (! pixels.isValid())
            return "cannot read " + image.file;
        // Narrow images still reserve 150 pixels, to leave room for their captions.
        const auto w = juce::jmax (pixels.getWidth(), 150);
        // With x at 4000, an image 300 wide would end at 4300 and so opens a new shelf. One too
        // wide for any shelf is still placed and widens the sheet beyond maxWidth.
        if (x + w > maxWidth)
        {
            x = gap;
            // With y at 24 and a shelf 200 high, the images span 52 to 252 and the next caption
            // band starts at 276, one gap below.
            y += shelf + gap + caption;
            shelf = 0;
        }
        placed.push_back ({ &image, pixels, x, y + caption });
        x += w + gap;
        shelf = juce::jmax (shelf, pixels.getHeight());
        width = juce::jmax (width, x);
    }
    const auto height = y + shelf + caption + gap;

    juce::Image sheet (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff202020));
    for (const auto& p : placed)
    {
        const auto area = juce::Rectangle<int> (p.x, p.y, p.pixels.getWidth(), p.pixels.getHeight());
        checkerboard (g, area);
        g.drawImageAt (p.pixels, p.x, p.y);
        // The frame grid, and a box round the whole image.
        g.setColour (juce::Colour (0xc0ff30ff));
        // Frames are given relative to their image, so they move with its place on the sheet.
        for (const auto& f : p.image->frames)
            g.drawRect (f.translated (p.x, p.y), 1);
        g.setColour (juce::Colour (0x8030ffff));
        // Grown by one pixel so that the box runs outside the image and hides none of its edge.
        g.drawRect (area.expanded (1), 1);
        g.setColour (juce::Colours::white);
        g.setFont (font (Face::medium, 9.0f));
        g.drawSingleLineText (p.image->file, p.x, p.y - 15);
        g.setColour (juce::Colour (0xffa0a0a0));
        g.setFont (font (Face::regular, 7.0f));
        g.drawSingleLineText (juce::String (p.pixels.getWidth()) + " x " + juce::String (p.pixels.getHeight()) + ", "
                                  + juce::String ((int) p.image->frames.size()) + " frames",
                              p.x, p.y - 4);
    }
    return save (sheet, out);
}

namespace
{
// The preview's settings: which frame each control shows, where the speakers stand.
struct KnobValue
{
    // value runs from 0 to 1 and picks the film strip frame; readout is drawn as it stands and not
    // worked out from value, so the two must be kept in step by hand.
    int id;
    float value;
    const char* readout;
};

const KnobValue knobValues[] = {
    { 36, 0.5f, "0.0 dB" },  { 39, 0.5f, "100 %" },   { 42, 0.5f, "0.00" },   { 44, 1.0f, "100 %" },  { 47, 0.6f, "30.00 ms" },
    { 50, 0.3f, "29.7 %" },  { 53, 0.1f, "2.00 Hz" }, { 56, 1.0f, "100 %" },  { 59, 0.3f, "30 %" },   { 62, 0.0f, "-100 %" },
    { 65, 0.35f, "-30 %" },  { 68, 0.5f, "0 %" },     { 71, 0.62f, "24 %" },  { 74, 0.58f, "-8.0 dB" },
};

struct SpeakerPlace
{
    bool large;
    bool inverted;
    float x, y; // top-left of the frame in editor pixels
    int frame;  // physical frame, in column order
    float alpha;
};

// Drawn in this order, so a later entry covers an earlier one where they overlap.
const SpeakerPlace speakerPlaces[] = {
    { true, false, 124.0f, 173.15f, 99, 1.0f },  { true, false, 266.0f, 173.15f, 0, 1.0f },   { true, false, 122.5f, 119.0f, 73, 0.69f },
    { true, false, 267.5f, 119.0f, 25, 0.69f },  { true, true, 392.4f, 182.4f, 88, 1.0f },   { true, false, 497.6f, 182.4f, 11, 1.0f },
    { false, true, 412.8f, 164.4f, 65, 0.39f }, { false, false, 497.2f, 164.4f, 34, 0.39f }, { false, true, 423.0f, 146.6f, 57, 0.15f },
    { false, false, 487.0f, 146.6f, 42, 0.15f },
};

void drawFrame (juce::Graphics& g, const juce::Image& atlas, juce::Rectangle<int> source, juce::Rectangle<float> target,
                float alpha = 1.0f)
{
    // source is in atlas pixels and target in canvas pixels. The frame is cut out first, so only
    // its own pixels take part in the scaling.
    g.setOpacity (alpha);
    g.drawImage (atlas.getClippedImage (source), target, juce::RectanglePlacement::stretchToFit);
    // The opacity also applies to later images drawn directly on g, such as the heads after the
    // faint speakers, so it must go back to 1.
    g.setOpacity (1.0f);
}

void drawGlyphs (juce::Graphics& g, const juce::Image& strip, const juce::String& line, float right, float top, float s)
{
    // The strip is drawn from this same list, so a character's index is also its cell number.
    const auto order = glyphOrder();
    const auto cellW = juce::roundToInt (7 * s), cellH = juce::roundToInt (14 * s);
    const auto chars = line.length();
    for (int i = 0; i < chars; ++i)
    {
        const auto index = order.indexOf (line.substring (i, i + 1));
        // An unknown character leaves its cell blank; the others keep their places.
        if (index < 0)
            continue;
        // The text ends at right: at s = 2 a cell is 14 pixels wide, so the four characters of "30
        // %" start 56 pixels left of that edge.
        const auto x = right * s - (float) ((chars - i) * cellW);
        drawFrame (g, strip, { index * cellW, 0, cellW, cellH }, { x, top * s, (float) cellW, (float) cellH });
    }
}
} // namespace

juce::String writePreview (const juce::File& artDir, float s, bool overlay, const juce::File& out)
{
    const auto lo = s < 1.5f;
    // At scale 1 "btns" becomes "btnslo.png", at scale 2 "btns.png".
    auto img = [&] (const juce::String& stem, const juce::String& ext = "png") { return load (artDir, stem + (lo ? "lo." : ".") + ext); };
    const auto bg = img ("bgf", "jpg");
    if (! bg.isValid())
        return "cannot read the background";

    juce::Image canvas (juce::Image::RGB, juce::roundToInt (970 * s), juce::roundToInt (574 * s), true, juce::SoftwareImageType());
    juce::Graphics g (canvas);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.fillAll (juce::Colours::black);
    // Drawn pixel for pixel without scaling, so the background must already have the canvas's
    // size, 1940 x 1148 at s = 2.
    g.drawImageAt (bg, 0, 0);

    // Keys, some of them on.
    const auto keysImage = img ("btns");
    for (const auto& key : keys)
    {
        const auto on = key.column == ButtonColumn::delayPan || key.column == ButtonColumn::lfo || key.column == ButtonColumn::colour
                        || key.column == ButtonColumn::dry || key.column == ButtonColumn::wet || key.column == ButtonColumn::phaseLeft;
        // Each column has two neighbouring frames, off then on: column 3 uses frames 6 and 7.
        drawFrame (g, keysImage, frameRect (button, key.column * 2 + (on ? 1 : 0), 1, s), dev (s, key.bounds));
    }
    drawFrame (g, img ("btnpresetleft"), frameRect (presetArrow, 0, 1, s), dev (s, presetPrevious));
    drawFrame (g, img ("btnpresetright"), frameRect (presetArrow, 0, 1, s), dev (s, presetNext));

    // Knobs at their frames, read the way the sliders read them.
    const auto fontStrip = img ("fontmenloregular");
    // A knob without an entry in knobValues is not drawn, and only the background shows in its
    // place.
    for (const auto& k : knobs)
        for (const auto& v : knobValues)
            if (v.id == k.id)
            {
                const auto& strip = dialStrip (k.dial);
                const auto stem = k.dial == Dial::tilt ? "knob_tilt" : k.dial == Dial::large ? "knob_ambience_feedback"
                                                               : k.dial == Dial::pan         ? "knob_pan"
                                                                                             : "knob_colour_bass";
                // Multiplying by frames - 1 makes 1.0 hit the last frame and not one past it; a
                // strip of 101 frames shows frame 30 for 0.3.
                const auto frame = juce::roundToInt (v.value * (float) (strip.frames - 1));
                const auto geo = dialGeometry (k.dial);
                drawFrame (g, img (stem), frameRect (strip, frame, 2, s),
                           dev (s, (float) k.bounds.x, (float) k.bounds.y, geo.frameW, (float) k.bounds.h));
            }
    for (const auto& r : readouts)
        for (const auto& v : knobValues)
        {
            // A readout's id is its knob's id plus 2, except for knob 42, whose readout is 43.
            const auto valueId = v.id == 36 ? 38 : v.id == 39 ? 41 : v.id == 42 ? 43 : v.id + 2;
            if (valueId == r.valueId)
                drawGlyphs (g, fontStrip, v.readout, (float) r.text().right(), (float) r.text().y, s);
        }
    // No knob value leads to readout 35, so it gets its text here, in agreement with the fader set
    // to 0 dB below.
    for (const auto& r : readouts)
        if (r.valueId == 35)
            drawGlyphs (g, fontStrip, "0.0 dB", (float) r.text().right(), (float) r.text().y, s);

    // The fader at 0 dB: one pixel per state from the bottom of the travel.
    const auto state = juce::roundToInt ((0.0f - faderMinDb) / (faderMaxDb - faderMinDb) * (float) (faderStates - 1));
    // faderHandle is measured in high-resolution pixels, hence s / 2 for the source. State 0 puts
    // the handle at the lowest position, the last state at the top of faderBounds.
    drawFrame (g, img ("fader_gain"), dev (s / 2.0f, faderHandle).toNearestInt(),
               dev (s, (float) faderBounds.x, (float) (faderBounds.y + faderStates - 1 - state), (float) faderHandleW,
                    (float) faderHandleH));

    // Meters: a few levels, one clip lamp lit, then the masks over them.
    const auto colours = img ("level");
    const auto masks = img ("level_meter_mask"), clipMaskImage = img ("level_meter_clip_mask");
    const float levels[] = { -10.0f, -7.0f, -3.0f, -1.5f };
    for (int i = 0; i < 4; ++i)
    {
        const auto& m = meters[i];
        const auto f = meterBarFraction (levels[i]);
        const auto bar = dev (s, m.bar);
        // The top pixel of the colour image is the bar's colour and the bottom pixel the clip
        // lamp's, matching the two halves that drawMeterColours fills.
        g.setColour (colours.getPixelAt (0, 0));
        // The bar grows from its lower edge: -10 dB is a level of about 0.316, which gives a
        // fraction near 0.53, so just over half is filled.
        g.fillRect (bar.withTop (bar.getBottom() - bar.getHeight() * f));
        if (i == 2)
        {
            g.setColour (colours.getPixelAt (0, colours.getHeight() - 1));
            g.fillRect (dev (s, m.clip));
        }
        // The masks paint the gaps and corners over the fill, so they must come after it.
        drawFrame (g, masks, dev (s / 2.0f, barMask).toNearestInt(), bar);
        drawFrame (g, clipMaskImage, dev (s / 2.0f, clipMask).toNearestInt(), dev (s, m.clip));
    }

    // Lanes: the saw-tooth pulses of 15 pixels in 3-pixel segments.
    const auto teal = img ("signallanehorizontal").getPixelAt (0, 0);
    for (const auto& lane : lanes)
    {
        const auto r = dev (s, lane.bounds);
        const auto vertical = lane.bounds.h > lane.bounds.w;
        const auto length = vertical ? lane.bounds.h : lane.bounds.w;
        for (int seg = 0; seg < length / 3; ++seg)
        {
            // Lane 0 steps through 0.15, 0.30, 0.45, 0.60 and 0.75, then starts again; the lane's
            // id shifts where in the pulse it begins.
            const auto a = 0.15f + 0.75f * (float) ((seg * 3 + lane.id * 7) % 15) / 15.0f;
            g.setColour (teal.withAlpha (a));
            g.fillRect (vertical ? r.withY (r.getY() + (float) seg * 3 * s).withHeight (3 * s)
                                 : r.withX (r.getX() + (float) seg * 3 * s).withWidth (3 * s));
        }
    }

    // Speakers under the heads.
    for (const auto& p : speakerPlaces)
    {
        const auto& strip = p.large ? largeSpeaker : smallSpeaker;
        // Loaded without img because the same file serves both scales. That is why frameRect gets
        // a fixed 2.0f and the target takes half the strip's frame size.
        const auto atlas = load (artDir, juce::String (p.inverted ? "speaker_inverse_clip" : "speaker_clip") + (p.large ? "" : "2") + ".png");
        drawFrame (g, atlas, frameRect (strip, p.frame, 1, 2.0f),
                   dev (s, p.x, p.y, (float) strip.frameW / 2.0f, (float) strip.frameH / 2.0f), p.alpha);
    }
    const auto headImage = img ("display_pan_head");
    for (const auto& h : heads)
        g.drawImage (headImage, dev (s, h));

    // The preset name is a text label of the editor.
    g.setColour (juce::Colours::white.withAlpha (210 / 255.0f));
    g.setFont (font (Face::regular, 9.5f * s));
    g.drawText ("Wide Room", dev (s, presetName), juce::Justification::centred);

    const auto brand = load (artDir, "kwatlas.png");
    // Source rectangles are not scaled by s, since one atlas serves both scales; the halved height
    // takes the upper half of the column. drawFrame also restores full opacity after the
    // translucent preset name, which the overlay below relies on.
    drawFrame (g, brand, { brandLogoFrames.x, 0, brandLogoFrames.w, brandLogoFrames.h / 2 }, dev (s, brandLogo));
    drawFrame (g, brand, { brandHelpFrames.x, 0, brandHelpFrames.w, brandHelpFrames.h / 2 }, dev (s, brandHelp));

    if (overlay)
    {
        g.drawImageAt (img ("optMenu"), 0, 0);
        // The text is set from its right edge: 8 characters of 7 pixels take 56, so it starts 7
        // pixels right of versionCorner.
        drawGlyphs (g, fontStrip, "V: 1.1.0", (float) versionCorner.x + 63.0f, (float) versionCorner.y, s);
    }
    return save (canvas, out);
}
} // namespace art
