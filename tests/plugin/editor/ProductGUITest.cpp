// The product GUI without a display: what its tick computes and where its records go.
#include "FakeDesktop.h"
#include "MenuLines.h"
#include "MouseEvents.h"

#include "editor/GUI.h"
#include "editor/GUI_DEF.h"
#include "editor/NamedActions.h"
#include "editor/PluginEditor.h"
#include "product/Product.h"
#include "resources/ArtworkLayout.h"

#include <set>

using namespace editortest;
namespace AL = ArtworkLayout;

namespace
{
// The product GUI on a plug-in, with the fake desktop and an empty definition.
struct GUIRig
{
    explicit GUIRig (const juce::File& presetFolder = {})
        : rig (presetFolder), calls (std::make_shared<DesktopCalls>())
    {
        rig.processor->setBulkChangeWait (0);
        gui.setDesktop (std::make_unique<FakeDesktop> (calls));
        gui.guiDef = std::make_unique<GUI_DEFCommons>();
        gui.connection = &rig.processor->getEditorConnection();
        gui.build();
        gui.getNamedActions()->manualFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no such manual.pdf");
    }

    void send (const juce::String& name)
    {
        ParamStructType record;
        record.elementName = name;
        gui.receive (&record);
    }

    statetest::Rig rig;
    std::shared_ptr<DesktopCalls> calls;
    GUI gui;
};
} // namespace

TEST (ProductGUI, MeterBarStates)
{
    struct Case
    {
        float level;
        int states, expected;
    };
    const Case cases[] = {
        { 0.0f, 100, 99 }, { 1.0f, 100, 0 }, { 0.5f, 100, 24 }, { 0.25f, 100, 55 },
        { std::numeric_limits<float>::quiet_NaN(), 100, 99 }, { -3.0f, 100, 99 }, { 7.0f, 100, 0 },
        { std::numeric_limits<float>::infinity(), 100, 0 }, { 0.5f, 1, 0 }, { 0.5f, 0, 0 }, { 0.0f, 2, 1 }, { 1.0f, 2, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (GUI::meterBarState (c.level, c.states), c.expected) << c.level << " of " << c.states;
}

TEST (ProductGUI, RecordsReachTheirActions)
{
    statetest::TempTree tree;
    tree.write ("Presets/a.xml", statetest::presetDocument ({ { "gain", 3.0f } }));
    GUIRig r (tree.presets);

    // Named actions of the product.
    r.send ("presetNext");
    EXPECT_FLOAT_EQ (r.rig.plain ("gain"), 3.0f);
    r.send ("ab");
    EXPECT_EQ (r.rig.state().getCurrentSlot(), 1);
    r.send ("setup");
    ASSERT_NE (r.calls->pendingMenu, nullptr);
    r.calls->answerMenu (0);

    // The brand bar: the home page and the help menu, whose manual is missing here.
    r.send ("QD");
    ASSERT_EQ (r.calls->urls.size(), 1u);
    EXPECT_TRUE (r.calls->urls[0].startsWith ("https://")) << r.calls->urls[0];
    r.send ("QD_Help");
    ASSERT_NE (r.calls->pendingMenu, nullptr);
    r.calls->answerMenu (1);
    ASSERT_EQ (r.calls->alerts.size(), 1u);
    EXPECT_EQ (r.calls->alerts[0].title, juce::String ("ALERT"));
    EXPECT_EQ (r.calls->urls.size(), 1u) << "nothing is opened for a missing manual";

    // A parameter record sets its parameter; it is not a named action.
    ParamStructType gain;
    gain.elementName = "splash";
    gain.audioParameterIndex = 0;
    gain.value = 1.0f;
    r.gui.receive (&gain);
    EXPECT_FLOAT_EQ (r.rig.plain ("gain"), 12.0f);
    EXPECT_EQ (r.gui.getCurrentView(), Views::Main);
}

TEST (ProductGUI, TickWaitsForTheContext)
{
    // The product's engine, so that a processed block leaves its peaks.
    statetest::TempTree tree;
    const auto tavro = Product::createProcessor (tree.presets);
    auto& processor = *tavro;
    GUI gui;
    gui.guiDef = std::make_unique<GUI_DEFCommons>();
    gui.connection = &processor.getEditorConnection();
    gui.build();

    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 10, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    const float peak = processor.getEngine().getPeak (Peak::inputLeft);
    ASSERT_GT (peak, 0.0f);

    processor.getPresetManager()->presetDisplayDirty = true;
    gui.updateGUIElements();
    EXPECT_EQ (processor.getEngine().getPeak (Peak::inputLeft), peak);
    EXPECT_TRUE (processor.getPresetManager()->presetDisplayDirty.load());
    processor.releaseResources();
}

TEST (ProductGUI, ThePresetCodeAsksThroughTheDesktopOfTheOpenGUIOnly)
{
    // Without a preset folder every preset step asks the user with the folder-missing alert.
    statetest::Rig rig;
    const auto ask = [&rig] { rig.presets().loadAdjacentPreset (true); };
    ask();
    ASSERT_EQ (rig.dialogs->alerts.size(), 1u) << "before any GUI: the dialogs the test attached";

    auto first = std::make_shared<DesktopCalls>(), second = std::make_shared<DesktopCalls>();
    auto gui = std::make_unique<GUI>();
    gui->setDesktop (std::make_unique<FakeDesktop> (first));
    gui->guiDef = std::make_unique<GUI_DEFCommons>();
    gui->connection = &rig.processor->getEditorConnection();
    gui->build();
    ask();
    EXPECT_EQ (first->alerts.size(), 1u) << "the open GUI's desktop";

    gui->setDesktop (std::make_unique<FakeDesktop> (second));
    ask();
    EXPECT_EQ (first->alerts.size(), 1u);
    EXPECT_EQ (second->alerts.size(), 1u) << "the desktop that replaced it";

    // Closed: the preset code keeps none of the GUI's dialogs and asks nobody.
    gui.reset();
    ask();
    EXPECT_EQ (second->alerts.size(), 1u);
    EXPECT_EQ (rig.dialogs->alerts.size(), 1u);
}

//==============================================================================
namespace
{
// The product GUI on the product's definition and a plug-in with a preset folder of its own,
// not on screen: clicks go to whatever element JUCE finds at a point, as a user's would.
struct ProductRig
{
    ProductRig() : rig (tree.presets), calls (std::make_shared<DesktopCalls>())
    {
        tree.write ("Presets/Wide Room.xml", statetest::presetDocument ({}));
        rig.processor->setBulkChangeWait (0);
        gui.setDesktop (std::make_unique<FakeDesktop> (calls));
        gui.guiDef = std::make_unique<GUI_DEF>();
        gui.connection = &rig.processor->getEditorConnection();
        gui.setSize (PluginEditor::width, PluginEditor::height);
        gui.setVisible (true);
        gui.build();
    }

    void clickAt (AL::Rect place)
    {
        const juce::Point<int> at { place.x + place.w / 2, place.y + place.h / 2 };
        auto* target = gui.getComponentAt (at);
        ASSERT_TRUE (target != nullptr && target != &gui) << "nothing takes a click at " << at.toString();
        tavrotest::Mouse::click (*target, tavrotest::Mouse::left(), target->getLocalPoint (&gui, at).toFloat());
    }

    statetest::TempTree tree;
    statetest::Rig rig;
    std::shared_ptr<DesktopCalls> calls;
    GUI gui;
};
} // namespace

TEST (ProductClicks, ReachTheirActionsThroughTheDefinition)
{
    ProductRig r;
    // The preset name opens the preset menu: the copy from the other slot, then the presets.
    r.clickAt (AL::presetName);
    ASSERT_NE (r.calls->pendingMenu, nullptr);
    EXPECT_EQ (tavrotest::describeMenu (r.calls->menu), (juce::StringArray { "1 Copy from B", "-", "2 Wide Room" }));
    r.calls->answerMenu (0);

    // The title and the maker's name open the credits; the links on them open their pages, and
    // a click anywhere else on them closes them.
    for (const auto& mark : { AL::titleMark, AL::makerMark })
    {
        r.clickAt (mark);
        EXPECT_EQ (r.gui.getCurrentView(), Views::OptionsMenu);
        r.clickAt (AL::homepageLink);
        ASSERT_EQ (r.calls->urls.size(), 1u);
        EXPECT_EQ (r.calls->urls.back(), juce::String (NamedActions::homePage));
        r.calls->urls.clear();
        r.clickAt ({ 100, 100, 10, 10 });
        EXPECT_EQ (r.gui.getCurrentView(), Views::Main);
    }

    // The brand bar: the logo opens the home page, the "?" the help menu.
    r.clickAt (AL::brandLogo);
    ASSERT_EQ (r.calls->urls.size(), 1u);
    EXPECT_EQ (r.calls->urls[0], juce::String (NamedActions::homePage));
    r.clickAt (AL::brandHelp);
    ASSERT_NE (r.calls->pendingMenu, nullptr);
    EXPECT_EQ (tavrotest::describeMenu (r.calls->menu)[0], juce::String ("1 Open Manual..."));
}

TEST (ProductLanes, ShowOnlyWhileTheirSwitchesLetTheSignalThrough)
{
    ProductRig r;
    const auto set = [&r] (int parameter, bool on) { r.rig.processor->getParameterObject (parameter)->setValue (on ? 1.0f : 0.0f); };
    struct Case
    {
        bool dry, wet, dryBypass;
        std::set<int> hidden; // lane ids
    };
    // The dry path (81, 84, 91) needs the dry switch on; the wet path's end (88, 89) the wet
    // switch; the dry bypass takes the dry path past the panning (83, 84 on; 91 off).
    const Case cases[] = {
        { true, true, false, { 83, 84 } },
        { false, true, false, { 81, 83, 84, 91 } },
        { true, false, false, { 83, 84, 88, 89 } },
        { true, true, true, { 91 } },
        { false, false, true, { 81, 84, 88, 89, 91 } },
    };
    for (const auto& c : cases)
    {
        set (AudioFXParameterDEF::dry_on_off, c.dry);
        set (AudioFXParameterDEF::wet_on_off, c.wet);
        set (AudioFXParameterDEF::pan_dry_bypass, c.dryBypass);
        std::set<int> hidden;
        for (auto& lane : r.gui.elementsOf<SignalLane2D>())
        {
            lane->update();
            const bool drawn = lane->image->getSubMeshState (lane->subMeshIndices[0]).visible;
            EXPECT_EQ (drawn, lane->conditionsHold()) << lane->getName();
            if (! drawn)
                hidden.insert (lane->def->id);
        }
        EXPECT_EQ (hidden, c.hidden) << "dry " << c.dry << ", wet " << c.wet << ", dry bypass " << c.dryBypass;
    }
}
