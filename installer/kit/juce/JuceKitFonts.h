#pragma once

#include "CFontDesc.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <string>
#include <tuple>

// Turns a kit font into an installed face. A family that is not installed falls back to a
// face of the same kind (Inter, then DejaVu Sans; JetBrains Mono, then DejaVu Sans Mono for
// the monospaced ones); a monospaced face is narrowed to half an em per character, the
// advance the licence page's link positions count on.
class JuceKitFonts
{
public:
    juce::Font resolve(const CFontDesc* font);
    // The installed face chosen for a family.
    juce::String faceFor(const std::string& family);
    static bool isMonospacedFamily(const std::string& family);
    // How much smaller the stand-in face is set than the named one, so that text of a tall,
    // narrow display face keeps about its width.
    static float standInScale(const std::string& family);

private:
    juce::StringArray installed;
    bool scanned = false;
    std::map<std::string, juce::String> faces;
    std::map<std::tuple<std::string, double, int32_t>, juce::Font> cache;
};
