// Buttons and sliders driven through their mouse and wheel handlers against the parameters of
// a plug-in instance, with a host that watches the gestures.
#include "GuiRig.h"
#include "processor/AudioFXParameter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace guitest;

namespace
{
// Sends made-up mouse and wheel events straight to the handlers of buttons and sliders and
// compares the results on three sides: the control's own value and picture, the records its
// listeners get, and the begins, ends and changes the host counted. Controls from the two helpers
// report to the sink from the start; those fetched from the runtime by name need it added first.
// Bound controls take their parameter's value on a tick, and a wheel gesture needs ticks to end.
struct Controls : ::testing::Test
{
    Runtime rt;

    // A button of its own on the controls atlas, listened to by the runtime and a sink.
    Button2D& makeButton (int type, int parameter = -1)
    {
        // The button is built on a plain pointer to this definition, so the fixture keeps both.
        // Each has its own unique_ptr, so the returned reference stays valid when the vectors
        // grow.
        auto d = std::make_unique<Button2DDef>();
        d->name = "b" + juce::String (type);
        d->imageIndex = 1;
        d->bounds = { 0, 0, 20, 20 };
        d->areas = { { 0, 0, 20, 20 } };
        d->textureRects = { { 40, 0, 16, 64 } };
        d->filmStripModes = { FilmStripMode::Columns };
        d->buttonType = (ButtonType) type;
        d->audioParameterIndex = parameter;
        d->highlightImageIndex = 3;
        buttonDefs.push_back (std::move (d));
        buttons.push_back (std::make_unique<Button2D> (buttonDefs.back().get(), rt.gui.get(), rt.gui->getImage (1), rt.gui->getImage (3)));
        buttons.back()->addListener (&sink);
        return *buttons.back();
    }

    Slider2D& makeSlider (int orientation, int parameter, int stateCount = 101, juce::Rectangle<int> area = { 0, 0, 10, 60 })
    {
        auto d = std::make_unique<Slider2DDef>();
        d->name = "s" + juce::String ((int) sliders.size());
        d->imageIndex = 1;
        d->bounds = area.toDouble();
        d->areas = { area };
        d->textureRects = { cellRect (4, 0) };
        d->filmStripModes = { FilmStripMode::None };
        d->handleWidth = 10;
        d->handleHeight = 10;
        d->stateCount = stateCount;
        d->orientation = (SliderOrientation) orientation;
        d->audioParameterIndex = parameter;
        d->recordUndo = true;
        sliderDefs.push_back (std::move (d));
        sliders.push_back (std::make_unique<Slider2D> (sliderDefs.back().get(), rt.gui.get(), rt.gui->getImage (1), nullptr));
        sliders.back()->addListener (&sink);
        return *sliders.back();
    }

    HostWatch::Events& host (int index) { return rt.plugin.host.byIndex[index]; }

    RecordSink sink;
    // Each list of definitions comes before the controls built on it: members are destroyed in
    // reverse order, and a control must go before its definition. The sink and the runtime outlive
    // them for the same reason.
    std::vector<std::unique_ptr<Button2DDef>> buttonDefs;
    std::vector<std::unique_ptr<Button2D>> buttons;
    std::vector<std::unique_ptr<Slider2DDef>> sliderDefs;
    std::vector<std::unique_ptr<Slider2D>> sliders;
};

//==============================================================================
struct ButtonStep
{
    bool press;                // else release
    std::vector<float> sent;   // values of the records sent by this step
    int frame;                 // the frame shown afterwards
};

// The steps run in order on one button, so each starts from the state the last one left: a
// toggle's second press turns off what the first turned on.
struct ButtonCase
{
    const char* name;
    int type;
    std::vector<ButtonStep> steps;
};

TEST_F (Controls, EachButtonKindActsOnPressAndReleaseAsItsTableSays)
{
    // Toggles send on the press, momentary buttons send 0 on the release. With four frames a
    // toggle shows twice its value, plus one while held: pressed on 3, released 2, pressed off 1,
    // released 0. The plain toggle shows its value alone. A kind outside the enum sends nothing
    // and stays on frame 0.
    const ButtonCase cases[] = {
        { "toggle, four frames", 0, { { true, { 1 }, 3 }, { false, {}, 2 }, { true, { 0 }, 1 }, { false, {}, 0 } } },
        { "toggle", 1, { { true, { 1 }, 1 }, { false, {}, 1 }, { true, { 0 }, 0 }, { false, {}, 0 } } },
        { "momentary, four frames", 2, { { true, {}, 3 }, { false, { 0 }, 0 }, { true, {}, 3 }, { false, { 0 }, 0 } } },
        { "momentary", 3, { { true, {}, 1 }, { false, { 0 }, 0 }, { true, {}, 1 }, { false, { 0 }, 0 } } },
        { "trigger", 4, { { true, { 1 }, 3 }, { false, {}, 0 } } },
        { "show while pressed", 5, { { true, {}, 0 }, { false, { 0 }, 0 } } },
        { "unknown kind", 9, { { true, {}, 0 }, { false, {}, 0 } } },
    };

    for (const auto& c : cases)
    {
        auto& b = makeButton (c.type);
        b.setVisibleGL (true);

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& step = c.steps[i];
            sink.records.clear();
            const auto at = Mouse::event (b, { 1, 1 }, Mouse::left(), { 1, 1 });
            step.press ? b.mouseDown (at) : b.mouseUp (at);

            std::vector<float> sent;
            for (auto& r : sink.records)
                sent.push_back (r.value);
            EXPECT_EQ (sent, step.sent) << c.name << ", step " << i;
            EXPECT_EQ (b.getShownFrame(), step.frame) << c.name << ", step " << i;

            for (auto& r : sink.records)
            {
                EXPECT_EQ (r.elementName, b.getName());
                EXPECT_EQ (r.audioParameterIndex, -1);
            }
        }
    }
}

// The frame cannot tell pressed from released here, as it is 0 for both in the table above, so the
// sub-mesh's visibility is read instead.
TEST_F (Controls, AShowWhilePressedButtonIsDrawnOnlyWhilePressed)
{
    auto& b = makeButton ((int) ButtonType::ShowWhilePressed);
    auto* image = rt.gui->getImage (1);
    b.setVisibleGL (true);
    EXPECT_FALSE (image->getSubMeshState (b.subMeshIndices[0]).visible);

    b.mouseDown (Mouse::event (b, { 1, 1 }, Mouse::left(), { 1, 1 }));
    EXPECT_TRUE (image->getSubMeshState (b.subMeshIndices[0]).visible);
    b.mouseUp (Mouse::event (b, { 1, 1 }, Mouse::left(), { 1, 1 }));
    EXPECT_FALSE (image->getSubMeshState (b.subMeshIndices[0]).visible);

    // A value of exactly 1 on its single frame shows that frame rather than one it lacks.
    b.setValue (1.0f, true, false);
    EXPECT_EQ (b.getShownFrame(), 0);
}

// A momentary button sends one record per whole click, on the release, so the number of records
// tells whether the click was taken.
TEST_F (Controls, PressesNeedTheLeftButtonWithoutCtrlOrAlt)
{
    const struct
    {
        const char* what;
        juce::ModifierKeys mods;
        bool acts;
    } cases[] = {
        { "plain", Mouse::left(), true },
        { "shift", Mouse::left (juce::ModifierKeys::shiftModifier), true },
        { "ctrl", Mouse::left (juce::ModifierKeys::ctrlModifier), false },
        { "alt", Mouse::left (juce::ModifierKeys::altModifier), false },
        { "right button", juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), false },
    };

    for (const auto& c : cases)
    {
        auto& b = makeButton ((int) ButtonType::Momentary);
        sink.records.clear();
        Mouse::click (b, c.mods);
        EXPECT_EQ (sink.records.size(), c.acts ? 1u : 0u) << c.what;
        EXPECT_EQ (b.getShownFrame(), 0) << c.what;
    }
}

TEST_F (Controls, ABoundToggleSendsInsideOneGestureAndFollowsItsParameter)
{
    auto& toggle = rt.element<Button2D> ("toggle");
    rt.tick(); // the switch starts on
    EXPECT_EQ (toggle.value, 1.0f);
    EXPECT_EQ (toggle.getShownFrame(), 1);

    Mouse::click (toggle);
    EXPECT_EQ (toggle.getShownFrame(), 0);
    EXPECT_EQ (rt.plugin.param (onOff).getValue(), 0.0f);
    EXPECT_EQ (host (onOff).begins, 1);
    EXPECT_EQ (host (onOff).ends, 1);
    EXPECT_EQ (host (onOff).changesOutside, 0);

    // Host automation moves it silently on the next tick; 0.999 is not on.
    rt.plugin.param (onOff).setValue (1.0f);
    rt.tick();
    EXPECT_EQ (toggle.getShownFrame(), 1);
    // Only exactly 1 shows the on frame, so 0.999 gives frame 0 instead of being rounded up. The
    // second argument updates the picture, the third notifies.
    toggle.setValue (0.999f, true, false);
    EXPECT_EQ (toggle.getShownFrame(), 0);

    // The same value with notify sends again; without updateImage the frame stays.
    sink.records.clear();
    // Added only now, so the click above is not recorded. The first call repeats the value the
    // toggle already holds; the second would show frame 1 if it updated the picture.
    toggle.addListener (&sink);
    toggle.setValue (0.999f, false, true);
    toggle.setValue (1.0f, false, true);
    EXPECT_EQ (sink.records.size(), 2u);
    EXPECT_EQ (toggle.getShownFrame(), 0);
}

TEST_F (Controls, TheHostHighlightTintsAtHalfAlphaAndColourZeroRemovesIt)
{
    for (auto* control : std::initializer_list<GUIElement*> { &rt.element ("toggle"), &rt.element ("fader") })
    {
        auto* image = control->image;
        const auto own = control->subMeshIndices[0];

        // One call colours two sub-meshes: the highlight's own gets the full colour, the control's
        // picture the same red at half alpha, 255 / 2 = 127.5, stored as 128 or 0x80.
        control->setHighlightColour (juce::Colour (0xffff0000));
        EXPECT_EQ (control->highlightImage->getSubMeshState (control->highlightSubMesh).overlayColour.getNativeARGB(), 0xffff0000u);
        EXPECT_EQ (image->getSubMeshState (own).overlayColour.getNativeARGB(), 0x80ff0000u); // 127.5 to even

        control->setHighlightColour (juce::Colour());
        EXPECT_EQ (control->highlightImage->getSubMeshState (control->highlightSubMesh).overlayColour.getNativeARGB(), 0u);
        EXPECT_EQ (image->getSubMeshState (own).overlayColour.getNativeARGB(), 0x00ffffffu);
    }
}

//==============================================================================
TEST_F (Controls, DragsMoveTheValueByThreeThousandthsPerPixel)
{
    // The screen's y grows downwards, so up means a smaller y. 100 pixels times 0.003 is 0.3, from
    // 0.2 to 0.5; shift slows this to 0.0009 a pixel, hence 0.29. In the third case 0.5 plus 1.2
    // is held at 1 and the way back starts there: 1 minus 0.3 is 0.7. Measured from the press, the
    // 300 pixels still gained would leave it at 1.
    const struct
    {
        const char* what;
        int orientation;
        std::vector<juce::Point<float>> path; // from (5, 200)
        int extra;
        float start, end;
    } cases[] = {
        { "100 up", 0, { { 5, 100 } }, 0, 0.2f, 0.5f },
        { "100 up with shift", 0, { { 5, 100 } }, juce::ModifierKeys::shiftModifier, 0.2f, 0.29f },
        { "400 up, 100 back down", 0, { { 5, -200 }, { 5, -100 } }, 0, 0.5f, 0.7f },
        { "100 down", 0, { { 5, 300 } }, 0, 0.5f, 0.2f },
        { "100 right", 1, { { 105, 200 } }, 0, 0.2f, 0.5f },
        { "no travel", 2, { { 105, 100 } }, 0, 0.2f, 0.2f },
    };

    for (const auto& c : cases)
    {
        auto& s = makeSlider (c.orientation, -1);
        s.setValue (c.start, false);
        sink.records.clear();

        Mouse::drag (s, { 5, 200 }, c.path, Mouse::left (c.extra));
        EXPECT_NEAR (s.value, c.end, 1e-5f) << c.what;

        // One record per drag event, none asking for undo, then the closing one that does.
        ASSERT_EQ (sink.records.size(), c.path.size() + 1) << c.what;
        for (size_t i = 0; i + 1 < sink.records.size(); ++i)
            EXPECT_FALSE (sink.records[i].recordUndo) << c.what;
        // The undo step belongs to the release: one for the whole drag, even in the case where the
        // value did not move.
        EXPECT_TRUE (sink.records.back().recordUndo) << c.what;
    }
}

TEST_F (Controls, EveryDragEventSendsEvenAtTheEnd)
{
    auto& s = makeSlider (0, -1);
    s.setValue (1.0f, false);
    sink.records.clear();
    // The last argument leaves out the release, which would add a closing third record. Both
    // events push against the upper end and send although the value cannot change.
    Mouse::drag (s, { 5, 200 }, { { 5, 150 }, { 5, 100 } }, Mouse::left(), false);
    EXPECT_EQ (s.value, 1.0f);
    EXPECT_EQ (sink.records.size(), 2u);

    // Ctrl and Alt drags do nothing at all.
    for (auto mod : { juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        auto& t = makeSlider (0, -1);
        t.setValue (0.5f, false);
        sink.records.clear();
        Mouse::drag (t, { 5, 200 }, { { 5, 100 } }, Mouse::left (mod));
        EXPECT_EQ (t.value, 0.5f);
        EXPECT_TRUE (sink.records.empty());
    }
}

TEST_F (Controls, ADragHoldsOneGestureAndRecordsOneUndoStep)
{
    auto& fader = rt.element<Slider2D> ("fader");
    auto& history = rt.plugin.processor->getStateManager()->getCurrentUndoManager();
    rt.tick(); // the fader takes its parameter's value

    // Three moves of 10 pixels up make 30 times 0.003, so the value goes from 0.5 to 0.59.
    Mouse::drag (fader, { 5, 200 }, { { 5, 190 }, { 5, 180 }, { 5, 170 } });
    EXPECT_EQ (host (gain).begins, 1);
    EXPECT_EQ (host (gain).ends, 1);
    EXPECT_EQ (host (gain).maxOpen, 1);
    EXPECT_EQ (host (gain).changesOutside, 0);
    EXPECT_NEAR (rt.plugin.param (gain).getValue(), 0.5f + 0.09f, 1e-5f);

    ASSERT_TRUE (history.canUndo());
    // A single undo has to bring back the 0.5 from before the press, not the 0.56 from before the
    // last move.
    history.undo();
    EXPECT_NEAR (rt.plugin.param (gain).getValue(), 0.5f, 1e-5f);
    EXPECT_FALSE (history.canUndo()); // the drag events themselves recorded nothing
}

TEST_F (Controls, AWheelMovementEndsOnTheTwentyFirstQuietTick)
{
    auto& fader = rt.element<Slider2D> ("fader");
    rt.tick();
    sink.records.clear();
    fader.addListener (&sink);

    // Each 0.1 of wheel moves the value by 0.01, so two make 0.52. A wheel has no release, so the
    // gesture opened by the first movement stays open for the second and closes by idling.
    Mouse::wheel (fader, 0.1f);
    Mouse::wheel (fader, 0.1f);
    EXPECT_NEAR (fader.value, 0.52f, 1e-5f);
    EXPECT_EQ (host (gain).begins, 1);

    // Twenty ticks without movement are not enough; the next one ends the gesture and sends the
    // record that asks for undo, the third after the two movements.
    rt.tick (20);
    EXPECT_EQ (host (gain).ends, 0);
    EXPECT_EQ (fader.wheelState, Slider2D::WheelState::Open);

    rt.tick();
    EXPECT_EQ (host (gain).ends, 1);
    EXPECT_EQ (fader.wheelState, Slider2D::WheelState::Resting);
    ASSERT_EQ (sink.records.size(), 3u);
    EXPECT_FALSE (sink.records[0].recordUndo);
    EXPECT_TRUE (sink.records[2].recordUndo);
    EXPECT_EQ (host (gain).changesOutside, 0);

    // Shift moves a tenth as far; a reversed wheel the other way.
    Mouse::wheel (fader, 0.1f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    // With shift 0.1 of wheel is 0.001, from 0.52 to 0.521. The reversed one without shift takes
    // off the usual 0.01 and gives 0.511.
    EXPECT_NEAR (fader.value, 0.521f, 1e-5f);
    Mouse::wheel (fader, 0.1f, {}, true);
    EXPECT_NEAR (fader.value, 0.511f, 1e-5f);
}

TEST_F (Controls, OverlappingOwnersShareOneGestureThatEndsWithTheLast)
{
    // A wheel movement inside a drag: the gesture stays open until the wheel closes too.
    auto& fader = rt.element<Slider2D> ("fader");
    // Sent one by one, since the wheel has to come between the drag and its release. The release
    // gives up the drag's share only, so the host hears no end yet.
    fader.mouseDown (Mouse::event (fader, { 5, 200 }, Mouse::left(), { 5, 200 }));
    fader.mouseDrag (Mouse::event (fader, { 5, 190 }, Mouse::left(), { 5, 200 }));
    Mouse::wheel (fader, 0.1f);
    fader.mouseUp (Mouse::event (fader, { 5, 190 }, Mouse::left(), { 5, 200 }));
    EXPECT_EQ (host (gain).ends, 0);
    rt.tick (21);
    EXPECT_EQ (host (gain).begins, 1);
    EXPECT_EQ (host (gain).ends, 1);
    EXPECT_EQ (host (gain).changesOutside, 0);

    // A text entry and a wheel on another control of the same parameter: one gesture too.
    auto& field = rt.element<Textfield2D> ("mix value");
    // Bound to the field's parameter but outside the runtime's own elements, so the gesture is
    // shared through the parameter and not within one control.
    auto& knob = makeSlider (0, mix);
    rt.tick();
    Mouse::click (field);
    ASSERT_TRUE (field.isEditing());
    Mouse::wheel (knob, 0.1f);
    field.textEditorReturnKeyPressed (field.textEditor);
    EXPECT_EQ (host (mix).begins, 1);
    EXPECT_EQ (host (mix).ends, 0);
    for (int i = 0; i < 21; ++i)
        knob.update(); // not one of the runtime's own
    EXPECT_EQ (host (mix).ends, 1);
    EXPECT_EQ (host (mix).maxOpen, 1);
    EXPECT_EQ (host (mix).changesOutside, 0);
}

TEST_F (Controls, ADoubleClickSetsTheDefaultInItsOwnGestureWithoutUndo)
{
    auto& fader = rt.element<Slider2D> ("fader");
    rt.plugin.param (gain).setValue (0.9f);
    rt.tick();
    sink.records.clear();
    fader.addListener (&sink);

    // The handler is called alone, without the presses a real double click brings, so the one
    // begin and end counted are its own.
    fader.mouseDoubleClick (Mouse::event (fader, { 5, 5 }, Mouse::left(), { 5, 5 }, 2));
    EXPECT_FLOAT_EQ (rt.plugin.param (gain).getValue(), 0.5f);
    EXPECT_TRUE (sink.records.empty());
    EXPECT_FALSE (rt.plugin.processor->getStateManager()->getCurrentUndoManager().canUndo());
    EXPECT_EQ (host (gain).begins, 1);
    EXPECT_EQ (host (gain).ends, 1);
    EXPECT_EQ (host (gain).changesOutside, 0);
    rt.tick();
    EXPECT_FLOAT_EQ (fader.value, 0.5f);

    auto& unbound = makeSlider (0, -1);
    unbound.setValue (0.3f, false);
    unbound.mouseDoubleClick (Mouse::event (unbound, { 5, 5 }, Mouse::left(), { 5, 5 }, 2));
    EXPECT_FLOAT_EQ (unbound.value, 0.3f);
}

TEST_F (Controls, SliderStatesArePlacedAlongTheTrackAndTurnOnAKnob)
{
    // 51 states on a 60-pixel track with a 10-pixel handle: one pixel per state, state 0 at the
    // bottom (stored in GL orientation, y up).
    auto& fader = rt.element<Slider2D> ("fader");
    const auto s = fader.image->getSubMeshState (fader.subMeshIndices[0]);
    ASSERT_EQ (s.states.size(), 51u);
    for (int i : { 0, 1, 25, 50 })
    {
        // The stored y is the handle's upper edge counted from the bottom of the GUI, and the
        // height is negative because it runs down from there. Turned back, state 0 lies at y 60,
        // state 25 at 35 and state 50 at 10.
        const auto& r = s.states[(size_t) i].rect;
        EXPECT_DOUBLE_EQ (guiHeight - r.getY(), 10.0 + 50 - i) << i;
        EXPECT_DOUBLE_EQ (r.getX(), 110.0);
        EXPECT_DOUBLE_EQ (r.getHeight(), -10.0);
    }

    // Here the area is square and the states differ by rotation. 270 degrees over the 10 steps
    // between 11 states is 27 a step, so state 5 stands at 135 - 5 * 27 = 0.
    auto& knob = makeSlider (0, -1, 11, { 0, 0, 40, 40 });
    knob.setElementBounds ({ 0, 0, 40, 40 });
    const auto k = knob.image->getSubMeshState (knob.subMeshIndices[0]);
    EXPECT_FLOAT_EQ (k.states.front().rotationDegrees, 135.0f);
    EXPECT_FLOAT_EQ (k.states[5].rotationDegrees, 0.0f);
    EXPECT_FLOAT_EQ (k.states.back().rotationDegrees, -135.0f);

    // 0.55 of 10 steps is 5.5, which is rounded down to state 5.
    knob.setValue (0.55f, false);
    EXPECT_EQ (knob.image->getCurrentState (knob.subMeshIndices[0]), 5);
}

// A host that hides the editor's window instead of closing it stops the drawing, not the ticks.
TEST_F (Controls, AWheelMovementEndsWhileNothingIsDrawn)
{
    auto& fader = rt.element<Slider2D> ("fader");
    rt.tick();
    Mouse::wheel (fader, 0.1f);
    EXPECT_EQ (host (gain).begins, 1);

    rt.gui->contextReady = false;
    // One round more than wheelIdleTicks, since the gesture ends on the tick after the quiet ones.
    for (int i = 0; i <= Slider2D::wheelIdleTicks; ++i)
        rt.gui->updateGUI();
    EXPECT_EQ (host (gain).ends, 1);
    EXPECT_EQ (fader.wheelState, Slider2D::WheelState::Resting);
}

TEST_F (Controls, AGestureOpenWhenTheEditorClosesIsClosed)
{
    auto runtime = std::make_unique<Runtime>();
    // Belongs to the plug-in, which stays when the gui goes, so the counts can still be read
    // afterwards.
    auto& watch = runtime->plugin.host;
    auto& fader = runtime->element<Slider2D> ("fader");
    fader.mouseDown (Mouse::event (fader, { 5, 200 }, Mouse::left(), { 5, 200 }));
    Mouse::wheel (runtime->element<Slider2D> ("fader"), 0.1f);
    auto& field = runtime->element<Textfield2D> ("mix value");
    Mouse::click (field);

    // A drag and a wheel are open on one parameter and a text entry on the other, with no release,
    // Return or tick to end them. Destroying the gui has to close both gestures, each with a
    // single end although the first has two owners.
    runtime->gui.reset();
    EXPECT_EQ (watch.byIndex[gain].begins, 1);
    EXPECT_EQ (watch.byIndex[gain].ends, 1);
    EXPECT_EQ (watch.byIndex[mix].begins, 1);
    EXPECT_EQ (watch.byIndex[mix].ends, 1);
}
} // namespace
