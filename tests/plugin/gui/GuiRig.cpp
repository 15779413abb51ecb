/*
 * Builds the rig the GUI tests run on: a plug-in with a small parameter table and a silent engine,
 * a listener that tallies what a host would see, and a definition that places every element kind
 * at a known spot. Plugin makes the processor and attaches the listener; Runtime then wires a GUI
 * to that processor's editor connection and creates the elements. Colours are computed from cell
 * or glyph numbers, so a test can work out the pixel it expects at a point. Teardown runs the
 * other way: GUI, then processor, then folder.
 */
#include "../PrivateFolder.h"
#include "GuiRig.h"

#include "GuiTestSupport.h"

namespace guitest
{
namespace
{
// An engine that renders silence: the GUI tests only need the processor's parameters.
struct QuietEngine : AudioFXCommons
{
    void initStateMachine() override {}
    void updateParameters (int, bool) override {}
    void setMute (bool) override {}
    void resetStateMachine() override {}
    void renderAudio (int) override {}
};

// Only a Switch gets a step count, 2; the other types get 0. The range may be inverted, as the
// "flip" row does with 1 to -1.
AudioFXParameterData row (const char* name, int32_t type, float mn, float mx, float def, int32_t decimals)
{
    AudioFXParameterData d;
    d.name = name;
    d.type = type;
    d.minValue = mn;
    d.maxValue = mx;
    d.defaultValue = def;
    d.decimals = decimals;
    d.numSteps = type == Switch ? 2 : 0;
    return d;
}
} // namespace

// The rows must stand in the order of the Param enum, because tests use its values as parameter
// indices. The table comes back as a raw pointer, which Plugin hands straight to PluginProcessor
// without keeping it.
AudioFXParameterDEF::DEFCommons* makeTable()
{
    auto* t = new AudioFXParameterDEF::DEFCommons();
    t->numInputChannels = 2;
    t->numOutputChannels = 2;
    t->parameters = {
        row ("gain", Linear, -24.0f, 24.0f, 0.0f, 1),
        row ("freq", Logarithmic, 20.0f, 20000.0f, 1000.0f, 0),
        row ("onOff", Switch, 0.0f, 1.0f, 1.0f, 0),
        row ("flip", Switch, 1.0f, -1.0f, 1.0f, 0),
        row ("title", Text, 0.0f, 1.0f, 0.0f, 0),
        row ("mix", Linear, 0.0f, 100.0f, 50.0f, 1),
    };
    return t;
}

//==============================================================================
void HostWatch::parameterValueChanged (int index, float newValue)
{
    // The first event for a parameter creates its entry, with all counts at zero.
    auto& e = byIndex[index];
    e.values.push_back (newValue);
    if (e.open == 0)
        ++e.changesOutside;
}

void HostWatch::parameterGestureChanged (int index, bool starting)
{
    auto& e = byIndex[index];
    if (starting)
    {
        ++e.begins;
        // The count goes up before the comparison, so a second begin without an end takes open
        // from 1 to 2 and leaves maxOpen at 2 for good.
        e.maxOpen = juce::jmax (e.maxOpen, ++e.open);
    }
    else
    {
        ++e.ends;
        --e.open;
    }
}

Plugin::Plugin()
{
    folder = tavrotest::makePrivateFolder ("tavro-gui");
    folder.createDirectory();
    processor = std::make_unique<PluginProcessor> (new QuietEngine(), makeTable(), folder);

    // Listening starts once the processor exists, so values set during its construction are not
    // recorded.
    for (int i = 0; i < processor->getNumParameterObjects(); ++i)
        processor->getParameterObject (i)->addListener (&host);
}

Plugin::~Plugin()
{
    for (int i = 0; i < processor->getNumParameterObjects(); ++i)
        processor->getParameterObject (i)->removeListener (&host);

    // Reset by hand because members outlive the destructor's body: without this the folder would
    // be deleted while the processor still existed.
    processor.reset();
    folder.deleteRecursively (false);
}

//==============================================================================
//==============================================================================
juce::Colour cellColour (int cell, bool highRes)
{
    // Red rises and blue falls by 7 per cell, while green tells the resolution. The 32 cells of an
    // atlas stay within a byte: cell 31 has red 237 and blue 23.
    return juce::Colour ((juce::uint8) (20 + 7 * cell), (juce::uint8) (highRes ? 200 : 60), (juce::uint8) (240 - 7 * cell), (juce::uint8) 255);
}

juce::Rectangle<float> cellRect (int column, int row, int columns, int rows)
{
    return { 16.0f * (float) column, 16.0f * (float) row, 16.0f * (float) columns, 16.0f * (float) rows };
}

juce::Colour glyphColour (int glyph, bool highRes)
{
    if (glyph == 64)
        return juce::Colours::transparentBlack; // the space
    return juce::Colour ((juce::uint8) 100, (juce::uint8) (40 + 2 * glyph), (juce::uint8) (highRes ? 220 : 20), (juce::uint8) 255);
}

namespace
{
// Fills the fields the element kinds share, with one area, one view and no film strip. Callers
// then overwrite or extend these for their kind.
template <typename Def>
Def record (const char* name, int imageIndex, juce::Rectangle<double> bounds, juce::Rectangle<int> area,
            std::vector<juce::Rectangle<float>> textures, int parentId = -1, Views view = Views::Main)
{
    Def d;
    d.name = name;
    d.imageIndex = imageIndex;
    d.bounds = bounds;
    d.areas = { area };
    d.textureRects = std::move (textures);
    d.filmStripModes = { FilmStripMode::None };
    d.parentId = parentId;
    d.views = { view };
    return d;
}
} // namespace

SyntheticDefinition::SyntheticDefinition()
{
    // Made once: the atlases then share their decoded images across definitions, as the
    // product's embedded images do.
    static const auto& low = makePng (64, 32, [] (int x, int y) { return cellColour ((y / 8) * 8 + x / 8, false); });
    // Twice the size with cells twice as wide, so a cell keeps its number in both resolutions: x
    // 40 here and x 20 in the low image both fall in cell 2.
    static const auto& high = makePng (128, 64, [] (int x, int y) { return cellColour ((y / 16) * 8 + x / 16, true); });
    static const auto& fontLow = makePng (752, 8, [] (int x, int) { return glyphColour (x / 8, false); });
    static const auto& fontHigh = makePng (1504, 16, [] (int x, int) { return glyphColour (x / 16, true); });
    static const auto& white = solidPng (16, 16, juce::Colours::white);

    // Pair 0: pictures; 1: controls (tinted by the host highlight); 2: the font; 3: highlights.
    atlasDefs = { atlasDefFor (high), atlasDefFor (low), atlasDefFor (high), atlasDefFor (low),
                  atlasDefFor (fontHigh), atlasDefFor (fontLow), atlasDefFor (white), atlasDefFor (white) };
    // Each pair lists its high-resolution entry first, so pair n starts at index 2n. The flags go
    // on that entry alone; 0 and 2 are the pictures and the controls.
    for (int i : { 0, 2 })
        atlasDefs[(size_t) i].useTranslation = atlasDefs[(size_t) i].useVisibility = atlasDefs[(size_t) i].useWindow = true;
    atlasDefs[2].useOverlayColour = true;
    atlasDefs[4].useVisibility = atlasDefs[4].useOverlayColour = true;
    atlasDefs[6].useTranslation = atlasDefs[6].useVisibility = atlasDefs[6].useOverlayColour = true;

    add (definitionsOf<Image2D>(), record<Image2DDef> ("picture", 0, { 10, 10, 20, 20 }, { 0, 0, 20, 20 }, { cellRect (0, 0) }));

    auto window = record<ScrollableWindow2DDef> ("window", 0, { 40, 10, 60, 30 }, { 0, 0, 60, 30 }, { cellRect (1, 0) });
    window.clipsChildren = true;
    window.canvasRect = { 0, 0, 60, 30 };
    window.verticalScrollZone = { 0, 0, 60, 30 };
    window.horizontalScrollZone = { 0, 0, 60, 30 };
    // The window has to be added before its children, since they need the id it receives here.
    const auto windowId = add (definitionsOf<ScrollableWindow2D>(), window).id;

    add (definitionsOf<Image2D>(), record<Image2DDef> ("inside", 0, { 0, 5, 20, 20 }, { 0, 0, 20, 20 }, { cellRect (2, 0) }, windowId));
    // Child bounds are relative to the window: this one spans x 90 to 110 on screen and the window
    // ends at 100, so its right half is cut off.
    add (definitionsOf<Image2D>(), record<Image2DDef> ("outside", 0, { 50, 5, 20, 20 }, { 0, 0, 20, 20 }, { cellRect (3, 0) }, windowId));

    auto fader = record<Slider2DDef> ("fader", 1, { 110, 10, 10, 60 }, { 0, 0, 10, 60 }, { cellRect (4, 0) });
    fader.handleWidth = 10;
    fader.handleHeight = 10;
    // The 60 pixel track less the 10 pixel handle leaves 50 pixels of travel, hence 51 positions.
    // At 0 dB the handle is at state 25, covering y 35 to 45.
    fader.stateCount = 51; // one pixel per state
    fader.audioParameterIndex = gain;
    fader.recordUndo = true;
    fader.highlightImageIndex = 3;
    fader.highlightTextureRect = { 0, 0, 16, 16 };
    add (definitionsOf<Slider2D>(), fader);

    // Columns strips are given at half their atlas x.
    auto toggle = record<Button2DDef> ("toggle", 1, { 130, 10, 20, 20 }, { 0, 0, 20, 20 }, { { 40, 0, 16, 32 } });
    // The x of 40 stands for 80 in the atlas, which is column 5. The height of 32 covers two rows:
    // row 0 shows off and row 1 shows on.
    toggle.filmStripModes = { FilmStripMode::Columns };
    toggle.buttonType = ButtonType::Toggle;
    toggle.audioParameterIndex = onOff;
    toggle.recordUndo = true;
    toggle.highlightImageIndex = 3;
    toggle.highlightTextureRect = { 0, 0, 16, 16 };
    add (definitionsOf<Button2D>(), toggle);

    auto action = record<Button2DDef> ("action", 1, { 155, 10, 20, 20 }, { 0, 0, 20, 20 }, { { 48, 0, 16, 32 } });
    action.filmStripModes = { FilmStripMode::Columns };
    action.buttonType = ButtonType::Momentary;
    action.highlightImageIndex = 3;
    add (definitionsOf<Button2D>(), action);

    // Five cells of 8 pixels fill x 10 to 50. Text is set to the right, so 50 takes the last two
    // cells and 12.5 the last four.
    auto value = record<Textfield2DDef> ("mix value", 2, { 10, 40, 40, 8 }, { 0, 0, 40, 8 }, { { 0, 0, 1504, 16 } });
    value.maxCharacters = 5;
    value.justification = TextJustification::Right;
    value.valueFormat = ValueFormat::Decimal;
    value.decimals = 1;
    value.editable = true;
    value.recordUndo = true;
    value.allowedCharacters = "0123456789.-";
    value.audioParameterIndex = mix;
    add (definitionsOf<Textfield2D>(), value);

    auto unit = record<Textfield2DDef> ("unit", 2, { 55, 40, 24, 8 }, { 0, 0, 24, 8 }, { { 0, 0, 1504, 16 } });
    unit.maxCharacters = 3;
    unit.staticText = true;
    unit.justification = TextJustification::Right;
    unit.suffix = " %";
    add (definitionsOf<Textfield2D>(), unit);

    // With image index -1 and no textures, the text is shown by a JUCE editor instead of atlas
    // glyphs.
    auto plain = record<Textfield2DDef> ("plain", -1, { 10, 130, 60, 16 }, { 0, 0, 60, 16 }, {});
    plain.maxCharacters = 12;
    plain.editable = true;
    plain.audioParameterIndex = title;
    add (definitionsOf<Textfield2D>(), plain);

    for (auto [name, x, linked] : { std::tuple { "meter A", 180.0, 1 }, std::tuple { "meter B", 190.0, 0 } })
    {
        auto meter = record<Levelmeter2DDef> (name, 0, { x, 10, 6, 40 }, { 0, 10, 6, 30 }, { cellRect (0, 1), cellRect (1, 1) });
        // The second area pairs with the second texture and is the clip mark, at the top of the
        // meter. The bar's area starts 10 pixels down, so the two never overlap.
        meter.areas.push_back ({ 0, 0, 6, 6 });
        meter.stateCount = 11;
        meter.barMode = MeterBarMode::CutToLevel;
        meter.linkedMeters = { linked };
        add (definitionsOf<Levelmeter2D>(), meter);
    }

    auto lane = record<SignalLane2DDef> ("lane", 0, { 10, 60, 40, 4 }, { 0, 0, 40, 4 }, { cellRect (2, 1) });
    lane.laneDirection = LaneDirection::LeftToRight;
    lane.segmentSize = 4;
    lane.pulseLength = 20.0f;
    lane.pulseSpeed = 1.0f;
    lane.conditionParameters = { onOff };
    lane.conditionStates = { false }; // needs the switch on
    add (definitionsOf<SignalLane2D>(), lane);

    auto module = record<Module2DDef> ("module", 0, { 60, 60, 32, 20 }, { 6, 0, 20, 20 }, { cellRect (3, 1), cellRect (4, 1) });
    module.areas.push_back ({ 0, 0, 6, 6 });
    module.firstSideParts = { 1 };
    // Both sides use part 1, the second area and texture: once on the left, twice on the right.
    // The width of 32 is the 20 pixel base with 6 on either side.
    module.secondSideParts = { 1, 1 };
    add (definitionsOf<Module2D>(), module);

    auto strip = record<FilmStripImage2DDef> ("strip", 0, { 100, 60, 10, 10 }, { 0, 0, 10, 10 }, { cellRect (7, 0) });
    strip.stateCount = 3;
    // Moves the rectangle in place, 20 pixels per state, so the three states sit at x 100, 120 and
    // 140.
    strip.statePlacement = [] (int state, juce::Rectangle<double>& r, float& alpha, int)
    {
        r.translate (20.0 * state, 0.0);
        alpha = 1.0f;
    };
    add (definitionsOf<FilmStripImage2D>(), strip);

    auto caption = record<Label2DDef> ("caption", -1, { 100, 130, 100, 20 }, { 0, 0, 100, 20 }, {});
    caption.font = juce::Font ("Helvetica", 13.0f, juce::Font::plain);
    add (definitionsOf<Label2D>(), caption);

    // Lies at y 90 to 120, where the Main view has nothing, so a pixel there shows whether this
    // view is on.
    add (definitionsOf<Image2D>(), record<Image2DDef> ("overlay", 0, { 0, 90, 240, 30 }, { 0, 0, 240, 30 }, { cellRect (7, 1) }, -1,
                                        Views::OptionsMenu));

    auto version = record<Textfield2DDef> ("Versionstring", 2, { 150, 76, 80, 8 }, { 0, 0, 80, 8 }, { { 0, 0, 1504, 16 } });
    version.maxCharacters = 10;
    version.justification = TextJustification::Centred;
    // "V: 1.1.0" is 8 characters in 10 cells, so centring leaves one blank at each end and the
    // first 1 lands at x 182 to 190.
    version.prefix = "V: ";
    add (definitionsOf<Textfield2D>(), version);
}

//==============================================================================
Runtime::Runtime (std::unique_ptr<GUI_DEFCommons> def, std::unique_ptr<TestGUI> g)
    : gui (std::move (g))
{
    gui->setSize (guiWidth, guiHeight);
    gui->setDesktop (std::make_unique<FakeDesktop> (desktop));
    gui->guiDef = std::move (def);
    gui->connection = &plugin.processor->getEditorConnection();
    gui->minimumSize = { guiWidth, guiHeight };
    // Comes last, once the size, desktop, definition and connection are in place.
    gui->createGUI();
}

Runtime::~Runtime()
{
    // The GUI holds a pointer into the processor, so it must go before the plugin member. A test
    // may already have reset it, and then this does nothing.
    gui.reset();
}

void Runtime::tick (int n)
{
    // Set by hand because no context exists here, and it stays set afterwards. Tests on screen
    // call updateGUI directly and wait for the real flag.
    gui->contextReady = true;
    for (int i = 0; i < n; ++i)
        gui->updateGUI();
}
} // namespace guitest
