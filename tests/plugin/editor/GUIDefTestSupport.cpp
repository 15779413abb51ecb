/*
 * Turns the product's definition into data that tests can hold against the artwork: decoded
 * images, a flat list of drawn sub-images, and the pixel rectangles their frames sample. The path
 * runs from definition() through drawnSubImages(), whose entries go one at a time into
 * sampledFrames(); that builds atlas objects over the same records whose bytes image() decodes.
 * Function-local statics hold the definition, the images and the rectangles, so the references
 * handed out stay valid while later calls add more.
 */
#include "GUIDefTestSupport.h"

#include "gui/OpenGLTextureAtlas.h"

#include <map>
#include <memory>
#include <tuple>

namespace guidef
{
const GUI_DEF& definition()
{
    static const auto def = std::make_unique<GUI_DEF>();
    return *def;
}

const juce::Image& image (int pair, bool highRes)
{
    static std::map<std::pair<int, bool>, juce::Image> decoded;
    auto& slot = decoded[{ pair, highRes }];
    // A failed decode leaves the slot invalid, so the caller gets an image to test with isValid()
    // and the next call tries again.
    if (! slot.isValid())
    {
        // The records alternate high, low: pair 3 has its high-resolution record at index 6 and
        // its low one at 7.
        const auto& def = definition().atlasDefs[(size_t) (2 * pair + (highRes ? 0 : 1))];
        slot = juce::ImageFileFormat::loadFrom (def.imageData, (size_t) def.dataSize);
    }
    return slot;
}

std::vector<SubImage> drawnSubImages (const GUI_DEFCommons& def)
{
    std::vector<SubImage> subs;
    auto add = [&] (const CommonDef& d, size_t i, int frames, int perColumn, bool halve) {
        if (d.areas[i].isEmpty())
            return; // an element that only takes clicks draws nothing
        // Where there are fewer modes than sub-images, the last mode serves the rest: two areas
        // with one mode both use mode 0. There must be at least one mode, because size() - 1 wraps
        // round on an empty list.
        subs.push_back ({ d.imageIndex, d.textureRects[i], d.filmStripModes[juce::jmin (i, d.filmStripModes.size() - 1)],
                          frames, perColumn, halve, d.name });
    };
    auto highlight = [&] (const CommonDef& d, int pair, juce::Rectangle<float> rect) {
        if (! rect.isEmpty())
            subs.push_back ({ pair, rect, FilmStripMode::None, 1, 1, true, d.name + " highlight" });
    };

    for (auto& d : def.definitionsOf<Image2D>())
        add (d, 0, 1, 1, true);
    for (auto& d : def.definitionsOf<Button2D>())
    {
        const auto four = d.buttonType != ButtonType::Toggle && d.buttonType != ButtonType::Momentary;
        add (d, 0, four ? 4 : 2, four ? 4 : 2, true);
        highlight (d, d.highlightImageIndex, d.highlightTextureRect);
    }
    for (auto& d : def.definitionsOf<Slider2D>())
    {
        add (d, 0, d.frameCount, d.framesPerColumn, true);
        highlight (d, d.highlightImageIndex, d.highlightTextureRect);
    }
    // Text fields bypass add(), so an empty area does not drop them; their glyphs are the frames.
    for (auto& d : def.definitionsOf<Textfield2D>())
        subs.push_back ({ d.imageIndex, d.textureRects[0], FilmStripMode::Rows, d.glyphCount, d.glyphCount, true, d.name });
    for (auto& d : def.definitionsOf<Levelmeter2D>())
        for (size_t i = 0; i < d.areas.size(); ++i)
            add (d, i, 1, 1, true);
    for (auto& d : def.definitionsOf<SignalLane2D>())
        add (d, 0, 1, 1, true);
    for (auto& d : def.definitionsOf<FilmStripImage2D>())
        add (d, 0, d.frameCount, d.framesPerColumn, d.halveForLowRes);
    return subs;
}

const std::vector<juce::Rectangle<float>>& sampledFrames (const SubImage& sub, bool highRes)
{
    // Many elements share one strip: each distinct one is worked out once.
    using Key = std::tuple<int, float, float, float, float, int, int, int, bool, bool>;
    static std::map<Key, std::vector<juce::Rectangle<float>>> known;
    // The owner is left out of the key, which is what lets elements with equal geometry share an
    // entry.
    const Key key { sub.pair, sub.rect.getX(), sub.rect.getY(), sub.rect.getWidth(), sub.rect.getHeight(), (int) sub.mode,
                    sub.frames, sub.perColumn, sub.halve, highRes };
    if (const auto found = known.find (key); found != known.end())
        return found->second;

    auto& atlases = const_cast<GUI_DEF&> (definition()).atlasDefs;
    OpenGLTextureAtlas high (&atlases[(size_t) (2 * sub.pair)]), low (&atlases[(size_t) (2 * sub.pair + 1)]);
    high.addTextureDefinition (sub.rect);
    // A rectangle at x 200 goes into the low atlas at 100, or stays at 200 when halve is off.
    low.addTextureDefinition (sub.halve ? sub.rect * 0.5f : sub.rect);

    // The mesh takes its corner and frame size from the low-resolution rectangle; the offsets
    // of both atlases land in one place, the low one last.
    const auto r = low.textureDefinitions[0];
    const auto m = (float) OpenGLTextureAtlas::getNumColumns (sub.frames, sub.perColumn);
    const auto p = (float) sub.perColumn;
    auto fw = r.getWidth(), fh = r.getHeight();
    // Rows mode divides the width by the frames per column, the other strip modes the height: with
    // p 4 and m 1, a Rows frame is a quarter as wide and full height.
    if (sub.mode == FilmStripMode::Rows)
    {
        fw /= p;
        fh /= m;
    }
    else if (sub.mode != FilmStripMode::None)
    {
        fw /= m;
        fh /= p;
    }
    const auto& atlas = highRes ? high : low;
    // Atlas coordinates are fractions of a texture with power-of-two sides, so an image 600 pixels
    // wide is scaled by 1024.
    const auto pw = (float) OpenGLTextureAtlas::nextPowerOfTwo ((int) atlas.imageWidth);
    const auto ph = (float) OpenGLTextureAtlas::nextPowerOfTwo ((int) atlas.imageHeight);

    std::vector<juce::Rectangle<float>> frames;
    for (int frame = 0; frame < sub.frames; ++frame)
    {
        float offset[2] = { 0.0f, 0.0f };
        high.getTextureOffset (0, frame, sub.frames, &offset, sub.mode, sub.perColumn);
        low.getTextureOffset (0, frame, sub.frames, &offset, sub.mode, sub.perColumn);
        const auto u0 = r.getX() + offset[0];
        // The v axis runs upwards, so a negative offset moves down the image: y 0.25 with offset
        // -0.125 gives vTop 0.625, which is pixel row 384 of 1024.
        const auto vTop = 1.0f - r.getY() + offset[1];
        frames.push_back ({ u0 * pw, (1.0f - vTop) * ph, fw * pw, fh * ph });
    }
    // The assignment yields the vector stored in the map, so the reference does not point at the
    // local one.
    return known[key] = frames;
}
} // namespace guidef
