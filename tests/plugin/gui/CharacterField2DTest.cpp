/*
 * Checks the table that maps characters to frames of the font strip, and the cells that show one
 * character each from it. A cell built from a CharacterField2DDef adds one sub-mesh to an
 * OpenGLMultiImage, with one state per glyph, and showChar then selects a state by looking the
 * character up. The fixture supplies a one-row strip at two resolutions, and the tests read the
 * sub-mesh state back from the image. A definition that fails its check must leave the image
 * untouched and give a cell that ignores showChar.
 */
#include "GuiTestSupport.h"
#include "gui/CharacterField2D.h"
#include "gui/OpenGLManager.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST (GlyphMap, HoldsTheNinetyFourGlyphsOfTheFontStrip)
{
    // A default definition already carries the glyph table but no strip layout, as the last two
    // checks show, so whoever uses it must fill in the layout first.
    const CharacterField2DDef def;
    ASSERT_EQ (def.glyphIndex->size(), 94u);

    const std::pair<juce::String, int> cases[] = {
        { "0", 0 },  { "9", 9 },   { "a", 10 },  { "z", 35 },  { "A", 36 },  { "Z", 61 },  { ".", 62 },
        { "-", 63 }, { " ", 64 },  { "+", 65 },  { ":", 68 },  { "_", 70 },  { "^", 71 },
        { juce::String::charToString (0x00b0), 72 }, { "!", 73 }, { juce::String::charToString (0x00a7), 74 },
        { "%", 76 }, { "(", 78 },  { "=", 80 },  { "'", 82 },  { "#", 83 },  { "~", 86 },  { "|", 87 },
        { "[", 88 }, { "}", 91 },  { "\\", 92 }, { "\"", 93 },
    };

    for (const auto& [character, frame] : cases)
    {
        const auto it = def.glyphIndex->find (character);
        ASSERT_NE (it, def.glyphIndex->end()) << character;
        EXPECT_EQ (it->second, frame) << character;
    }

    // With 94 entries, 94 different frames, a lowest of 0 and a highest of 93, the table covers
    // each frame exactly once without gaps.
    std::set<int> frames;
    for (const auto& entry : *def.glyphIndex)
    {
        EXPECT_EQ (entry.first.length(), 1) << entry.first;
        frames.insert (entry.second);
    }
    EXPECT_EQ (frames.size(), 94u);
    EXPECT_EQ (*frames.begin(), 0);
    EXPECT_EQ (*frames.rbegin(), 93);

    // The two signs outside ASCII are one character of two UTF-8 bytes each.
    EXPECT_EQ (def.glyphIndex->count (juce::String::fromUTF8 ("\xc2\xb0")), 1u);
    EXPECT_EQ (def.glyphIndex->count (juce::String::fromUTF8 ("\xc2\xa7")), 1u);
    EXPECT_EQ (def.cellRect, juce::Rectangle<int>());
    EXPECT_EQ (def.glyphsPerRow, 0);
}

// Works on a copy, because the table is const and shared between definitions. A character that is
// already in the table gets the new frame instead of a second entry.
std::shared_ptr<const GlyphMap> withGlyph (const CharacterField2DDef& d, const char* character, int frame)
{
    auto map = *d.glyphIndex;
    map[character] = frame;
    return std::make_shared<const GlyphMap> (map);
}

// The image is given the addresses of both atlas definitions and of the manager, so it is declared
// after them and destroyed before them.
struct GlyphCells : ::testing::Test
{
    GlyphCells()
    {
        gui.setSize (200, 100);
        // 94 glyphs of 16 x 16 pixels make 1504 x 16; the low-resolution strip halves both sides
        // to 752 x 8.
        high = guitest::atlasDefFor (guitest::solidPng (1504, 16, juce::Colours::white));
        low = guitest::atlasDefFor (guitest::solidPng (752, 8, juce::Colours::white));
        image = std::make_unique<OpenGLMultiImage> (&high, &low, &gui);
        def.glyphStripRect = { 0, 0, 1504, 16 };
        def.glyphsPerRow = 94;
        def.cellRect = { 0, 0, 1, 1 };
    }

    OpenGLManager gui;
    OpenGLTextureAtlasDef high, low;
    std::unique_ptr<OpenGLMultiImage> image;
    CharacterField2DDef def;
};

TEST_F (GlyphCells, ACellIsOneRowStripWithAStatePerGlyph)
{
    CharacterField2D cell (def, image.get());
    ASSERT_EQ (cell.subMesh, 0);
    EXPECT_TRUE (cell.getDefinitionError().isEmpty());

    const auto s = image->getSubMeshState (cell.subMesh);
    EXPECT_EQ (s.filmStripMode, FilmStripMode::Rows);
    EXPECT_EQ (s.frameCount, 94);
    EXPECT_EQ (s.framesPerColumn, 94); // per row in this mode
    ASSERT_EQ (s.states.size(), 94u);
    for (int i = 0; i < 94; ++i)
        EXPECT_EQ (s.states[(size_t) i].frame, i);
    EXPECT_EQ (s.currentState, 0); // a new cell shows glyph '0'
    EXPECT_EQ (s.overlayColour.getNativeARGB(), 0xffffffffu);

    // Halved for the low-resolution strip: 752 x 8 on a 1024 x 8 texture.
    EXPECT_EQ (image->getLowResAtlas().textureDefinitions[0], juce::Rectangle<float> (0, 0, 752.0f / 1024.0f, 1.0f));
}

TEST_F (GlyphCells, EveryCellSharesTheOneConstantGlyphTable)
{
    CharacterField2DDef another; // a record of its own, as each text field makes
    another.glyphStripRect = def.glyphStripRect;
    another.glyphsPerRow = def.glyphsPerRow;
    CharacterField2D a (def, image.get());
    CharacterField2D b (another, image.get());
    // Compares the pointers and not the contents: equal copies of the table would fail here.
    EXPECT_EQ (a.glyphIndex.get(), CharacterField2DDef::standardGlyphs().get());
    EXPECT_EQ (b.glyphIndex.get(), a.glyphIndex.get());
}

TEST_F (GlyphCells, ShowingACharacterSelectsItsState)
{
    CharacterField2D cell (def, image.get());
    cell.showChar ("A");
    auto s = image->getSubMeshState (cell.subMesh);
    EXPECT_EQ (s.currentState, 36);
    // Frame 36 starts 36 * 8 = 288 pixels into the 752-pixel strip, and 288 / 1024 = 0.28125 of
    // the texture's width.
    EXPECT_FLOAT_EQ (s.textureOffset[0], 752.0f / 1024.0f * 36.0f / 94.0f);
    EXPECT_FLOAT_EQ (s.textureOffset[1], 0.0f);

    cell.showChar ("a");
    EXPECT_EQ (image->getSubMeshState (cell.subMesh).currentState, 10);

    // A character without a glyph, a string of two characters and an empty string each leave the
    // previous glyph showing, here 'a' in state 10.
    for (auto unknown : { juce::String::charToString (0x00e9), juce::String ("\t"), juce::String ("ab"), juce::String() })
    {
        cell.showChar (unknown);
        EXPECT_EQ (image->getSubMeshState (cell.subMesh).currentState, 10) << unknown;
    }

    cell.showChar (juce::String::charToString (0x00b0));
    EXPECT_EQ (image->getSubMeshState (cell.subMesh).currentState, 72);
}

TEST_F (GlyphCells, RefusesRecordsThatWouldDivideByZeroOrPointOutsideTheStrip)
{
    struct Case
    {
        const char* what;
        std::function<void (CharacterField2DDef&)> change;
        const char* message;
    };
    // Valid frames run from 0 to 93, so 94 and -1 are the nearest values outside on either side.
    // Each case breaks one field of an otherwise valid definition, so the message can be tied to
    // that field.
    const Case cases[] = {
        { "no glyphs per row", [] (CharacterField2DDef& d) { d.glyphsPerRow = 0; }, "glyphsPerRow" },
        { "frame past the strip", [] (CharacterField2DDef& d) { d.glyphIndex = withGlyph (d, "x", 94); }, "outside the strip" },
        { "negative frame", [] (CharacterField2DDef& d) { d.glyphIndex = withGlyph (d, "x", -1); }, "outside the strip" },
        { "empty map", [] (CharacterField2DDef& d) { d.glyphIndex = std::make_shared<const GlyphMap>(); }, "empty" },
        { "no map", [] (CharacterField2DDef& d) { d.glyphIndex = nullptr; }, "empty" },
        { "strip of no size", [] (CharacterField2DDef& d) { d.glyphStripRect = {}; }, "no size" },
    };

    for (auto& c : cases)
    {
        auto d = def;
        c.change (d);
        EXPECT_TRUE (d.check().contains (c.message)) << c.what << ": " << d.check();

        // The count is taken before the cell is built, to show that a refused definition adds no
        // sub-mesh that nobody would own.
        const auto before = image->getNumSubMeshes();
        CharacterField2D cell (d, image.get());
        EXPECT_EQ (cell.subMesh, -1) << c.what;
        EXPECT_EQ (image->getNumSubMeshes(), before) << c.what;
        EXPECT_FALSE (cell.getDefinitionError().isEmpty());
        cell.showChar ("x"); // does nothing, and does not crash
    }

    EXPECT_TRUE (def.check().isEmpty());
}
} // namespace
