/*
 * Runs NamedActions by name, as the GUI would, and checks what comes of it: parameter values, the
 * shown preset, the slot, the view asked for, or what reached the desktop. The desktop is a fake
 * that writes menus, file dialogs, links and alerts into a shared DesktopCalls record instead of
 * showing them. A menu or file dialog therefore stays pending until the test answers it, so the
 * order is perform, check that something is pending, answer, then check the effect. Preset tests
 * work on a temporary folder tree, or on no folder at all to provoke the warnings.
 */
#include "FakeDesktop.h"

#include "editor/NamedActions.h"
#include "gui/PresetMenuLookAndFeel.h"
#include "processor/ProductFolders.h"

using namespace editortest;
using statetest::presetDocument;
using statetest::Rig;
using statetest::TempTree;

namespace
{
// Compared with the alert text in full, so a change of wording in the plug-in has to be made here
// too.
const juce::String folderMissing = "Preset Folder not present! Please reinstall the plugin to properly create the preset folder! You may also need to restart your DAW or reinstantiate your plugins.";

// A plug-in with the fake desktop behind both the preset manager and the actions, and a record
// of the views asked for.
struct ActionRig
{
    // The default, an empty File, gives a plug-in without a preset folder. The callbacks handed to
    // the actions capture this, so a rig must stay where it was built. The current view they
    // report is fixed at Main, whatever view was asked for before.
    explicit ActionRig (const juce::File& presetFolder = {})
        : rig (presetFolder),
          calls (std::make_shared<DesktopCalls>()),
          desktop (calls),
          actions (rig.processor->getEditorConnection(), [this]() -> GUIDesktop& { return desktop; }, [this] (Views v) { views.push_back ((int) v); },
                   [] { return Views::Main; })
    {
        rig.processor->setBulkChangeWait (0);
        // Alerts raised by the preset manager and by the actions now land in the same record,
        // which lets a test count them together.
        rig.presets().attachDialogs (desktop);
    }

    // The members go in reverse order, desktop before rig, so without this the preset manager
    // would be left for a while with a reference to a dead desktop.
    ~ActionRig() { rig.presets().detachDialogs (desktop); }

    // What the display shows after the next tick.
    juce::String shownPreset()
    {
        // The refresh needs a string to write to, but the answer is taken from the current preset
        // file, so it is the name without ".xml", or an empty string when no preset is current.
        juce::String name;
        rig.presets().refreshPresetDisplay (name);
        return rig.presets().currentPresetFile != nullptr ? rig.presets().currentPresetFile->getFileNameWithoutExtension() : juce::String();
    }

    // The order of the members matters: desktop is built from calls, and actions takes the
    // connection from rig and has callbacks that reach desktop and views, so it comes last and is
    // destroyed first.
    Rig rig;
    std::shared_ptr<DesktopCalls> calls;
    FakeDesktop desktop;
    std::vector<int> views;
    NamedActions actions;
};

// Turns a menu into one line per item, so that a whole menu can be compared at once. A separator
// becomes "-"; a disabled and ticked item 3 called X becomes "3 X (disabled) (ticked)".
juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.add (item.isSeparator ? juce::String ("-")
                                    : juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)")
                                          + (item.isTicked ? " (ticked)" : ""));
    }
    return lines;
}
} // namespace

TEST (NamedActions, NextAndPreviousStepThroughTheSortedFolder)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> files; // written in this order, each with its own gain
        const char* current;            // loaded first; nullptr: none
        // Optional change to the folder, made after the current preset is loaded and before the
        // first step.
        std::function<void (TempTree&)> before;
        std::vector<const char*> steps; // "next" or "previous"
        std::vector<const char*> shown; // preset shown after each step
    };
    // The files are written out of order so that creation order can't pass for sorting. From b in
    // a, b, c, next gives c and then wraps to a. With B, a, c a case-sensitive sort would put c
    // after a; the expected B shows that case is folded. With b gone, previous still starts from
    // where b stood and gives a. With nothing loaded, previous gives the first preset, not the
    // last.
    const Case cases[] = {
        { "next from b", { "c", "a", "b" }, "b", {}, { "next", "next" }, { "c", "a" } },
        { "previous wraps", { "c", "a", "b" }, "a", {}, { "previous", "previous" }, { "c", "b" } },
        { "names fold case", { "B", "a", "c" }, "a", {}, { "next", "next", "next" }, { "B", "c", "a" } },
        { "current moved away", { "c", "a", "b" }, "b",
          [] (TempTree& t) { t.presets.getChildFile ("b.xml").moveFileTo (t.root.getChildFile ("b.xml")); },
          { "previous" }, { "a" } },
        { "current deleted, next", { "c", "a", "b" }, "c",
          [] (TempTree& t) { t.presets.getChildFile ("c.xml").deleteFile(); }, { "next" }, { "a" } },
        { "only the current preset", { "solo" }, "solo", {}, { "next", "previous" }, { "solo", "solo" } },
        { "nothing loaded yet", { "c", "a", "b" }, nullptr, {}, { "previous" }, { "a" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempTree tree;
        // Gives the files different gains, for c, a, b: -10, -8, -6. The gain then proves that the
        // preset's content was loaded and not just its name shown.
        float gain = -10.0f;
        std::map<juce::String, float> gains;
        for (const char* name : c.files)
        {
            tree.write (juce::String ("Presets/") + name + ".xml", presetDocument ({ { "gain", gain } }));
            gains[name] = gain;
            gain += 2.0f;
        }
        ActionRig r (tree.presets);
        if (c.current != nullptr)
        {
            ASSERT_TRUE (r.rig.presets().loadPresetFrom (tree.presets.getChildFile (juce::String (c.current) + ".xml")));
        }
        r.shownPreset();
        if (c.before)
            c.before (tree);

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            r.actions.perform (juce::String (c.steps[i]) == "next" ? "presetNext" : "presetPrevious");
            EXPECT_EQ (r.shownPreset(), juce::String (c.shown[i])) << "step " << i;
            // The lookup would quietly add a gain of 0 for an unknown name, so the names in shown
            // must be among the case's files.
            EXPECT_FLOAT_EQ (r.rig.plain ("gain"), gains[c.shown[i]]) << "step " << i;
        }
        EXPECT_TRUE (r.calls->alerts.empty());
    }
}

TEST (NamedActions, PresetBrowsingWithoutPresets)
{
    // An empty folder: nothing happens.
    TempTree tree;
    ActionRig empty (tree.presets);
    // Taken after the rig is set up, so the comparison below covers just the two steps.
    const auto before = empty.rig.values();
    empty.actions.perform ("presetNext");
    empty.actions.perform ("presetPrevious");
    EXPECT_EQ (empty.rig.values(), before);
    EXPECT_EQ (empty.rig.engine->frames(), 0);
    EXPECT_TRUE (empty.calls->alerts.empty());

    // No preset folder: every preset action warns, nothing else happens.
    ActionRig none;
    for (const char* name : { "presetNext", "presetPrevious", "presetDisplay" })
    {
        none.actions.perform (name);
        // Has to stop the test on failure, because back() on an empty list is undefined.
        ASSERT_FALSE (none.calls->alerts.empty()) << name;
        EXPECT_EQ (none.calls->alerts.back().title, juce::String ("ALERT"));
        EXPECT_EQ (none.calls->alerts.back().text, folderMissing);
    }
    // Three actions, three alerts: none of them warns twice.
    EXPECT_EQ (none.calls->alerts.size(), 3u);
    EXPECT_EQ (none.calls->pendingMenu, nullptr);
    EXPECT_EQ (none.rig.engine->frames(), 0);
}

TEST (NamedActions, SetupMenuItemsAndTheirActions)
{
    TempTree tree;
    ActionRig r (tree.presets);
    r.actions.perform ("setup");
    ASSERT_NE (r.calls->pendingMenu, nullptr);
    EXPECT_EQ (describe (r.calls->menu), (juce::StringArray { "1 Save Preset", "-", "2 Load Preset", "-", "3 Open Preset Folder" }));

    // Saving takes two answers: the menu choice opens a file dialog, and the file is written when
    // that dialog is answered.
    r.calls->answerMenu (1);
    ASSERT_NE (r.calls->pendingFile, nullptr);
    EXPECT_EQ (r.calls->fileKind, PresetUserInterface::FileDialog::save);
    EXPECT_EQ (r.calls->fileTitle, juce::String ("Save Preset"));
    const auto saved = tree.presets.getChildFile ("mine.xml");
    r.calls->answerFile (saved);
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (r.shownPreset(), juce::String ("mine"));

    r.actions.perform ("setup");
    r.calls->answerMenu (2);
    EXPECT_EQ (r.calls->fileKind, PresetUserInterface::FileDialog::load);
    EXPECT_EQ (r.calls->fileTitle, juce::String ("Load Preset"));
    r.calls->answerFile ({}); // cancelled

    r.actions.perform ("setup");
    r.calls->answerMenu (3);
    ASSERT_EQ (r.calls->urls.size(), 1u);
    // Built with the same JUCE conversion from file to URL, so escaping in the temporary path
    // can't make the two differ.
    EXPECT_EQ (r.calls->urls[0], juce::URL (tree.presets).toString (false));
    EXPECT_TRUE (r.calls->urls[0].startsWith ("file://")) << r.calls->urls[0];

    // Dismissed, or an id the menu does not have: nothing.
    const auto before = r.rig.values();
    // 0 is what JUCE reports for a dismissed menu, 4 is one past the last item. The menu is opened
    // anew for each id, since an answer uses it up.
    for (int id : { 0, 4, -1 })
    {
        r.actions.perform ("setup");
        r.calls->answerMenu (id);
    }
    EXPECT_EQ (r.calls->pendingFile, nullptr);
    EXPECT_EQ (r.calls->urls.size(), 1u);
    EXPECT_EQ (r.rig.values(), before);
    EXPECT_TRUE (r.calls->alerts.empty());

    // Without a preset folder every item warns and no dialog opens.
    ActionRig none;
    for (int id : { 1, 2, 3 })
    {
        none.actions.perform ("setup");
        none.calls->answerMenu (id);
        // The ids run 1, 2, 3, so the id is also the number of alerts expected so far, one for
        // each item chosen.
        ASSERT_EQ (none.calls->alerts.size(), (size_t) id);
        EXPECT_EQ (none.calls->alerts.back().text, folderMissing);
    }
    EXPECT_EQ (none.calls->pendingFile, nullptr);
    EXPECT_TRUE (none.calls->urls.empty());
}

TEST (NamedActions, MenuAnswersAfterTheEditorHasGoneDoNothing)
{
    TempTree tree;
    // Lives outside the inner block, so what the late answers do can still be read once the
    // desktop is gone.
    auto calls = std::make_shared<DesktopCalls>();
    // Attached to the preset manager apart from the editor's desktop, so a save that still got
    // through would show up as a pending file. Declared before rig, and so destroyed after it,
    // which is why no detach is needed.
    statetest::FakeUserInterface presetDialogs (calls);
    Rig rig (tree.presets);
    rig.presets().attachDialogs (presetDialogs);
    std::function<void (int)> setup, help;
    {
        FakeDesktop desktop (calls);
        NamedActions actions (rig.processor->getEditorConnection(), [&]() -> GUIDesktop& { return desktop; }, [] (Views) {}, [] { return Views::Main; });
        actions.perform ("setup");
        // Takes the callback out of the record before the next menu overwrites it. It is called
        // after the block, when both the actions and their desktop have been destroyed.
        setup = std::move (calls->pendingMenu);
        actions.perform ("QD_Help");
        help = std::move (calls->pendingMenu);
    }
    // Calling an empty std::function would throw, so the test stops here if a menu was not
    // recorded.
    ASSERT_NE (setup, nullptr);
    ASSERT_NE (help, nullptr);
    // In a live editor these choices would open the folder, ask for a file to save, open the
    // website, and open the manual or warn about it. Each would leave a trace in the record.
    setup (3);
    setup (1);
    help (4);
    help (1);
    EXPECT_TRUE (calls->urls.empty());
    EXPECT_TRUE (calls->alerts.empty());
    EXPECT_EQ (calls->pendingFile, nullptr);
}

TEST (NamedActions, SlotsUndoAndRedo)
{
    TempTree tree;
    ActionRig r (tree.presets);
    auto& state = r.rig.state();

    // Slot 0 gets one step, to 3; slot 1 gets two, to -4 and -5. The different values and counts
    // show below which slot an undo has touched.
    r.rig.record ("gain", 3.0f);
    r.actions.perform ("ab");
    EXPECT_EQ (state.getCurrentSlot(), 1);
    r.rig.record ("gain", -4.0f);
    r.rig.record ("gain", -5.0f);
    r.actions.perform ("ab");
    EXPECT_EQ (state.getCurrentSlot(), 0) << "two switches return to the first slot";
    EXPECT_FLOAT_EQ (r.rig.plain ("gain"), 3.0f);

    // Undo after a switch undoes the slot switched to.
    r.actions.perform ("ab");
    EXPECT_FLOAT_EQ (r.rig.plain ("gain"), -5.0f);
    r.actions.perform ("undo");
    EXPECT_FLOAT_EQ (r.rig.plain ("gain"), -4.0f);
    r.actions.perform ("redo");
    EXPECT_FLOAT_EQ (r.rig.plain ("gain"), -5.0f);
    r.actions.perform ("undo");
    r.actions.perform ("undo");
    r.actions.perform ("undo"); // nothing left in B
    EXPECT_FLOAT_EQ (r.rig.plain ("gain"), 0.0f);
    // The surplus undo in the second slot has not reached into the first one, whose single step is
    // still there to be undone.
    EXPECT_EQ (r.rig.undoSteps (0), 1);

    r.actions.perform ("ab");
    r.actions.perform ("undo");
    EXPECT_FLOAT_EQ (r.rig.plain ("gain"), 0.0f);
    r.actions.perform ("redo");
    EXPECT_FLOAT_EQ (r.rig.plain ("gain"), 3.0f);

    // A switch makes the display show the new slot's preset.
    r.shownPreset();
    // The display was refreshed just before, so that a dirty flag found afterwards comes from this
    // switch.
    r.actions.perform ("ab");
    EXPECT_TRUE (r.rig.presets().presetDisplayDirty.load());
}

TEST (NamedActions, OverlayLinksAndUnknownNames)
{
    // Built without a preset folder, so a near-miss name below that did start a preset action
    // would give itself away by an alert.
    ActionRig r;
    r.actions.perform ("splash");
    r.actions.perform ("splash"); // shown again, no change
    r.actions.perform ("close setup");
    EXPECT_EQ (r.views, (std::vector<int> { 1, 1, 0 }));

    r.actions.perform ("velmorand");
    r.actions.perform ("homepage");
    ASSERT_EQ (r.calls->urls.size(), 2u);
    EXPECT_EQ (r.calls->urls[0], juce::String (NamedActions::designerPage));
    EXPECT_EQ (r.calls->urls[1], juce::String (NamedActions::homePage));
    for (const auto& link : r.calls->urls)
        EXPECT_TRUE (link.startsWith ("https://")) << link;

    // Names are whole and case-sensitive; parameter names are not actions.
    const auto before = r.rig.values();
    // Near misses: wrong case, a trailing space, a menu item's text, a shortened name, a
    // parameter's name and nothing at all. Had "AB" matched "ab", the slot would now be 1.
    for (const char* name : { "Splash", "splash ", "AB", "presetnext", "save preset", "qd", "Qd_help", "gain", "" })
        r.actions.perform (name);
    EXPECT_EQ (r.views.size(), 3u);
    EXPECT_EQ (r.calls->urls.size(), 2u);
    EXPECT_EQ (r.calls->pendingMenu, nullptr);
    EXPECT_EQ (r.calls->pendingFile, nullptr);
    EXPECT_TRUE (r.calls->alerts.empty());
    EXPECT_EQ (r.rig.state().getCurrentSlot(), 0);
    EXPECT_EQ (r.rig.values(), before);
}

//==============================================================================
TEST (NamedActions, TheBrandBarOpensTheHomePageAndTheHelpMenu)
{
    ActionRig r;
    r.actions.perform ("QD");
    ASSERT_EQ (r.calls->urls.size(), 1u);
    EXPECT_EQ (r.calls->urls[0], "https://www.ostrevan.example");

    r.actions.perform ("QD_Help");
    juce::StringArray items;
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (r.calls->menu); it.next();)
    {
        auto& item = it.getItem();
        items.add (item.isSeparator ? "-" : item.text);
        ids.push_back (item.itemID);
        EXPECT_TRUE (item.isSeparator || item.isEnabled);
        EXPECT_FALSE (item.isTicked);
    }
    EXPECT_EQ (items.joinIntoString ("|"), "Open Manual...|-|Product Info...|Download Updates...|Ostrevan Website...");
    // The separator counts as id 0, which keeps this list in step with the texts above.
    EXPECT_EQ (ids, (std::vector<int> { 1, 0, 2, 3, 4 }));

    // The menu's pages, through the menu's own answer.
    const struct { int id; const char* link; } links[] = {
        { 2, "https://www.ostrevan.example/plugins/drosvel_audio_tavro" },
        { 3, "https://www.ostrevan.example/downloads/drosvel_audio_tavro" },
        { 4, "https://www.ostrevan.example" },
    };
    for (const auto& l : links)
    {
        r.calls->urls.clear();
        // The first round answers the menu opened above; after that the answer has used it up and
        // a new one is needed.
        if (r.calls->pendingMenu == nullptr)
            r.actions.perform ("QD_Help");
        r.calls->answerMenu (l.id);
        ASSERT_EQ (r.calls->urls.size(), 1u);
        EXPECT_EQ (r.calls->urls[0], l.link);
    }

    r.calls->urls.clear();
    r.actions.perform ("QD_Help");
    r.calls->answerMenu (0); // dismissed
    EXPECT_TRUE (r.calls->urls.empty());
    EXPECT_TRUE (r.calls->alerts.empty());
}

TEST (NamedActions, TheHelpMenuOpensTheManualOrSaysWhyNot)
{
    TempTree tree;
    ActionRig r;
    const auto open = [&r]
    {
        r.actions.perform ("QD_Help");
        r.calls->answerMenu (NamedActions::openManualItem);
    };

    // Not there: an alert, nothing opened.
    r.actions.manualFile = tree.root.getChildFile ("a manual; $(rm -rf x).pdf");
    // The file has been named but not created. Its spaces, semicolon and brackets are there for
    // the URL check further down.
    open();
    ASSERT_EQ (r.calls->alerts.size(), 1u);
    EXPECT_EQ (r.calls->alerts[0].title, juce::String ("ALERT"));
    EXPECT_EQ (r.calls->alerts[0].text, juce::String ("The manual is not installed."));
    EXPECT_TRUE (r.calls->urls.empty());

    // There: its file: URL goes to the opener; an opener that fails is said too.
    r.actions.manualFile.replaceWithText ("%PDF");
    open();
    ASSERT_EQ (r.calls->urls.size(), 1u);
    EXPECT_TRUE (r.calls->urls[0].startsWith ("file://"));
    // Compared as files, since the URL may hold the odd characters of the name in escaped form.
    // Converting it back must give the very same path.
    EXPECT_EQ (juce::URL (r.calls->urls[0]).getLocalFile(), r.actions.manualFile);
    // The file is still there, so this reaches the opener, and the second alert has to differ from
    // the one for a missing manual.
    r.calls->openSucceeds = false;
    open();
    ASSERT_EQ (r.calls->alerts.size(), 2u);
    EXPECT_EQ (r.calls->alerts[1].text, juce::String ("The manual could not be opened."));

    // Without a file set, the manual is the installed one of the product.
    r.actions.manualFile = juce::File();
    // An empty File means that no override is set, and the path is then worked out from the
    // processor's name, which appears both as the folder and at the start of the file name.
    EXPECT_EQ (r.actions.getManualFile(), ProductFolders::manualFile (r.rig.processor->getName()));
    EXPECT_TRUE (r.actions.getManualFile().getFullPathName().endsWith ("/Ostrevan/drosvel audio tavro/drosvel audio tavro Manual.pdf"));
}

TEST (NamedActions, OpenManualHandsTheInstalledManualToTheOpener)
{
    // The installed place, below a root of the test's own, as the installer's documentation
    // package lays it out.
    TempTree tree;
    ActionRig r;
    const auto installed = ProductFolders::manualFile (r.rig.processor->getName(), tree.root.getChildFile ("root"));
    ASSERT_TRUE (installed.getFullPathName().endsWith ("/Ostrevan/drosvel audio tavro/drosvel audio tavro Manual.pdf"));
    r.actions.manualFile = installed;

    // Goes straight to the handler of the menu's answer, without opening the menu first.
    r.actions.helpMenuChosen (NamedActions::openManualItem);
    ASSERT_EQ (r.calls->alerts.size(), 1u);
    EXPECT_EQ (r.calls->alerts[0].text, juce::String ("The manual is not installed."));
    EXPECT_TRUE (r.calls->urls.empty());

    ASSERT_TRUE (installed.getParentDirectory().createDirectory());
    ASSERT_TRUE (installed.replaceWithText ("%PDF-1.5"));
    r.actions.helpMenuChosen (NamedActions::openManualItem);
    ASSERT_EQ (r.calls->urls.size(), 1u);
    EXPECT_EQ (juce::URL (r.calls->urls[0]).getLocalFile(), installed);
    // Still the alert from the first try: a manual that opens adds none.
    EXPECT_EQ (r.calls->alerts.size(), 1u);
}

TEST (PresetMenuLook, WhiteOnTranslucentBlack)
{
    PresetMenuLookAndFeel look;
    // The values are ARGB: alpha 0xab is 171 of 255, about two thirds opaque, over black here and
    // over mid grey two lines down. Both white entries are fully opaque.
    EXPECT_EQ (look.findColour (0x1000700), juce::Colour (0xab000000));
    EXPECT_EQ (look.findColour (0x1000600), juce::Colour (0xffffffff));
    EXPECT_EQ (look.findColour (0x1000900), juce::Colour (0xab7f7f7f));
    EXPECT_EQ (look.findColour (0x1000800), juce::Colour (0xffffffff));
}
