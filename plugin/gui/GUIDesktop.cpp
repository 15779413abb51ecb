#include "gui/GUIDesktop.h"

void JuceGUIDesktop::showMenu (const juce::PopupMenu&, std::function<void (int)>) {}
void JuceGUIDesktop::showAlert (const juce::String&, const juce::String&) {}
bool JuceGUIDesktop::openURL (const juce::URL&) { return false; }
