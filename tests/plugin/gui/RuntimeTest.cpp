// The GUI runtime without a display: construction from a definition, the element tree and
// views, the update tick, the dispatch of change records, the definition check, and teardown.
#include "GuiRig.h"
#include "GuiTestSupport.h"
#include "processor/AudioFXParameter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace guitest;

namespace
{
// The order of the checks matters: a refused definition builds no elements, so the ASSERTs on the
// errors and on the table size must stop the test before anything is looked up.
TEST (Runtime, BuildsOneImagePerPairAndOneElementPerRecordInTheTableById)
{
    Runtime rt;
    auto& gui = *rt.gui;
    ASSERT_TRUE (gui.getDefinitionErrors().isEmpty()) << gui.getDefinitionErrors().joinIntoString ("\n");
    EXPECT_EQ (gui.getNumImages(), 4);
    ASSERT_EQ ((int) gui.elements.size(), gui.guiDef->elementCount);

    // An id doubles as a position in the table, so ids have to run from 0 to elementCount - 1
    // without holes. Element parentage is separate from this: a nested element still has the GUI
    // as its JUCE parent.
    for (int id = 0; id < gui.guiDef->elementCount; ++id)
    {
        auto* e = gui.getElement (id);
        ASSERT_NE (e, nullptr) << id;
        EXPECT_EQ (e->def->id, id);
        EXPECT_EQ (e->getParentComponent(), &gui) << "every element is a direct child of the GUI";
        // A negative imageIndex marks an element that draws from no image; "plain" below is such a
        // one and holds a null image pointer.
        if (e->def->imageIndex >= 0)
        {
            EXPECT_EQ (e->image, gui.getImage (e->def->imageIndex)) << id;
        }
    }

    EXPECT_EQ (rt.element ("plain").image, nullptr);
    EXPECT_EQ (gui.elementsOf<Image2D>().size(), 4u);
    EXPECT_EQ (gui.elementsOf<Levelmeter2D>().size(), 2u);
    // Lookups just outside either end of the table give nullptr, so callers can test the result
    // instead of the range.
    EXPECT_EQ (gui.getElement (-1), nullptr);
    EXPECT_EQ (gui.getElement (gui.guiDef->elementCount), nullptr);

    // Children in the tree, margins from the parent's canvas.
    auto& window = rt.element ("window");
    ASSERT_EQ (window.children.size(), 2u);
    EXPECT_EQ (window.children[1], &rt.element ("outside"));
    // The child "outside" ends exactly at the right edge of its window's canvas, hence 0. The
    // picture is measured against the GUI itself, and a margin of guiWidth - 30 puts its right
    // edge at x = 30.
    EXPECT_DOUBLE_EQ (rt.element ("outside").rightMargin, 0.0);
    EXPECT_DOUBLE_EQ (rt.element ("picture").rightMargin, guiWidth - 30.0);
}

// No view has been chosen when the first checks run, so they also fix the state after
// construction: picture on, overlay off. Choosing the options menu adds to that and does not
// replace it. Each element carries two flags, JUCE's own and visibleGL, which have to change
// together.
TEST (Runtime, ViewsShowTheBaseViewWithTheChosenOne)
{
    Runtime rt;
    auto& overlay = rt.element ("overlay");
    auto& picture = rt.element ("picture");
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.visibleGL);
    EXPECT_TRUE (picture.isVisible());
    EXPECT_TRUE (picture.visibleGL);

    rt.gui->showView (Views::OptionsMenu);
    EXPECT_TRUE (overlay.isVisible() && overlay.visibleGL);
    EXPECT_TRUE (picture.isVisible() && picture.visibleGL);
    // JUCE stacks sibling components in index order, so the last index is the topmost one.
    EXPECT_EQ (rt.gui->getIndexOfChildComponent (&overlay), rt.gui->getNumChildComponents() - 1); // in front

    rt.gui->showView (Views::Main);
    EXPECT_FALSE (overlay.isVisible() || overlay.visibleGL);
    EXPECT_TRUE (picture.isVisible() && picture.visibleGL);
}

// A definition of two images, the second a child of the first.
struct ParentAndChild : Definition
{
    // The views come in as ints and are cast to Views. childParent is an element id: 0 is the
    // first record added, the parent, while -1 leaves the second image without a parent.
    ParentAndChild (int parentView, int childView, int childParent = 0)
    {
        const auto& png = guitest::solidPng (8, 8, juce::Colours::red);
        // Atlas definitions are counted in pairs, so these two make a single image, and both
        // elements refer to it as index 0.
        atlasDefs = { atlasDefFor (png), atlasDefFor (png) };
        Image2DDef a, b;
        for (auto* d : { &a, &b })
        {
            d->imageIndex = 0;
            d->bounds = { 10, 10, 20, 20 };
            d->areas = { { 0, 0, 20, 20 } };
            d->textureRects = { { 0, 0, 16, 16 } };
        }
        a.name = "parent";
        a.views = { (Views) parentView };
        b.name = "child";
        b.views = { (Views) childView };
        b.parentId = childParent;
        // The parent has to be added first, because the default childParent of 0 relies on it
        // getting id 0.
        add (definitionsOf<Image2D>(), a);
        add (definitionsOf<Image2D>(), b);
    }
};

TEST (Runtime, AnElementIsShownOnlyWhenItsWholeChainBelongsToTheView)
{
    // Parent and child share no view here. The child stays hidden although its own view is the one
    // chosen, since its parent does not belong to that view. With both in view 1, as in the second
    // runtime, the same call shows it.
    Runtime rt (std::make_unique<ParentAndChild> (0, 1));
    auto& child = rt.element ("child");
    rt.gui->showView (Views::OptionsMenu);
    EXPECT_FALSE (child.isVisible());
    EXPECT_FALSE (child.visibleGL);

    Runtime both (std::make_unique<ParentAndChild> (1, 1));
    both.gui->showView (Views::OptionsMenu);
    EXPECT_TRUE (both.element ("child").isVisible());
    both.gui->showView (Views::Main);
    EXPECT_FALSE (both.element ("child").isVisible()); // hidden with its tree, though not a root
}

TEST (Runtime, ResizingScalesAgainstTheMinimumSize)
{
    // With -1 as parent the two images are independent, so scaling the first cannot move the
    // second. The modes are set before the definition is moved into the runtime, which builds its
    // elements from them.
    auto def = std::make_unique<ParentAndChild> (0, 0, -1);
    def->definitionsOf<Image2D>()[0].xPositionMode = PositionMode::Scaled;
    def->definitionsOf<Image2D>()[0].widthMode = SizeMode::Scaled;
    Runtime rt (std::move (def));
    // The reference size has to be in place before setSize, which triggers the layout. The height
    // equals the minimum, so only the width gives a factor other than 1: 972 / 970, about 1.00206,
    // takes the left edge from 10 to about 10.0206 and the right from 30 to about 30.0619.
    rt.gui->minimumSize = { 970, 574 };
    rt.gui->setSize (972, 574);
    const auto& b = rt.element ("parent").elementBounds;
    // The expected ratio is a float quotient, about 1.2e-8 away from the double one. Times 10 that
    // exceeds the tolerance of 1e-9, so layout code that switched to a double ratio would fail
    // here.
    EXPECT_NEAR (b.getX(), 10.0 * (972.0f / 970.0f), 1e-9);
    EXPECT_NEAR (b.getRight(), 30.0 * (972.0f / 970.0f), 1e-9);
    EXPECT_DOUBLE_EQ (rt.element ("child").elementBounds.getX(), 10.0); // fixed
}

TEST (Runtime, TicksWaitForTheContextAndRunControlsThenAnimationThenDisplays)
{
    Runtime rt;
    // Called directly, before there is a context, the update returns without counting a tick or
    // running the animation.
    rt.gui->updateGUI();
    EXPECT_EQ (rt.gui->tickCount, 0);
    EXPECT_EQ (rt.gui->animationTicks, 0);

    auto& fader = rt.element<Slider2D> ("fader");
    auto& field = rt.element<Textfield2D> ("mix value");
    rt.plugin.param (gain).setValue (0.75f);
    rt.plugin.param (mix).setValue (0.25f);
    float faderSeen = -1.0f, fieldSeen = -1.0f;
    // The callback runs in the middle of a tick, so the values it copies show which elements were
    // updated before it and which were not. The fader already holds 0.75, while the field still
    // has its initial 0 and reaches 25, the plain form of mix at 0.25, only by the end of the
    // tick.
    rt.gui->onAnimate = [&]
    {
        faderSeen = fader.value;
        fieldSeen = field.value;
    };

    rt.tick();
    EXPECT_EQ (rt.gui->tickCount, 1);
    EXPECT_FLOAT_EQ (faderSeen, 0.75f); // the controls have followed
    EXPECT_FLOAT_EQ (fieldSeen, 0.0f);  // the fields follow after the animation
    EXPECT_FLOAT_EQ (field.value, 25.0f);
}

//==============================================================================
struct Dispatch : ::testing::Test
{
    Runtime rt;

    // Builds a change record. With plain set, value is in the parameter's own units and the
    // runtime must convert it; otherwise it is already normalised to 0..1. An index of -1 makes it
    // a named action.
    ParamStructType record (int index, float value, bool plain = false, bool undo = false)
    {
        ParamStructType r;
        r.elementName = "control";
        r.audioParameterIndex = index;
        r.value = value;
        r.valueIsPlain = plain;
        r.recordUndo = undo;
        return r;
    }
};

TEST_F (Dispatch, ParameterRecordsSetNormalisedValuesAndTellTheHost)
{
    // Plain values outside the range are clamped to its ends, so 30 gives 1 and -99 gives 0 for
    // gain. The inverted switch runs from 1 at normalised 0 down to -1 at normalised 1, so the
    // conversion cannot assume that a range starts at its smaller number.
    const struct
    {
        const char* what;
        int index;
        float value;
        bool plain;
        float expected;
    } cases[] = {
        { "normalised", gain, 0.75f, false, 0.75f },
        { "plain, inside the range", gain, 12.0f, true, 0.75f },
        { "plain, beyond the maximum", gain, 30.0f, true, 1.0f },
        { "plain, below the minimum", gain, -99.0f, true, 0.0f },
        { "plain, logarithmic", freq, 200.0f, true, 1.0f / 3.0f },
        { "plain, inverted switch at its minimum", flip, 1.0f, true, 0.0f },
        { "plain, inverted switch at its maximum", flip, -1.0f, true, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = rt.plugin.param (c.index);
        // No case expects 0.5, so a record that was silently dropped cannot pass for one that was
        // applied.
        p.setValue (0.5f);
        auto& seen = rt.plugin.host.byIndex[c.index].values;
        // Several cases use gain and write to the same list. Emptying it lets the size check below
        // prove that one record tells the host exactly once.
        seen.clear();
        auto r = record (c.index, c.value, c.plain);
        rt.gui->receive (&r);
        EXPECT_NEAR (p.getValue(), c.expected, 1e-6f) << c.what;
        ASSERT_EQ (seen.size(), 1u) << c.what;
        EXPECT_NEAR (seen[0], c.expected, 1e-6f) << c.what;
    }
}

TEST_F (Dispatch, RecordsNamingNoParameterOrNoNumberAreRefused)
{
    const auto before = rt.plugin.param (gain).getValue();

    // numParams is the first index past the end. -5 must not be taken for a named action as -1 is,
    // which the empty actions list confirms. NaN passes through an ordinary clamp because its
    // comparisons are false, and a plain infinity would clamp to the maximum, so both need a test
    // of their own before conversion.
    for (auto r : { record (99, 0.3f), record (-5, 0.3f), record (numParams, 0.3f), record (gain, std::nanf ("")),
                    record (gain, std::numeric_limits<float>::infinity(), true) })
        rt.gui->receive (&r);

    EXPECT_EQ (rt.plugin.param (gain).getValue(), before);
    EXPECT_TRUE (rt.plugin.host.byIndex[gain].values.empty());
    EXPECT_TRUE (rt.gui->actions.empty());
}

TEST_F (Dispatch, UndoableRecordsAreStoredNormalised)
{
    auto& p = rt.plugin.param (gain);
    // 12 in plain units is 0.75 normalised. Gain has not been touched before, so the undo below
    // returns to its starting value of 0.5.
    auto r = record (gain, 12.0f, true, true);
    rt.gui->receive (&r);
    EXPECT_FLOAT_EQ (p.getValue(), 0.75f);
    EXPECT_EQ (rt.plugin.host.byIndex[gain].values.size(), 1u); // set once, by the undo step

    auto& history = rt.plugin.processor->getStateManager()->getCurrentUndoManager();
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (p.getValue(), 0.5f);
    ASSERT_TRUE (history.redo());
    EXPECT_FLOAT_EQ (p.getValue(), 0.75f); // the step holds the normalised value, not 12
}

TEST_F (Dispatch, TextRecordsReplaceTheTextAndSetNoValue)
{
    auto& p = rt.plugin.param (title);
    // The 0.9 is there to be ignored: for a text parameter only the text is taken, the value stays
    // 0 and the host is not notified.
    auto r = record (title, 0.9f);
    r.text = "hello";
    r.parameterType = Text;
    rt.gui->receive (&r);
    EXPECT_EQ (p.getTextValue(), "hello");
    EXPECT_EQ (p.getValue(), 0.0f);
    EXPECT_TRUE (rt.plugin.host.byIndex[title].values.empty());

    // A record that claims to be text for a numeric parameter sets the number.
    auto claim = record (gain, 0.25f);
    // The kind of the parameter decides how a record is applied, not the type written in the
    // record.
    claim.parameterType = Text;
    rt.gui->receive (&claim);
    EXPECT_FLOAT_EQ (rt.plugin.param (gain).getValue(), 0.25f);
}

TEST_F (Dispatch, NamedActionsGoToTheProductAsTheyCame)
{
    // The brand bar's two included: the runtime acts on none of them itself.
    for (auto name : { "presetNext", "QD", "QD_Help", "qd", "" })
    {
        // Index -1 says that the record belongs to no parameter, so elementName alone identifies
        // the action.
        auto r = record (-1, 0.0f);
        r.elementName = name;
        rt.gui->receive (&r);
    }

    ASSERT_EQ (rt.gui->actions.size(), 5u);
    EXPECT_EQ (rt.gui->actions[0].elementName, "presetNext");
    EXPECT_EQ (rt.gui->actions[1].elementName, "QD");
    EXPECT_EQ (rt.gui->actions[2].elementName, "QD_Help");
    EXPECT_TRUE (rt.desktop->opened.empty());
    EXPECT_EQ (rt.desktop->pendingMenu, nullptr);
}

//==============================================================================
TEST (DefinitionCheck, RefusesEachKindOfBadRecordNamingTheElementAndField)
{
    using Change = std::function<void (SyntheticDefinition&)>;
    // Each row breaks one thing in an otherwise valid definition. Some sit right at the limit:
    // with four images 4 is the first bad highlight index, and with two meters 2 is the first bad
    // link. Raising elementCount by one leaves the last id without a record.
    const struct
    {
        const char* what;
        Change change;
        const char* message; // in the report, beside the element's name
    } cases[] = {
        { "lane segments of 0", [] (SyntheticDefinition& d) { d.definitionsOf<SignalLane2D>()[0].segmentSize = 0; }, "segmentSize" },
        { "lane pulse period 0", [] (SyntheticDefinition& d) { d.definitionsOf<SignalLane2D>()[0].pulseLength = 0; }, "pulseLength" },
        { "lane speed beyond its period", [] (SyntheticDefinition& d) { d.definitionsOf<SignalLane2D>()[0].pulseSpeed = 21; }, "pulseSpeed" },
        { "lane condition lists unequal", [] (SyntheticDefinition& d) { d.definitionsOf<SignalLane2D>()[0].conditionStates.clear(); }, "conditionStates" },
        { "lane condition parameter", [] (SyntheticDefinition& d) { d.definitionsOf<SignalLane2D>()[0].conditionParameters = { 42 }; }, "conditionParameters" },
        { "film strip of 0 frames", [] (SyntheticDefinition& d) { d.definitionsOf<FilmStripImage2D>()[0].frameCount = 0; }, "frameCount" },
        { "film strip without placement", [] (SyntheticDefinition& d) { d.definitionsOf<FilmStripImage2D>()[0].statePlacement = nullptr; }, "statePlacement" },
        { "film strip of 0 states", [] (SyntheticDefinition& d) { d.definitionsOf<FilmStripImage2D>()[0].stateCount = 0; }, "stateCount" },
        { "slider of 1 state", [] (SyntheticDefinition& d) { d.definitionsOf<Slider2D>()[0].stateCount = 1; }, "stateCount" },
        { "slider parameter", [] (SyntheticDefinition& d) { d.definitionsOf<Slider2D>()[0].audioParameterIndex = 42; }, "audioParameterIndex" },
        { "button parameter", [] (SyntheticDefinition& d) { d.definitionsOf<Button2D>()[0].audioParameterIndex = -3; }, "audioParameterIndex" },
        { "button highlight image", [] (SyntheticDefinition& d) { d.definitionsOf<Button2D>()[0].highlightImageIndex = 7; }, "highlightImageIndex" },
        { "slider highlight image", [] (SyntheticDefinition& d) { d.definitionsOf<Slider2D>()[0].highlightImageIndex = 4; }, "highlightImageIndex" },
        { "field parameter", [] (SyntheticDefinition& d) { d.definitionsOf<Textfield2D>()[0].audioParameterIndex = 6; }, "audioParameterIndex" },
        { "field of no cells", [] (SyntheticDefinition& d) { d.definitionsOf<Textfield2D>()[0].maxCharacters = 0; }, "maxCharacters" },
        { "image index", [] (SyntheticDefinition& d) { d.definitionsOf<Image2D>()[0].imageIndex = 9; }, "imageIndex" },
        { "image without one", [] (SyntheticDefinition& d) { d.definitionsOf<Image2D>()[0].imageIndex = -1; }, "imageIndex" },
        { "linked meter", [] (SyntheticDefinition& d) { d.definitionsOf<Levelmeter2D>()[0].linkedMeters = { 2 }; }, "linkedMeters" },
        { "meter without clip mark", [] (SyntheticDefinition& d) { d.definitionsOf<Levelmeter2D>()[0].areas.resize (1); }, "clip mark" },
        { "module part", [] (SyntheticDefinition& d) { d.definitionsOf<Module2D>()[0].secondSideParts = { 5 }; }, "part 5" },
        { "no size", [] (SyntheticDefinition& d) { d.definitionsOf<Image2D>()[0].bounds.setWidth (0); }, "width and height" },
        { "missing parent", [] (SyntheticDefinition& d) { d.definitionsOf<Image2D>()[1].parentId = 99; }, "parentId" },
        { "own parent", [] (SyntheticDefinition& d) { d.definitionsOf<Image2D>()[1].parentId = d.definitionsOf<Image2D>()[1].id; }, "own parent" },
        { "parents in a circle", [] (SyntheticDefinition& d) { d.definitionsOf<ScrollableWindow2D>()[0].parentId = d.definitionsOf<Image2D>()[1].id; }, "circle" },
        { "id used twice", [] (SyntheticDefinition& d) { d.definitionsOf<Image2D>()[1].id = d.definitionsOf<Image2D>()[0].id; }, "is taken" },
        { "id outside the table", [] (SyntheticDefinition& d) { d.definitionsOf<Label2D>()[0].id = 500; }, "id is outside" },
        { "a gap in the ids", [] (SyntheticDefinition& d) { ++d.elementCount; }, "no element definition has id" },
        { "unpaired atlas", [] (SyntheticDefinition& d) { d.atlasDefs.pop_back(); }, "pairs" },
    };

    // The unchanged definition must pass first; otherwise a row could match a message that was
    // there before its change.
    ASSERT_TRUE (SyntheticDefinition().check (numParams).isEmpty()) << SyntheticDefinition().check (numParams).joinIntoString ("\n");

    for (const auto& c : cases)
    {
        auto def = std::make_unique<SyntheticDefinition>();
        c.change (*def);
        // The report is taken before def is moved into the runtime, which leaves the pointer null.
        // It is searched for the message and not compared whole, because one change can break more
        // than one rule.
        const auto report = def->check (numParams).joinIntoString ("\n");
        EXPECT_TRUE (report.contains (c.message)) << c.what << ":\n" << report;

        // The runtime refuses the whole definition: nothing is built, the reasons are kept.
        Runtime rt (std::move (def));
        EXPECT_TRUE (rt.gui->elements.empty()) << c.what;
        EXPECT_EQ (rt.gui->getNumImages(), 0) << c.what;
        // Equality with the whole report means the runtime runs the same check with the same
        // parameter count and keeps every message in order.
        EXPECT_EQ (rt.gui->getDefinitionErrors().joinIntoString ("\n"), report) << c.what;
        rt.tick (2); // and ticks on it harmlessly
    }
}

TEST (DefinitionCheck, MessagesNameTheElementById)
{
    SyntheticDefinition d;
    // One bad field has to give exactly one message, which opens with the element's name and id
    // and then the field. The id is read from the definition, so adding records before the slider
    // does not upset the test.
    d.definitionsOf<Slider2D>()[0].stateCount = 0;
    const auto report = d.check (numParams);
    ASSERT_EQ (report.size(), 1);
    EXPECT_TRUE (report[0].startsWith ("element 'fader' (id " + juce::String (d.definitionsOf<Slider2D>()[0].id) + "): stateCount"))
        << report[0];
}
} // namespace
