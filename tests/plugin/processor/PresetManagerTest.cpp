/*
 * Drives the preset code through a full Rig on a temporary folder tree and checks what reaches
 * parameters, undo history, menu, display and disk. Files that matter at start are written before
 * the Rig is built, because construction already loads the default preset. Requests for a dialog
 * or menu only leave a pending callback in rig.dialogs; the test then plays the user with
 * answerFile or answerMenu. Index 0 stands for slot A and 1 for slot B, and each slot has its own
 * preset path. engine->frames() counts fade frames, so an unchanged count shows that no load
 * reached the sound.
 */
#include "StateTestRig.h"
#include "processor/FileReplacer.h"

#include "MenuLines.h"

#include <sys/stat.h>

using namespace statetest;

namespace
{
// Compared with the alert as a whole, so a change of wording in the manager has to be repeated
// here.
const juce::String folderMissing = "Preset Folder not present! Please reinstall the plugin to properly create the preset folder! You may also need to restart your DAW or reinstantiate your plugins.";
const juce::String writeFailed = "Preset file could not be written. Please check if you have sufficient privileges to access the chosen folder!";

// Renders a freshly built menu as text: "2 a" is the item with id 2, "[Sub]" opens a submenu and
// "[/]" closes it. The path belonging to id n stands at index n - 1 of pathsOut.
juce::StringArray presetMenu (Rig& rig, juce::Array<juce::String>* pathsOut = nullptr)
{
    juce::PopupMenu menu;
    juce::Array<juce::String> paths;
    rig.presets().buildPresetMenu (menu, paths);
    if (pathsOut != nullptr)
        *pathsOut = paths;
    return tavrotest::describeMenu (menu);
}

// Returns the content with its line ends as they are on disk. The result of the load is not
// checked, so a file that cannot be read gives an empty string.
juce::String bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m.toString();
}
}

TEST (PresetManager, FactoryDefaultPresetIsLoadedAtConstruction)
{
    TempTree tree;
    // Has to exist before the Rig does, since nothing later in the test asks for a load.
    const auto file = tree.write ("Presets/Factory Presets/default.xml", presetDocument ({ { "gain", 3.0f }, { "size", 10.0f } }));

    Rig rig (tree.presets);
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 3.0f);
    EXPECT_FLOAT_EQ (rig.plain ("size"), 10.0f);
    EXPECT_EQ (rig.engine->frames(), 0); // the one load without the fade frame
    EXPECT_EQ (rig.presets().getCurrentPresetPath (0), file.getFullPathName());
    // Both slots carry the path although only A received the values; the last lines of the test
    // show B at the table defaults.
    EXPECT_EQ (rig.presets().getCurrentPresetPath (1), file.getFullPathName());
    ASSERT_NE (rig.presets().currentPresetFile, nullptr);
    EXPECT_EQ (*rig.presets().currentPresetFile, file);

    // Slot A holds one step per parameter; undoing them all gives the table defaults.
    EXPECT_EQ (rig.undoSteps (0), 24);
    // The steps belong to the slot that was loaded, so B's history stays empty.
    EXPECT_EQ (rig.undoSteps (1), 0);
    while (rig.state().undo())
        ;
    expectValues (rig, tableDefaults());

    // Slot B starts from the table defaults, not from the default preset.
    Rig fresh (tree.presets);
    // A second rig is used because the first has just had its history undone.
    fresh.state().switchSlot();
    expectValues (fresh, tableDefaults());
}

TEST (PresetManager, StartsQuietlyWithoutAUsableDefaultPreset)
{
    struct Case
    {
        const char* what;
        bool folder;
        const char* defaultText; // nullptr: no default.xml
    };
    juce::String big = presetDocument ({ { "gain", 2.0f } });
    // Spaces after the closing of a document are legal XML, so size is the only ground for
    // refusal. The padding alone is as long as the cap, and the document in front of it takes the
    // file over.
    big << juce::String::repeatedString (" ", (int) PresetManager::maxPresetFileSize);
    // Must outlive the table below, which keeps only the pointer from c_str().
    const std::string bigText = big.toStdString();
    const Case cases[] = {
        { "no preset folder", false, nullptr },
        { "folder without default preset", true, nullptr },
        { "default preset is not XML", true, "<drosvelaudiotavroPLUGINSETTINGS gain=\"2\"" },
        { "default preset of another product", true, "<otherPLUGINSETTINGS gain=\"2\"/>" },
        { "default preset over the size cap", true, bigText.c_str() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new tree per case, so no default.xml from an earlier case is found by a later one.
        TempTree tree;
        if (c.defaultText != nullptr)
            tree.write ("Presets/Factory Presets/default.xml", c.defaultText);
        Rig rig (c.folder ? tree.presets : tree.root.getChildFile ("nowhere"));
        expectValues (rig, tableDefaults());
        // Two states are kept apart here: without a folder presetFolder is null, while a bad or
        // absent default leaves the folder usable and only the current preset unset.
        EXPECT_EQ (rig.presets().presetFolder != nullptr, c.folder);
        EXPECT_EQ (rig.presets().currentPresetFile, nullptr);
        EXPECT_TRUE (rig.presets().getCurrentPresetPath (0).isEmpty());
        EXPECT_TRUE (rig.presets().getCurrentPresetPath (1).isEmpty());
        // A refused default leaves no history, where a loaded one gives 24 steps.
        EXPECT_EQ (rig.undoSteps (0), 0);
    }
}

TEST (PresetManager, EveryPresetActionWarnsWhenTheFolderIsMissing)
{
    // Built without a folder, which is what puts the manager in the warning state.
    Rig rig;
    const std::vector<std::function<void()>> actions = {
        [&] { rig.presets().savePreset(); },
        [&] { rig.presets().loadPreset(); },
        [&] { rig.presets().loadFromPresetList(); },
        [&] { rig.presets().loadAdjacentPreset (true); },
        [&] { rig.presets().loadAdjacentPreset (false); },
    };
    for (size_t i = 0; i < actions.size(); ++i)
    {
        actions[i]();
        // Alerts pile up over the loop, so i + 1 means exactly one new box per action. The check
        // is an ASSERT because back() on an empty list would be undefined.
        ASSERT_EQ (rig.dialogs->alerts.size(), i + 1);
        EXPECT_EQ (rig.dialogs->alerts.back().title, juce::String ("ALERT"));
        EXPECT_EQ (rig.dialogs->alerts.back().text, folderMissing);
    }
    // The warning replaces the dialog or menu: none of the five actions left a callback waiting.
    EXPECT_EQ (rig.dialogs->pendingFile, nullptr);
    EXPECT_EQ (rig.dialogs->pendingMenu, nullptr);
    EXPECT_EQ (rig.engine->frames(), 0);
}

TEST (PresetManager, SavedPresetLoadsBackWithCrlfLines)
{
    TempTree tree;
    Rig rig (tree.presets);
    const auto wanted = offDefaultValues();
    for (const auto& [name, value] : wanted)
        rig.automate (name, value);
    // Read back from the rig, so the later comparison uses what the parameters really hold and not
    // the numbers that were sent.
    const auto saved = rig.values();

    // Cleared first, so that finding it set after the answer proves that the save did it.
    rig.presets().presetDisplayDirty = false;
    rig.presets().savePreset();
    EXPECT_EQ (rig.dialogs->fileKind, PresetUserInterface::FileDialog::save);
    EXPECT_EQ (rig.dialogs->fileTitle, juce::String ("Save Preset"));
    EXPECT_EQ (rig.dialogs->fileStart, tree.presets);
    EXPECT_EQ (rig.dialogs->filePattern, juce::String ("*.xml"));
    const auto target = tree.presets.getChildFile ("mine.xml");
    // The request above only opened the dialog; the file is written when this answer arrives.
    rig.dialogs->answerFile (target);

    ASSERT_TRUE (target.existsAsFile());
    EXPECT_TRUE (rig.presets().presetDisplayDirty);
    EXPECT_EQ (rig.presets().getCurrentPresetPath (0), target.getFullPathName());
    const auto text = bytesOf (target);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // Taking out the CR LF pairs must leave no LF. For example "a\r\nb\n" would become "ab\n" and
    // give 2 instead of -1.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "a line end without CR";
    const auto e = juce::parseXML (target);
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getTagName(), settingsTag);
    // One attribute per parameter and nothing more, so the path or name of a preset does not
    // travel inside its own file.
    EXPECT_EQ (e->getNumAttributes(), 24);
    EXPECT_FALSE (e->hasAttribute ("preset"));
    EXPECT_TRUE (tree.presets.findChildFiles (juce::File::findFiles, false, "*").size() == 1) << "a temporary file was left";

    // Moves the parameters away first; otherwise the comparison after loading would pass even if
    // the load did nothing.
    for (const auto& [name, value] : wanted)
        rig.automate (name, rig.param (name).minValue);
    rig.presets().loadPreset();
    EXPECT_EQ (rig.dialogs->fileKind, PresetUserInterface::FileDialog::load);
    EXPECT_EQ (rig.dialogs->fileTitle, juce::String ("Load Preset"));
    rig.dialogs->answerFile (target);
    expectValues (rig, saved);
    // The load accounts for the single fade frame; the save before it added none.
    EXPECT_EQ (rig.engine->frames(), 1);
}

TEST (PresetManager, CancelledDialogsAndADismissedMenuChangeNothing)
{
    TempTree tree;
    // Gives the menu a real item, so that dismissing it differs from having nothing to choose.
    tree.write ("Presets/a.xml", presetDocument ({ { "gain", 7.0f } }));
    Rig rig (tree.presets);
    rig.automate ("gain", -2.0f);
    rig.presets().presetDisplayDirty = false;

    rig.presets().savePreset();
    // An empty File is the answer of a cancelled file dialog and must not be taken for a path.
    rig.dialogs->answerFile ({});
    rig.presets().loadPreset();
    rig.dialogs->answerFile ({});
    rig.presets().loadFromPresetList();
    // A JUCE popup menu reports 0 when it is dismissed, which is why item ids start at 1.
    rig.dialogs->answerMenu (0);

    EXPECT_FLOAT_EQ (rig.plain ("gain"), -2.0f);
    EXPECT_EQ (rig.engine->frames(), 0);
    EXPECT_FALSE (rig.presets().presetDisplayDirty);
    EXPECT_TRUE (rig.presets().getCurrentPresetPath (0).isEmpty());
    EXPECT_EQ (tree.presets.findChildFiles (juce::File::findFiles, false, "*").size(), 1);
    EXPECT_TRUE (rig.dialogs->alerts.empty());
}

TEST (PresetManager, SavingReplacesAnExistingFileWhole)
{
    TempTree tree;
    // 18000 characters, so writing over the start of the file without shortening it would leave
    // old text after the new document.
    const auto target = tree.write ("Presets/mine.xml", juce::String::repeatedString ("old text ", 2000));
    Rig rig (tree.presets);
    rig.automate ("gain", 1.5f);
    ASSERT_TRUE (rig.presets().savePresetTo (target));

    const auto e = juce::parseXML (target);
    ASSERT_NE (e, nullptr);
    EXPECT_FLOAT_EQ ((float) e->getDoubleAttribute ("gain"), 1.5f);
    EXPECT_FALSE (bytesOf (target).contains ("old text"));
    EXPECT_EQ (tree.presets.findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}

TEST (PresetManager, AFailedSaveLeavesTheOldFileInPlace)
{
    TempTree tree;
    const auto target = tree.write ("Presets/mine.xml", "old content");
    // The length 11 leaves out the terminating zero of the literal.
    const juce::MemoryBlock data ("new content", 11);

    // At the moment the new file takes the old one's place, the old file is still whole and the
    // new one is complete on disk.
    bool sawBoth = false;
    // The third argument replaces the step that moves the finished file into place, which lets the
    // test look at both files just before the swap.
    EXPECT_TRUE (FileReplacer::replaceWith (target, data, [&] (const juce::File& written, const juce::File& to)
    {
        sawBoth = bytesOf (to) == "old content" && bytesOf (written) == "new content";
        // Does the real move after looking; returning false here would count as a failed attempt.
        return FileReplacer::renameOver (written, to);
    }));
    EXPECT_TRUE (sawBoth);
    EXPECT_EQ (bytesOf (target), juce::String ("new content"));

    // A move that keeps failing leaves the old file and no temporary file behind.
    int attempts = 0;
    EXPECT_FALSE (FileReplacer::replaceWith (target, juce::MemoryBlock ("newer", 5),
                                                     [&] (const juce::File&, const juce::File&) { ++attempts; return false; }));
    // A failing move is tried five times before replaceWith gives up and reports false.
    EXPECT_EQ (attempts, 5);
    EXPECT_EQ (bytesOf (target), juce::String ("new content"));
    EXPECT_EQ (tree.presets.findChildFiles (juce::File::findFiles, false, "*").size(), 1);

    // Through the manager: the write-failure box, and nothing else changes.
    Rig rig (tree.presets);
    rig.presets().presetDisplayDirty = false;
    // The parent folder does not exist and the save does not create it, so the write fails before
    // there is anything to move.
    EXPECT_FALSE (rig.presets().savePresetTo (tree.presets.getChildFile ("no such folder/x.xml")));
    ASSERT_EQ (rig.dialogs->alerts.size(), 1u);
    EXPECT_EQ (rig.dialogs->alerts[0].title, juce::String ("ALERT"));
    EXPECT_EQ (rig.dialogs->alerts[0].text, writeFailed);
    EXPECT_TRUE (rig.presets().getCurrentPresetPath (0).isEmpty());
    EXPECT_FALSE (rig.presets().presetDisplayDirty);
}

TEST (PresetManager, MenuIdsOrderAndCopyItem)
{
    TempTree tree;
    const auto preset = presetDocument ({});
    tree.write ("Presets/Factory Presets/default.xml", preset);
    tree.write ("Presets/Factory Presets/a.xml", presetDocument ({ { "gain", 4.0f } }));
    tree.write ("Presets/b.xml", presetDocument ({ { "gain", 5.0f } }));
    tree.write ("Presets/notes.txt", "not a preset");

    Rig rig (tree.presets);
    juce::Array<juce::String> paths;
    const auto lines = presetMenu (rig, &paths);
    // Subfolders come before files, and a subfolder takes an id after its contents: a is 2,
    // default is 3, the folder itself uses 4, so b is 5. The text file gets neither a line nor an
    // id.
    const juce::StringArray expected { "1 Copy from B", "-", "[Factory Presets]", "2 a", "3 default", "[/]", "5 b" };
    EXPECT_EQ (lines, expected) << lines.joinIntoString (" | ");
    ASSERT_EQ (paths.size(), 5); // item 1, a, default, the subfolder, b
    EXPECT_EQ (paths[3], tree.presets.getChildFile ("Factory Presets").getFullPathName());

    // A chosen id loads its file with the fade frame.
    rig.presets().loadFromPresetList();
    rig.dialogs->answerMenu (5);
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 5.0f);
    EXPECT_EQ (rig.presets().getCurrentPresetPath (0), tree.presets.getChildFile ("b.xml").getFullPathName());
    // Only the menu choice is counted, as the default preset loaded at construction adds no frame.
    EXPECT_EQ (rig.engine->frames(), 1);

    // In slot B item 1 copies from A.
    rig.state().switchSlot();
    EXPECT_EQ (presetMenu (rig)[0], juce::String ("1 Copy from A"));
    rig.presets().loadFromPresetList();
    rig.dialogs->answerMenu (1);
    // B began at the table defaults, so the 5.0 that b.xml put into A has arrived here by the
    // copy.
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 5.0f);

    TempTree empty;
    Rig bare (empty.presets);
    // The copy item and its separator stay even when there is no preset to list.
    EXPECT_EQ (presetMenu (bare), (juce::StringArray { "1 Copy from B", "-" }));
}

TEST (PresetManager, MenuListsNamesInTheSameOrderEverywhere)
{
    TempTree tree;
    const auto preset = presetDocument ({});
    // Upper and lower case are mixed on purpose: by character code "Bravo" would come before
    // "alpha", while the expected order ignores case.
    for (const char* name : { "delta", "Bravo", "alpha", "Charlie", "echo", "Foxtrot", "golf", "Hotel" })
    {
        tree.write (juce::String ("Presets/") + name + ".xml", preset);
        // The folder needs a preset inside, and its name ends in " folder" to tell it from the
        // file of the same name.
        tree.write (juce::String ("Presets/") + name + " folder/x.xml", preset);
    }
    tree.write ("Presets/a.xml", preset);
    tree.write ("Presets/B.xml", preset);

    Rig rig (tree.presets);
    juce::PopupMenu menu;
    juce::Array<juce::String> paths;
    rig.presets().buildPresetMenu (menu, paths);
    juce::StringArray names;
    // The iterator does not enter submenus unless asked to, so the x inside each folder is not
    // collected. Separators and the copy item, id 1, are left out.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator && it.getItem().itemID != 1)
            names.add (it.getItem().text);

    const juce::StringArray expected { "alpha folder", "Bravo folder", "Charlie folder", "delta folder", "echo folder",
                                       "Foxtrot folder", "golf folder", "Hotel folder",
                                       "a", "alpha", "B", "Bravo", "Charlie", "delta", "echo", "Foxtrot", "golf", "Hotel" };
    EXPECT_EQ (names, expected) << names.joinIntoString (" | ");

    // Next and previous walk the same order, wrapping at both ends.
    Rig browse (tree.presets);
    EXPECT_TRUE (browse.presets().loadAdjacentPreset (true)); // no current preset: the first file
    juce::String shown;
    juce::StringArray walked;
    // There are ten files directly in the folder, so the eleventh name must be the first again.
    // Presets in subfolders are not visited.
    for (int i = 0; i < 11; ++i)
    {
        // Read before stepping on, so the name recorded is the one loaded by the previous step.
        // The loop therefore ends one load further, on "alpha".
        ASSERT_TRUE (browse.presets().refreshPresetDisplay (shown));
        walked.add (shown);
        browse.presets().loadAdjacentPreset (true);
    }
    EXPECT_EQ (walked, (juce::StringArray { "a", "alpha", "B", "Bravo", "Charlie", "delta", "echo", "Foxtrot", "golf", "Hotel", "a" }));
    // Browsing starts from the preset the display shows.
    ASSERT_TRUE (browse.presets().refreshPresetDisplay (shown));
    EXPECT_EQ (shown, juce::String ("alpha"));
    browse.presets().loadAdjacentPreset (false);
    ASSERT_TRUE (browse.presets().refreshPresetDisplay (shown));
    EXPECT_EQ (shown, juce::String ("a"));
    // A step back from the first file wraps to the last.
    browse.presets().loadAdjacentPreset (false);
    ASSERT_TRUE (browse.presets().refreshPresetDisplay (shown));
    EXPECT_EQ (shown, juce::String ("Hotel"));
}

TEST (PresetManager, MenuEndsAtFolderCyclesMadeWithLinks)
{
    TempTree tree;
    const auto preset = presetDocument ({});
    tree.write ("Presets/Sub/x.xml", preset);
    tree.write ("Presets/top.xml", preset);
    // One link back to the top: without a guard the menu would nest until the system refuses
    // to resolve the path any further.
    tree.presets.createSymbolicLink (tree.presets.getChildFile ("Sub/back"), true);

    Rig rig (tree.presets);
    const auto lines = presetMenu (rig);
    // Every real folder once; links back into the tree add nothing.
    const juce::StringArray expected { "1 Copy from B", "-", "[Sub]", "2 x", "[/]", "4 top" };
    EXPECT_EQ (lines, expected) << lines.joinIntoString (" | ");
}

TEST (PresetManager, APresetThatCannotBeReadChangesNothing)
{
    TempTree tree;
    juce::String big = presetDocument ({ { "gain", 9.0f } });
    big << juce::String::repeatedString (" ", (int) PresetManager::maxPresetFileSize);
    const auto fifo = tree.presets.getChildFile ("fifo.xml");
    // Opening a FIFO for reading normally waits for a writer, and there is none here. The load has
    // to refuse it by its file type, or the test would hang.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    // Reading this device never reaches an end, so its content cannot be what decides the refusal.
    juce::File ("/dev/zero").createSymbolicLink (tree.presets.getChildFile ("zero.xml"), true);

    // A juce::File is only a path, so entries may name things that are created later or not at
    // all. The documents are written while the table is being filled.
    const std::pair<const char*, juce::File> cases[] = {
        { "not XML", tree.write ("Presets/broken.xml", "this is not xml") },
        { "cut off inside its element", tree.write ("Presets/cut.xml", presetDocument ({ { "gain", 9.0f } }).substring (0, 120)) },
        { "another element", tree.write ("Presets/other.xml", settingsDocument ({ { "gain", "9" } }, "somethingElse")) },
        { "empty", tree.write ("Presets/empty.xml", "") },
        { "an entity that names itself", tree.write ("Presets/entity.xml",
            "<!DOCTYPE d [<!ENTITY a \"x&a;\">]><drosvelaudiotavroPLUGINSETTINGS gain=\"&a;\"/>") },
        { "over the size cap", tree.write ("Presets/big.xml", big) },
        { "a folder", tree.presets.getChildFile ("folder.xml") },
        { "missing", tree.presets.getChildFile ("missing.xml") },
        { "a FIFO", fifo },
        { "a device", tree.presets.getChildFile ("zero.xml") },
    };
    // Has the .xml ending of a preset but is a directory, so the name alone must not be enough.
    tree.presets.getChildFile ("folder.xml").createDirectory();

    const auto good = tree.write ("Presets/good.xml", presetDocument ({ { "gain", 2.0f } }));
    Rig rig (tree.presets);
    // A successful load first, so there are values, a history and a path that a failed load could
    // disturb.
    ASSERT_TRUE (rig.presets().loadPresetFrom (good));
    const auto before = rig.values();
    const int steps = rig.undoSteps (0);
    const int frames = rig.engine->frames();

    for (const auto& [what, file] : cases)
    {
        SCOPED_TRACE (what);
        rig.presets().presetDisplayDirty = false;
        EXPECT_FALSE (rig.presets().loadPresetFrom (file));
        expectValues (rig, before);
        // An unchanged count means the file is judged before the fade begins, so a bad preset is
        // not heard as a gap.
        EXPECT_EQ (rig.engine->frames(), frames);
        EXPECT_EQ (rig.undoSteps (0), steps);
        EXPECT_FALSE (rig.presets().presetDisplayDirty);
        EXPECT_EQ (rig.presets().getCurrentPresetPath (0), good.getFullPathName());
    }
}

TEST (PresetManager, PresetsOutsideTheFolderAndPathsPerSlot)
{
    TempTree tree;
    // Lies beside the preset folder, not below it.
    const auto outside = tree.write ("mine/far.xml", presetDocument ({ { "gain", -5.0f } }));
    Rig rig (tree.presets);

    rig.presets().loadPreset();
    rig.dialogs->answerFile (outside);
    EXPECT_FLOAT_EQ (rig.plain ("gain"), -5.0f);
    EXPECT_EQ (rig.presets().getCurrentPresetPath (0), outside.getFullPathName());

    // A save in B leaves A's path alone.
    rig.state().switchSlot();
    const auto inB = tree.presets.getChildFile ("b.xml");
    // Saves while B is current, so the path is recorded under index 1.
    ASSERT_TRUE (rig.presets().savePresetTo (inB));
    EXPECT_EQ (rig.presets().getCurrentPresetPath (1), inB.getFullPathName());
    EXPECT_EQ (rig.presets().getCurrentPresetPath (0), outside.getFullPathName());

    // The display follows the current slot.
    juce::String shown;
    ASSERT_TRUE (rig.presets().refreshPresetDisplay (shown));
    EXPECT_EQ (shown, juce::String ("b"));
    // The display reports a change once; with nothing new since the last call it returns false.
    EXPECT_FALSE (rig.presets().refreshPresetDisplay (shown));
    rig.state().switchSlot();
    ASSERT_TRUE (rig.presets().refreshPresetDisplay (shown));
    EXPECT_EQ (shown, juce::String ("far"));

    // Next from a preset outside the folder steps through that outside folder.
    tree.write ("mine/near.xml", presetDocument ({ { "gain", 1.0f } }));
    // near.xml was written after far.xml had been loaded and is still found, so the folder is
    // listed at the time of the step. After "far" comes "near".
    ASSERT_TRUE (rig.presets().loadAdjacentPreset (true));
    EXPECT_FLOAT_EQ (rig.plain ("gain"), 1.0f);
}

TEST (PresetManager, AnswersArrivingAfterThePluginIsGoneDoNothing)
{
    TempTree tree;
    const auto file = tree.write ("Presets/a.xml", presetDocument ({ { "gain", 4.0f } }));
    auto rig = std::make_unique<Rig> (tree.presets);
    // Kept apart from the rig, so the dialogs can still be reached after the rig is destroyed.
    auto dialogs = rig->dialogs;

    rig->presets().loadPreset();
    // Copied at once, because the save request below puts its own callback into the same
    // pendingFile.
    auto fileAnswer = dialogs->pendingFile;
    rig->presets().savePreset();
    auto saveAnswer = dialogs->pendingFile;
    rig->presets().loadFromPresetList();
    auto menuAnswer = dialogs->pendingMenu;
    // Destroys the manager while three answers are still outstanding.
    rig.reset();

    // From here the callbacks run without a manager. They have to notice that it is gone before
    // using it; a late save would also show as a file on disk.
    fileAnswer (file);
    saveAnswer (tree.presets.getChildFile ("late.xml"));
    menuAnswer (2);
    EXPECT_FALSE (tree.presets.getChildFile ("late.xml").exists());
}

TEST (PresetManager, ListenerEntryRunsTheNamedOperations)
{
    TempTree tree;
    Rig rig (tree.presets);
    ParamStructType record;
    record.elementName = "save preset";
    // The operation is picked by elementName alone, so one record can be reused with a new name.
    // The requests stay unanswered, as only the kind of dialog matters here.
    rig.presets().receive (&record);
    EXPECT_EQ (rig.dialogs->fileKind, PresetUserInterface::FileDialog::save);
    record.elementName = "load preset";
    rig.presets().receive (&record);
    EXPECT_EQ (rig.dialogs->fileKind, PresetUserInterface::FileDialog::load);
    record.elementName = "presetDisplay";
    rig.presets().receive (&record);
    EXPECT_NE (rig.dialogs->pendingMenu, nullptr);
}
