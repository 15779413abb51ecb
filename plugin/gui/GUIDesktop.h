#pragma once

#include "editor/JucePresetUserInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the GUI runtime asks of the desktop: pop-up menus, alert boxes and opening links and
// documents. Every call returns at once; a menu answers later through its callback on the
// message thread. Tests put a fake behind it.
class GUIDesktop
{
public:
    virtual ~GUIDesktop() = default;

    // Shows the menu in the plug-in's menu look; onChosen gets the item id, or 0 when dismissed.
    virtual void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onChosen) = 0;

    // A warning box with the default button.
    virtual void showAlert (const juce::String& title, const juce::String& text) = 0;

    // Hands an https: or file: URL to the desktop's opener. False when it could not be started.
    virtual bool openURL (const juce::URL& url) = 0;
};

// The real desktop: JUCE's asynchronous menu and message box, and the opener started with an
// argument vector (DesktopOpener).
class JuceGUIDesktop : public GUIDesktop
{
public:
    void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onChosen) override;
    void showAlert (const juce::String& title, const juce::String& text) override;
    bool openURL (const juce::URL& url) override;

private:
    // The plug-in's menus and alerts share one look and one way of showing them.
    JucePresetUserInterface dialogs;
};
