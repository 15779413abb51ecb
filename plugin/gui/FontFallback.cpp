#include "gui/FontFallback.h"

juce::Font FontFallback::withInstalledFace (const juce::Font& font) { return font; }
bool FontFallback::isInstalled (const juce::String&) { return true; }
