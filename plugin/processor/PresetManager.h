#pragma once

#include "processor/Listener.h"
#include "processor/ParamStructType.h"
#include "processor/PresetUserInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>

class PluginProcessorCommons;

// Preset files: the preset folder, the factory default preset, the preset last loaded or saved in
// each A/B slot, and the flag that tells the editor to show the preset name again.
//
// Message thread, except that a host state call may load a preset from the host's thread; both
// hold the processor's state lock for the change itself, never while a dialog or menu is open.
class PresetManager : public Listener<ParamStructType>
{
public:
    // The preset menu's first item copies the other A/B slot; the presets follow from the next id.
    static constexpr int copyItemId = 1;
    static constexpr int firstPresetItemId = 2;

    // Preset files larger than this are not read.
    static constexpr juce::int64 maxPresetFileSize = 1 << 20;

    // Takes the preset folder as it should be; it is used only when it is an existing directory.
    // Loads the factory default preset from it directly (no muting).
    PresetManager (PluginProcessorCommons* owner, const juce::File& presetFolderPath);
    ~PresetManager() override;

    void savePreset();
    void loadPreset();
    void loadFromPresetList();

    // Loads one preset with the output muted around the change. A file that is not a readable
    // settings document changes nothing and answers false.
    bool loadPresetFrom (const juce::File& file);

    // Records path for the current slot when it names an existing file.
    void setCurrentPresetPath (const juce::String& path);

    void alertPresetFolderDoesNotExist();

    // Fills menu with the presets under folder: subfolders first, then the "*.xml" files, each
    // group in name order; ids from nextId on, one entry in paths per id.
    static void fillPresetMenu (juce::PopupMenu* menu, juce::File& folder, juce::Array<juce::String>& paths, int& nextId);

    // The actions ElementNames::savePreset, loadPreset and presetName (the preset menu).
    void receive (ParamStructType* record) override;

    // The preset menu as loadFromPresetList shows it; paths[id - 1] is the file of item id.
    void buildPresetMenu (juce::PopupMenu& menu, juce::Array<juce::String>& paths);

    // Writes the current settings to target; on failure shows the write-failure box.
    bool savePresetTo (const juce::File& target);

    // Next / previous preset in the current preset's folder (the preset folder when there is
    // none), in the same order as the menu; wraps around.
    bool loadAdjacentPreset (bool next);

    // The editor's display refresh: when the display flag is up, makes currentPresetFile the
    // current slot's preset, lowers the flag and answers true with the name to show.
    bool refreshPresetDisplay (juce::String& nameToShow);

    juce::String getCurrentPresetPath (int slot) const;

    // The dialogs the preset operations ask through (not owned): an editor's while it is open.
    // Detaching dialogs that are not the attached ones changes nothing; without any, nothing
    // is shown and every question is cancelled. Message thread.
    void attachDialogs (PresetUserInterface& dialogs) noexcept { userInterface = &dialogs; }
    void detachDialogs (PresetUserInterface& dialogs) noexcept;

    // The "*.xml" regular files of a folder in name order (ASCII letters compared without case).
    static juce::Array<juce::File> listPresetFiles (const juce::File& folder);

    // Reads a preset document: only a regular file (links followed) of at most maxPresetFileSize.
    static std::unique_ptr<juce::XmlElement> readPresetDocument (const juce::File& file);

    // Parses a settings document: the document element with its attributes, no children. JUCE's
    // parser hands back an element whose start tag was cut off, with the attributes read so
    // far; such a text is refused here, and so is a document with a document type.
    static std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

    // The file that a host state's "preset" value names, or File() unless it is a regular file
    // inside folder: no ".." segment, and links must resolve inside the folder too.
    static juce::File resolvePresetReference (const juce::File& folder, const juce::String& value);

    static int compareNames (const juce::String& a, const juce::String& b);

    PluginProcessorCommons* processor;
    std::unique_ptr<juce::File> currentPresetFile;
    std::unique_ptr<juce::File> presetFolder;
    juce::String currentPresetPaths[2];
    std::atomic<bool> presetDisplayDirty { true };

private:
    static void fillPresetMenu (juce::PopupMenu& menu, const juce::File& folder, juce::Array<juce::String>& paths,
                                int& nextId, std::set<juce::String>& visited);
    void loadPresetListChoice (int id, const juce::Array<juce::String>& paths);

    PresetUserInterface* userInterface;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManager)
    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
