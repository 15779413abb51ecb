// The product editor on the product's definition, drawn in an X server of the test's own.
#include "EditorTestRig.h"

#include "editor/GUI_DEF.h"

#include <set>

using namespace editortest;

namespace
{
using namespace AudioFXParameterDEF;
constexpr int gainIndex = gain, panIndex = pan, widthIndex = width, panDelayIndex = pan_delay, wetGainIndex = wet_gain,
              panDryBypassIndex = pan_dry_bypass;

// The parameter a record binds, whatever its kind; -1 for none.
std::map<int, int> parameterOfEachElement (const GUI_DEFCommons& def)
{
    std::map<int, int> bound;
    def.forEachRecord ([&] (const CommonDef& r) { bound[r.id] = -1; });
    for (const auto& d : def.definitionsOf<Slider2D>())
        bound[d.id] = d.audioParameterIndex;
    for (const auto& d : def.definitionsOf<Button2D>())
        bound[d.id] = d.audioParameterIndex;
    for (const auto& d : def.definitionsOf<Textfield2D>())
        bound[d.id] = d.audioParameterIndex;
    return bound;
}

// The value far from where a parameter stands.
float farFrom (float normalised) { return normalised < 0.5f ? 0.9f : 0.1f; }

class Editor : public ::testing::TestWithParam<float>
{
protected:
    void TearDown() override { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
};
} // namespace

TEST_P (Editor, OpensCompleteFromItsFirstSettledFrame)
{
    const float scale = GetParam();
    juce::Desktop::getInstance().setGlobalScaleFactor (scale);
    Plugin plugin;
    OpenEditor open (plugin.processor, 8);
    ASSERT_TRUE (open.waitReady (6)) << "no OpenGL context";

    EXPECT_EQ (open.editor->getWidth(), 970);
    EXPECT_EQ (open.editor->getHeight(), 574);
    EXPECT_EQ (open.editor->getMinimumSize(), std::make_pair (970, 574));
    EXPECT_FALSE (open.editor->isResizable());
    ASSERT_NE (open.editor->getConstrainer(), nullptr);
    EXPECT_EQ (open.editor->getConstrainer()->getMaximumWidth(), 970);
    EXPECT_EQ (open.editor->getConstrainer()->getMinimumHeight(), 574);
    EXPECT_TRUE (open.gui->getDefinitionErrors().isEmpty()) << open.gui->getDefinitionErrors().joinIntoString ("\n");
    EXPECT_EQ (open.gui->elements.size(), 112u);

    // The window's scale and size reach the renderer asynchronously; from the first frame that
    // has them, every frame shows the complete editor. It draws only what changes, so once it
    // rests the frames up to the eighth are asked for.
    for (int asked = 0; asked < 8 && open.gui->firstFramesKept() < 8; ++asked)
        open.frame();
    ASSERT_GE (open.gui->firstFramesKept(), 8) << "fewer than 8 frames drawn";
    const auto frames = open.gui->takeFirstFrames();
    const auto settled = std::find_if (frames.begin(), frames.end(), [scale] (const EditorFrame& f)
    {
        return f.width == (int) (970 * scale) && f.height == (int) (574 * scale);
    });
    ASSERT_NE (settled, frames.end()) << "no frame at " << 970 * scale << " x " << 574 * scale << " among " << frames.size();
    EXPECT_LE (settled - frames.begin(), 3) << "the size took long to settle";
    // JUCE moves its native surface to the new size on the message thread, so the first frame
    // at a new scale can still land in the old surface (seen once under load: a quarter drawn);
    // from the next frame on, every frame is whole.
    ASSERT_NE (std::next (settled), frames.end()) << "only one frame at the final size";
    for (auto f = std::next (settled); f != frames.end(); ++f)
    {
        SCOPED_TRACE ("frame " + std::to_string (f - frames.begin()));
        EXPECT_GT (f->coverage(), 0.9);
        EXPECT_TRUE (showsBackground (*f, *open.gui->guiDef));
    }
}

TEST_P (Editor, HostAutomationMovesItsControlWithinTwoTicks)
{
    juce::Desktop::getInstance().setGlobalScaleFactor (GetParam());
    Plugin plugin;
    OpenEditor open (plugin.processor);
    ASSERT_TRUE (open.waitReady (3));
    const auto& def = *open.gui->guiDef;

    struct Case
    {
        int parameter, element;
    };
    // The gain fader, the pan knob and its value field, a switch, the wet level knob, and the
    // speakers that follow width.
    const Case cases[] = { { gainIndex, 33 }, { panIndex, 42 }, { panIndex, 43 }, { panDelayIndex, 10 },
                           { wetGainIndex, 74 }, { widthIndex, 94 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("parameter " + std::to_string (c.parameter) + ", element " + std::to_string (c.element));
        const auto* record = def.findRecord (c.element);
        ASSERT_NE (record, nullptr);
        auto area = record->bounds.toNearestInt();
        if (c.element == 94) // the dry speakers' arc
            area = { 120, 160, 210, 100 };

        auto& p = plugin.param (c.parameter);
        p.setValueNotifyingHost (p.getDefaultValue());
        ASSERT_TRUE (open.waitTicks (2));
        const auto before = open.frame();
        p.setValueNotifyingHost (farFrom (p.getValue()));
        ASSERT_TRUE (open.waitTicks (2));
        const auto after = open.frame();
        EXPECT_GT (changedPixels (before, after, area), 20);
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, Editor, ::testing::Values (1.0f, 2.0f),
                          [] (const auto& p) { return p.param > 1.5f ? std::string ("double") : std::string ("single"); });

TEST (EditorDisplays, MetersSpeakersPresetNameAndSlotFollowTheProcessor)
{
    Plugin plugin;
    const auto night = plugin.tree.write ("Presets/Night.xml", statetest::presetDocument ({ { "gain", 2.0f } }));
    OpenEditor open (plugin.processor);
    ASSERT_TRUE (open.waitReady (2));
    auto& gui = *open.gui;
    auto& engine = plugin.processor.getEngine();

    // A peak above full scale on the left input fills its bar and lights its clip mark in one
    // tick; the engine's peak is taken. The right input stays below full scale.
    ASSERT_EQ (gui.elementsOf<Levelmeter2D>().size(), 4u);
    plugin.processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> loud (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        loud.setSample (0, i, i == 100 ? 1.5f : 0.0f);
        loud.setSample (1, i, i == 100 ? 0.5f : 0.0f);
    }
    juce::MidiBuffer midi;
    plugin.processor.processBlock (loud, midi);
    ASSERT_TRUE (open.waitTicks (1));
    auto& left = *gui.elementsOf<Levelmeter2D>()[0];
    auto& right = *gui.elementsOf<Levelmeter2D>()[1];
    EXPECT_EQ (engine.getPeak (Peak::inputLeft), 0.0f);
    EXPECT_EQ (left.getClipMarkAlpha(), 1.0f);
    EXPECT_EQ (right.getClipMarkAlpha(), 0.0f);
    EXPECT_LT (left.level, 1.0f) << "falls back after it was shown";
    EXPECT_GT (left.level, 0.9f);
    EXPECT_NEAR (right.level, 0.5f * Levelmeter2D::fallBackPerTick, 0.05f);
    plugin.processor.releaseResources();

    // The speakers take the positions and opacities the parameters give.
    plugin.param (widthIndex).setValueNotifyingHost (0.0f);
    plugin.param (panIndex).setValueNotifyingHost (0.5f);
    plugin.param (wetGainIndex).setValueNotifyingHost (1.0f);
    ASSERT_TRUE (open.waitTicks (1));
    ASSERT_EQ (gui.elementsOf<FilmStripImage2D>().size(), 16u);
    const auto expected = SpeakerAnimation::compute (gui.readSpeakerInputs());
    for (size_t k = 0; k < 16; ++k)
    {
        EXPECT_EQ (gui.elementsOf<FilmStripImage2D>()[k]->position, expected.positions[k]) << "speaker " << k + 1;
        if (k >= 2)
        {
            EXPECT_EQ (gui.elementsOf<FilmStripImage2D>()[k]->alphaGL, expected.opacities[k]) << "speaker " << k + 1;
        }
    }
    EXPECT_EQ (gui.elementsOf<FilmStripImage2D>()[0]->position, 0.5f);
    EXPECT_EQ (gui.elementsOf<FilmStripImage2D>()[2]->alphaGL, 1.0f);
    plugin.param (panDryBypassIndex).setValueNotifyingHost (1.0f);
    ASSERT_TRUE (open.waitTicks (1));
    EXPECT_EQ (gui.elementsOf<FilmStripImage2D>()[0]->position, 0.0f);
    EXPECT_EQ (gui.elementsOf<FilmStripImage2D>()[1]->position, 1.0f);

    // The preset name follows loads and slots; the A/B button shows the slot on every tick.
    ASSERT_NE (gui.getPresetLabel(), nullptr);
    ASSERT_NE (gui.getSlotButton(), nullptr);
    ASSERT_TRUE (plugin.processor.getPresetManager()->loadPresetFrom (night));
    ASSERT_TRUE (open.waitTicks (1));
    EXPECT_EQ (gui.getPresetLabel()->label.getText(), juce::String ("Night"));
    EXPECT_EQ (gui.getSlotButton()->value, 0.0f);

    ParamStructType ab;
    ab.elementName = "ab";
    ab.value = 0.0f; // not read
    gui.receive (&ab);
    ASSERT_TRUE (open.waitTicks (1));
    EXPECT_EQ (plugin.processor.getStateManager()->getCurrentSlot(), 1);
    EXPECT_EQ (gui.getSlotButton()->value, 1.0f);
    EXPECT_EQ (gui.getPresetLabel()->label.getText(), juce::String()) << "nothing loaded in slot B";

    // A switch made elsewhere shows too.
    plugin.processor.getStateManager()->switchSlot();
    ASSERT_TRUE (open.waitTicks (1));
    EXPECT_EQ (gui.getSlotButton()->value, 0.0f);
    EXPECT_EQ (gui.getPresetLabel()->label.getText(), juce::String ("Night"));
}

TEST (EditorDisplays, ReopenedEditorShowsTheSlotAndThePresetOfItsTime)
{
    Plugin plugin;
    const auto first = plugin.tree.write ("Presets/First.xml", statetest::presetDocument ({ { "gain", 1.0f } }));
    const auto second = plugin.tree.write ("Presets/Second.xml", statetest::presetDocument ({ { "gain", -1.0f } }));
    ASSERT_TRUE (plugin.processor.getPresetManager()->loadPresetFrom (first));
    {
        OpenEditor open (plugin.processor);
        ASSERT_TRUE (open.waitReady (2));
        ASSERT_NE (open.gui->getPresetLabel(), nullptr);
        ASSERT_NE (open.gui->getSlotButton(), nullptr);
        EXPECT_EQ (open.gui->getPresetLabel()->label.getText(), juce::String ("First"));
    }
    // Changes while the editor is closed.
    plugin.processor.getStateManager()->switchSlot();
    ASSERT_TRUE (plugin.processor.getPresetManager()->loadPresetFrom (second));
    juce::String ignored;
    plugin.processor.getPresetManager()->refreshPresetDisplay (ignored); // the flag is down when the editor opens

    OpenEditor open (plugin.processor);
    ASSERT_TRUE (open.waitReady (1));
    EXPECT_EQ (open.gui->getSlotButton()->value, 1.0f);
    EXPECT_EQ (open.gui->getPresetLabel()->label.getText(), juce::String ("Second"));
    // The controls show the values the processor kept.
    ASSERT_FALSE (open.gui->elementsOf<Slider2D>().empty());
    const auto& gain = *open.gui->elementsOf<Slider2D>().front();
    EXPECT_NEAR (gain.value, plugin.param (gainIndex).getValue(), 1e-6f);
}

TEST (EditorHostQueries, HostedChecksLookWhereTheDefinitionLeavesRoom)
{
    // The hosted tests see nothing of the definition: their anchors and the fader's place are
    // kept true here.
    const GUI_DEF def;
    for (const auto& p : hostedAnchors)
        EXPECT_TRUE (isFreeBackground (def, p)) << "(" << p.x << ", " << p.y << ") is covered";
    EXPECT_EQ (def.findRecord (33)->bounds.toNearestInt(), gainFader);
}

TEST (EditorHostQueries, ParameterIndexOfEveryComponent)
{
    Plugin plugin;
    OpenEditor open (plugin.processor);
    const auto bound = parameterOfEachElement (*open.gui->guiDef);
    ASSERT_EQ (bound.size(), open.gui->elements.size());
    std::set<int> controlled;
    for (const auto& [id, parameter] : bound)
    {
        auto* element = open.gui->elements[(size_t) id];
        ASSERT_NE (element, nullptr) << id;
        EXPECT_EQ (open.editor->getControlParameterIndex (*element), parameter) << "element " << id;
        if (parameter >= 0)
            controlled.insert (parameter);
    }
    EXPECT_EQ (controlled.size(), (size_t) plugin.processor.getParameters().size()) << "every parameter has a control";

    // Components that are not elements.
    juce::Component stranger;
    ASSERT_NE (open.gui->getPresetLabel(), nullptr);
    for (juce::Component* c : { (juce::Component*) open.editor.get(), (juce::Component*) open.gui, &stranger,
                                (juce::Component*) &open.gui->getPresetLabel()->label })
        EXPECT_EQ (open.editor->getControlParameterIndex (*c), -1);
}

TEST (EditorHostQueries, HighlightMarksExactlyTheControlsOfItsParameter)
{
    Plugin plugin;
    OpenEditor open (plugin.processor);
    ASSERT_TRUE (open.waitReady (3));
    const auto& def = *open.gui->guiDef;
    auto boundsOf = [&] (int id) { return def.findRecord (id)->bounds.toNearestInt(); };

    // The signal lanes pulse on their own: what changes there says nothing.
    juce::RectangleList<int> moving;
    for (const auto& lane : def.definitionsOf<SignalLane2D>())
        moving.add (lane.bounds.toNearestInt().expanded (2));

    struct Case
    {
        int parameter;
        std::vector<int> elements; // expected to light up
    };
    // Gain: the fader and its value and unit fields; a switch: its button; no control, or the
    // index of the named actions: nothing.
    const Case cases[] = { { gainIndex, { 33, 34, 35 } }, { panIndex, { 42, 43 } }, { panDelayIndex, { 10 } },
                           { wetGainIndex, { 74, 75, 76 } }, { 99, {} }, { -1, {} } };
    const auto plain = open.frame();
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("parameter " + std::to_string (c.parameter));
        juce::AudioProcessorEditor::ParameterControlHighlightInfo info { c.parameter, true, juce::Colour (0xffff2020) };
        open.editor->setControlHighlight (info);
        const auto lit = open.frame();

        auto untouched = moving;
        for (int id : c.elements)
        {
            EXPECT_GT (changedPixels (plain, lit, boundsOf (id)), 0) << "element " << id << " is not highlighted";
            untouched.add (boundsOf (id).expanded (2));
        }
        int elsewhere = 0;
        for (int y = 0; y < 574; ++y)
            for (int x = 0; x < 970; ++x)
                if (! untouched.containsPoint ({ x, y }))
                    elsewhere += changedPixels (plain, lit, { x, y, 1, 1 });
        EXPECT_EQ (elsewhere, 0) << "pixels changed outside the controls of the parameter";

        info.isHighlighted = false;
        open.editor->setControlHighlight (info);
        const auto cleared = open.frame();
        int left = 0;
        for (int id : c.elements)
            left += changedPixels (plain, cleared, boundsOf (id));
        EXPECT_EQ (left, 0) << "the highlight stays after it was cleared";
    }
}

TEST (EditorLifetime, SurvivesHidingShowingAndReparenting)
{
    Plugin plugin;
    OpenEditor open (plugin.processor);
    ASSERT_TRUE (open.waitReady (2));
    const auto& def = *open.gui->guiDef;

    // The plug-in wrappers put the editor on the desktop inside the host's native window and,
    // when the host moves it elsewhere, take it off and put it on again; hosts hide and show it.
    // (Moving a component with an attached context between JUCE windows is not among them: JUCE
    // 7.0.5 then leaves the context's repaint hook on the old window, which crashes on its next
    // expose event.)
    struct Step
    {
        const char* what;
        std::function<void (OpenEditor&, juce::Component& host)> act;
        bool newContext = true; // the editor itself does not see its host window hidden
    };
    const auto pause = [] { pumpMessagesUntil ([] { return false; }, 50); };
    const Step steps[] = {
        { "hidden and shown", [&] (OpenEditor& o, juce::Component&) { o.editor->setVisible (false); pause(); o.editor->setVisible (true); } },
        { "off the desktop and back", [&] (OpenEditor& o, juce::Component&) { o.editor->removeFromDesktop(); pause(); o.editor->addToDesktop (0); } },
        { "into a host's window", [] (OpenEditor& o, juce::Component& host) { o.editor->removeFromDesktop(); o.editor->addToDesktop (0, host.getWindowHandle()); } },
        { "host window hidden and shown", [&] (OpenEditor&, juce::Component& host) { host.setVisible (false); pause(); host.setVisible (true); }, false },
        { "back on the desktop", [] (OpenEditor& o, juce::Component&) { o.editor->removeFromDesktop(); o.editor->addToDesktop (0); } },
    };

    juce::Component host;
    host.setSize (1000, 600);
    host.addToDesktop (0);
    host.setVisible (true);
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        const int contexts = open.gui->contextsCreated.load();
        s.act (open, host);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (! s.newContext || open.gui->contextsCreated.load() > contexts)
                                                      && open.gui->contextReady.load(); }))
            << "no new context";
        ASSERT_TRUE (open.waitTicks (2));
        EXPECT_TRUE (showsBackground (open.frame(), def));
    }
}

TEST (EditorLifetime, OpensAndClosesFiftyTimesWhileTheProcessorLivesOn)
{
    Plugin plugin;
    plugin.processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    plugin.param (gainIndex).setValueNotifyingHost (0.8f);

    for (int cycle = 0; cycle < 50; ++cycle)
    {
        OpenEditor open (plugin.processor);
        ASSERT_TRUE (open.waitReady (1)) << "cycle " << cycle;
        ASSERT_FALSE (open.gui->elementsOf<Slider2D>().empty());
        EXPECT_NEAR (open.gui->elementsOf<Slider2D>().front()->value, 0.8f, 1e-6f);
        // The processor keeps rendering while the editor comes and goes.
        buffer.clear();
        plugin.processor.processBlock (buffer, midi);
    }
    EXPECT_NEAR (plugin.param (gainIndex).getValue(), 0.8f, 1e-6f);
    plugin.processor.releaseResources();
}
