/*
 * Builds the list of pictures to be drawn and embedded, joining each file name and pixel size to a
 * function that draws it and to the rectangles of its frames. Most entries come in twos through
 * pair, a high-resolution image at scale 2 and a low one at scale 1. Frame rectangles are worked
 * out while the list is built, but drawing waits until an entry's stored function is called.
 * Layout rectangles count high-resolution pixels, so the helpers here convert them with s / 2.
 */
#include "ImageCatalogue.h"

#include "ControlArt.h"
#include "DisplayArt.h"
#include "SceneArt.h"
#include "SpeakerArt.h"

namespace art
{
using namespace ArtworkLayout;

// The embedder uses the result both as a C array name and as an assembler label, so it must be a
// valid identifier. Only dots are replaced: "bgf.jpg" becomes resource_images_bgf_jpg, but a dash
// or space in a file name would break the generated source.
juce::String arrayName (const ArtImage& image)
{
    return juce::String (image.brand ? "resource_kwimages_" : "resource_images_") + image.file.replace (".", "_");
}

namespace
{
std::vector<juce::Rectangle<int>> stripFrames (const Strip& strip, float s)
{
    std::vector<juce::Rectangle<int>> frames;
    for (int f = 0; f < strip.frames; ++f)
        frames.push_back (frameRect (strip, f, 1, s));
    return frames;
}

std::vector<juce::Rectangle<int>> one (juce::Rectangle<int> r) { return { r }; }

// The factor is 1 at s = 2 and one half at s = 1, where odd coordinates fall between pixels and
// are rounded to whole ones.
std::vector<juce::Rectangle<int>> scaled (std::initializer_list<Rect> rects, float s)
{
    std::vector<juce::Rectangle<int>> out;
    for (auto r : rects)
        out.push_back (dev (s / 2.0f, r).toNearestInt());
    return out;
}

// A picture drawn once per resolution: high at twice the editor's pixels, low at them.
void pair (std::vector<ArtImage>& list, const juce::String& stem, const juce::String& ext, int w, int h, int lw, int lh,
           Encoding encoding, const std::function<juce::Image (int, int, float)>& draw,
           const std::function<std::vector<juce::Rectangle<int>> (float)>& frames)
{
    // The stored lambda outlives this call, so it copies draw and the size; a reference to the
    // parameter would dangle once pair returns. frames is called right here and is not kept.
    list.push_back ({ stem + "." + ext, w, h, encoding, false, [=] { return draw (w, h, 2.0f); }, frames (2.0f) });
    // The low size is passed in because it is not always half the high one: the tilt knob's 3102
    // rows become 1552, not 1551.
    list.push_back ({ stem + "lo." + ext, lw, lh, encoding, false, [=] { return draw (lw, lh, 1.0f); }, frames (1.0f) });
}

// The same dial picks the drawing and the frame strip, which keeps the two matched.
void knob (std::vector<ArtImage>& list, const juce::String& stem, Dial dial, juce::Colour accent, bool bipolar, int w, int h, int lw,
           int lh)
{
    pair (list, stem, "png", w, h, lw, lh, Encoding::png,
          [=] (int iw, int ih, float s) { return drawKnobStrip (dial, accent, bipolar, iw, ih, s); },
          [=] (float s) { return stripFrames (dialStrip (dial), s); });
}
} // namespace

std::vector<ArtImage> imageCatalogue()
{
    std::vector<ArtImage> list;
    const auto whole = [] (int w, int h) { return [w, h] (float s) { return one ({ 0, 0, juce::roundToInt (w * s / 2), juce::roundToInt (h * s / 2) }); }; };

    pair (list, "bgf", "jpg", 1940, 1100, 970, 550, Encoding::jpeg, drawBackground, whole (1940, 1100));
    // glyphOrder yields 94 characters and each cell is 14 pixels wide, hence 1316. Another
    // character means widening both images and raising glyphCount with them.
    pair (list, "fontmenloregular", "png", 1316, 28, 658, 14, Encoding::png, drawGlyphStrip, [] (float s) {
        std::vector<juce::Rectangle<int>> cells;
        for (int i = 0; i < glyphCount; ++i)
            cells.push_back (dev (s / 2.0f, { i * glyphCellW, 0, glyphCellW, glyphCellH }).toNearestInt());
        return cells;
    });
    pair (list, "fader_gain", "png", 81, 143, 41, 72, Encoding::png,
          [] (int w, int h, float s) { return drawFaderHandle (w, h, s); }, [] (float s) { return scaled ({ faderHandle }, s); });
    knob (list, "knob_tilt", Dial::tilt, accentColour (Accent::neutral), true, 246, 3102, 123, 1552);
    knob (list, "knob_ambience_feedback", Dial::large, accentColour (Accent::placement), false, 690, 4002, 346, 2002);
    knob (list, "knob_colour_bass", Dial::small, juce::Colour (0xffc9ced6), false, 522, 3052, 262, 1527);
    knob (list, "knob_pan", Dial::pan, accentColour (Accent::placement), true, 326, 3952, 163, 1977);
    for (auto next : { false, true })
        pair (list, next ? "btnpresetright" : "btnpresetleft", "png", 90, 354, 45, 177, Encoding::png,
              [next] (int w, int h, float s) { return drawPresetArrow (next, w, h, s); },
              [] (float s) { return stripFrames (presetArrow, s); });
    // The frames meet at half height, exactly where drawMeterColours changes from green to red.
    pair (list, "level", "png", 4, 8, 2, 4, Encoding::pngOpaque, [] (int w, int h, float) { return drawMeterColours (w, h); },
          [] (float s) { return s > 1.0f ? std::vector<juce::Rectangle<int>> { { 0, 0, 4, 4 }, { 0, 4, 4, 4 } }
                                         : std::vector<juce::Rectangle<int>> { { 0, 0, 2, 2 }, { 0, 2, 2, 2 } }; });
    // The lens covers 8 by 30 of these 10 by 32 pixels, so the frame comes from the layout and not
    // from the image size.
    pair (list, "level_meter_clip_mask", "png", 10, 32, 5, 16, Encoding::png, drawClipMask, [] (float s) { return scaled ({ clipMask }, s); });
    pair (list, "level_meter_mask", "png", 10, 204, 5, 102, Encoding::png, drawBarMask, [] (float s) { return scaled ({ barMask }, s); });
    pair (list, "btns", "png", 1664, 176, 832, 88, Encoding::png, drawKeys, [] (float s) {
        std::vector<juce::Rectangle<int>> frames;
        for (int f = 0; f < buttonColumns * 2; ++f)
            frames.push_back (frameRect (button, f, 1, s));
        return frames;
    });
    pair (list, "signallanehorizontal", "png", 6, 16, 3, 8, Encoding::pngOpaque, [] (int w, int h, float) { return drawLaneSegment (w, h); },
          [] (float s) { return scaled ({ laneHorizontalSegment }, s); });
    pair (list, "signallanevertical", "png", 8, 12, 4, 6, Encoding::pngOpaque, [] (int w, int h, float) { return drawLaneSegment (w, h); },
          [] (float s) { return scaled ({ laneVerticalSegment }, s); });

    for (auto inverted : { false, true })
        for (auto* strip : { &largeSpeaker, &smallSpeaker })
        {
            const auto large = strip == &largeSpeaker;
            const auto w = large ? 466 : 306, h = large ? 3002 : 2002;
            const juce::String name = juce::String (inverted ? "speaker_inverse_clip" : "speaker_clip") + (large ? "" : "2") + ".png";
            // Speakers exist at scale 2 only, so they bypass pair. The lambda copies the pointer,
            // which stays valid because it refers to a layout object and not to a local.
            list.push_back ({ name, w, h, Encoding::png, false, [=] { return drawSpeakerStrip (*strip, inverted, w, h); },
                              stripFrames (*strip, 2.0f) });
        }

    pair (list, "display_pan_head", "png", 116, 122, 58, 61, Encoding::png, drawHead, whole (116, 122));
    pair (list, "overlays", "png", 1000, 200, 500, 100, Encoding::png, drawHighlights, [] (float s) {
        return scaled ({ Highlight::button, Highlight::tiltKnob, Highlight::panKnob, Highlight::smallKnob, Highlight::largeKnobWide,
                         Highlight::fader },
                       s);
    });
    pair (list, "optMenu", "png", 1940, 1100, 970, 550, Encoding::png, drawOptionsOverlay, whole (1940, 1100));

    // The brand flag sends this image to kwimages. Logo and help each hold two frames stacked from
    // row 0; an odd height would leave its last row outside both.
    list.push_back ({ "kwatlas.png", brandImageW, brandImageH, Encoding::png, true,
                      [] { return drawBrandBar (brandImageW, brandImageH); },
                      { { brandLogoFrames.x, 0, brandLogoFrames.w, brandLogoFrames.h / 2 },
                        { brandLogoFrames.x, brandLogoFrames.h / 2, brandLogoFrames.w, brandLogoFrames.h / 2 },
                        { brandHelpFrames.x, 0, brandHelpFrames.w, brandHelpFrames.h / 2 },
                        { brandHelpFrames.x, brandHelpFrames.h / 2, brandHelpFrames.w, brandHelpFrames.h / 2 } } });
    return list;
}
} // namespace art
