/*
 * Fills the tables the editor is built from: first the texture atlases, then the records of the
 * images, buttons, label, text fields, sliders, meters, signal lanes and speakers. Places and most
 * ids come from ArtworkLayout; what an element does comes from the row tables here. The
 * constructor calls the add functions in a fixed order, and each ends in append, which hands out
 * ids one after another over all element types. That order is therefore part of the data: moving a
 * call or a row renumbers what follows it. The overload of append that takes a layout id checks
 * this in debug builds.
 */
#include "editor/GUI_DEF.h"

#include "processor/AudioFXParameterDEF.h"
#include "processor/ElementNames.h"
#include "processor/Peak.h"
#include "resources/ArtworkLayout.h"
#include "resources/images.h"
#include "resources/kwimages.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
namespace AL = ArtworkLayout;
namespace Name = ElementNames;
namespace P = AudioFXParameterDEF;
static_assert (AL::glyphCount == CharacterField2DDef::standardGlyphCount, "the font artwork holds the standard glyph map");

// OpenGL's blend factors, which addPair writes into the atlas definitions as plain integers.
constexpr int32_t glSrcAlpha = 0x0302, glOne = 1, glOneMinusSrcAlpha = 0x0303;

juce::Rectangle<double> box (int x, int y, int w, int h) { return { (double) x, (double) y, (double) w, (double) h }; }
juce::Rectangle<double> box (AL::Rect r) { return box (r.x, r.y, r.w, r.h); }
// Keeps r's own origin, for rectangles the layout already gives relative to their element, such as
// a readout's cells. For canvas rectangles use whole or within instead.
juce::Rectangle<int> rect (AL::Rect r) { return { r.x, r.y, r.w, r.h }; }
// A sub-image that fills its element: the element's size at its own origin.
juce::Rectangle<int> whole (AL::Rect r) { return { 0, 0, r.w, r.h }; }
// r, on the canvas, relative to the element at `bounds`.
juce::Rectangle<int> within (AL::Rect bounds, AL::Rect r) { return { r.x - bounds.x, r.y - bounds.y, r.w, r.h }; }
// Texture rectangles count pixels of the high-resolution image, which has two for each editor
// pixel: the background's is 2 x canvasW by 2 x canvasH.
juce::Rectangle<float> tex (float x, float y, float w, float h) { return { x, y, w, h }; }
juce::Rectangle<float> tex (AL::Rect r) { return tex ((float) r.x, (float) r.y, (float) r.w, (float) r.h); }
// The whole strip of a knob or speaker atlas.
juce::Rectangle<float> tex (const AL::Strip& s) { return tex (0.0f, 0.0f, (float) s.width(), (float) s.height()); }

// A button atlas column: two frames of 128 x 88, its x written at half (the column modes read
// x twice).
juce::Rectangle<float> keyColumn (int column)
{
    // Column 3 starts at 128 / 2 * 3 = 192, which read twice gives 384 = 3 * 128. The division is
    // done first and in integers, so the frame width has to be even. The height is the whole
    // atlas's and so takes in both frames.
    return tex ((float) (AL::button.frameW / 2 * column), 0.0f, (float) AL::button.frameW, (float) AL::button.height());
}

// Points at image bytes compiled into the program. It owns nothing, so copies are cheap and one
// image can serve several pairs.
struct Embedded
{
    const unsigned char* data;
    int32_t size;
};

// Takes the array by reference so that its length is deduced as N. A plain pointer would lose the
// length, and the resource headers must declare their arrays with a bound for this to compile.
template <size_t N>
Embedded embedded (const unsigned char (&data)[N])
{
    return { data, (int32_t) N };
}

// What may vary per drawn item of an atlas, one bit each so that a row can combine them, as in T |
// O. Unscoped, because the combined value is stored as an int.
enum Flags
{
    none = 0,
    T = 1, // translation
    S = 2, // scale
    V = 4, // visibility
    O = 8  // overlay colour
};
} // namespace

// One picture in a high and a low resolution. Both share the blending and the flags, so they can
// stand in for each other.
struct GUI_DEF::Pair
{
    Embedded high, low;
    // True if the image's colours are already multiplied by their alpha.
    bool premultiplied;
    int flags;
};

// Appends two atlases per pair, high before low: counting from 0, pair n takes entries 2n and 2n +
// 1. Skipping one of the two would shift the atlases of all later pairs.
void GUI_DEF::addPair (const Pair& pair)
{
    for (auto image : { pair.high, pair.low })
    {
        OpenGLTextureAtlasDef def;
        def.imageData = image.data;
        def.dataSize = image.size;
        // Premultiplied colours are added as they are. Multiplying them by alpha a second time
        // would darken soft edges, while straight-alpha images need that factor.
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

// Fills what the element types have in common: no parent, a fixed place and size, and one area,
// texture, mode and view. `bounds` is on the canvas, `area` is relative to the top left of
// `bounds`. The id is left unset until append, so a record can still be changed or dropped without
// using up a number.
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

// The one place that sets an id. The id is taken right before the push, so ids follow the order of
// the append calls whatever vector the record goes to.
template <typename Def>
void GUI_DEF::append (std::vector<Def>& defs, Def def)
{
    def.id = nextId();
    defs.push_back (std::move (def));
}

// For elements whose id the layout knows. The layout's id is only compared, never stored: in a
// release build a mismatch goes unnoticed and the element gets the next free id.
template <typename Def>
void GUI_DEF::append (std::vector<Def>& defs, Def def, int layoutId)
{
    // The layout's rows name the ids the table hands out in its order.
    jassert (layoutId == elementCount);
    // In release builds jassert compiles to nothing, which would leave the parameter unused.
    juce::ignoreUnused (layoutId);
    append (defs, std::move (def));
}

// Atlases first, then elements in id order. The elements name their picture by an AL::Pair
// constant, so the rows of the pair table must stay in the order those constants count.
GUI_DEF::GUI_DEF()
{
    // The font's bytes go into three pairs: two that can be tinted by an overlay colour and one
    // that can be hidden.
    const auto font = embedded (resource_images_fontmenloregular_png);
    const auto fontLo = embedded (resource_images_fontmenloregularlo_png);
    // Columns: high resolution, low resolution, premultiplied, flags. The four speaker clips and
    // the last atlas give the same image for both resolutions.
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

    // The ids come out as images 0 to 9, buttons 10 to 22, the preset label 23, buttons 24 to 31,
    // the version field 32, sliders with their fields 33 to 76, meters 77 to 80 and lanes 81 to
    // 91. Heads, speakers and the two brand buttons follow. The button table is added in three
    // parts because other elements' ids lie between them.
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
    addButtons (AL::brandLogoId, AL::brandHelpId);
}

// Adds ten images: the background, four clip masks, four bar masks and the background of the
// options menu. The button ids starting at 10 rely on this number.
void GUI_DEF::addImages()
{
    // Both backgrounds take the same texture rectangle, each from its own pair.
    const auto background = tex (0, 0, 2 * AL::canvasW, 2 * AL::canvasH);
    append (definitionsOf<Image2D>(), record<Image2DDef> (AL::Pair::background, "main background", box (AL::canvas), whole (AL::canvas),
                                                          background, FilmStripMode::None));
    // The four masks share one texture and differ only in place. Names count from 1, the layout's
    // meters from 0.
    for (int i = 0; i < 4; ++i)
    {
        const auto& clip = AL::meters[i].clip;
        append (definitionsOf<Image2D>(), record<Image2DDef> (AL::Pair::clipMask, ("level meter clip mask " + juce::String (i + 1)),
                                                              box (clip), whole (clip), tex (AL::clipMask), FilmStripMode::None));
    }
    for (int i = 0; i < 4; ++i)
    {
        const auto& bar = AL::meters[i].bar;
        append (definitionsOf<Image2D>(), record<Image2DDef> (AL::Pair::barMask, ("level meter mask " + juce::String (i + 1)),
                                                              box (bar), whole (bar), tex (AL::barMask), FilmStripMode::None));
    }
    // Covers the whole canvas, but belongs to the options menu's view rather than the main one.
    append (definitionsOf<Image2D>(), record<Image2DDef> (AL::Pair::optionsBackground, "options menu background", box (AL::canvas),
                                                          whole (AL::canvas), background, FilmStripMode::None, Views::OptionsMenu));
}

namespace
{
// A button: its place (and id) from the layout, what it does from here.
struct ButtonRow
{
    // Selects the row in addButtons and is checked against the running id in append.
    int id;
    AL::Rect bounds;
    const char* name;
    Views view;
    // A button that draws nothing still names a pair and a texture, since record takes both; its
    // empty area is what keeps it unseen.
    int pair;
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
// Has to be negative: key and addButtons take any parameter from 0 up as a real one, 0 included.
constexpr int action = -1;

// A key of the button atlas: a switch of its parameter, or a named action.
ButtonRow key (const AL::Key& k, const char* name, int parameter, Views view = Views::Main)
{
    // The sign of the parameter decides the behaviour. The LFO key has one, so it toggles and its
    // changes are recorded for undo; the undo key passes `action`, so it is momentary and is not
    // recorded.
    const bool isSwitch = parameter >= 0;
    return { k.id, k.bounds, name, view, AL::Pair::buttons, true, cols, isSwitch ? toggle : momentary, parameter, isSwitch, false,
             keyColumn (k.column) };
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid for each addButtons call.
const std::vector<ButtonRow>& buttonRows()
{
    const auto presetArrow = tex (0, 0, (float) AL::presetArrow.width(), (float) AL::presetArrow.height());
    // A filler texture for areas that are clicked but not drawn.
    const auto clickArea = tex (0, 0, 80, 20);
    const auto unseen = keyColumn (AL::ButtonColumn::setup); // a texture for buttons that draw nothing
    namespace K = AL::Keys;
    // Rows must stay in ascending id order, because addButtons appends them as they stand here.
    // There is no row 23: that id is the preset label's. The A/B button is written out in full
    // because it toggles although it is a named action, and key would make it momentary.
    static const std::vector<ButtonRow> table = {
        key (K::delayPan, "delay based panning", P::pan_delay),
        key (K::dryBypass, "pan dry bypass", P::pan_dry_bypass),
        key (K::wetInvert, "pan wet inverted", P::pan_wet_invert),
        key (K::phaseLeft, "phase left", P::phase_left),
        key (K::phaseRight, "phase right", P::phase_right),
        key (K::lfo, "LFO on/off", P::LFO_on_off),
        key (K::colour, "EQ on/off", P::Colour_on_off),
        key (K::dry, "Dry On/Off", P::dry_on_off),
        key (K::wet, "Wet on/off", P::wet_on_off),
        key (K::setup, Name::setupMenu, action),
        { 20, AL::makerMark, Name::openOverlay, mainView, AL::Pair::buttons, false, cols, momentary, action, false, false, unseen },
        { 21, AL::titleMark, Name::openOverlay, mainView, AL::Pair::buttons, false, cols, momentary, action, false, false, unseen },
        { K::ab.id, K::ab.bounds, Name::slot, mainView, AL::Pair::buttons, true, cols, toggle, action, false, false, keyColumn (K::ab.column) },
        { 24, AL::presetMenuArea, Name::presetName, mainView, AL::Pair::tiltKnob, false, rows, fourFrame, action, false, false, clickArea },
        { 25, AL::presetPrevious, Name::previousPreset, mainView, AL::Pair::presetLeft, true, cols, fourFrame, action, false, false, presetArrow },
        { 26, AL::presetNext, Name::nextPreset, mainView, AL::Pair::presetRight, true, cols, fourFrame, action, false, false, presetArrow },
        key (K::undo, Name::undo, action),
        key (K::redo, Name::redo, action),
        { 29, AL::canvas, Name::closeOverlay, overlay, AL::Pair::buttons, false, cols, momentary, action, false, false, unseen },
        { 30, AL::designerLink, Name::designerLink, overlay, AL::Pair::fontOverlay, false, rows, fourFrame, action, false, true, clickArea },
        { 31, AL::homepageLink, Name::homepageLink, overlay, AL::Pair::fontOverlay, false, rows, fourFrame, action, false, true, clickArea },
        { AL::brandLogoId, AL::brandLogo, Name::brandLogo, mainView, AL::Pair::brandBar, true, cols, momentary, action, false, true,
          tex (AL::brandButtonRect (AL::brandLogoFrames)) },
        { AL::brandHelpId, AL::brandHelp, Name::help, mainView, AL::Pair::brandBar, true, cols, momentary, action, false, false,
          tex (AL::brandButtonRect (AL::brandHelpFrames)) },
    };
    return table;
}
} // namespace

// Adds the rows whose ids lie from firstId to lastId, both included. Ids in the range without a
// row are not filled in, so a range must not reach across another element's id.
void GUI_DEF::addButtons (int firstId, int lastId)
{
    for (const auto& row : buttonRows())
    {
        if (row.id < firstId || row.id > lastId)
            continue;
        // The area says what is drawn, the bounds where the button is. With an empty area the
        // button keeps its full bounds for clicks.
        const auto area = row.drawn ? whole (row.bounds) : juce::Rectangle<int>();
        auto d = record<Button2DDef> (row.pair, row.name, box (row.bounds), area, row.texture, row.mode, row.view);
        d.buttonType = row.type;
        d.recordUndo = row.recordUndo;
        d.handCursor = row.handCursor;
        d.audioParameterIndex = row.parameter;
        d.highlightImageIndex = AL::Pair::highlights;
        // Only the parameter switches light up when the host points at them.
        d.highlightTextureRect = row.parameter >= 0 ? tex (AL::Highlight::button) : juce::Rectangle<float>();
        // row.id goes along for the check, so a row out of order stops a debug build here.
        append (definitionsOf<Button2D>(), std::move (d), row.id);
    }
}

// Appended between buttons 22 and 24 and so gets id 23. It shares its name with button 24, so a
// search by name also has to look at the type.
void GUI_DEF::addPresetLabel()
{
    // Image -1 and an empty texture: the label uses a typeface, not an atlas.
    auto d = record<Label2DDef> (-1, Name::presetName, box (AL::presetName), whole (AL::presetName), {}, FilmStripMode::None);
    d.justification = juce::Justification::centred;
    d.font = juce::Font ("Helvetica", 13.0f, juce::Font::plain);
    // White at 210 of 255, about 82 percent opaque. The casts pick the constructor with 0..255
    // components; with plain ints the call would be ambiguous between integer and float alpha.
    d.textColour = juce::Colour ((juce::uint8) 255, 255, 255, (juce::uint8) 210);
    append (definitionsOf<Label2D>(), std::move (d));
}

namespace
{
// All glyphs side by side in a single row, as wide as glyphCount cells. The fields share this
// rectangle.
const auto fontRow = tex (0, 0, (float) (AL::glyphCellW * AL::glyphCount), (float) AL::glyphCellH);

// Glyph cells in editor pixels: half the font's high-resolution cells.
constexpr int glyphCellWidth = AL::glyphCellW / 2;

// A field as wide as its row of cells.
Textfield2DDef fieldCommons (Textfield2DDef d, int decimals, int parameter)
{
    // Needs a record whose first area is already set, because the number of characters is derived
    // from it.
    d.glyphCount = AL::glyphCount;
    // Integer division drops a partial cell: an area of three and a half cells holds three
    // characters, just enough for " dB".
    d.maxCharacters = d.areas[0].getWidth() / glyphCellWidth;
    d.decimals = decimals;
    d.audioParameterIndex = parameter;
    return d;
}
} // namespace

// Its id, 32, is not checked here; an extra or missing element before it first shows at the fader,
// whose id is.
void GUI_DEF::addVersionField()
{
    auto d = record<Textfield2DDef> (AL::Pair::fontOverlay, Name::versionText, box (AL::versionCorner), { 0, 0, 70, 14 }, fontRow,
                                     FilmStripMode::None, Views::OptionsMenu);
    // Parameter -1: the field is tied to no parameter.
    d = fieldCommons (std::move (d), 0, -1);
    // Only the prefix is set here, no version text. It takes up three of the field's characters.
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
// Where a slider is and what its picture is, from the layout: a knob on its dial's strip, one
// frame per state, or the gain fader's handle travelling one pixel per state.
struct SliderPlace
{
    int id;
    int pair;
    AL::Rect bounds;
    int handleW, handleH;
    // `states` counts the positions, `frames` the pictures. A knob has as many of one as of the
    // other, while the fader has many positions and a single picture.
    int states, frames, perColumn;
    FilmStripMode mode;
    juce::Rectangle<float> texture;
};

// Picks the pair and strip for the knob's dial. The handle is as large as the knob's bounds, so
// the picture turns in place instead of travelling.
SliderPlace knobPlace (const AL::Knob& k)
{
    struct DialArt
    {
        int pair;
        // A reference into the layout, which is used only within this call.
        const AL::Strip& strip;
    };
    const auto art = [&]() -> DialArt
    {
        switch (k.dial)
        {
            case AL::Dial::tilt: return { AL::Pair::tiltKnob, AL::tiltKnob };
            case AL::Dial::large: return { AL::Pair::largeKnob, AL::largeKnob };
            case AL::Dial::pan: return { AL::Pair::panKnob, AL::panKnob };
            // The small dial also serves as the default, so that each path through the lambda
            // returns a value.
            case AL::Dial::small:
            default: return { AL::Pair::smallKnob, AL::smallKnob };
        }
    }();
    // The frame count is passed twice, as states and as frames, which gives each state its own
    // picture.
    return { k.id, art.pair, k.bounds, k.bounds.w, k.bounds.h, art.strip.frames, art.strip.frames, art.strip.perColumn,
             FilmStripMode::ColumnsMirrored, tex (art.strip) };
}

// One picture of the handle, smaller than the slider's bounds. The states are steps of its travel,
// so the frame count and the frames per column are both 1.
SliderPlace faderPlace()
{
    return { AL::faderId, AL::Pair::fader, AL::faderBounds, AL::faderHandleW, AL::faderHandleH, AL::faderStates, 1, 1,
             FilmStripMode::None, tex (AL::faderHandle) };
}

struct ValueRow
{
    const char* name;
    int pair;
    // The characters the field accepts. Without '-' no negative number can be typed, without '.'
    // no fraction: Spread takes digits only, Tilt takes both signs.
    const char* allowed;
    int decimals;
};

// The suffix must have exactly as many characters as the unit's area has cells, its leading space
// included: " dB" needs three. addSlidersAndFields asserts this.
struct UnitRow
{
    const char* name; // null: the control has no unit field
    const char* suffix;
    int decimals;
};

// A knob or the fader with its readout: the places from the layout, the rest from here.
struct ControlRow
{
    SliderPlace place;
    const char* name;
    int parameter;
    AL::Rect highlight;
    // A reference, kept in a table that lives as long as the program. It must refer to one of the
    // layout's constants and never to a temporary.
    const AL::Readout& readout;
    UnitRow unit;
    ValueRow value;
    int areaWidth = 0; // 0: the slider's own width
};

const std::vector<ControlRow>& controlRows()
{
    namespace H = AL::Highlight;
    namespace Kn = AL::Knobs;
    namespace R = AL::Readouts;
    // The first seven controls write their texts through the left font pair, the other eight
    // through the right one.
    constexpr auto left = AL::Pair::fontLeft, right = AL::Pair::fontRight;
    // The table keeps these pointers after the function returns, which works because string
    // literals live as long as the program.
    const char* signedDecimal = "1234567890-.";
    const char* unsignedDecimal = "1234567890.";
    const char* signedWhole = "1234567890-";
    // The row order gives the ids: each row takes three in turn, for slider, unit and value, and
    // Pan takes two as it has no unit. Fifteen rows make 15 * 3 - 1 = 44 elements. A row moved or
    // added here needs the layout's ids changed with it.
    static const std::vector<ControlRow> table = {
        { faderPlace(), "Gain", P::gain, H::fader, R::gain, { "Gain dB", " dB", 2 }, { "Gain", left, signedDecimal, 1 } },
        { knobPlace (Kn::tilt), "Tilt", P::tilt, H::tiltKnob, R::tilt, { "Tilt dB", " dB", 0 }, { "Tilt", left, signedDecimal, 1 } },
        { knobPlace (Kn::spread), "Spread", P::MS, H::smallKnob, R::spread, { "Spread %", " %", 0 }, { "Spread", left, "1234567890", 0 } },
        { knobPlace (Kn::pan), "Pan", P::pan, H::panKnob, R::pan, { nullptr, "", 0 }, { "Pan", left, signedDecimal, 2 } },
        { knobPlace (Kn::width), "Width", P::width, H::largeKnob, R::width, { "Width %", " %", 0 }, { "Width", left, unsignedDecimal, 1 }, 86 },
        { knobPlace (Kn::size), "Size", P::size, H::largeKnobWide, R::size, { "Size ms", " ms", 0 }, { "Size", left, unsignedDecimal, 2 } },
        { knobPlace (Kn::feedback), "Feedback", P::feedback, H::largeKnobWide, R::feedback, { "Feedback %", " %", 0 },
          { "Feedback", left, unsignedDecimal, 1 } },
        { knobPlace (Kn::rate), "LFO Freq", P::LFO_frequency, H::smallKnob, R::rate, { "LFO Freq Hz", " Hz", 0 },
          { "LFO Freq", right, unsignedDecimal, 2 } },
        { knobPlace (Kn::depth), "LFO amount", P::LFO_amount, H::smallKnob, R::depth, { "LFO amount %", " %", 0 },
          { "LFO amount", right, unsignedDecimal, 1 } },
        { knobPlace (Kn::phase), "phase spread", P::LFO_phase_spread, H::smallKnob, R::phase, { "phase spread %", " %", 0 },
          { "LFO phase spread", right, signedDecimal, 1 } },
        { knobPlace (Kn::brilliance), "brilliance", P::brilliance, H::smallKnob, R::brilliance, { "brilliance %", " %", 0 },
          { "brilliance", right, signedWhole, 0 } },
        { knobPlace (Kn::presence), "presence", P::presence, H::smallKnob, R::presence, { "presence %", " %", 0 },
          { "presence", right, signedWhole, 0 } },
        { knobPlace (Kn::body), "body", P::body, H::smallKnob, R::body, { "body %", " %", 0 }, { "body", right, signedWhole, 0 } },
        { knobPlace (Kn::bass), "bass", P::bass, H::smallKnob, R::bass, { "bass %", " %", 0 }, { "bass", right, signedWhole, 0 } },
        { knobPlace (Kn::wet), "wet level", P::wet_gain, H::smallKnob, R::wet, { "wet level dB", " dB", 0 },
          { "wet level", right, signedDecimal, 1 } },
    };
    return table;
}
} // namespace

// Appends slider, unit and value of each control in that order. The fader gets 33, 34 and 35 and
// Tilt starts at 36; Pan uses only 42 and 43, so Width starts at 44.
void GUI_DEF::addSlidersAndFields()
{
    for (const auto& row : controlRows())
    {
        const auto& s = row.place;
        // The Width row gives 86 for its area, while its bounds and handle keep the knob's own
        // size.
        const auto areaWidth = row.areaWidth > 0 ? row.areaWidth : s.bounds.w;
        auto slider = record<Slider2DDef> (s.pair, row.name, box (s.bounds), { 0, 0, areaWidth, s.bounds.h }, s.texture, s.mode);
        slider.handleWidth = s.handleW;
        slider.handleHeight = s.handleH;
        slider.stateCount = s.states;
        slider.frameCount = s.frames;
        slider.framesPerColumn = s.perColumn;
        slider.recordUndo = true;
        slider.audioParameterIndex = row.parameter;
        slider.orientation = SliderOrientation::Vertical;
        slider.highlightImageIndex = AL::Pair::highlights;
        // Every slider has a parameter, so each gets a highlight, unlike the buttons.
        slider.highlightTextureRect = tex (row.highlight);
        append (definitionsOf<Slider2D>(), std::move (slider), s.id);

        const auto& r = row.readout;
        const auto pair = row.value.pair;
        // Without a unit no id may be used up either, since the value's id follows directly.
        if (row.unit.name != nullptr)
        {
            auto unit = record<Textfield2DDef> (pair, row.unit.name, box (r.unit), rect (r.unitCells), fontRow, FilmStripMode::None);
            // The unit field is tied to the control's parameter as well, but as static text that
            // can't be edited and shows the suffix.
            unit = fieldCommons (std::move (unit), row.unit.decimals, row.parameter);
            jassert (unit.maxCharacters == juce::String (row.unit.suffix).length()); // the unit's cells hold the suffix
            unit.suffix = row.unit.suffix;
            unit.staticText = true;
            unit.editable = false;
            unit.recordUndo = false;
            unit.valueFormat = ValueFormat::FreeText;
            unit.justification = TextJustification::Right;
            append (definitionsOf<Textfield2D>(), std::move (unit), r.unitId);
        }

        auto value = record<Textfield2DDef> (pair, row.value.name, box (r.value), rect (r.valueCells), fontRow, FilmStripMode::None);
        // Tied to the same parameter as the slider, so that knob and number stand for one value.
        // Changes made in either are recorded for undo.
        value = fieldCommons (std::move (value), row.value.decimals, row.parameter);
        value.allowedCharacters = row.value.allowed;
        value.staticText = false;
        value.editable = true;
        value.recordUndo = true;
        value.valueFormat = ValueFormat::Decimal;
        value.justification = TextJustification::Right;
        append (definitionsOf<Textfield2D>(), std::move (value), r.valueId);
    }
}

void GUI_DEF::addLevelMeters()
{
    // Each meter shows one of the engine's peaks; a click clears its pair's clip marks.
    struct MeterRow
    {
        const AL::Meter& place;
        // `linked` is the partner's position among the meters, counted from 0, not its element id.
        int channel, linked;
    };
    // Input left and right (0 and 1) point at each other, and so do output left and right (2 and
    // 3). The links hold only while the rows stay in this order.
    const MeterRow meters[] = {
        { AL::meters[0], Peak::inputLeft, 1 },
        { AL::meters[1], Peak::inputRight, 0 },
        { AL::meters[2], Peak::outputLeft, 3 },
        { AL::meters[3], Peak::outputRight, 2 },
    };
    int number = 1;
    for (const auto& m : meters)
    {
        const auto& at = m.place;
        // The first area is the bar. The layout gives it on the canvas, so within moves it to the
        // meter's own origin.
        auto d = record<Levelmeter2DDef> (AL::Pair::meterColours, "levelmeter " + juce::String (number++), box (at.bounds),
                                          within (at.bounds, at.bar), tex (AL::meterBarTexel), FilmStripMode::None);
        // The second area is the clip mark. Its texture must be pushed along with it, since areas
        // and textures are matched by position.
        d.areas.push_back (within (at.bounds, at.clip));
        d.textureRects.push_back (tex (AL::meterClipTexel));
        // States 0 to 99, with 0 as the full bar, as GUI::meterBarState counts them.
        d.stateCount = 100;
        d.meterChannel = m.channel;
        d.barMode = MeterBarMode::CutToLevel;
        d.framesPerColumn = 1;
        d.barDirection = MeterBarDirection::Up;
        d.linkedMeters = { m.linked };
        append (definitionsOf<Levelmeter2D>(), std::move (d), at.id);
    }
}

void GUI_DEF::addSignalLanes()
{
    // Which way the pulses run on each lane, and which switches it needs in which state; the
    // places are the layout's.
    struct LaneRow
    {
        int id;
        LaneDirection direction;
        // Goes with `states` entry by entry, so both need the same length. Two empty lists mean
        // the lane depends on no switch.
        std::vector<int32_t> parameters;
        std::vector<bool> states; // false: needs the switch on
        // Set apart from the direction: lanes 85, 87 and 88 run up or down and still use the
        // horizontal segment.
        bool vertical;           // drawn from the vertical segment
    };
    constexpr auto rightward = LaneDirection::LeftToRight, upward = LaneDirection::BottomToTop, downward = LaneDirection::TopToBottom;
    // Lanes 84 and 91 both need the dry switch on, but 84 needs the pan dry bypass on and 91 needs
    // it off, so their conditions are never met together. Rows are found by id, so their order is
    // free.
    const LaneRow flows[] = {
        { 81, rightward, { P::dry_on_off }, { false }, false },
        { 82, rightward, {}, {}, false },
        { 83, rightward, { P::pan_dry_bypass }, { false }, false },
        { 84, rightward, { P::pan_dry_bypass, P::dry_on_off }, { false, false }, false },
        { 85, downward, {}, {}, false },
        { 86, rightward, {}, {}, false },
        { 87, upward, {}, {}, false },
        { 88, downward, { P::wet_on_off }, { false }, false },
        { 89, rightward, { P::wet_on_off }, { false }, false },
        { 90, upward, {}, {}, true },
        { 91, downward, { P::pan_dry_bypass, P::dry_on_off }, { true, false }, true },
    };
    // Compares only the number of rows. Whether the ids match is found out in the loop.
    static_assert (std::size (AL::lanes) == std::size (flows));
    int number = 1;
    // Follows the layout's order, because append expects the lane ids to rise one by one.
    for (const auto& lane : AL::lanes)
    {
        const auto flow = std::find_if (std::begin (flows), std::end (flows), [&] (const LaneRow& f) { return f.id == lane.id; });
        jassert (flow != std::end (flows));
        // A lane without a row stops a debug build. A release build leaves it out, and the ids of
        // all elements after it then come out one lower.
        if (flow == std::end (flows))
            continue;
        const auto name = "signal lane " + juce::String (number++);
        auto d = record<SignalLane2DDef> (flow->vertical ? AL::Pair::laneVertical : AL::Pair::laneHorizontal, name, box (lane.bounds),
                                          whole (lane.bounds),
                                          tex (flow->vertical ? AL::laneVerticalSegment : AL::laneHorizontalSegment), FilmStripMode::None);
        d.laneDirection = flow->direction;
        d.segmentSize = 3;
        d.pulseLength = 15.0f;
        d.pulseGap = 0.0f;
        d.pulseSpeed = 0.75f;
        d.conditionParameters = flow->parameters;
        d.conditionStates = flow->states;
        append (definitionsOf<SignalLane2D>(), std::move (d), lane.id);
    }
}

// The heads join the same vector as the images of addImages but get their ids after the lanes. An
// image's position in its vector is therefore not its id.
void GUI_DEF::addHeads()
{
    int number = 1;
    for (const auto& head : AL::heads)
    {
        const auto name = "head " + juce::String (number++);
        append (definitionsOf<Image2D>(), record<Image2DDef> (AL::Pair::head, name, box (head), whole (head), tex (AL::head),
                                                              FilmStripMode::None));
    }
}

void GUI_DEF::addSpeakers()
{
    struct SpeakerRow
    {
        int pair;
        // The place the path starts its sums from. Some paths shift the picture already at state
        // 0, so it need not be where the speaker first appears.
        juce::Rectangle<int> bounds;
        // Steps along the path. It sets how finely the speaker moves and is separate from the
        // number of pictures in its strip.
        int states;
        FilmStripMode mode;
    };
    constexpr auto columns = FilmStripMode::Columns, mirrored = FilmStripMode::ColumnsMirrored;
    // The row number, counted from 1, selects the path in speakerPath, so rows can't be swapped
    // freely. Rows 11 to 16 repeat rows 5 to 10 with the inverted pictures and must keep the same
    // bounds and states to follow the same course.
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
        // Normal and inverted pictures share one strip geometry, so only the size decides.
        const auto large = s.pair == AL::Pair::largeSpeaker || s.pair == AL::Pair::largeSpeakerInverted;
        const auto& strip = large ? AL::largeSpeaker : AL::smallSpeaker;
        const auto name = "speaker " + juce::String (number);
        auto d = record<FilmStripImage2DDef> (s.pair, name, s.bounds.toDouble(),
                                              { 0, 0, s.bounds.getWidth(), s.bounds.getHeight() }, tex (strip), s.mode);
        d.stateCount = s.states;
        d.frameCount = strip.frames;
        d.framesPerColumn = strip.perColumn;
        // Both resolutions of the speaker pairs are the same image, so the texture rectangle
        // applies unchanged to either.
        d.halveForLowRes = false;
        // `number` moves on only here, after the name was made, so "speaker 5" gets path 5.
        d.statePlacement = speakerPath (number++);
        append (definitionsOf<FilmStripImage2D>(), std::move (d));
    }
}

// Returns a function that moves a speaker's rectangle to its place for a state and keeps its size.
// The function adds to the position it is given, so it must be handed the element's own bounds
// each time; fed its last result, the offsets would pile up. It holds a copy of the path number
// and depends on nothing else.
FilmStripImage2DDef::Placement GUI_DEF::speakerPath (int path)
{
    // π as the paths were drawn with it, to ten decimals.
    constexpr double pathPi = 3.1415926535;
    // Speakers 11 to 16 are the inverted-polarity twins of 5 to 10.
    const auto p = path > 10 ? path - 6 : path;
    return [p] (int state, juce::Rectangle<double>& rect, float& alpha, int stateCount) {
        // Progress from 0 at the first state to exactly 1 at the last: with 3000 states, state
        // 2999 gives 2999 / 2999. A single state stays at 0 instead of dividing by zero.
        const auto a = stateCount > 1 ? (double) state / (double) (stateCount - 1) : 0.0;
        // The height of a shallow arc, used by paths 1 to 4: about 0.707 at both ends and 1
        // halfway.
        const auto u = std::cos ((a - 0.5) * 0.5 * pathPi);
        auto x = rect.getX(), y = rect.getY();
        switch (p)
        {
            // From x = 124 to 266. The base y of 188 becomes about 173 at both ends and 167 in the
            // middle, as the arc lifts the ends too.
            case 1: case 2: x += 142.0 * a; y -= 21.0 * u; break;
            // Starts 100 to the left of its bounds: x runs from 44 to 346, with y about 125 at the
            // ends and 117 in the middle.
            case 3: case 4: x += 302.0 * a - 100.0; y -= 28.0 * u; break;
            // Straight up and to the left: from (420, 210) to (180, -30), beyond the canvas's top
            // edge. Path 6 mirrors the movement to the right.
            case 5: x -= 240.0 * a; y -= 240.0 * a; break;
            case 6: x += 240.0 * a; y -= 240.0 * a; break;
            // Starts 200 below its bounds and ends 500 above them: y runs from 408 to -292 while x
            // goes from 465 to 315.
            case 7: x -= 150.0 * a; y += 200.0 - 700.0 * a; break;
            case 8: x += 150.0 * a; y += 200.0 - 700.0 * a; break;
            // Paths 9 and 10 rise from y = 825 to -775 and move sideways in opposite directions,
            // 300 to 590 and 610 to 320.
            case 9: x += 290.0 * a; y -= 1600.0 * a; break;
            case 10: x -= 290.0 * a; y -= 1600.0 * a; break;
            // A number without a path leaves the speaker at its bounds.
            default: break;
        }
        rect.setPosition (x, y);
        // Opaque at every state; the paths change only the position.
        alpha = 1.0f;
    };
}
