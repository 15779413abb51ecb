/*
 * Reads, writes and lists preset files for a processor, and answers the editor's save, load and
 * menu requests that arrive through receive. Dialog, menu and stepping choices all end in
 * loadPresetFrom, which parses and checks the file before any parameter changes. Each of the two
 * A/B slots has its own entry in currentPresetPaths, used under the processor's state lock once
 * construction is over. currentPresetFile, the starting point for stepping, does not move with a
 * load; it follows when refreshPresetDisplay consumes the display flag. Dialogs answer through
 * callbacks that may run late, so those hold the manager weakly.
 */
#include "processor/PresetManager.h"

#include "processor/ElementNames.h"
#include "processor/FileReplacer.h"
#include "processor/PluginProcessorCommons.h"
#include "processor/StateManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const alertTitle = "ALERT";
const char* const writeFailedText = "Preset file could not be written. Please check if you have sufficient privileges to access the chosen folder!";
const char* const folderMissingText = "Preset Folder not present! Please reinstall the plugin to properly create the preset folder! You may also need to restart your DAW or reinstantiate your plugins.";

// The path with every link resolved, or empty when it does not exist.
juce::String realPath (const juce::String& path)
{
    // Given a null buffer, realpath allocates the result itself, so it has to be freed here once
    // it has been copied into the string.
    char* resolved = ::realpath (path.toRawUTF8(), nullptr);
    if (resolved == nullptr)
        return {};
    juce::String result = juce::String::fromUTF8 (resolved);
    std::free (resolved);
    return result;
}

// stat follows links, so a link to a regular file counts as one, while a folder or device named
// like a preset does not.
bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

void sortByName (juce::Array<juce::File>& files)
{
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return PresetManager::compareNames (a.getFileName(), b.getFileName()) < 0;
    });
}

// While no editor lends its dialogs: nothing is shown, every question is cancelled.
struct NoUserInterface : PresetUserInterface
{
    void chooseFile (FileDialog, const juce::String&, const juce::File&, const juce::String&,
                     std::function<void (const juce::File&)> onChosen) override
    {
        // The answer comes before chooseFile returns, and an empty File means cancelled, which the
        // save and load callbacks ignore.
        if (onChosen != nullptr)
            onChosen (juce::File());
    }
    void showMenu (const juce::PopupMenu&, std::function<void (int)> onChosen) override
    {
        if (onChosen != nullptr)
            onChosen (0);
    }
    void showAlert (const juce::String&, const juce::String&) override {}
};

// It holds no state, so one object can serve the managers of several plug-in instances at once.
NoUserInterface noUserInterface;
}

// Without an existing folder presetFolder stays null, and the save, load, menu and stepping
// methods test for that and show an alert instead of working. With one, the factory default is
// loaded directly rather than through loadPresetFrom, so there is no mute and no wait for a fade.
PresetManager::PresetManager (PluginProcessorCommons* owner, const juce::File& presetFolderPath)
    : processor (owner),
      userInterface (&noUserInterface)
{
    if (presetFolderPath == juce::File() || ! presetFolderPath.isDirectory())
        return;
    presetFolder = std::make_unique<juce::File> (presetFolderPath);

    const auto defaultPreset = presetFolderPath.getChildFile ("Factory Presets").getChildFile ("default.xml");
    auto element = readPresetDocument (defaultPreset);
    // A default preset that cannot be read is not shown as the current preset either.
    if (! processor->isSettingsElement (element.get()))
        return;

    currentPresetFile = std::make_unique<juce::File> (defaultPreset);
    // Both slots start from the default preset, whichever one is current.
    currentPresetPaths[0] = currentPresetPaths[1] = defaultPreset.getFullPathName();
    processor->loadFromPresetData (element.get());
}

PresetManager::~PresetManager() = default;

// Drops the dialogs only if they are the ones in use, so an editor that closes late does not cut
// off the dialogs another editor has lent since.
void PresetManager::detachDialogs (PresetUserInterface& dialogs) noexcept
{
    if (userInterface == &dialogs)
        userInterface = &noUserInterface;
}

void PresetManager::alertPresetFolderDoesNotExist()
{
    userInterface->showAlert (alertTitle, folderMissingText);
}

void PresetManager::savePreset()
{
    if (presetFolder == nullptr)
    {
        alertPresetFolderDoesNotExist();
        return;
    }

    juce::WeakReference<PresetManager> self (this);
    userInterface->chooseFile (PresetUserInterface::FileDialog::save, "Save Preset", *presetFolder, "*.xml",
                               [self] (const juce::File& chosen)
    {
        if (self != nullptr && chosen != juce::File())
            self->savePresetTo (chosen);
    });
}

// Takes the state lock twice, once to snapshot the parameters and once to record the path, and
// leaves it free during the file write so that slow storage does not hold up host state calls.
bool PresetManager::savePresetTo (const juce::File& target)
{
    std::unique_ptr<juce::XmlElement> element;
    {
        const juce::ScopedLock lock (processor->getStateLock());
        element = processor->createSettingsElement (false);
    }

    juce::MemoryOutputStream text;
    element->writeTo (text, juce::XmlElement::TextFormat());

    if (! FileReplacer::replaceWith (target, text.getMemoryBlock()))
    {
        userInterface->showAlert (alertTitle, writeFailedText);
        return false;
    }

    // This must come after the write, because setCurrentPresetPath ignores a file that does not
    // exist. The lock also covers the flag, so a refresh cannot clear it between the two steps;
    // setCurrentPresetPath taking the lock again is fine, as juce::CriticalSection is re-entrant.
    const juce::ScopedLock lock (processor->getStateLock());
    setCurrentPresetPath (target.getFullPathName());
    presetDisplayDirty = true;
    return true;
}

void PresetManager::loadPreset()
{
    if (presetFolder == nullptr)
    {
        alertPresetFolderDoesNotExist();
        return;
    }

    juce::WeakReference<PresetManager> self (this);
    userInterface->chooseFile (PresetUserInterface::FileDialog::load, "Load Preset", *presetFolder, "*.xml",
                               [self] (const juce::File& chosen)
    {
        if (self != nullptr && chosen != juce::File())
            self->loadPresetFrom (chosen);
    });
}

// Returns false for an unreadable or foreign file. The parsing is done before the lock is taken,
// while the lock is held through runMuted, including its wait for the fade. The display flag is
// not set here because runMuted raises it.
bool PresetManager::loadPresetFrom (const juce::File& file)
{
    // Read and check first: a file that is not a settings document changes nothing at all.
    auto element = readPresetDocument (file);
    if (! processor->isSettingsElement (element.get()))
        return false;

    const juce::ScopedLock lock (processor->getStateLock());
    processor->runMuted ([&]
    {
        setCurrentPresetPath (file.getFullPathName());
        processor->loadFromPresetData (element.get());
    });
    return true;
}

// A relative path or a missing file leaves the slot's old path in place without any report. The
// path goes to the slot that is current at the time of the call, or to slot 0 while there is no
// state manager.
void PresetManager::setCurrentPresetPath (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return;
    const juce::File file (path);
    if (! file.existsAsFile())
        return;

    const juce::ScopedLock lock (processor->getStateLock());
    const int slot = processor->getStateManager() != nullptr ? processor->getStateManager()->getCurrentSlot() : 0;
    currentPresetPaths[slot] = path;
}

juce::String PresetManager::getCurrentPresetPath (int slot) const
{
    const juce::ScopedLock lock (processor->getStateLock());
    return slot == 0 || slot == 1 ? currentPresetPaths[slot] : juce::String();
}

// Meant to be polled: the flag is tested before the lock is taken, so a call with nothing new
// costs no locking. It returns true once per raised flag, and nameToShow is untouched when it
// returns false. A slot without an absolute path gives an empty File and so an empty name.
bool PresetManager::refreshPresetDisplay (juce::String& nameToShow)
{
    if (! presetDisplayDirty.load())
        return false;

    const juce::ScopedLock lock (processor->getStateLock());
    const int slot = processor->getStateManager() != nullptr ? processor->getStateManager()->getCurrentSlot() : 0;
    const auto& path = currentPresetPaths[slot];
    currentPresetFile = std::make_unique<juce::File> (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    // Cleared under the same lock that guards the path, so a change made under that lock after
    // this point raises the flag again and is not lost.
    presetDisplayDirty = false;
    nameToShow = currentPresetFile->getFileNameWithoutExtension();
    return true;
}

void PresetManager::receive (ParamStructType* record)
{
    if (record == nullptr)
        return;
    if (record->elementName == ElementNames::savePreset)
        savePreset();
    if (record->elementName == ElementNames::loadPreset)
        loadPreset();
    if (record->elementName == ElementNames::presetName)
        loadFromPresetList();
}

// Fills paths in step with the item ids: the entry for id n is at index n - 1. The blank entry
// takes index 0, so the first preset path lands at index 1, and the lookup holds only if
// firstPresetItemId is 2.
void PresetManager::buildPresetMenu (juce::PopupMenu& menu, juce::Array<juce::String>& paths)
{
    const bool inB = processor->getStateManager() != nullptr && processor->getStateManager()->getCurrentSlot() == 1;
    menu.addItem (copyItemId, inB ? "Copy from A" : "Copy from B", true, false);
    menu.addSeparator();

    paths.clear();
    paths.add ({});
    if (presetFolder == nullptr)
        return;
    int nextId = firstPresetItemId;
    fillPresetMenu (&menu, *presetFolder, paths, nextId);
}

void PresetManager::loadFromPresetList()
{
    if (presetFolder == nullptr)
    {
        alertPresetFolderDoesNotExist();
        return;
    }

    juce::PopupMenu menu;
    juce::Array<juce::String> paths;
    buildPresetMenu (menu, paths);

    juce::WeakReference<PresetManager> self (this);
    // The list is captured by copy, because the menu may answer after this function has returned,
    // and the ids refer to the folders as they were when the menu was built.
    userInterface->showMenu (menu, [self, paths] (int id)
    {
        if (self != nullptr)
            self->loadPresetListChoice (id, paths);
    });
}

// An id of 0, from a dismissed menu, is below firstPresetItemId and loads nothing. The bounds and
// absolute path tests keep out ids that have no usable entry.
void PresetManager::loadPresetListChoice (int id, const juce::Array<juce::String>& paths)
{
    if (id == copyItemId)
    {
        if (processor->getStateManager() != nullptr)
            processor->getStateManager()->copyFromOtherSlot();
    }
    else if (id >= firstPresetItemId && id - 1 < paths.size() && juce::File::isAbsolutePath (paths[id - 1]))
    {
        loadPresetFrom (juce::File (paths[id - 1]));
    }
}

void PresetManager::fillPresetMenu (juce::PopupMenu* menu, juce::File& folder, juce::Array<juce::String>& paths, int& nextId)
{
    if (menu == nullptr)
        return;
    // The root goes in first, so a link inside the tree that points back to it is skipped as well.
    std::set<juce::String> visited;
    const auto root = realPath (folder.getFullPathName());
    if (root.isNotEmpty())
        visited.insert (root);
    fillPresetMenu (*menu, folder, paths, nextId, visited);
}

// Adds subfolders before files, depth first, with paths and nextId advancing together. A subfolder
// x holding a.xml, next to a file b.xml, gives a id 2 at index 1, x the unused id 3 at index 2,
// and b id 4 at index 3.
void PresetManager::fillPresetMenu (juce::PopupMenu& menu, const juce::File& folder, juce::Array<juce::String>& paths,
                                    int& nextId, std::set<juce::String>& visited)
{
    auto subfolders = folder.findChildFiles (juce::File::findDirectories, false, "*");
    sortByName (subfolders);
    for (const auto& sub : subfolders)
    {
        // Each real folder is listed once, so links that lead back up the tree end here.
        const auto real = realPath (sub.getFullPathName());
        if (real.isEmpty() || ! visited.insert (real).second)
            continue;

        juce::PopupMenu subMenu;
        fillPresetMenu (subMenu, sub, paths, nextId, visited);
        // The folder itself cannot be chosen, yet it uses up one path and one id; dropping just
        // one of the two would make the items after it load the wrong file.
        paths.add (sub.getFullPathName());
        ++nextId;
        menu.addSubMenu (sub.getFileName(), subMenu, true);
    }

    for (const auto& file : listPresetFiles (folder))
    {
        paths.add (file.getFullPathName());
        menu.addItem (nextId, file.getFileNameWithoutExtension(), true, false);
        ++nextId;
    }
}

// Shared by the menu and by loadAdjacentPreset, so stepping follows the order the menu shows
// within a folder.
juce::Array<juce::File> PresetManager::listPresetFiles (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.xml");
    files.removeIf ([] (const juce::File& f) { return ! isRegularFile (f); });
    sortByName (files);
    return files;
}

// Compares with a-z folded to upper case and falls back to the exact comparison on a tie, so names
// that differ only in case still have a fixed order: "Bass" comes before "bass". Folding upwards
// puts "_" (95) after the letters (65 to 90), so "ab" sorts before "a_". A name that is the start
// of another comes first, since its terminating 0 is the smaller value.
int PresetManager::compareNames (const juce::String& a, const juce::String& b)
{
    // Only ASCII letters are folded, so the order is the same whatever the process locale.
    auto fold = [] (juce::juce_wchar c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; };
    auto pa = a.getCharPointer();
    auto pb = b.getCharPointer();
    for (;;)
    {
        const auto ca = fold (pa.getAndAdvance());
        const auto cb = fold (pb.getAndAdvance());
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            break;
    }
    return a.compare (b);
}

// Steps within the folder of the current preset, which may lie outside the preset folder, and uses
// the preset folder when there is no current file. Two steps in a row move two places only if
// refreshPresetDisplay has run in between, because that is what moves currentPresetFile.
bool PresetManager::loadAdjacentPreset (bool next)
{
    if (presetFolder == nullptr)
    {
        alertPresetFolderDoesNotExist();
        return false;
    }

    juce::File folder = *presetFolder;
    juce::String name;
    if (currentPresetFile != nullptr && currentPresetFile->getFullPathName().isNotEmpty())
    {
        folder = currentPresetFile->getParentDirectory();
        name = currentPresetFile->getFileNameWithoutExtension();
    }

    const auto files = listPresetFiles (folder);
    if (files.isEmpty())
        return false;

    int position = -1;
    for (int i = 0; i < files.size() && position < 0; ++i)
        if (files.getReference (i).getFileNameWithoutExtension() == name)
            position = i;

    // A current name that is not in the list gives the first file in either direction. Otherwise
    // the step wraps: with 3 files, previous from position 0 is (0 + 2) % 3 = 2, and next from 2
    // is 0. Adding the size keeps the left side of % from going negative.
    int chosen = 0;
    if (position >= 0)
        chosen = next ? (position + 1) % files.size() : (position + files.size() - 1) % files.size();
    return loadPresetFrom (files.getReference (chosen));
}

std::unique_ptr<juce::XmlElement> PresetManager::readPresetDocument (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return nullptr;

    // Look before opening so that devices and FIFOs are never opened; then check the opened file
    // is the one looked at.
    struct stat before {};
    if (::stat (path.toRawUTF8(), &before) != 0 || ! S_ISREG (before.st_mode) || before.st_size > maxPresetFileSize)
        return nullptr;

    // O_NONBLOCK keeps the open from hanging if the path has become a FIFO since the stat. The
    // device and inode comparison below then refuses a file that was swapped in.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;

    juce::MemoryBlock data;
    struct stat opened {};
    bool ok = ::fstat (fd, &opened) == 0 && S_ISREG (opened.st_mode) && opened.st_dev == before.st_dev
              && opened.st_ino == before.st_ino && opened.st_size <= maxPresetFileSize;
    if (ok)
    {
        // Room for what the file holds and one byte more, which tells a file that grew meanwhile.
        data.setSize ((size_t) opened.st_size + 1);
        // A file of 1000 bytes gets a buffer of 1001: reading 1000 and then end of file is
        // accepted, while a total of 1001 means it grew and is refused. read may deliver less than
        // asked or be interrupted by a signal, hence the loop and the EINTR retry.
        size_t total = 0;
        while (total < data.getSize())
        {
            const auto n = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                ok = n == 0;
                break;
            }
            total += (size_t) n;
        }
        ok = ok && total <= (size_t) opened.st_size;
        // Cuts off the spare byte, so the parser sees just what was read.
        data.setSize (total);
    }
    ::close (fd);
    if (! ok)
        return nullptr;

    // Parsed from text, so the document cannot pull in other files through external entities.
    return parseDocument (juce::String::createStringFromData (data.getData(), (int) data.getSize()));
}

// Returns null for empty, cut or malformed text. Trailing white space is trimmed for the test, so
// a file that ends in a newline passes.
std::unique_ptr<juce::XmlElement> PresetManager::parseDocument (const juce::String& text)
{
    // A complete document ends with the '>' of its element; a cut one ends inside it.
    if (! text.trimEnd().endsWithChar ('>'))
        return nullptr;
    // JUCE's reader expands a document type's entities and descends into child elements by
    // recursion, so an entity that names itself or a deep nest of elements from a project file
    // would run it off the stack. Settings are only the document element's attributes: no
    // document type is accepted and no child element is read.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;
    juce::XmlDocument document (text);
    return document.getDocumentElement (true);
}

// Turns a stored reference into a file inside folder, or an empty File. With folder "/P", the
// value "\Bank\a.xml" becomes "/P/Bank/a.xml". Only a whole ".." segment is refused, so a name
// such as "a..b.xml" is allowed.
juce::File PresetManager::resolvePresetReference (const juce::File& folder, const juce::String& value)
{
    const auto relative = value.replaceCharacter ('\\', '/');
    if (relative.isEmpty() || folder == juce::File())
        return {};

    juce::StringArray segments;
    segments.addTokens (relative, "/", {});
    if (segments.contains (".."))
        return {};

    // The value brings its own leading "/"; it is appended to the folder's path as it stands.
    const auto candidate = folder.getFullPathName() + relative;
    if (! juce::File::isAbsolutePath (candidate))
        return {};

    // Links are resolved on both sides before comparing, so a link inside the folder that leads
    // out of it is refused. The added "/" keeps "/P2/a.xml" from passing as part of "/P", and
    // trimming first avoids a double slash when the folder is the root.
    const auto realFolder = realPath (folder.getFullPathName());
    const auto realFile = realPath (candidate);
    if (realFolder.isEmpty() || realFile.isEmpty() || ! realFile.startsWith (realFolder.trimCharactersAtEnd ("/") + "/"))
        return {};

    struct stat info {};
    if (::stat (realFile.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size > maxPresetFileSize)
        return {};
    // The path is returned as composed, not as resolved, so it keeps the spelling of folder that
    // the caller passed in.
    return juce::File (candidate);
}
