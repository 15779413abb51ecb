/*
 * Forwards menus and alerts to the shared preset dialogs, and hands links to DesktopOpener as text
 * with their query parameters kept.
 */
#include "gui/GUIDesktop.h"

#include "gui/DesktopOpener.h"

void JuceGUIDesktop::showMenu (const juce::PopupMenu& menu, std::function<void (int)> onChosen)
{
    dialogs.showMenu (menu, std::move (onChosen));
}

void JuceGUIDesktop::showAlert (const juce::String& title, const juce::String& text)
{
    dialogs.showAlert (title, text);
}

bool JuceGUIDesktop::openURL (const juce::URL& url)
{
    return DesktopOpener::open (url.toString (true));
}
