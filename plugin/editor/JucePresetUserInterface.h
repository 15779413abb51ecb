#pragma once

#include "gui/GUIDesktop.h"
#include "processor/PresetUserInterface.h"

#include <memory>

// The real preset dialogs: JUCE's asynchronous file chooser, and the desktop's menus and alerts
// that the rest of the editor uses too.
class JucePresetUserInterface : public PresetUserInterface
{
public:
    JucePresetUserInterface();
    ~JucePresetUserInterface() override;

    void chooseFile (FileDialog kind, const juce::String& title, const juce::File& startFolder,
                     const juce::String& pattern, std::function<void (const juce::File&)> onChosen) override;
    void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onChosen) override;
    void showAlert (const juce::String& title, const juce::String& text) override;

private:
    JuceGUIDesktop desktop;
    // Kept alive while its dialog is open; deleting it closes the dialog without a callback.
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (JucePresetUserInterface)
};
