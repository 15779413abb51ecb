/*
 * Turns a kit font description into a JUCE font in two cached steps: faceFor picks a face name per
 * family, and resolve adds size, style and width corrections. The installed faces are listed once,
 * at the first family looked up, so a font installed later goes unnoticed.
 */
#include "JuceKitFonts.h"

bool JuceKitFonts::isMonospacedFamily(const std::string& family)
{
    return juce::String(family).containsIgnoreCase("mono");
}

float JuceKitFonts::standInScale(const std::string& family)
{
    if (family == "League Gothic")
        return 0.6f;
    if (family == "Eurostile")
        return 0.8f;
    return 0.9f;
}

juce::String JuceKitFonts::faceFor(const std::string& family)
{
    if (const auto it = faces.find(family); it != faces.end())
        return it->second;
    if (!scanned)
    {
        installed = juce::Font::findAllTypefaceNames();
        scanned = true;
    }
    juce::StringArray candidates{juce::String(family)};
    if (isMonospacedFamily(family))
        candidates.addArray({"JetBrains Mono", "DejaVu Sans Mono", "Liberation Mono"});
    else
        candidates.addArray({"Inter", "DejaVu Sans", "Liberation Sans"});
    juce::String chosen;
    for (const juce::String& name : candidates)
    {
        if (installed.contains(name, true))
        {
            chosen = name;
            break;
        }
    }
    if (chosen.isEmpty())
        chosen = isMonospacedFamily(family) ? juce::Font::getDefaultMonospacedFontName()
                                            : juce::Font::getDefaultSansSerifFontName();
    faces[family] = chosen;
    return chosen;
}

juce::Font JuceKitFonts::resolve(const CFontDesc* font)
{
    if (font == nullptr)
        return juce::Font(juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);
    const auto key = std::make_tuple(font->getName(), font->getSize(), font->getStyle());
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;

    int flags = juce::Font::plain;
    if ((font->getStyle() & kBoldFace) != 0)
        flags |= juce::Font::bold;
    if ((font->getStyle() & kItalicFace) != 0)
        flags |= juce::Font::italic;
    if ((font->getStyle() & kUnderlineFace) != 0)
        flags |= juce::Font::underlined;
    const juce::String face = faceFor(font->getName());
    float size = static_cast<float>(font->getSize());
    const bool standIn = face != juce::String(font->getName());
    if (standIn && !isMonospacedFamily(font->getName()))
        size *= standInScale(font->getName());
    // withPointHeight makes size the em size; the constructor alone would take it as the height
    // from ascent to descent.
    juce::Font f = juce::Font(face, size, flags).withPointHeight(size);
    if (standIn && font->getName() == "League Gothic")
    {
        const juce::StringArray styles = juce::Font::findAllTypefaceStyles(face);
        if (styles.contains("Semi Bold"))
            f.setTypefaceStyle("Semi Bold");
        else
            f.setBold(true);
    }
    if (isMonospacedFamily(font->getName()))
    {
        // Measured before any scaling, so the factor is absolute: at size 12 an advance of 7.2
        // gives 0.5 * 12 / 7.2 = 0.83, which makes each character 6 wide.
        const float advance = f.getStringWidthFloat("0");
        if (advance > 0)
            f.setHorizontalScale(0.5f * static_cast<float>(font->getSize()) / advance);
    }
    cache.emplace(key, f);
    return f;
}
