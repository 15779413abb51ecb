#pragma once

#include "gui/OpenGLMultiImage.h"

#include <cstdint>
#include <map>
#include <memory>

// Character -> frame of the font strip.
using GlyphMap = std::map<juce::String, int32_t>;

// What one glyph cell needs, with the map from characters to frames of the font strip.
struct CharacterField2DDef
{
    // Glyphs of the product's font strips, all in one row.
    static constexpr int32_t standardGlyphCount = 94;

    CharacterField2DDef(); // the standard glyph map

    // The product's glyph map: one constant table that every cell shares.
    static const std::shared_ptr<const GlyphMap>& standardGlyphs();

    juce::Rectangle<int> cellRect;
    int32_t imageIndex = 0;
    juce::Rectangle<float> glyphStripRect; // high-resolution atlas pixels
    int32_t glyphsPerRow = 0;
    std::shared_ptr<const GlyphMap> glyphIndex; // never null for a record that check() accepts

    // An empty string when cells can be built from the record, else the first fault found.
    juce::String check() const;
};

// One character position of a bitmap text: one sub-mesh with one display state per glyph, so
// that showing a character only selects a state.
class CharacterField2D
{
public:
    // A record that check() refuses builds no sub-mesh; such a cell shows nothing.
    CharacterField2D (CharacterField2DDef& def, OpenGLMultiImage* image);

    // Unknown characters leave the cell as it is.
    void showChar (juce::String character);

    const juce::String& getDefinitionError() const noexcept { return definitionError; }

    OpenGLMultiImage* image = nullptr;
    int32_t subMesh = -1;
    juce::Rectangle<int> cellRect;
    int32_t imageIndex = 0;
    juce::Rectangle<float> glyphStripRect;
    int32_t glyphsPerRow = 0;
    std::shared_ptr<const GlyphMap> glyphIndex; // shared with the record, not copied

private:
    juce::String definitionError;
};
