#include "editor/GUI_DEF.h"

#include "processor/ElementNames.h"
#include "resources/ArtworkLayout.h"
#include "resources/images.h"
#include "resources/kwimages.h"

#include <cmath>

namespace
{
namespace AL = ArtworkLayout;
namespace Name = ElementNames;
static_assert (AL::glyphCount == CharacterField2DDef::standardGlyphCount, "the font artwork holds the standard glyph map");

constexpr int32_t glSrcAlpha = 0x0302, glOne = 1, glOneMinusSrcAlpha = 0x0303;

juce::Rectangle<double> box (int x, int y, int w, int h) { return { (double) x, (double) y, (double) w, (double) h }; }
juce::Rectangle<float> tex (float x, float y, float w, float h) { return { x, y, w, h }; }
juce::Rectangle<float> tex (AL::Rect r) { return tex ((float) r.x, (float) r.y, (float) r.w, (float) r.h); }
// The whole strip of a knob or speaker atlas.
juce::Rectangle<float> tex (const AL::Strip& s) { return tex (0.0f, 0.0f, (float) s.width(), (float) s.height()); }

// A button atlas column: two frames of 128 x 88, its x written at half (the column modes read
// x twice).
juce::Rectangle<float> keyColumn (int column)
{
    return tex ((float) (AL::button.frameW / 2 * column), 0.0f, (float) AL::button.frameW, (float) AL::button.height());
}

struct Embedded
{
    const unsigned char* data;
    int32_t size;
};

template <size_t N>
Embedded embedded (const unsigned char (&data)[N])
{
    return { data, (int32_t) N };
}

enum Flags
{
    none = 0,
    T = 1, // translation
    S = 2, // scale
    V = 4, // visibility
    O = 8  // overlay colour
};
} // namespace

struct GUI_DEF::Pair
{
    Embedded high, low;
    bool premultiplied;
    int flags;
};

void GUI_DEF::addPair (const Pair& pair)
{
    for (auto image : { pair.high, pair.low })
    {
        OpenGLTextureAtlasDef def;
        def.imageData = image.data;
        def.dataSize = image.size;
        def.blendSrc = pair.premultiplied ? glOne : glSrcAlpha;
        def.blendDst = glOneMinusSrcAlpha;
        def.useTranslation = (pair.flags & T) != 0;
        def.useRotation = false;
        def.useScale = (pair.flags & S) != 0;
        def.useVisibility = (pair.flags & V) != 0;
        def.useWindow = false;
        def.useOverlayColour = (pair.flags & O) != 0;
        atlasDefs.push_back (def);
    }
}

template <typename Def>
Def GUI_DEF::record (int imageIndex, const juce::String& name, juce::Rectangle<double> bounds, juce::Rectangle<int> area,
                     juce::Rectangle<float> texture, FilmStripMode mode, Views view)
{
    Def d;
    d.parentId = -1;
    d.clipsChildren = false;
    d.imageIndex = imageIndex;
    d.name = name;
    d.bounds = bounds;
    d.areas = { area };
    d.textureRects = { texture };
    d.filmStripModes = { mode };
    d.xPositionMode = PositionMode::Fixed;
    d.yPositionMode = PositionMode::Fixed;
    d.widthMode = SizeMode::Fixed;
    d.heightMode = SizeMode::Fixed;
    d.views = { view };
    return d;
}

template <typename Def>
void GUI_DEF::append (std::vector<Def>& defs, Def def)
{
    def.id = nextId();
    defs.push_back (std::move (def));
}

GUI_DEF::GUI_DEF()
{
    const auto font = embedded (resource_images_fontmenloregular_png);
    const auto fontLo = embedded (resource_images_fontmenloregularlo_png);
    const Pair pairs[] = {
        { embedded (resource_images_bgf_jpg), embedded (resource_images_bgflo_jpg), false, none },
        { font, fontLo, true, O },
        { font, fontLo, true, O },
        { embedded (resource_images_fader_gain_png), embedded (resource_images_fader_gainlo_png), false, T | O },
        { embedded (resource_images_knob_tilt_png), embedded (resource_images_knob_tiltlo_png), false, O },
        { embedded (resource_images_knob_ambience_feedback_png), embedded (resource_images_knob_ambience_feedbacklo_png), false, O },
        { embedded (resource_images_knob_colour_bass_png), embedded (resource_images_knob_colour_basslo_png), false, O },
        { embedded (resource_images_knob_pan_png), embedded (resource_images_knob_panlo_png), false, O },
        { embedded (resource_images_btnpresetleft_png), embedded (resource_images_btnpresetleftlo_png), false, V },
        { embedded (resource_images_btnpresetright_png), embedded (resource_images_btnpresetrightlo_png), false, V },
        { embedded (resource_images_level_png), embedded (resource_images_levello_png), false, T | S | V },
        { embedded (resource_images_level_meter_clip_mask_png), embedded (resource_images_level_meter_clip_masklo_png), false, none },
        { embedded (resource_images_level_meter_mask_png), embedded (resource_images_level_meter_masklo_png), false, none },
        { embedded (resource_images_btns_png), embedded (resource_images_btnslo_png), false, O },
        { embedded (resource_images_signallanehorizontal_png), embedded (resource_images_signallanehorizontallo_png), false, V },
        { embedded (resource_images_signallanevertical_png), embedded (resource_images_signallaneverticallo_png), false, V },
        { embedded (resource_images_speaker_clip_png), embedded (resource_images_speaker_clip_png), true, T | V },
        { embedded (resource_images_speaker_clip2_png), embedded (resource_images_speaker_clip2_png), true, T | V },
        { embedded (resource_images_speaker_inverse_clip_png), embedded (resource_images_speaker_inverse_clip_png), true, T | V },
        { embedded (resource_images_speaker_inverse_clip2_png), embedded (resource_images_speaker_inverse_clip2_png), true, T | V },
        { embedded (resource_images_display_pan_head_png), embedded (resource_images_display_pan_headlo_png), true, none },
        { embedded (resource_images_overlays_png), embedded (resource_images_overlayslo_png), true, T | O },
        { embedded (resource_images_optMenu_png), embedded (resource_images_optMenulo_png), false, V },
        { font, fontLo, true, V },
        { embedded (resource_kwimages_kwatlas_png), embedded (resource_kwimages_kwatlas_png), true, V },
    };
    for (const auto& p : pairs)
        addPair (p);

    addImages();
    addButtons (10, 22);
    addPresetLabel();
    addButtons (24, 31);
    addVersionField();
    addSlidersAndFields();
    addLevelMeters();
    addSignalLanes();
    addHeads();
    addSpeakers();
    addButtons (110, 111);
}

void GUI_DEF::addImages()
{
    append (definitionsOf<Image2D>(), record<Image2DDef> (AL::Pair::background, "main background", box (0, 0, 970, 550), { 0, 0, 970, 550 },
                                           tex (0, 0, 1940, 1100), FilmStripMode::None));
    for (int i = 0; i < 4; ++i)
    {
        const auto& clip = AL::meters[i].clip;
        append (definitionsOf<Image2D>(), record<Image2DDef> (AL::Pair::clipMask, ("level meter clip mask " + juce::String (i + 1)),
                                               box (clip.x, clip.y, clip.w, clip.h), { 0, 0, clip.w, clip.h }, tex (AL::clipMask),
                                               FilmStripMode::None));
    }
    for (int i = 0; i < 4; ++i)
    {
        const auto& bar = AL::meters[i].bar;
        append (definitionsOf<Image2D>(), record<Image2DDef> (AL::Pair::barMask, ("level meter mask " + juce::String (i + 1)),
                                               box (bar.x, bar.y, bar.w, bar.h), { 0, 0, bar.w, bar.h }, tex (AL::barMask),
                                               FilmStripMode::None));
    }
    append (definitionsOf<Image2D>(), record<Image2DDef> (AL::Pair::optionsBackground, "options menu background", box (0, 0, 970, 550),
                                           { 0, 0, 970, 550 }, tex (0, 0, 1940, 1100), FilmStripMode::None, Views::OptionsMenu));
}

namespace
{
struct ButtonRow
{
    int id;
    const char* name;
    Views view;
    int pair;
    juce::Rectangle<int> bounds;
    bool drawn; // false: an empty area, the button only takes clicks
    FilmStripMode mode;
    ButtonType type;
    int parameter; // -1: a named action
    bool recordUndo, handCursor;
    juce::Rectangle<float> texture;
};

constexpr auto cols = FilmStripMode::Columns;
constexpr auto rows = FilmStripMode::Rows;
constexpr auto toggle = ButtonType::Toggle, momentary = ButtonType::Momentary, fourFrame = ButtonType::MomentaryFourFrame;
constexpr auto mainView = Views::Main, overlay = Views::OptionsMenu;
namespace Col = ArtworkLayout::ButtonColumn;

const std::vector<ButtonRow>& buttonRows()
{
    const auto presetArrow = tex (0, 0, (float) AL::presetArrow.width(), (float) AL::presetArrow.height());
    const auto clickArea = tex (0, 0, 80, 20);
    static const std::vector<ButtonRow> table = {
        { 10, "delay based panning", mainView, AL::Pair::buttons, { 140, 416, 64, 44 }, true, cols, toggle, 5, true, false, keyColumn (Col::delayPan) },
        { 11, "pan dry bypass", mainView, AL::Pair::buttons, { 192, 485, 64, 44 }, true, cols, toggle, 22, true, false, keyColumn (Col::dryBypass) },
        { 12, "pan wet inverted", mainView, AL::Pair::buttons, { 245, 416, 64, 44 }, true, cols, toggle, 23, true, false, keyColumn (Col::wetInvert) },
        { 13, "phase left", mainView, AL::Pair::buttons, { 390, 416, 64, 44 }, true, cols, toggle, 8, true, false, keyColumn (Col::phaseLeft) },
        { 14, "phase right", mainView, AL::Pair::buttons, { 494, 416, 64, 44 }, true, cols, toggle, 9, true, false, keyColumn (Col::phaseRight) },
        { 15, "LFO on/off", mainView, AL::Pair::buttons, { 610, 416, 64, 44 }, true, cols, toggle, 13, true, false, keyColumn (Col::lfo) },
        { 16, "EQ on/off", mainView, AL::Pair::buttons, { 706, 416, 64, 44 }, true, cols, toggle, 18, true, false, keyColumn (Col::colour) },
        { 17, "Dry On/Off", mainView, AL::Pair::buttons, { 886, 485, 64, 44 }, true, cols, toggle, 19, true, false, keyColumn (Col::dry) },
        { 18, "Wet on/off", mainView, AL::Pair::buttons, { 886, 425, 64, 44 }, true, cols, toggle, 20, true, false, keyColumn (Col::wet) },
        { 19, Name::setupMenu, mainView, AL::Pair::buttons, { 726, 15, 64, 44 }, true, cols, momentary, -1, false, false, keyColumn (Col::setup) },
        { 20, Name::openOverlay, mainView, AL::Pair::buttons, { 800, 15, 165, 44 }, false, cols, momentary, -1, false, false, keyColumn (Col::setup) },
        { 21, Name::openOverlay, mainView, AL::Pair::buttons, { 0, 15, 200, 44 }, false, cols, momentary, -1, false, false, keyColumn (Col::setup) },
        { 22, Name::slot, mainView, AL::Pair::buttons, { 501, 15, 64, 44 }, true, cols, toggle, -1, false, false, keyColumn (Col::ab) },
        { 24, Name::presetName, mainView, AL::Pair::tiltKnob, { 253, 15, 192, 44 }, false, rows, fourFrame, -1, false, false, clickArea },
        { 25, Name::previousPreset, mainView, AL::Pair::presetLeft, { 209, 15, 44, 44 }, true, cols, fourFrame, -1, false, false, presetArrow },
        { 26, Name::nextPreset, mainView, AL::Pair::presetRight, { 445, 15, 44, 44 }, true, cols, fourFrame, -1, false, false, presetArrow },
        { 27, Name::undo, mainView, AL::Pair::buttons, { 576, 15, 64, 44 }, true, cols, momentary, -1, false, false, keyColumn (Col::undo) },
        { 28, Name::redo, mainView, AL::Pair::buttons, { 651, 15, 64, 44 }, true, cols, momentary, -1, false, false, keyColumn (Col::redo) },
        { 29, Name::closeOverlay, overlay, AL::Pair::buttons, { 0, 0, 970, 550 }, false, cols, momentary, -1, false, false, keyColumn (Col::setup) },
        { 30, Name::designerLink, overlay, AL::Pair::fontOverlay, { 462, 308, 180, 20 }, false, rows, fourFrame, -1, false, true, clickArea },
        { 31, Name::homepageLink, overlay, AL::Pair::fontOverlay, { 397, 450, 180, 20 }, false, rows, fourFrame, -1, false, true, clickArea },
        { 110, Name::brandLogo, mainView, AL::Pair::brandBar, { 0, 550, 120, 24 }, true, cols, momentary, -1, false, true, tex (AL::brandButtonRect (AL::brandLogoFrames)) },
        { 111, Name::help, mainView, AL::Pair::brandBar, { 946, 550, 24, 24 }, true, cols, momentary, -1, false, false, tex (AL::brandButtonRect (AL::brandHelpFrames)) },
    };
    return table;
}
} // namespace

void GUI_DEF::addButtons (int firstId, int lastId)
{
    for (const auto& row : buttonRows())
    {
        if (row.id < firstId || row.id > lastId)
            continue;
        jassert (row.id == elementCount);
        const auto area = row.drawn ? juce::Rectangle<int> (0, 0, row.bounds.getWidth(), row.bounds.getHeight()) : juce::Rectangle<int>();
        auto d = record<Button2DDef> (row.pair, row.name, row.bounds.toDouble(), area, row.texture, row.mode, row.view);
        d.buttonType = row.type;
        d.recordUndo = row.recordUndo;
        d.handCursor = row.handCursor;
        d.audioParameterIndex = row.parameter;
        d.highlightImageIndex = AL::Pair::highlights;
        // Only the parameter switches light up when the host points at them.
        d.highlightTextureRect = row.parameter >= 0 ? tex (AL::Highlight::button) : juce::Rectangle<float>();
        append (definitionsOf<Button2D>(), std::move (d));
    }
}

void GUI_DEF::addPresetLabel()
{
    auto d = record<Label2DDef> (-1, Name::presetName, box (254, 30, 192, 18), { 0, 0, 192, 18 }, {}, FilmStripMode::None);
    d.justification = juce::Justification::centred;
    d.font = juce::Font ("Helvetica", 13.0f, juce::Font::plain);
    d.textColour = juce::Colour ((juce::uint8) 255, 255, 255, (juce::uint8) 210);
    append (definitionsOf<Label2D>(), std::move (d));
}

namespace
{
const auto fontRow = tex (0, 0, (float) (AL::glyphCellW * AL::glyphCount), (float) AL::glyphCellH);

Textfield2DDef fieldCommons (Textfield2DDef d, int maxCharacters, int decimals, int parameter)
{
    d.glyphCount = AL::glyphCount;
    d.maxCharacters = maxCharacters;
    d.decimals = decimals;
    d.audioParameterIndex = parameter;
    return d;
}
} // namespace

void GUI_DEF::addVersionField()
{
    auto d = record<Textfield2DDef> (AL::Pair::fontOverlay, Name::versionText, box (880, 520, 70, 22), { 0, 0, 70, 14 }, fontRow,
                                     FilmStripMode::None, Views::OptionsMenu);
    d = fieldCommons (std::move (d), 10, 0, -1);
    d.prefix = "V: ";
    d.staticText = false;
    d.editable = false;
    d.recordUndo = false;
    d.valueFormat = ValueFormat::FreeText;
    d.justification = TextJustification::Centred;
    append (definitionsOf<Textfield2D>(), std::move (d));
}

namespace
{
struct SliderRow
{
    int id;
    const char* name;
    int pair;
    juce::Rectangle<int> bounds;
    int areaWidth;
    int handleW, handleH;
    int states, frames, perColumn;
    FilmStripMode mode;
    int parameter;
    AL::Rect highlight;
    juce::Rectangle<float> texture;
};

struct ValueRow
{
    const char* name;
    int pair;
    juce::Rectangle<int> bounds, cells;
    int maxCharacters;
    const char* allowed;
    int decimals;
};

struct UnitRow
{
    const char* name; // null: the control has no unit field
    juce::Rectangle<int> bounds, cells;
    const char* suffix;
    int decimals;
};

struct ControlRow
{
    SliderRow slider;
    UnitRow unit;
    ValueRow value;
};

constexpr auto mirrored = FilmStripMode::ColumnsMirrored;

const std::vector<ControlRow>& controlRows()
{
    namespace H = AL::Highlight;
    const auto fader = tex (AL::faderHandle);
    const auto small = tex (AL::smallKnob), large = tex (AL::largeKnob);
    const char* signedDecimal = "1234567890-.";
    const char* unsignedDecimal = "1234567890.";
    const char* signedWhole = "1234567890-";
    static const std::vector<ControlRow> table = {
        { { 33, "Gain", AL::Pair::fader, { 20, 112, 40, 166 }, 40, 40, 71, 96, 1, 1, FilmStripMode::None, 0, H::fader, fader },
          { "Gain dB", { 59, 282, 21, 22 }, { 0, 4, 21, 14 }, " dB", 2 },
          { "Gain", AL::Pair::fontLeft, { 21, 282, 64, 22 }, { 3, 4, 35, 14 }, 5, signedDecimal, 1 } },
        { { 36, "Tilt", AL::Pair::tiltKnob, { 22, 325, 61, 62 }, 61, 61, 62, 50, 50, 25, mirrored, 1, H::tiltKnob, tex (AL::tiltKnob) },
          { "Tilt dB", { 56, 388, 21, 22 }, { 0, 4, 21, 14 }, " dB", 0 },
          { "Tilt", AL::Pair::fontLeft, { 21, 388, 64, 22 }, { 8, 4, 28, 14 }, 4, signedDecimal, 1 } },
        { { 39, "Spread", AL::Pair::smallKnob, { 20, 432, 65, 60 }, 65, 65, 60, 100, 100, 25, mirrored, 2, H::smallKnob, small },
          { "Spread %", { 56, 494, 14, 22 }, { 0, 4, 14, 14 }, " %", 0 },
          { "Spread", AL::Pair::fontLeft, { 21, 494, 64, 22 }, { 14, 4, 21, 14 }, 3, "1234567890", 0 } },
        { { 42, "Pan", AL::Pair::panKnob, { 131, 308, 81, 79 }, 81, 81, 79, 50, 50, 25, mirrored, 3, H::panKnob, tex (AL::panKnob) },
          { nullptr, {}, {}, "", 0 },
          { "Pan", AL::Pair::fontLeft, { 140, 388, 64, 22 }, { 15, 4, 35, 14 }, 5, signedDecimal, 2 } },
        { { 44, "Width", AL::Pair::largeKnob, { 234, 307, 85, 80 }, 86, 85, 80, 100, 100, 25, mirrored, 4, H::largeKnob, large },
          { "Width %", { 249, 388, 64, 22 }, { 35, 4, 14, 14 }, " %", 0 },
          { "Width", AL::Pair::fontLeft, { 249, 388, 64, 22 }, { 9, 4, 28, 14 }, 4, unsignedDecimal, 1 } },
        { { 47, "Size", AL::Pair::largeKnob, { 379, 307, 86, 80 }, 86, 86, 80, 100, 100, 25, mirrored, 6, H::largeKnobWide, large },
          { "Size ms", { 391, 388, 64, 22 }, { 38, 4, 21, 14 }, " ms", 0 },
          { "Size", AL::Pair::fontLeft, { 391, 388, 64, 22 }, { 3, 4, 35, 14 }, 5, unsignedDecimal, 2 } },
        { { 50, "Feedback", AL::Pair::largeKnob, { 483, 307, 86, 80 }, 86, 86, 80, 100, 100, 25, mirrored, 7, H::largeKnobWide, large },
          { "Feedback %", { 494, 388, 64, 22 }, { 40, 4, 14, 14 }, " %", 0 },
          { "Feedback", AL::Pair::fontLeft, { 494, 388, 64, 22 }, { 12, 4, 28, 14 }, 4, unsignedDecimal, 1 } },
        { { 53, "LFO Freq", AL::Pair::smallKnob, { 609, 114, 65, 60 }, 65, 65, 60, 100, 100, 25, mirrored, 10, H::smallKnob, small },
          { "LFO Freq Hz", { 610, 176, 64, 22 }, { 39, 4, 21, 14 }, " Hz", 0 },
          { "LFO Freq", AL::Pair::fontRight, { 610, 176, 64, 22 }, { 4, 4, 35, 14 }, 5, unsignedDecimal, 2 } },
        { { 56, "LFO amount", AL::Pair::smallKnob, { 609, 220, 65, 60 }, 65, 65, 60, 100, 100, 25, mirrored, 11, H::smallKnob, small },
          { "LFO amount %", { 610, 282, 64, 22 }, { 39, 4, 14, 14 }, " %", 0 },
          { "LFO amount", AL::Pair::fontRight, { 610, 282, 64, 22 }, { 11, 4, 28, 14 }, 4, unsignedDecimal, 1 } },
        { { 59, "phase spread", AL::Pair::smallKnob, { 609, 326, 65, 60 }, 65, 65, 60, 100, 100, 25, mirrored, 12, H::smallKnob, small },
          { "phase spread %", { 610, 388, 64, 22 }, { 39, 4, 14, 14 }, " %", 0 },
          { "LFO phase spread", AL::Pair::fontRight, { 610, 388, 64, 22 }, { 11, 4, 28, 14 }, 4, signedDecimal, 1 } },
        { { 62, "brilliance", AL::Pair::smallKnob, { 705, 114, 65, 60 }, 65, 65, 60, 100, 100, 25, mirrored, 17, H::smallKnob, small },
          { "brilliance %", { 706, 176, 64, 22 }, { 39, 4, 14, 14 }, " %", 0 },
          { "brilliance", AL::Pair::fontRight, { 706, 176, 64, 22 }, { 11, 4, 28, 14 }, 4, signedWhole, 0 } },
        { { 65, "presence", AL::Pair::smallKnob, { 785, 184, 65, 60 }, 65, 65, 60, 100, 100, 25, mirrored, 16, H::smallKnob, small },
          { "presence %", { 785, 246, 64, 22 }, { 39, 4, 14, 14 }, " %", 0 },
          { "presence", AL::Pair::fontRight, { 785, 246, 64, 22 }, { 11, 4, 28, 14 }, 4, signedWhole, 0 } },
        { { 68, "body", AL::Pair::smallKnob, { 705, 255, 65, 60 }, 65, 65, 60, 100, 100, 25, mirrored, 15, H::smallKnob, small },
          { "body %", { 706, 317, 64, 22 }, { 39, 4, 14, 14 }, " %", 0 },
          { "body", AL::Pair::fontRight, { 706, 317, 64, 22 }, { 11, 4, 28, 14 }, 4, signedWhole, 0 } },
        { { 71, "bass", AL::Pair::smallKnob, { 785, 326, 65, 60 }, 65, 65, 60, 100, 100, 25, mirrored, 14, H::smallKnob, small },
          { "bass %", { 785, 388, 64, 22 }, { 39, 4, 14, 14 }, " %", 0 },
          { "bass", AL::Pair::fontRight, { 785, 388, 64, 22 }, { 11, 4, 28, 14 }, 4, signedWhole, 0 } },
        { { 74, "wet level", AL::Pair::smallKnob, { 885, 326, 65, 60 }, 65, 65, 60, 100, 100, 25, mirrored, 21, H::smallKnob, small },
          { "wet level dB", { 886, 388, 64, 22 }, { 39, 4, 21, 14 }, " dB", 0 },
          { "wet level", AL::Pair::fontRight, { 886, 388, 64, 22 }, { 4, 4, 35, 14 }, 5, signedDecimal, 1 } },
    };
    return table;
}
} // namespace

void GUI_DEF::addSlidersAndFields()
{
    for (const auto& row : controlRows())
    {
        const auto& s = row.slider;
        jassert (s.id == elementCount);
        auto slider = record<Slider2DDef> (s.pair, s.name, s.bounds.toDouble(), { 0, 0, s.areaWidth, s.bounds.getHeight() }, s.texture,
                                           s.mode);
        slider.handleWidth = s.handleW;
        slider.handleHeight = s.handleH;
        slider.stateCount = s.states;
        slider.frameCount = s.frames;
        slider.framesPerColumn = s.perColumn;
        slider.recordUndo = true;
        slider.audioParameterIndex = s.parameter;
        slider.orientation = SliderOrientation::Vertical;
        slider.highlightImageIndex = AL::Pair::highlights;
        slider.highlightTextureRect = tex (s.highlight);
        append (definitionsOf<Slider2D>(), std::move (slider));

        const auto pair = row.value.pair;
        if (row.unit.name != nullptr)
        {
            auto unit = record<Textfield2DDef> (pair, row.unit.name, row.unit.bounds.toDouble(), row.unit.cells, fontRow,
                                                FilmStripMode::None);
            unit = fieldCommons (std::move (unit), juce::String (row.unit.suffix).length(), row.unit.decimals, s.parameter);
            unit.suffix = row.unit.suffix;
            unit.staticText = true;
            unit.editable = false;
            unit.recordUndo = false;
            unit.valueFormat = ValueFormat::FreeText;
            unit.justification = TextJustification::Right;
            append (definitionsOf<Textfield2D>(), std::move (unit));
        }

        auto value = record<Textfield2DDef> (pair, row.value.name, row.value.bounds.toDouble(), row.value.cells, fontRow,
                                             FilmStripMode::None);
        value = fieldCommons (std::move (value), row.value.maxCharacters, row.value.decimals, s.parameter);
        value.allowedCharacters = row.value.allowed;
        value.staticText = false;
        value.editable = true;
        value.recordUndo = true;
        value.valueFormat = ValueFormat::Decimal;
        value.justification = TextJustification::Right;
        append (definitionsOf<Textfield2D>(), std::move (value));
    }
}

void GUI_DEF::addLevelMeters()
{
    struct MeterRow
    {
        const char* name;
        juce::Rectangle<int> bounds, bar, clip;
        int channel, linked;
    };
    const MeterRow meters[] = {
        { "levelmeter 1", { 60, 137, 16, 121 }, { 8, 20, 4, 101 }, { 8, 0, 4, 15 }, 0, 1 },
        { "levelmeter 2", { 76, 137, 12, 121 }, { 0, 20, 4, 101 }, { 0, 0, 4, 15 }, 1, 0 },
        { "levelmeter 3", { 904, 137, 16, 121 }, { 8, 20, 4, 101 }, { 8, 0, 4, 15 }, 2, 3 },
        { "levelmeter 4", { 920, 137, 12, 121 }, { 0, 20, 4, 101 }, { 0, 0, 4, 15 }, 3, 2 },
    };
    for (const auto& m : meters)
    {
        auto d = record<Levelmeter2DDef> (AL::Pair::meterColours, m.name, m.bounds.toDouble(), m.bar, tex (AL::meterBarTexel),
                                          FilmStripMode::None);
        d.areas.push_back (m.clip);
        d.textureRects.push_back (tex (AL::meterClipTexel));
        d.stateCount = 100;
        d.meterChannel = m.channel;
        d.barMode = MeterBarMode::CutToLevel;
        d.framesPerColumn = 1;
        d.barDirection = MeterBarDirection::Up;
        d.linkedMeters = { m.linked };
        append (definitionsOf<Levelmeter2D>(), std::move (d));
    }
}

void GUI_DEF::addSignalLanes()
{
    struct LaneRow
    {
        juce::Rectangle<int> bounds;
        LaneDirection direction;
        std::vector<int32_t> parameters;
        std::vector<bool> states; // false: needs the switch on
    };
    constexpr int dry = 19, wet = 20, bypass = 22;
    constexpr auto rightward = LaneDirection::LeftToRight, upward = LaneDirection::BottomToTop, downward = LaneDirection::TopToBottom;
    const LaneRow lanes[] = {
        { { 275, 505, 600, 4 }, rightward, { dry }, { false } },
        { { 95, 505, 78, 4 }, rightward, {}, {} },
        { { 173, 505, 20, 4 }, rightward, { bypass }, { false } },
        { { 257, 505, 18, 4 }, rightward, { bypass, dry }, { false, false } },
        { { 323, 467, 4, 12 }, downward, {}, {} },
        { { 324, 476, 51, 4 }, rightward, {}, {} },
        { { 372, 467, 4, 12 }, upward, {}, {} },
        { { 845, 467, 4, 12 }, downward, { wet }, { false } },
        { { 846, 476, 30, 4 }, rightward, { wet }, { false } },
        { { 170, 467, 4, 39 }, upward, {}, {} },
        { { 275, 467, 4, 39 }, downward, { bypass, dry }, { true, false } },
    };
    int number = 1;
    for (const auto& lane : lanes)
    {
        // Lanes 10 and 11 run vertically and take the vertical segment.
        const auto vertical = number >= 10;
        const auto name = "signal lane " + juce::String (number++);
        auto d = record<SignalLane2DDef> (vertical ? AL::Pair::laneVertical : AL::Pair::laneHorizontal, name,
                                          lane.bounds.toDouble(), { 0, 0, lane.bounds.getWidth(), lane.bounds.getHeight() },
                                          tex (vertical ? AL::laneVerticalSegment : AL::laneHorizontalSegment), FilmStripMode::None);
        d.laneDirection = lane.direction;
        d.segmentSize = 3;
        d.pulseLength = 15.0f;
        d.pulseGap = 0.0f;
        d.pulseSpeed = 0.75f;
        d.conditionParameters = lane.parameters;
        d.conditionStates = lane.states;
        append (definitionsOf<SignalLane2D>(), std::move (d));
    }
}

void GUI_DEF::addHeads()
{
    int number = 1;
    for (const auto& head : AL::heads)
    {
        const auto name = "head " + juce::String (number++);
        append (definitionsOf<Image2D>(), record<Image2DDef> (AL::Pair::head, name, box (head.x, head.y, head.w, head.h),
                                               { 0, 0, head.w, head.h }, tex (AL::head), FilmStripMode::None));
    }
}

void GUI_DEF::addSpeakers()
{
    struct SpeakerRow
    {
        int pair;
        juce::Rectangle<int> bounds;
        int states;
        FilmStripMode mode;
    };
    constexpr auto columns = FilmStripMode::Columns;
    const SpeakerRow speakers[] = {
        { AL::Pair::largeSpeaker, { 124, 188, 58, 60 }, 3000, mirrored },
        { AL::Pair::largeSpeaker, { 124, 188, 58, 60 }, 3000, mirrored },
        { AL::Pair::largeSpeaker, { 144, 145, 58, 60 }, 3000, mirrored },
        { AL::Pair::largeSpeaker, { 144, 145, 58, 60 }, 3000, mirrored },
        { AL::Pair::largeSpeaker, { 420, 210, 58, 60 }, 5000, mirrored },
        { AL::Pair::largeSpeaker, { 470, 210, 60, 60 }, 5000, columns },
        { AL::Pair::smallSpeaker, { 465, 208, 40, 40 }, 10000, mirrored },
        { AL::Pair::smallSpeaker, { 445, 208, 38, 40 }, 10000, columns },
        { AL::Pair::smallSpeaker, { 300, 825, 38, 40 }, 10000, mirrored },
        { AL::Pair::smallSpeaker, { 610, 825, 38, 40 }, 10000, columns },
        { AL::Pair::largeSpeakerInverted, { 420, 210, 58, 60 }, 5000, mirrored },
        { AL::Pair::largeSpeakerInverted, { 470, 210, 60, 60 }, 5000, columns },
        { AL::Pair::smallSpeakerInverted, { 465, 208, 40, 40 }, 10000, mirrored },
        { AL::Pair::smallSpeakerInverted, { 445, 208, 38, 40 }, 10000, columns },
        { AL::Pair::smallSpeakerInverted, { 300, 825, 38, 40 }, 10000, mirrored },
        { AL::Pair::smallSpeakerInverted, { 610, 825, 38, 40 }, 10000, columns },
    };
    int number = 1;
    for (const auto& s : speakers)
    {
        const auto large = s.pair == AL::Pair::largeSpeaker || s.pair == AL::Pair::largeSpeakerInverted;
        const auto& strip = large ? AL::largeSpeaker : AL::smallSpeaker;
        const auto name = "speaker " + juce::String (number);
        auto d = record<FilmStripImage2DDef> (s.pair, name, s.bounds.toDouble(),
                                              { 0, 0, s.bounds.getWidth(), s.bounds.getHeight() }, tex (strip), s.mode);
        d.stateCount = s.states;
        d.frameCount = strip.frames;
        d.framesPerColumn = strip.perColumn;
        d.halveForLowRes = false;
        d.statePlacement = speakerPath (number++);
        append (definitionsOf<FilmStripImage2D>(), std::move (d));
    }
}

FilmStripImage2DDef::Placement GUI_DEF::speakerPath (int path)
{
    // π as the paths were drawn with it, to ten decimals.
    constexpr double pathPi = 3.1415926535;
    // Speakers 11 to 16 are the inverted-polarity twins of 5 to 10.
    const auto p = path > 10 ? path - 6 : path;
    return [p] (int state, juce::Rectangle<double>& rect, float& alpha, int stateCount) {
        const auto a = stateCount > 1 ? (double) state / (double) (stateCount - 1) : 0.0;
        const auto u = std::cos ((a - 0.5) * 0.5 * pathPi);
        auto x = rect.getX(), y = rect.getY();
        switch (p)
        {
            case 1: case 2: x += 142.0 * a; y -= 21.0 * u; break;
            case 3: case 4: x += 302.0 * a - 100.0; y -= 28.0 * u; break;
            case 5: x -= 240.0 * a; y -= 240.0 * a; break;
            case 6: x += 240.0 * a; y -= 240.0 * a; break;
            case 7: x -= 150.0 * a; y += 200.0 - 700.0 * a; break;
            case 8: x += 150.0 * a; y += 200.0 - 700.0 * a; break;
            case 9: x += 290.0 * a; y -= 1600.0 * a; break;
            case 10: x -= 290.0 * a; y -= 1600.0 * a; break;
            default: break;
        }
        rect.setPosition (x, y);
        alpha = 1.0f;
    };
}
