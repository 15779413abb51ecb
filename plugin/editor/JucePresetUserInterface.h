#pragma once

#include "editor/PresetMenuLookAndFeel.h"
#include "processor/PresetUserInterface.h"

#include <memory>

// The real dialogs: JUCE's asynchronous file chooser, pop-up menu and message box. The GUI's
// desktop shows its menus and alerts through them too, so every menu has the same look.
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
    // Kept alive while its dialog is open; deleting it closes the dialog without a callback.
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (JucePresetUserInterface)
};
