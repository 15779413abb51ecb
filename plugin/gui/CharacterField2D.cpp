/*
 * Builds one shared table from characters to font-strip frames, then turns a glyph cell record
 * into a sub-mesh that can show one character at a time. The constructor copies the record's
 * fields, runs check() and adds one display state per frame. showChar() then needs only a map
 * lookup and a state change. A refused record or a null image leaves subMesh at -1, which
 * showChar() takes as nothing to draw.
 */
#include "gui/CharacterField2D.h"

namespace
{
GlyphMap makeStandardGlyphs()
{
    GlyphMap map;
    int32_t frame = 0;

    // Insertion order is frame order: digits take 0 to 9, lower case 10 to 35, upper case 36 to
    // 61, so 'c' is frame 12 and 'C' is 38.
    for (auto c = '0'; c <= '9'; ++c)
        map[juce::String::charToString ((juce::juce_wchar) c)] = frame++;
    for (auto c = 'a'; c <= 'z'; ++c)
        map[juce::String::charToString ((juce::juce_wchar) c)] = frame++;
    for (auto c = 'A'; c <= 'Z'; ++c)
        map[juce::String::charToString ((juce::juce_wchar) c)] = frame++;

    // Frames 62 to 93; the degree and section signs are given by code point.
    const juce::juce_wchar rest[] = { '.', '-', ' ', '+', '*', '/', ':', ';', '_', '^', 0x00b0, '!', 0x00a7, '$', '%', '&',
                                      '(', ')', '=', '?', '\'', '#', '<', '>', '~', '|', '[', ']', '{', '}', '\\', '"' };

    for (auto c : rest)
        map[juce::String::charToString (c)] = frame++;

    jassert (frame == CharacterField2DDef::standardGlyphCount);
    return map;
}
} // namespace

const std::shared_ptr<const GlyphMap>& CharacterField2DDef::standardGlyphs()
{
    static const std::shared_ptr<const GlyphMap> table = std::make_shared<const GlyphMap> (makeStandardGlyphs());
    return table;
}

CharacterField2DDef::CharacterField2DDef()
    : glyphIndex (standardGlyphs())
{
}

juce::String CharacterField2DDef::check() const
{
    if (glyphsPerRow < 1)
        return "glyph cell: glyphsPerRow is " + juce::String (glyphsPerRow) + "; it needs at least 1";

    if (glyphIndex == nullptr || glyphIndex->empty())
        return "glyph cell: the glyph map is empty";

    // The number of map entries serves as the number of frames, so a map of 3 characters may use
    // only frames 0 to 2.
    const auto count = (int32_t) glyphIndex->size();

    for (const auto& [character, frame] : *glyphIndex)
        if (frame < 0 || frame >= count)
            return "glyph cell: '" + character + "' maps to frame " + juce::String (frame)
                   + ", outside the strip's " + juce::String (count) + " frames";

    // Written as a negated comparison so that a NaN size is refused too.
    if (! (glyphStripRect.getWidth() > 0.0f) || ! (glyphStripRect.getHeight() > 0.0f))
        return "glyph cell: the glyph strip rectangle has no size";

    return {};
}

CharacterField2D::CharacterField2D (CharacterField2DDef& def, OpenGLMultiImage* i)
    : image (i),
      cellRect (def.cellRect),
      imageIndex (def.imageIndex),
      glyphStripRect (def.glyphStripRect),
      glyphsPerRow (def.glyphsPerRow),
      glyphIndex (def.glyphIndex)
{
    definitionError = def.check();

    if (definitionError.isEmpty() && image == nullptr)
        definitionError = "glyph cell: no image to draw on";

    if (definitionError.isNotEmpty())
    {
        DBG (definitionError);
        jassertfalse; // refused: the cell builds no sub-mesh
        return;
    }

    const auto count = (int) glyphIndex->size();
    subMesh = image->addSubMesh (glyphStripRect, FilmStripMode::Rows, count, glyphsPerRow, true, { 0.0, 0.0, 1.0, 1.0 });

    // State n shows frame n; showChar() relies on this when it passes a mapped frame as the state
    // index.
    for (int frame = 0; frame < count; ++frame)
        image->addState (cellRect.toDouble(), 0.0f, frame, subMesh);

    image->setOverlayColour (subMesh, juce::PixelARGB (255, 255, 255, 255));
}

void CharacterField2D::showChar (juce::String character)
{
    if (subMesh < 0)
        return;

    // The whole string is the key, so with the standard map an empty or longer string finds
    // nothing.
    const auto it = glyphIndex->find (character);

    if (it != glyphIndex->end())
        image->setState (it->second, subMesh);
}
