#pragma once

#include "editor/EditorUserInterface.h"
#include "editor/PresetMenuLookAndFeel.h"

#include <memory>

// The real dialogs: JUCE's asynchronous file chooser, pop-up menu and message box, and the
// desktop's opener for links, folders and documents.
class JuceUserInterface : public EditorUserInterface
{
public:
    // Menus open at the mouse over `anchor` and close by themselves when it goes; without an
    // anchor (or once it has gone) they open at the mouse alone.
    explicit JuceUserInterface (juce::Component* anchor = nullptr);
    ~JuceUserInterface() override;

    void chooseFile (FileDialog kind, const juce::String& title, const juce::File& startFolder,
                     const juce::String& pattern, std::function<void (const juce::File&)> onChosen) override;
    void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onChosen) override;
    void showAlert (const juce::String& title, const juce::String& text) override;
    void openLink (const juce::URL& address) override;
    void showInFileBrowser (const juce::File& folder) override;
    void openDocument (const juce::File& document) override;

private:
    juce::Component::SafePointer<juce::Component> anchor;
    // Kept alive while its dialog is open; deleting it closes the dialog without a callback.
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (JuceUserInterface)
};
