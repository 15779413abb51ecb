/*
 * Supplies the shared drawing helpers for the editor's pictures: typefaces sized by capital
 * height, text placement, shadows, plates, recesses, grain and mirroring. loadFaces has to succeed
 * first, because font looks its face up in the map that loadFaces fills, and both text and
 * textWidth reach font through arrange. The surface helpers paint into a Graphics the caller owns,
 * in device pixels, with s scaling lengths given in editor pixels. grain and mirrored work on the
 * pixel memory directly instead.
 */
#include "ArtKit.h"

#include <map>

namespace art
{
namespace
{
struct FaceFile
{
    Face face;
    const char* file;
    const char* package;
};

const FaceFile faceFiles[] = {
    { Face::light, "Inter-Light.otf", "fonts-inter" },
    { Face::regular, "Inter-Regular.otf", "fonts-inter" },
    { Face::medium, "Inter-Medium.otf", "fonts-inter" },
    { Face::semiBold, "Inter-SemiBold.otf", "fonts-inter" },
    { Face::mono, "JetBrainsMono-Regular.ttf", "fonts-jetbrains-mono" },
    { Face::monoMedium, "JetBrainsMono-Medium.ttf", "fonts-jetbrains-mono" },
};

struct LoadedFace
{
    juce::Typeface::Ptr typeface;
    // Measured by loadFaces; font divides by it, so it must not be zero.
    float capPerHeight = 0.7f; // capital height per unit of JUCE font height
};

std::map<Face, LoadedFace>& faces()
{
    // A function-local static is built on first use, so no other static initialiser can meet it
    // unconstructed.
    static std::map<Face, LoadedFace> loaded;
    return loaded;
}

juce::File findFontFile (const juce::String& name)
{
    for (auto root : { "/usr/share/fonts", "/usr/local/share/fonts" })
    {
        const juce::File dir (root);
        if (! dir.isDirectory())
            continue;
        // The search is recursive and the first match wins, with /usr/share/fonts tried before
        // /usr/local/share/fonts.
        for (const auto& f : dir.findChildFiles (juce::File::findFiles, true, name))
            return f;
    }
    return {};
}
} // namespace

juce::Colour accentColour (ArtworkLayout::Accent accent)
{
    switch (accent)
    {
        case ArtworkLayout::Accent::placement: return colour::amber;
        case ArtworkLayout::Accent::motion: return colour::teal;
        case ArtworkLayout::Accent::colour: return colour::violet;
        case ArtworkLayout::Accent::output: return colour::levelGreen;
        // neutral leaves the switch for the grey below, as would a value outside the enum.
        case ArtworkLayout::Accent::neutral: break;
    }
    return juce::Colour (0xffbfc5cc);
}

juce::String loadFaces()
{
    for (const auto& ff : faceFiles)
    {
        const auto file = findFontFile (ff.file);
        juce::MemoryBlock data;
        if (file == juce::File() || ! file.loadFileAsData (data) || data.getSize() == 0)
            return juce::String ("the font face ") + ff.file + " is missing: install the Debian package " + ff.package
                   + " (scripts/install-deps.sh)";

        LoadedFace lf;
        lf.typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        if (lf.typeface == nullptr)
            return juce::String ("the font face ") + file.getFullPathName() + " could not be read";

        // Measure the capital height once, from the outline of "H" at a large size.
        juce::GlyphArrangement ga;
        ga.addLineOfText (juce::Font (lf.typeface).withHeight (100.0f), "H", 0.0f, 0.0f);
        juce::Path p;
        ga.createPath (p);
        if (p.isEmpty())
            return juce::String ("the font face ") + file.getFullPathName() + " has no capital H";
        // An H 73 pixels tall at height 100 gives 0.73.
        lf.capPerHeight = p.getBounds().getHeight() / 100.0f;
        // Entries are stored as each face passes, so after a failed first call the map holds just
        // the faces that came before the error.
        faces()[ff.face] = lf;
    }
    return {};
}

juce::Font font (Face face, float capHeight)
{
    // at throws std::out_of_range for a face that is not loaded, instead of adding an empty entry.
    const auto& lf = faces().at (face);
    return juce::Font (lf.typeface).withHeight (capHeight / lf.capPerHeight);
}

static juce::GlyphArrangement arrange (const juce::String& line, Face face, float capHeight, float tracking)
{
    auto f = font (face, capHeight);
    // JUCE takes extra kerning as a fraction of the font height, while tracking is a fraction of
    // the capital height. With tracking 0.08, capitals of 6.5 and a font height of 10, the gap is
    // 0.52 pixels and the factor 0.052.
    f.setExtraKerningFactor (tracking * capHeight / f.getHeight());
    juce::GlyphArrangement ga;
    ga.addLineOfText (f, line, 0.0f, 0.0f);
    return ga;
}

float textWidth (const juce::String& line, Face face, float capHeight, float tracking)
{
    auto ga = arrange (line, face, capHeight, tracking);
    if (ga.getNumGlyphs() == 0)
        return 0.0f;
    // The tracking after the last glyph is not part of the word.
    return ga.getGlyph (ga.getNumGlyphs() - 1).getRight() - ga.getGlyph (0).getLeft() - tracking * capHeight;
}

void text (juce::Graphics& g, const juce::String& line, Face face, float capHeight, float tracking, float x,
           float baseline, juce::Justification justification, juce::Colour colour)
{
    auto ga = arrange (line, face, capHeight, tracking);
    if (ga.getNumGlyphs() == 0)
        return;
    // The first glyph need not begin at exactly x = 0, so its left edge is subtracted when the
    // line is moved.
    const auto left = ga.getGlyph (0).getLeft();
    const auto width = textWidth (line, face, capHeight, tracking);

    auto x0 = x;
    // Without the centre or right flag, x stays the left edge.
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x0 = x - width * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        x0 = x - width;

    // Whole device pixels for the pen position keep stems and the baseline on the grid.
    ga.moveRangeOfGlyphs (0, -1, std::round (x0 - left), std::round (baseline));
    g.setColour (colour);
    ga.draw (g);
}

juce::Image newImage (int w, int h, bool alpha)
{
    // The clear flag zeroes the pixels, which reads as transparent in ARGB and black in RGB.
    juce::Image image (alpha ? juce::Image::ARGB : juce::Image::RGB, w, h, true, juce::SoftwareImageType());
    return image;
}

void softShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float blur, juce::Point<float> offset)
{
    // Blur and offset become whole pixels, with the radius held at 1 or more: an offset of (0.6,
    // 1.6) turns into (1, 2).
    juce::DropShadow (colour, juce::jmax (1, juce::roundToInt (blur)), offset.roundToInt()).drawForPath (g, path);
}

void plate (juce::Graphics& g, juce::Rectangle<float> r, float s, float radius)
{
    juce::Path body;
    body.addRoundedRectangle (r, radius * s);
    softShadow (g, body, juce::Colours::black.withAlpha (0.55f), 6.0f * s, { 0.0f, 2.0f * s });

    g.setGradientFill (juce::ColourGradient (colour::plate.brighter (0.06f), r.getX(), r.getY(), colour::plate.darker (0.08f),
                                             r.getX(), r.getBottom(), false));
    g.fillPath (body);

    // Lit top edge and dark bottom edge, one editor pixel each.
    juce::Graphics::ScopedSaveState ss (g);
    // Clipping to the rounded body keeps the straight edge strips below from spilling past its
    // corners.
    g.reduceClipRegion (body);
    g.setColour (colour::plateTopEdge);
    g.fillRect (r.withHeight (s));
    g.setColour (colour::plateTopEdge.withAlpha (0.5f));
    g.fillRect (r.withWidth (s));
    g.setColour (colour::plateBottomEdge);
    g.fillRect (r.withTop (r.getBottom() - s));
    g.setColour (colour::plateBottomEdge.withAlpha (0.6f));
    g.fillRect (r.withLeft (r.getRight() - s));
}

void recess (juce::Graphics& g, juce::Rectangle<float> r, float s, float radius)
{
    juce::Path floor;
    floor.addRoundedRectangle (r, radius * s);

    // Lit lower lip just outside the cut, then the floor.
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    // Drawn before the floor, which then covers all but the strip left showing below it.
    g.fillRoundedRectangle (r.translated (0.0f, s), radius * s);
    g.setColour (colour::recess);
    g.fillPath (floor);

    juce::Graphics::ScopedSaveState ss (g);
    g.reduceClipRegion (floor);
    // The upper lip throws its shadow onto the floor.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.6f), r.getX(), r.getY(),
                                             juce::Colours::transparentBlack, r.getX(), r.getY() + 3.0f * s, false));
    g.fillRect (r);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRect (r.withWidth (s));
}

void grain (juce::Image& image, int seed, float amount)
{
    // A fixed seed and a fixed row order give the same grain on every run.
    juce::Random random (seed);
    juce::Image::BitmapData px (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = px.getPixelColour (x, y);
            // One offset serves all three channels, so the grain shifts brightness rather than
            // hue, apart from clamping. With amount 3 it lies between -3 and 3, and the clamp
            // holds 254 + 3 at 255 where a plain cast would wrap to 1.
            const auto d = (random.nextFloat() - 0.5f) * 2.0f * amount;
            auto ch = [d] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) v + d)); };
            px.setPixelColour (x, y, juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha()));
        }
}

juce::Image mirrored (const juce::Image& image)
{
    // The same format means the same pixel stride, which the raw byte copy below relies on.
    juce::Image out (image.getFormat(), image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
    const auto w = image.getWidth();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy (dst.getPixelPointer (w - 1 - x, y), src.getPixelPointer (x, y), (size_t) src.pixelStride);
    return out;
}
} // namespace art
