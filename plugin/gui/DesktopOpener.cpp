#include "gui/DesktopOpener.h"

bool DesktopOpener::open (const juce::String&, const juce::String&) { return false; }
juce::String DesktopOpener::findExecutable (const juce::String&) { return {}; }
