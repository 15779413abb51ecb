// Text fields: validation and normalisation, where the text sits in the cells, typing, the
// entry's commit and gesture, and how the field follows its parameter.
#include "GuiRig.h"
#include "processor/AudioFXParameter.h"

#include <gtest/gtest.h>

using namespace guitest;

namespace
{
// Members are destroyed in reverse order, so a field built by make goes first, then the definition
// it was given, then the sink and last the runtime. Keep the declarations in this order: each
// field is constructed from raw pointers into defs and rt.
struct Fields : ::testing::Test
{
    Runtime rt;

    // Builds a field outside the runtime's own layout. setUp runs after the defaults and before
    // construction, so a test can override any of them. The returned reference stays valid when
    // later calls grow the vectors, because these hold pointers and not the objects.
    Textfield2D& make (std::function<void (Textfield2DDef&)> setUp, bool withImage = true)
    {
        auto d = std::make_unique<Textfield2DDef>();
        d->name = "f" + juce::String ((int) defs.size());
        d->imageIndex = withImage ? 2 : -1;
        d->bounds = { 0, 0, 80, 8 };
        d->areas = { { 0, 0, 80, 8 } };
        d->textureRects = { { 0, 0, 1504, 16 } };
        d->maxCharacters = 10;
        d->editable = true;
        setUp (*d);
        defs.push_back (std::move (d));
        // The definition has already moved into defs, so d is empty here and the pointer must come
        // from defs.back().
        fields.push_back (std::make_unique<Textfield2D> (defs.back().get(), rt.gui.get(), withImage ? rt.gui->getImage (2) : nullptr));
        auto& f = *fields.back();
        f.addListener (&sink);
        f.setElementBounds (defs.back()->bounds);
        f.setVisibleGL (true);
        return f;
    }

    // Opens an entry, types text as the editor would have it, and ends with Return.
    static void enter (Textfield2D& f, const juce::String& typed)
    {
        Mouse::click (f);
        // With false the editor sends no change message, so the next line calls the handler by
        // hand. Without that call the field would not see the typed text.
        f.textEditor.setText (typed, false);
        f.textEditorTextChanged (f.textEditor);
        f.textEditorReturnKeyPressed (f.textEditor);
    }

    RecordSink sink;
    std::vector<std::unique_ptr<Textfield2DDef>> defs;
    std::vector<std::unique_ptr<Textfield2D>> fields;
};

TEST_F (Fields, ValueTextsAreValidatedAndNormalised)
{
    // Rounding comes before trailing zeros are dropped: 12.96 at one decimal becomes 13.0 and then
    // "13". A tie goes up, so 0.125 at two decimals gives "0.13". Empty text passes in format 0
    // but is refused in 1 and 2, and a format outside the known ones refuses even a plain "12".
    const struct
    {
        int format, decimals;
        const char* text;
        const char* normalised; // nullptr: refused
    } cases[] = {
        { 2, 1, "12.34", "12.3" },  { 2, 1, "12.96", "13" },  { 2, 1, ".5", "0.5" },   { 2, 1, "-.5", "-0.5" },
        { 2, 1, "5.", "5" },        { 2, 1, "12.30", "12.3" }, { 2, 1, "007", "7" },    { 2, 1, "0.5", "0.5" },
        { 2, 1, "0", "0" },         { 2, 1, "4", "4" },        { 2, 1, "-012.5", "-12.5" },
        { 2, 1, "1.2.3", nullptr }, { 2, 1, "-", nullptr },    { 2, 1, ".", nullptr },  { 2, 1, "1-2", nullptr },
        { 2, 1, "5-", nullptr },    { 2, 1, "", nullptr },
        { 2, 0, "3.7", "4" },       { 2, 2, "0.125", "0.13" }, { 2, 2, "2.5", "2.5" },
        { 1, 0, "007", "7" },       { 1, 0, "-012", "-12" },   { 1, 0, "0", "0" },      { 1, 0, "1-2", nullptr },
        { 1, 0, "-", nullptr },     { 1, 0, "", nullptr },
        { 0, 0, "any text at all", "any text at all" },        { 0, 0, "", "" },
        { 7, 0, "12", nullptr },
    };

    for (const auto& c : cases)
    {
        auto& f = make ([&] (Textfield2DDef& d)
        {
            d.valueFormat = (ValueFormat) c.format;
            d.decimals = c.decimals;
            // More than the fixture's ten, so that the 15 characters of "any text at all" are
            // within the limit.
            d.maxCharacters = 20;
        });

        // A marker value: it must survive a refusal, which shows that isTextValid writes its
        // output only on success.
        juce::String out = "untouched";
        const bool ok = f.isTextValid (c.text, &out);
        EXPECT_EQ (ok, c.normalised != nullptr) << c.text;
        EXPECT_EQ (out, c.normalised != nullptr ? juce::String (c.normalised) : juce::String ("untouched")) << c.text;
    }
}

TEST_F (Fields, TextSitsInTheCellsByJustification)
{
    // Centring picks the row whose spare cells split evenly. "1.1.0" leaves 5 spare in 10 cells
    // but 6 in the shifted row's 11, so it sits there with 3 blanks on each side; "12" leaves 8 of
    // 10 and stays in the unshifted row with 4 on each side. The row not used must be blank, or
    // old characters would show through.
    const struct
    {
        int justification, cells;
        const char* text;
        const char* row;     // the unshifted row
        const char* shifted; // the shifted row (one cell more)
    } cases[] = {
        { 1, 5, "-12.5", "-12.5", "      " },
        { 1, 5, "3", "    3", "      " },
        { 0, 5, "ab", "ab   ", "      " },
        { 2, 10, "1.1.0", "          ", "   1.1.0   " }, // odd length in an even row: the shifted row
        { 2, 10, "12", "    12    ", "           " },
        { 2, 5, "abcdefg", "abcde", "      " },          // cut to the cells
    };

    for (const auto& c : cases)
    {
        auto& f = make ([&] (Textfield2DDef& d)
        {
            d.justification = (TextJustification) c.justification;
            d.maxCharacters = c.cells;
        });
        f.setText (c.text);
        EXPECT_EQ (f.getCellText (false), juce::String (c.row)) << c.text;
        EXPECT_EQ (f.getCellText (true), juce::String (c.shifted)) << c.text;
    }

    // The caret of the centred text goes in the other row, before the first character.
    auto& f = make ([] (Textfield2DDef& d) { d.justification = TextJustification::Centred; });
    // The text starts at cell 3 of the 11-cell shifted row, so the caret belongs to the unshifted
    // one, with firstCell at 2.
    f.setText ("1.1.0");
    EXPECT_EQ (f.caretCells, &f.cells);
    EXPECT_EQ (f.firstCell, 2);
}

TEST_F (Fields, TypingKeepsOnlyTheAllowedCharacters)
{
    auto& f = rt.element<Textfield2D> ("mix value");
    // The tick lets the field read its parameter; the entry then opens with 50, the parameter's
    // 0.5 on the field's scale of 0 to 100.
    rt.tick();
    Mouse::click (f);
    ASSERT_TRUE (f.isEditing());
    EXPECT_EQ (f.textEditor.getText(), "50"); // the bare value, without prefix or unit

    f.textEditor.setText ("1a2.5x", false);
    f.textEditorTextChanged (f.textEditor);
    // The letters are dropped and the digits and point keep their order. The cells follow at once,
    // without another tick.
    EXPECT_EQ (f.textEditor.getText(), "12.5");
    EXPECT_EQ (f.getCellText (false), " 12.5");
}

TEST_F (Fields, AnEntryCommitsTheNormalisedValueInsideOneGesture)
{
    auto& f = rt.element<Textfield2D> ("mix value");
    auto& watch = rt.plugin.host.byIndex[mix];
    rt.tick();

    // The text is first normalised to "12.3", and that is what gets divided by 100: the parameter
    // receives 0.123 and not 0.1234.
    enter (f, "12.34");
    EXPECT_FALSE (f.isEditing());
    EXPECT_EQ (f.validText, "12.3");
    EXPECT_NEAR (rt.plugin.param (mix).getValue(), 0.123f, 1e-6f);
    EXPECT_EQ (f.getCellText (false), " 12.3");
    EXPECT_EQ (watch.begins, 1);
    EXPECT_EQ (watch.ends, 1);
    // Counts value changes that arrive without an open gesture; a host recording automation relies
    // on there being none.
    EXPECT_EQ (watch.changesOutside, 0);

    // The entry was one undo step.
    auto& history = rt.plugin.processor->getStateManager()->getCurrentUndoManager();
    ASSERT_TRUE (history.canUndo());
    // A single undo must restore the value from before the entry. If the commit were split into
    // several steps, this would stop short of 0.5.
    history.undo();
    EXPECT_FLOAT_EQ (rt.plugin.param (mix).getValue(), 0.5f);
}

TEST_F (Fields, AnInvalidEntryOrEscapeCommitsTheLastAcceptedText)
{
    auto& f = rt.element<Textfield2D> ("mix value");
    auto& p = rt.plugin.param (mix);
    p.setValue (0.1234f); // 12.34, more decimals than the field shows
    rt.tick();
    EXPECT_EQ (f.validText, "12.3");
    // Listening starts only after the tick, so the record counted below can come only from the
    // entry.
    f.addListener (&sink);

    // The refused text is replaced by validText, and that is committed like any entry. So even a
    // failed entry can change the parameter, here from 0.1234 to 0.123.
    enter (f, "1.2.3");
    EXPECT_EQ (f.validText, "12.3");
    ASSERT_EQ (sink.records.size(), 1u); // 12.3 differs from the 12.34 the field held
    EXPECT_NEAR (sink.records[0].value, 0.123f, 1e-6f);
    EXPECT_EQ (f.getCellText (false), " 12.3");

    sink.records.clear();
    Mouse::click (f);
    // "99" would be a valid entry, so only Escape can be the reason that it is not committed.
    f.textEditor.setText ("99", false);
    f.textEditorTextChanged (f.textEditor);
    f.textEditorEscapeKeyPressed (f.textEditor);
    EXPECT_FALSE (f.isEditing());
    EXPECT_EQ (f.validText, "12.3");
    EXPECT_TRUE (sink.records.empty()); // the same value again: nothing to send
    EXPECT_EQ (f.getCellText (false), " 12.3");
}

TEST_F (Fields, DecimalsRoundWhatIsCommitted)
{
    // The expected numbers are on the field's scale: "3.7" without decimals becomes 4 and reaches
    // the sink as 0.04.
    for (auto [decimals, typed, expected] : { std::tuple { 0, "3.7", 4.0f }, std::tuple { 2, "0.125", 0.13f } })
    {
        // The init-capture copies decimals, because a structured binding cannot be captured
        // directly before C++20.
        auto& f = make ([d = decimals] (Textfield2DDef& def)
        {
            def.valueFormat = ValueFormat::Decimal;
            def.decimals = d;
            def.audioParameterIndex = mix;
        });
        // Both fields report to the same sink, so the records of the previous round must go first.
        sink.records.clear();
        enter (f, typed);
        ASSERT_FALSE (sink.records.empty()) << typed;
        EXPECT_NEAR (sink.records.back().value, expected / 100.0f, 1e-6f) << typed;
    }
}

TEST_F (Fields, AFieldThatIsNotEditableNeverOpens)
{
    auto& f = make ([] (Textfield2DDef& d)
    {
        d.editable = false;
        d.audioParameterIndex = mix;
    });
    // Both start as true, so that a false can only come from the call.
    bool clicksHere = true, clicksBelow = true;
    f.getInterceptsMouseClicks (clicksHere, clicksBelow);
    EXPECT_FALSE (clicksHere); // clicks reach whatever lies below
    Mouse::click (f);
    EXPECT_FALSE (f.isEditing());
    EXPECT_EQ (rt.plugin.host.byIndex[mix].begins, 0);
}

TEST_F (Fields, AStaticFieldDrawsOnceAndNeverPolls)
{
    auto& unit = rt.element<Textfield2D> ("unit");
    EXPECT_EQ (unit.getCellText (false), "   "); // blank until the first tick draws the text
    rt.tick();
    EXPECT_EQ (unit.getCellText (false), "  %");
    unit.setText ("xyz");
    // Three more ticks would bring the percent sign back if the field still refreshed itself from
    // its definition.
    rt.tick (3);
    EXPECT_EQ (unit.getCellText (false), "xyz");
}

TEST_F (Fields, ABoundFieldFollowsItsParameterAndTheCaretBlinks)
{
    auto& f = rt.element<Textfield2D> ("mix value");
    rt.plugin.param (mix).setValue (0.255f);
    rt.tick();
    EXPECT_EQ (f.getCellText (false), " 25.5");

    Mouse::click (f);
    // Starts the count at the beginning of a blink period, so the loop covers exactly one.
    f.blinker = 0;
    int lit = 0;
    for (int i = 0; i < Textfield2D::caretPeriodTicks; ++i)
    {
        rt.tick();
        // The number sits in the unshifted row, so its caret has to be looked for in the shifted
        // one.
        lit += f.getCellText (true).containsChar ('|') ? 1 : 0;
    }
    EXPECT_EQ (lit, Textfield2D::caretPeriodTicks / 2);

    // While the entry is open the parameter does not overwrite what is typed.
    f.textEditor.setText ("7", false);
    f.textEditorTextChanged (f.textEditor);
    rt.plugin.param (mix).setValue (0.9f);
    rt.tick();
    EXPECT_EQ (f.textEditor.getText(), "7");
    // Losing the focus commits just as Return does. The typed 7 wins over the 0.9 that was set
    // while the entry was open.
    f.textEditorFocusLost (f.textEditor);
    EXPECT_NEAR (rt.plugin.param (mix).getValue(), 0.07f, 1e-6f);
}

TEST_F (Fields, ATextParameterTakesTheTextAndShowsItsChanges)
{
    auto& f = rt.element<Textfield2D> ("plain");
    // This field has no image, so the test reads the editor's text and not the cells.
    EXPECT_EQ (f.image, nullptr);
    rt.plugin.param (title).setTextValue ("first");
    rt.tick();
    EXPECT_EQ (f.textEditor.getText(), "first");

    enter (f, "second");
    EXPECT_EQ (rt.plugin.param (title).getTextValue(), "second");
    EXPECT_EQ (rt.plugin.host.byIndex[title].begins, 1);
    EXPECT_EQ (rt.plugin.host.byIndex[title].ends, 1);
}

TEST_F (Fields, AnUnboundFieldHandsItsEntryOnAsANamedAction)
{
    // No parameter is set here, so the commit has nothing to write to and goes to the gui's action
    // list instead.
    auto& f = make ([] (Textfield2DDef& d)
    {
        d.valueFormat = ValueFormat::Decimal;
        d.decimals = 1;
    });
    rt.gui->actions.clear();
    enter (f, "4.25");
    ASSERT_EQ (rt.gui->actions.size(), 1u);
    EXPECT_EQ (rt.gui->actions[0].elementName, f.getName());
    // The value is handed on in the field's own units: 4.25 rounds to 4.3 and is not divided by
    // 100, as it would be for the mix parameter.
    EXPECT_TRUE (rt.gui->actions[0].valueIsPlain);
    EXPECT_FLOAT_EQ (rt.gui->actions[0].value, 4.3f);
}

TEST_F (Fields, TheVersionTextArrivesOnTheSecondReadyTick)
{
    auto& v = rt.element<Textfield2D> ("Versionstring");
    rt.gui->contextReady = false;
    // An update without a ready context must return before it counts a tick, otherwise the first
    // ready tick would be taken for the second.
    rt.gui->updateGUI();
    EXPECT_EQ (rt.gui->tickCount, 0);

    rt.tick();
    EXPECT_EQ (v.textEditor.getText(), "V: ");
    rt.gui->versionString = "1.1.0";
    rt.tick();
    EXPECT_EQ (v.textEditor.getText(), "V: 1.1.0");
    // The 8 characters leave 2 of the 10 cells spare, one on each side, so the text sits in the
    // unshifted row.
    EXPECT_EQ (v.getCellText (false), " V: 1.1.0 ");
    v.initGL(); // the context created again shows the same text
    EXPECT_EQ (v.textEditor.getText(), "V: 1.1.0");
    v.setText ("other");
    rt.tick (3);
    EXPECT_EQ (v.textEditor.getText(), "other"); // written once only
}

// Two editors open at once (a host with two tracks), each with an entry open and ticking in
// turn: each caret blinks at its own pace, lit from the 8th to the 15th tick of every 16.
TEST (TwoEditors, EachFieldBlinksOnItsOwnClock)
{
    // If the two editors shared one blink counter, each round would advance it twice and both
    // carets would blink at double speed.
    Runtime first, second;
    auto& a = first.element<Textfield2D> ("mix value");
    auto& b = second.element<Textfield2D> ("mix value");
    first.tick();
    second.tick();
    Mouse::click (a);
    Mouse::click (b);
    ASSERT_TRUE (a.isEditing() && b.isEditing());

    juce::String expected, seenA, seenB;
    // Counting from 1 makes i the number of ticks since the click. Tick 16 gives remainder 0 and
    // is dark again, and the second period shows that the pattern repeats.
    for (int i = 1; i <= 2 * Textfield2D::caretPeriodTicks; ++i)
    {
        first.tick();
        second.tick();
        expected << (i % Textfield2D::caretPeriodTicks >= Textfield2D::caretPeriodTicks / 2 ? "|" : ".");
        seenA << (a.getCellText (true).containsChar ('|') ? "|" : ".");
        seenB << (b.getCellText (true).containsChar ('|') ? "|" : ".");
    }
    EXPECT_EQ (seenA, expected);
    EXPECT_EQ (seenB, expected);
}
} // namespace
