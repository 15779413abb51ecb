#include "gui/FontFallback.h"

bool FontFallback::isInstalled (const juce::String& typefaceName)
{
    // JUCE's placeholder names ("<Sans-Serif>" and the like) always resolve to something.
    if (typefaceName.startsWithChar ('<'))
        return true;

    // The list is read from the system once per process.
    static const juce::StringArray installed = juce::Font::findAllTypefaceNames();
    return installed.contains (typefaceName, true);
}

juce::Font FontFallback::withInstalledFace (const juce::Font& font)
{
    if (isInstalled (font.getTypefaceName()))
        return font;

    return juce::Font (juce::Font::getDefaultSansSerifFontName(), font.getHeight(), font.getStyleFlags());
}
