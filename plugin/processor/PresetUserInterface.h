#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the preset operations show the user: file choosers, pop-up menus and alert boxes. Every
// call returns at once and answers later through its callback on the message thread, so no lock
// is held while the user looks at a dialog. Tests put a fake behind it.
class PresetUserInterface
{
public:
    enum class FileDialog { save, load };

    virtual ~PresetUserInterface() = default;

    // Asks for a file; onChosen gets the file, or File() when the dialog was cancelled.
    virtual void chooseFile (FileDialog kind, const juce::String& title, const juce::File& startFolder,
                             const juce::String& pattern, std::function<void (const juce::File&)> onChosen) = 0;

    // Shows the menu in the preset menu look; onChosen gets the item id, or 0 when dismissed.
    virtual void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onChosen) = 0;

    // A warning box with the default button.
    virtual void showAlert (const juce::String& title, const juce::String& text) = 0;
};
