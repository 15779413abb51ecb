#pragma once

#include <juce_graphics/juce_graphics.h>

// Fonts named by a definition may not be installed (Helvetica rarely is on Linux): such a face
// is replaced by the default sans-serif, keeping size and style.
class FontFallback
{
public:
    static juce::Font withInstalledFace (const juce::Font& font);
    static bool isInstalled (const juce::String& typefaceName);
};
