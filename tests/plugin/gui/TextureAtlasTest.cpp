/*
 * Builds texture atlases from small generated PNG images and checks their arithmetic against
 * numbers worked out by hand. An image is decoded and padded to powers of two; its share of the
 * padded size gives the scale, and pixel rectangles are divided by that padded size. Film strips
 * then pick one frame inside such a rectangle through an offset that depends on the strip's
 * layout. The film-strip offset tests share one static atlas, so each sets the rectangle list
 * before it asks for an offset.
 */
#include "GuiTestSupport.h"
#include "gui/OpenGLTextureAtlas.h"

#include <gtest/gtest.h>

using guitest::atlasDefFor;
using guitest::solidPng;

namespace
{
struct ScaleCase
{
    int w, h;
    float scaleX, scaleY;
};

class AtlasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P (AtlasScale, CoversItsShareOfThePowerOfTwoTexture)
{
    const auto c = GetParam();
    // The atlas is given the address of def, so def is declared first and outlives it.
    auto def = atlasDefFor (solidPng (c.w, c.h, juce::Colours::red));
    OpenGLTextureAtlas atlas (&def);

    EXPECT_FLOAT_EQ (atlas.imageWidth, (float) c.w);
    EXPECT_FLOAT_EQ (atlas.imageHeight, (float) c.h);
    EXPECT_FLOAT_EQ (atlas.texCoordScaleX, c.scaleX);
    EXPECT_FLOAT_EQ (atlas.texCoordScaleY, c.scaleY);
}

// Each axis is padded on its own: 1025 x 3 goes into 2048 x 4, which gives 1025/2048 and 3/4.
// Sizes that are already powers of two, such as 4 x 8, keep a scale of 1.
INSTANTIATE_TEST_SUITE_P (Sizes, AtlasScale,
                          ::testing::Values (ScaleCase { 1940, 1100, 1940.0f / 2048.0f, 1100.0f / 2048.0f },
                                             ScaleCase { 4, 8, 1.0f, 1.0f },
                                             ScaleCase { 1, 1, 1.0f, 1.0f },
                                             ScaleCase { 60, 36, 60.0f / 64.0f, 36.0f / 64.0f },
                                             ScaleCase { 1025, 3, 1025.0f / 2048.0f, 3.0f / 4.0f }));

// Above 32768 the search gives 0, which callers must not use as a divisor. This plain TEST can
// share the name AtlasScale because the parameterised suite is registered as Sizes/AtlasScale.
TEST (AtlasScale, PowerOfTwoSearchStopsAt32768)
{
    const std::pair<int, int> cases[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 4 }, { 1024, 1024 }, { 1025, 2048 },
                                          { 32768, 32768 }, { 32769, 0 } };

    for (auto [n, p] : cases)
        EXPECT_EQ (OpenGLTextureAtlas::nextPowerOfTwo (n), p) << n;
}

TEST (AtlasRectangles, AreNormalisedToThePowerOfTwoTexture)
{
    // 1664 x 176 is padded to 2048 x 256, and the rectangles are divided by the padded size: 448 /
    // 2048 = 0.21875 and 176 / 256 = 0.6875. Dividing by the image's own size would give 1 for
    // that height.
    auto def = atlasDefFor (solidPng (1664, 176, juce::Colours::white));
    OpenGLTextureAtlas atlas (&def);
    atlas.addTextureDefinition ({ 448.0f, 0.0f, 128.0f, 176.0f });
    atlas.addTextureDefinition ({ 0.0f, 88.0f, 1664.0f, 88.0f });

    ASSERT_EQ (atlas.textureDefinitions.size(), 2u);
    const auto r = atlas.textureDefinitions[0];
    EXPECT_FLOAT_EQ (r.getX(), 0.21875f);
    EXPECT_FLOAT_EQ (r.getY(), 0.0f);
    EXPECT_FLOAT_EQ (r.getWidth(), 0.0625f);
    EXPECT_FLOAT_EQ (r.getHeight(), 0.6875f);

    const auto r1 = atlas.textureDefinitions[1];
    EXPECT_FLOAT_EQ (r1.getY(), 88.0f / 256.0f);
    EXPECT_FLOAT_EQ (r1.getWidth(), 1664.0f / 2048.0f);
}

TEST (AtlasRectangles, AnUnusableImageGivesEmptyRectanglesAndNoDivision)
{
    static const char garbage[] = "certainly not an image";
    OpenGLTextureAtlasDef defs[3];
    defs[0] = {};                               // no data
    defs[1].imageData = garbage;                // too short
    defs[1].dataSize = 4;
    defs[2].imageData = garbage;                // undecodable
    defs[2].dataSize = (int32_t) sizeof (garbage);

    for (auto& d : defs)
    {
        OpenGLTextureAtlas atlas (&d);
        EXPECT_EQ (atlas.imageWidth, 0.0f);
        EXPECT_EQ (atlas.imageHeight, 0.0f);
        EXPECT_EQ (atlas.texCoordScaleX, 0.0f);
        EXPECT_EQ (atlas.texCoordScaleY, 0.0f);

        // The rectangle is still added, as an empty one, so later entries keep their indices. A
        // division by the zero size would give infinity or NaN and fail the comparison.
        atlas.addTextureDefinition ({ 10.0f, 10.0f, 20.0f, 20.0f });
        ASSERT_EQ (atlas.textureDefinitions.size(), 1u);
        EXPECT_EQ (atlas.textureDefinitions[0], juce::Rectangle<float>());
    }
}

TEST (AtlasImage, IsDecodedOnceForDefinitionsThatShareIt)
{
    // Both definitions must point at the same bytes, so one PNG object serves them both.
    const auto& png = solidPng (12, 10, juce::Colours::green);
    auto a = atlasDefFor (png);
    auto b = atlasDefFor (png);
    b.blendSrc = 1; // a different definition naming the same bytes
    OpenGLTextureAtlas first (&a), second (&b);

    // Checked first because two null images would also compare equal.
    ASSERT_TRUE (first.atlasImage.isValid());
    EXPECT_EQ (first.atlasImage, second.atlasImage); // the same shared pixel data
}

TEST (AtlasImage, IsPaddedToPowerOfTwoWithTheImageAtTheTopLeft)
{
    // The factors keep the colours within a byte (59 * 4 = 236, 35 * 7 = 245) and give each column
    // and row its own value, so a shifted copy is noticed. Column 0 is half transparent, to cover
    // pixels whose stored colour is premultiplied by alpha.
    const auto& png = guitest::makePng (60, 36, [] (int x, int y) {
        return juce::Colour ((juce::uint8) (x * 4), (juce::uint8) (y * 7), (juce::uint8) 99, (juce::uint8) (x == 0 ? 128 : 255));
    });
    const auto image = juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
    const auto padded = OpenGLTextureAtlas::padToPowerOfTwo (image);

    ASSERT_EQ (padded.getWidth(), 64);
    ASSERT_EQ (padded.getHeight(), 64);

    // The loader may return another pixel format, so the source is converted to ARGB before its
    // pixels are cast. Comparing the stored premultiplied values avoids the rounding of a
    // conversion back to plain colour.
    const juce::Image::BitmapData src (image.convertedToFormat (juce::Image::ARGB), juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (padded, juce::Image::BitmapData::readOnly);

    // Includes the image's last row, 35, and last column, 59, where a copy that stops one short
    // would show.
    for (int y : { 0, 17, 35 })
        for (int x : { 0, 1, 30, 59 })
            EXPECT_EQ (((const juce::PixelARGB*) dst.getPixelPointer (x, y))->getNativeARGB(),
                       ((const juce::PixelARGB*) src.getPixelPointer (x, y))->getNativeARGB())
                << x << "," << y;

    // The first padded column and row and the far corner must be fully transparent.
    for (auto [x, y] : { std::pair { 60, 0 }, std::pair { 63, 35 }, std::pair { 0, 36 }, std::pair { 63, 63 } })
        EXPECT_EQ (padded.getPixelAt (x, y).getARGB(), 0u) << x << "," << y;

    // Image equality compares the shared pixel data, so this shows that an image with power-of-two
    // sides comes back without a copy. The sides need not be equal.
    const auto& pot = solidPng (32, 16, juce::Colours::blue);
    const auto potImage = juce::ImageFileFormat::loadFrom (pot.getData(), pot.getSize());
    EXPECT_EQ (OpenGLTextureAtlas::padToPowerOfTwo (potImage), potImage);
}

//==============================================================================
struct OffsetCase
{
    const char* what;
    FilmStripMode mode;
    int frameCount, framesPerColumn, frame;
    juce::Rectangle<float> rect;
    float u, v;
};

class FilmStripOffset : public ::testing::TestWithParam<OffsetCase> {};

// An atlas whose texture rectangle is given directly in texture coordinates (a 1 x 1 image
// scales by 1).
OpenGLTextureAtlas& unitAtlas()
{
    // Static, so that the definition stays alive as long as the atlas built from it. The rectangle
    // list therefore carries over from one test to the next.
    static auto def = atlasDefFor (solidPng (1, 1, juce::Colours::white));
    static OpenGLTextureAtlas atlas (&def);
    return atlas;
}

// The three column modes take column = frame / framesPerColumn and row = the remainder. Columns
// moves v by -h * row / framesPerColumn. The mirrored and reversed modes use h * (1 + row -
// framesPerColumn) / framesPerColumn, so the last row has offset 0; mirrored also counts columns
// from the right. For frame 26 of 100 at 25, column 1 becomes 2 of 4 and row 1 gives 0.5 * -23 /
// 25 = -0.46.
TEST_P (FilmStripOffset, FollowsTheModesFrameLayout)
{
    const auto c = GetParam();
    auto& atlas = unitAtlas();
    atlas.textureDefinitions = { c.rect };
    // Values that no case computes, so an offset left untouched can be recognised.
    float offset[2] = { 123.0f, 456.0f };
    atlas.getTextureOffset (0, c.frame, c.frameCount, &offset, c.mode, c.framesPerColumn);

    EXPECT_NEAR (offset[0], c.u, 1e-6f) << c.what;
    EXPECT_NEAR (offset[1], c.v, 1e-6f) << c.what;
}

// Four different numbers, so that mixing up a position and a size changes the result.
const juce::Rectangle<float> strip { 0.1f, 0.2f, 0.4f, 0.5f }; // x, y, w, h

// In Rows, framesPerColumn is the number of frames in a row: frame 4 of 6 at 3 is the second frame
// of the second row, giving u = 0.4 / 3 and v = 0.2 + 0.5 / 2. There u leaves out the rectangle's
// x, while the column modes leave its y out of v. The last four cases must return before writing,
// which also keeps zero counts from being used as divisors.
INSTANTIATE_TEST_SUITE_P (
    Modes, FilmStripOffset,
    ::testing::Values (
        OffsetCase { "columns, one column, frame 1", FilmStripMode::Columns, 2, 2, 1, strip, 0.1f, -0.25f },
        OffsetCase { "columns, frame 0", FilmStripMode::Columns, 2, 2, 0, strip, 0.1f, 0.0f },
        OffsetCase { "columns 7 at 3: m = 3, frame 6 in column 2", FilmStripMode::Columns, 7, 3, 6, strip,
                     0.1f + 0.4f * 2.0f / 3.0f, 0.0f },
        OffsetCase { "columns 7 at 3, frame 4", FilmStripMode::Columns, 7, 3, 4, strip, 0.1f + 0.4f / 3.0f, -0.5f / 3.0f },
        OffsetCase { "mirrored 100 at 25, frame 0", FilmStripMode::ColumnsMirrored, 100, 25, 0, strip,
                     0.1f + 0.3f, -24.0f * 0.5f / 25.0f },
        OffsetCase { "mirrored 100 at 25, frame 99", FilmStripMode::ColumnsMirrored, 100, 25, 99, strip, 0.1f, 0.0f },
        OffsetCase { "mirrored 100 at 25, frame 26", FilmStripMode::ColumnsMirrored, 100, 25, 26, strip,
                     0.1f + 0.4f * 2.0f / 4.0f, 0.5f * (1.0f + 1.0f - 25.0f) / 25.0f },
        OffsetCase { "reversed 4 at 2, frame 0", FilmStripMode::ColumnsReversed, 4, 2, 0, strip, 0.1f, -0.25f },
        OffsetCase { "reversed 4 at 2, frame 3", FilmStripMode::ColumnsReversed, 4, 2, 3, strip, 0.1f + 0.2f, 0.0f },
        OffsetCase { "rows 94 in one row, frame 36", FilmStripMode::Rows, 94, 94, 36, strip, 0.4f * 36.0f / 94.0f, 0.2f },
        OffsetCase { "rows 6 at 3, frame 4 in row 1", FilmStripMode::Rows, 6, 3, 4, strip, 0.4f / 3.0f, 0.2f + 0.5f / 2.0f },
        OffsetCase { "static image: untouched", FilmStripMode::None, 4, 2, 3, strip, 123.0f, 456.0f },
        OffsetCase { "unknown mode: untouched", (FilmStripMode) 5, 4, 2, 3, strip, 123.0f, 456.0f },
        OffsetCase { "0 frames per column: untouched", FilmStripMode::Columns, 4, 0, 3, strip, 123.0f, 456.0f },
        OffsetCase { "0 frames: untouched", FilmStripMode::Rows, 0, 4, 0, strip, 123.0f, 456.0f }));

TEST (FilmStripOffset, AnUnknownEntryIsLeftAlone)
{
    auto& atlas = unitAtlas();
    // With a single entry, index 1 is just past the end and -1 just before the start.
    atlas.textureDefinitions = { strip };
    float offset[2] = { 7.0f, 8.0f };
    atlas.getTextureOffset (1, 1, 2, &offset, FilmStripMode::Columns, 2);
    atlas.getTextureOffset (-1, 1, 2, &offset, FilmStripMode::Columns, 2);
    EXPECT_EQ (offset[0], 7.0f);
    EXPECT_EQ (offset[1], 8.0f);
}

TEST (FilmStripColumns, RoundUp)
{
    // A partly filled column counts as a whole one, so 7 frames at 3 need 3 columns. Zero frames
    // per column gives 0 and no division.
    const int cases[][3] = { { 2, 2, 1 }, { 100, 25, 4 }, { 7, 3, 3 }, { 6, 3, 2 }, { 1, 5, 1 }, { 5, 0, 0 } };

    for (auto& c : cases)
        EXPECT_EQ (OpenGLTextureAtlas::getNumColumns (c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST (FilmStripCheck, RefusesNumbersThatCannotBeDrawn)
{
    struct Case
    {
        int mode, frames, perColumn;
        bool ok;
    };
    // Mode 0 passes without any frames, while the strip modes need both counts above zero. Modes 5
    // and -1 are refused although their counts are fine.
    const Case cases[] = { { 0, 0, 0, true }, { 1, 4, 2, true }, { 4, 94, 94, true }, { 1, 4, 0, false },
                           { 2, 0, 25, false }, { 4, 94, -1, false }, { 5, 1, 1, false }, { -1, 1, 1, false } };

    for (auto& c : cases)
    {
        const auto message = OpenGLTextureAtlas::checkFilmStrip ((FilmStripMode) c.mode, c.frames, c.perColumn);
        // An empty message means that the strip is accepted.
        EXPECT_EQ (message.isEmpty(), c.ok) << c.mode << " " << c.frames << " " << c.perColumn << ": " << message;
    }

    EXPECT_TRUE (OpenGLTextureAtlas::checkFilmStrip (FilmStripMode::Columns, 4, 0).contains ("frames per column"));
}
} // namespace
