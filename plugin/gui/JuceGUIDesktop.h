#pragma once

#include "gui/GUIDesktop.h"

#include <memory>
#include <vector>

// The real desktop: JUCE's asynchronous file chooser, pop-up menus in the plug-in's menu look
// and warning boxes, and the opener started with an argument vector (DesktopOpener).
//
// Message thread. Its dialogs belong to the component it serves: they close with it, and a
// dialog closed so answers nothing (a menu answers 0, a chooser not at all).
class JuceGUIDesktop : public GUIDesktop
{
public:
    explicit JuceGUIDesktop (juce::Component& owner);
    // Closes the chooser, the menu and the alert boxes still open.
    ~JuceGUIDesktop() override;

    void chooseFile (FileDialog kind, const juce::String& title, const juce::File& startFolder,
                     const juce::String& pattern, std::function<void (const juce::File&)> onChosen) override;
    void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onChosen) override;
    void showAlert (const juce::String& title, const juce::String& text) override;
    bool openURL (const juce::URL& url) override;

private:
    juce::Component& owner;
    // Kept alive while its dialog is open; deleting it closes the dialog without a callback.
    std::unique_ptr<juce::FileChooser> chooser;
    // The alert boxes shown; JUCE deletes one when the user closes it.
    std::vector<juce::Component::SafePointer<juce::Component>> alerts;
    // The menus of this desktop that have not answered yet; their callbacks hold it too.
    std::shared_ptr<int> menusOpen = std::make_shared<int> (0);

    JUCE_DECLARE_NON_COPYABLE (JuceGUIDesktop)
};
