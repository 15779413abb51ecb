/*
 * Checks the numbers an OpenGLMultiImage would hand to GL, without drawing anything. A test adds
 * sub-meshes and then states to an image, switches or updates a state, and compares the resulting
 * mesh, matrices, clip windows and texture offsets with values worked out by hand. For positions,
 * drawnCorners repeats the vertex transform on the CPU, cornersOf gives the corners a rectangle
 * should have, and landsOn compares the two. The fixture owns the component and the two atlas
 * definitions the image points to, so its tests call makeImage before anything else. The test of
 * the draw ranges needs no image and feeds hand-made frame data to a static function.
 */
#include "GuiTestSupport.h"
#include "gui/OpenGLManager.h"
#include "gui/OpenGLMultiImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

using guitest::Window;
using guitest::windowOf;

namespace
{
// A 970 x 574 GUI component, never shown, so no GL context is ever created.
struct MultiImage : ::testing::Test
{
    MultiImage()
    {
        // The expected values below count on this size: GL's y runs up from the bottom, so a
        // component y of 20 becomes 574 - 20 = 554.
        manager.setSize (970, 574);
    }

    // Builds a fresh image in place of the last one, so a reference from an earlier call dangles
    // after the next. The feature flags are set before the image is constructed, and on the
    // high-resolution definition only. The high-resolution picture is twice the size of the low
    // one, which is what the halving of rectangles relies on.
    OpenGLMultiImage& makeImage (bool translation = false, bool rotation = false, bool scale = false)
    {
        high = guitest::atlasDefFor (guitest::solidPng (200, 100, juce::Colours::white));
        low = guitest::atlasDefFor (guitest::solidPng (100, 50, juce::Colours::white));
        high.useTranslation = translation;
        high.useRotation = rotation;
        high.useScale = scale;
        image = std::make_unique<OpenGLMultiImage> (&high, &low, &manager);
        return *image;
    }

    // Members are destroyed in reverse order, so the image, declared after the manager and the
    // definitions, goes before what it points to.
    OpenGLManager manager;
    OpenGLTextureAtlasDef high, low;
    std::unique_ptr<OpenGLMultiImage> image;
    // Far larger than any component size used here, so a sub-mesh given this rectangle loses
    // nothing to clipping.
    const juce::Rectangle<double> noClip { 0.0, 0.0, 100000.0, 100000.0 };
};

// Where the quad of a sub-mesh draws on the component (pixels, y down): the vertex shader's
// projection x view x translation x rotation x scale, as far as the atlas uses each, applied to
// the corners of its mesh quad (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left).
std::array<juce::Point<float>, 4> drawnCorners (const OpenGLMultiImage& im, int subMesh)
{
    // Both are filled by getMatrices, 16 floats each, and are shared by all sub-meshes; the scale,
    // rotation and translation come from the sub-mesh's own state.
    float projection[16], view[16];
    im.getMatrices (projection, view);
    const auto state = im.getSubMeshState (subMesh);
    const auto mesh = im.getMesh();
    const auto& features = *im.getAtlasDef();
    // Multiplies a column-major matrix, as GL stores it, by a vector: row r of column c is m[c * 4
    // + r], so a translation sits in elements 12 to 14.
    const auto apply = [] (const float m[16], std::array<float, 4> x)
    {
        std::array<float, 4> y {};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                y[(size_t) r] += m[c * 4 + r] * x[(size_t) c];
        return y;
    };
    // The first index of a sub-mesh names its corner 0, and the other three corners follow it in
    // the vertex list. The sub-mesh must have a state: without one its firstIndex is -1 and there
    // is no quad to read.
    const auto base = (int) mesh.indices[mesh.firstIndex[(size_t) subMesh]];
    const auto w = (float) im.getManager()->getWidth(), h = (float) im.getManager()->getHeight();
    std::array<juce::Point<float>, 4> corners;
    for (int k = 0; k < 4; ++k)
    {
        // The positions are three floats; the w of 1 added below is what lets the translation
        // column take effect.
        const auto& p = mesh.vertices[base + k].position;
        std::array<float, 4> x { p[0], p[1], p[2], 1.0f };
        // The order matters: scaling and turning come before the move, or they would also stretch
        // and swing the distance the quad is carried. A feature that is off is skipped, so its
        // matrix cannot affect the result.
        if (features.useScale)
            x = apply (state.scale, x);
        if (features.useRotation)
            x = apply (state.rotation, x);
        if (features.useTranslation)
            x = apply (state.translation, x);
        x = apply (projection, apply (view, x));
        // Divides by w and maps clip space from -1..1 to pixels, turning y over because pixels run
        // downwards. On a 970 x 574 component, x = 0 gives 485 and y = 1 gives 0, the top edge.
        corners[(size_t) k] = { (x[0] / x[3] + 1.0f) * 0.5f * w, (1.0f - x[1] / x[3]) * 0.5f * h };
    }
    return corners;
}

// The corners of a place in the mesh quad's order; an atlas that scales draws its quad mirrored
// top to bottom (its scale's y is negative), so its top corners land on the place's bottom.
std::array<juce::Point<float>, 4> cornersOf (juce::Rectangle<double> r, bool mirrored = false)
{
    const auto f = r.toFloat();
    // Corner 0 of the mesh quad is then expected at the bottom left and corner 3 at the top left;
    // left and right stay as they are.
    if (mirrored)
        return { f.getBottomLeft(), f.getBottomRight(), f.getTopRight(), f.getTopLeft() };
    return { f.getTopLeft(), f.getTopRight(), f.getBottomRight(), f.getBottomLeft() };
}

::testing::AssertionResult landsOn (const std::array<juce::Point<float>, 4>& drawn, const std::array<juce::Point<float>, 4>& expected)
{
    // Allows a hundredth of a pixel for the rounding of the float matrices, and reports only the
    // first corner that is off.
    for (size_t k = 0; k < 4; ++k)
        if (drawn[k].getDistanceFrom (expected[k]) > 0.01f)
            return ::testing::AssertionFailure() << "corner " << k << " draws at " << drawn[k].toString() << ", not "
                                                 << expected[k].toString();
    return ::testing::AssertionSuccess();
}

// Covers the mesh and the matrices together: whatever position the mesh holds, the transform with
// the atlas's features must bring it back to the first state's rectangle.
TEST_F (MultiImage, AQuadDrawsOnThePixelsOfItsFirstState)
{
    // Anywhere on the component, as wide and as tall as given, whatever the features, and at a
    // new component size once a state is updated.
    const juce::Rectangle<double> places[] = { { 0, 0, 970, 574 }, { 0, 0, 970, 550 }, { 10, 20, 30, 40 }, { 485, 287, 1, 1 },
                                               { 900, 500, 70, 74 } };
    // The flags are bits: 1 translation, 2 rotation, 4 scale. So 0 is a plain atlas, 3 one that
    // moves and turns, and 5 one that moves and scales.
    for (const auto flags : { 0, 1, 3, 5 })
        for (const auto& place : places)
        {
            // The pass before left the component 1940 wide, so the size is put back before the
            // image is made.
            manager.setSize (970, 574);
            auto& im = makeImage ((flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0);
            const auto s = im.addSubMesh ({ 0, 0, 200, 100 }, FilmStripMode::None, 1, 1, true, noClip);
            im.addState (place, 0.0f, 0, s);
            im.addState ({ 500, 500, 10, 10 }, 0.0f, 0, s); // a later state does not move the quad
            const bool mirrored = (flags & 4) != 0;
            EXPECT_TRUE (landsOn (drawnCorners (im, s), cornersOf (place, mirrored))) << place.toString() << ", features " << flags;

            // As an element does when its bounds change: the state anew, then the current one set.
            manager.setSize (1940, 574);
            // drawnCorners takes the width from the component, so a projection still made for 970
            // would show up here: a corner at x = 10 would seem to draw at 20.
            im.updateState (place, 0.0f, 0, s, 0, true);
            im.setState (0, s);
            EXPECT_TRUE (landsOn (drawnCorners (im, s), cornersOf (place, mirrored)))
                << place.toString() << " at 1940 wide, features " << flags;
        }
}

TEST_F (MultiImage, MeshPlacesTheWholeFirstFrameOfItsImage)
{
    auto& im = makeImage();
    const auto s = im.addSubMesh ({ 0, 0, 200, 100 }, FilmStripMode::None, 1, 1, true, noClip);
    im.addState ({ 0, 0, 970, 550 }, 0.0f, 0, s);

    const auto mesh = im.getMesh();
    // One quad is four vertices and two triangles of three indices, which share two of the
    // vertices.
    ASSERT_EQ (mesh.vertices.size(), 4);
    ASSERT_EQ (mesh.indices.size(), 6);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (mesh.vertices[i].subMeshIndex, 0.0f);
        EXPECT_EQ (mesh.vertices[i].colour[1], 1.0f);
    }

    // The whole 100 x 50 low-resolution image of a 128 x 64 texture, top-left at v = 1.
    EXPECT_FLOAT_EQ (mesh.vertices[0].texCoord[0], 0.0f);
    EXPECT_FLOAT_EQ (mesh.vertices[0].texCoord[1], 1.0f);
    // The 200 x 100 rectangle is given in high-resolution pixels and halved for the low-resolution
    // texture. The picture fills only part of its power-of-two texture, so u ends at 100 / 128 =
    // 0.78125 and v falls from 1 to 14 / 64 = 0.21875.
    EXPECT_FLOAT_EQ (mesh.vertices[2].texCoord[0], 100.0f / 128.0f);
    EXPECT_FLOAT_EQ (mesh.vertices[2].texCoord[1], 1.0f - 50.0f / 64.0f);
}

TEST_F (MultiImage, MeshIndicesAndFrameSizesPerSubMesh)
{
    auto& im = makeImage();
    struct Case
    {
        FilmStripMode mode;
        int frames, perColumn;
        float frameW, frameH; // in parts of the strip rectangle
    };
    // The part of a frame follows from the counts, rounded up. Seven frames at three per column
    // need three columns, so a frame is a third of the strip both ways. With Rows the second
    // number counts the frames across: ten frames at five give a width of 1/5 and two rows of 1/2.
    const Case cases[] = { { FilmStripMode::None, 1, 1, 1.0f, 1.0f },
                           { FilmStripMode::Columns, 4, 2, 0.5f, 0.5f },
                           { FilmStripMode::ColumnsMirrored, 7, 3, 1.0f / 3.0f, 1.0f / 3.0f },
                           { FilmStripMode::ColumnsReversed, 6, 3, 0.5f, 1.0f / 3.0f },
                           { FilmStripMode::Rows, 10, 5, 0.2f, 0.5f } };

    for (auto& c : cases)
    {
        // All five strips use the same rectangle, so the texture coordinates checked below differ
        // only in the size of a frame.
        const auto s = im.addSubMesh ({ 40, 20, 120, 60 }, c.mode, c.frames, c.perColumn, true, noClip);
        im.addState ({ 10, 10, 20, 20 }, 0.0f, 0, s);
    }

    // A sub-mesh without states has no quad and no indices.
    im.addSubMesh ({ 40, 20, 120, 60 }, FilmStripMode::None, 1, 1, true, noClip);

    const auto mesh = im.getMesh();
    ASSERT_EQ (mesh.vertices.size(), 20);
    ASSERT_EQ (mesh.indices.size(), 30);
    // Each quad takes six indices, so the starts go up in sixes. The sub-mesh without states keeps
    // its place in the list with -1, so the list can still be looked up by sub-mesh index.
    EXPECT_EQ (mesh.firstIndex, (std::vector<int> { 0, 6, 12, 18, 24, -1 }));

    for (int i = 0; i < 5; ++i)
    {
        const juce::uint32 b = 4 * (juce::uint32) i;
        // Two triangles that share the edge from corner 1 to corner 3. For the second quad b is 4,
        // which gives 4, 5, 7 and 5, 6, 7.
        const juce::uint32 expected[] = { b, b + 1, b + 3, b + 1, b + 2, b + 3 };
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (mesh.indices[6 * i + k], expected[k]);

        const auto& tl = mesh.vertices[4 * i];
        const auto& br = mesh.vertices[4 * i + 2];
        EXPECT_EQ (tl.subMeshIndex, (float) i);
        // The halved rectangle (20, 10, 60, 30) on the 128 x 64 low-resolution texture.
        EXPECT_FLOAT_EQ (tl.texCoord[0], 20.0f / 128.0f) << i;
        EXPECT_FLOAT_EQ (tl.texCoord[1], 1.0f - 10.0f / 64.0f) << i;
        // Compared with a tolerance because thirds are not exact in floats. For the strip of four
        // frames the width is 60 / 128 * 0.5 = 0.234375.
        EXPECT_NEAR (br.texCoord[0] - tl.texCoord[0], 60.0f / 128.0f * cases[i].frameW, 1e-6f) << i;
        // v falls towards the bottom of the picture, so the height is top minus bottom, the other
        // way round from the width.
        EXPECT_NEAR (tl.texCoord[1] - br.texCoord[1], 30.0f / 64.0f * cases[i].frameH, 1e-6f) << i;
    }
}

TEST_F (MultiImage, ClipRectangleBecomesAGlWindow)
{
    auto& im = makeImage();
    const auto a = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    const auto b = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, { 10, 20, 30, 40 });

    // The bottom edge lies far below zero, outside the component, so the big rectangle cuts
    // nothing off there either.
    EXPECT_EQ (windowOf (im.getSubMeshState (a)), (Window { 0.0f, 574.0f, 100000.0f, 574.0f - 100000.0f }));

    // A window holds left, top, right and bottom rather than a size. Here the right is 10 + 30 =
    // 40, the top 574 - 20 = 554 and the bottom 554 - 40 = 514.
    EXPECT_EQ (windowOf (im.getSubMeshState (b)), (Window { 10.0f, 554.0f, 40.0f, 514.0f }));

    // Takes component pixels with y down, like the rectangle given to addSubMesh, and goes through
    // the same conversion: 574 - 2 = 572, then 572 - 4 = 568.
    im.setClipWindow (b, { 1, 2, 3, 4 });
    EXPECT_EQ (windowOf (im.getSubMeshState (b)), (Window { 1.0f, 572.0f, 4.0f, 568.0f }));
}

TEST_F (MultiImage, OnlyTheCurrentStateMovesTheQuad)
{
    // Translation has to be on: without it drawnCorners skips that matrix and the quad would stay
    // at its first state's place after the switch.
    auto& im = makeImage (true);
    const auto s = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    // A sub-mesh alone does not count; the image has states only once one has been added to it.
    EXPECT_FALSE (im.getHasStates());

    im.addState ({ 10, 10, 20, 20 }, 0.0f, 0, s);
    EXPECT_TRUE (im.getHasStates());

    // The current state is still 0: a second state changes nothing until it is set.
    im.addState ({ 160, 10, 20, 20 }, 0.0f, 0, s);
    EXPECT_TRUE (landsOn (drawnCorners (im, s), cornersOf ({ 10, 10, 20, 20 })));

    im.setState (1, s);
    EXPECT_TRUE (landsOn (drawnCorners (im, s), cornersOf ({ 160, 10, 20, 20 })));
    EXPECT_EQ (im.getSubMeshState (s).currentState, 1);
}

TEST_F (MultiImage, AStateSwitchDrawsTheQuadOnTheNewStatesPixels)
{
    struct Case
    {
        const char* what;
        bool rotation, scale;
        juce::Rectangle<double> first, current;
    };
    // The first rectangle fixes the mesh quad, and the matrices must do the rest. For the bar at
    // half height they have to halve 200 to 100 and bring the centre from y = 200 down to y = 250.
    const Case cases[] = {
        { "moved", false, false, { 10, 10, 20, 20 }, { 40, 70, 20, 20 } },
        { "moved, on a rotating atlas", true, false, { 10, 10, 20, 20 }, { 40, 70, 20, 20 } },
        { "the whole component, scaling", false, true, { 0, 0, 970, 574 }, { 0, 0, 970, 574 } },
        // A meter bar at half its height: the lower half of its place.
        { "a bar at half height", false, true, { 100, 100, 10, 200 }, { 100, 200, 10, 100 } },
        { "twice as wide", false, true, { 10, 10, 20, 30 }, { 10, 10, 40, 30 } },
        { "moved and scaled", true, true, { 10, 10, 20, 30 }, { 300, 200, 60, 15 } },
    };

    for (auto& c : cases)
    {
        auto& im = makeImage (true, c.rotation, c.scale);
        const auto s = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
        im.addState (c.first, 0.0f, 0, s);
        im.addState (c.current, 0.0f, 0, s);
        im.setState (1, s);
        // The scale flag is also passed as the mirrored argument, since only an atlas that scales
        // draws its quad turned over.
        EXPECT_TRUE (landsOn (drawnCorners (im, s), cornersOf (c.current, c.scale))) << c.what;
    }
}

TEST_F (MultiImage, RotationTurnsTheQuadCounterClockwiseAboutItsCentre)
{
    // A 40 x 20 quad at (100, 100): a quarter turn stands it on end about (120, 110), its
    // top-left corner now at the bottom left; a half turn puts each corner opposite.
    struct Case
    {
        float degrees;
        std::array<juce::Point<float>, 4> corners;
    };
    // Corners are listed in the mesh quad's order. The top left lies (-20, -10) from the centre
    // (120, 110); a quarter turn counter-clockwise with y down makes that (-10, 20), so it lands
    // on (110, 130).
    const Case cases[] = {
        { 90.0f, { { { 110, 130 }, { 110, 90 }, { 130, 90 }, { 130, 130 } } } },
        { 180.0f, { { { 140, 120 }, { 100, 120 }, { 100, 100 }, { 140, 100 } } } },
    };
    for (const auto& c : cases)
    {
        auto& im = makeImage (true, true);
        const auto s = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
        // The angle belongs to the first state and setState is not called: adding the first state
        // must be enough to give the sub-mesh its rotation.
        im.addState ({ 100, 100, 40, 20 }, c.degrees, 0, s);
        EXPECT_TRUE (landsOn (drawnCorners (im, s), c.corners)) << c.degrees << " degrees";
    }
}

TEST_F (MultiImage, SetStatePicksTheLowResolutionFilmStripOffset)
{
    auto& im = makeImage();
    const auto stat = im.addSubMesh ({ 0, 0, 40, 40 }, FilmStripMode::None, 1, 1, true, noClip);
    im.addState ({ 0, 0, 10, 10 }, 0.0f, 0, stat);
    // Frame 3 means nothing to a sub-mesh that is not a film strip, so switching to this state
    // must leave the offset at zero.
    im.addState ({ 0, 0, 10, 10 }, 0.0f, 3, stat);
    im.setState (1, stat);
    EXPECT_EQ (im.getSubMeshState (stat).textureOffset[0], 0.0f);
    EXPECT_EQ (im.getSubMeshState (stat).textureOffset[1], 0.0f);

    // Halved: 4 frames of (20, 0, 80, 40) high res are (10, 0, 40, 20) on the 128 x 64 texture.
    const auto strip = im.addSubMesh ({ 20, 0, 80, 40 }, FilmStripMode::Columns, 4, 2, true, noClip);
    // One state per frame, added in order, so the state index used below is also the frame index.
    for (int f = 0; f < 4; ++f)
        im.addState ({ 0, 0, 10, 10 }, 0.0f, f, strip);

    im.setState (3, strip);
    const auto st = im.getSubMeshState (strip);
    // Frame 3 of columns of two is the second row of the second column. The expected u offset is
    // the strip's left edge, 10 / 128, plus one column of 20 / 128, so 30 / 128.
    EXPECT_FLOAT_EQ (st.textureOffset[0], 10.0f / 128.0f + 40.0f / 128.0f / 2.0f);
    // One row is 10 of the 64 texels. The offset is negative because v falls towards the bottom of
    // the picture.
    EXPECT_FLOAT_EQ (st.textureOffset[1], -20.0f / 64.0f / 2.0f);
}

TEST_F (MultiImage, UnhalvedRectanglesServeAnImageUsedForBothResolutions)
{
    auto& im = makeImage();
    // The false turns the halving off, so the same pixel rectangle is used on both textures.
    const auto s = im.addSubMesh ({ 50, 25, 50, 25 }, FilmStripMode::None, 1, 1, false, noClip);
    // The fractions differ only through the texture size: 50 pixels are 50 / 128 of the
    // low-resolution texture but 50 / 256 of the high-resolution one. These definitions keep y
    // counted from the top, unlike the mesh's v.
    EXPECT_EQ (im.getLowResAtlas().textureDefinitions[(size_t) s], juce::Rectangle<float> (50.0f / 128.0f, 25.0f / 64.0f, 50.0f / 128.0f, 25.0f / 64.0f));
    EXPECT_EQ (im.getHighResAtlas().textureDefinitions[(size_t) s], juce::Rectangle<float> (50.0f / 256.0f, 25.0f / 128.0f, 50.0f / 256.0f, 25.0f / 128.0f));
}

TEST_F (MultiImage, UpdateStateMarksTheMeshOnlyAtTheEndOfABatchOfAnInitialisedImage)
{
    auto& im = makeImage();
    const auto s = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    im.addState ({ 0, 0, 1, 1 }, 0.0f, 0, s);
    im.addState ({ 0, 0, 1, 1 }, 0.0f, 0, s);

    // The last argument ends a batch; false says that more state updates follow.
    im.updateState ({ 5, 5, 10, 10 }, 0.0f, 0, s, 0, false);
    EXPECT_FALSE (im.isMeshDirty());
    im.updateState ({ 5, 5, 10, 10 }, 0.0f, 0, s, 1, true);
    EXPECT_FALSE (im.isMeshDirty()); // no program yet: the mesh is built when it is initialised

    const auto st = im.getSubMeshState (s);
    // States are stored with y up: the top is 574 - 5 = 569 and the height is negative, since the
    // rectangle runs down from there.
    EXPECT_EQ (st.states[1].rect, juce::Rectangle<double> (5, 569, 10, -10));
}

TEST_F (MultiImage, SubMeshPropertiesAndDefaults)
{
    auto& im = makeImage();
    const auto s = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    auto st = im.getSubMeshState (s);
    EXPECT_TRUE (st.visible);
    EXPECT_EQ (st.alpha, 1.0f);
    EXPECT_EQ (st.overlayColour.getNativeARGB(), 0u);
    EXPECT_EQ (st.baseScale[0], 1.0f);
    // The first element of the identity matrix, not a distance: a new sub-mesh starts out unmoved.
    EXPECT_EQ (st.translation[0], 1.0f);

    im.setVisible (s, false);
    im.setAlpha (s, 0.25f);
    im.setOverlayColour (s, juce::PixelARGB (10, 20, 30, 40));
    // The state above is a copy, so it has to be fetched again to see what the setters did.
    st = im.getSubMeshState (s);
    EXPECT_FALSE (st.visible);
    EXPECT_EQ (st.alpha, 0.25f);
    // PixelARGB takes alpha first, so 20 is the red and 10 the alpha.
    EXPECT_EQ (st.overlayColour.getRed(), 20);
}

TEST_F (MultiImage, FrameHandsTheVisibilityAsAlphaOrZero)
{
    auto& im = makeImage();
    const auto a = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    const auto b = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    im.addState ({ 0, 0, 1, 1 }, 0.0f, 0, a);
    im.addState ({ 0, 0, 1, 1 }, 0.0f, 0, b);
    im.setAlpha (a, 0.5f);
    im.setVisible (b, false);
    im.setOverlayColour (b, juce::PixelARGB (255, 255, 0, 0));

    OpenGLMultiImage::RenderData d;
    Mesh mesh;
    // Starts as true so that the check below proves takeFrame wrote to it.
    bool changed = true;
    ASSERT_TRUE (im.takeFrame (d, mesh, changed, 2));
    EXPECT_FALSE (changed);
    ASSERT_EQ (d.visibilities.size(), 2u);
    EXPECT_EQ (d.visibilities[0], 0.5f);
    EXPECT_EQ (d.visibilities[1], 0.0f); // hidden, whatever its alpha
    // Four floats per sub-mesh in the order red, green, blue, alpha, with 255 scaled to 1. The
    // second sub-mesh starts at element 4, so 5 is its green and 7 its alpha.
    EXPECT_EQ (d.overlayColours[4], 1.0f);
    EXPECT_EQ (d.overlayColours[5], 0.0f);
    EXPECT_EQ (d.overlayColours[7], 1.0f);
    EXPECT_EQ (d.windows.size(), 8u);
    // The arrays hold all sub-meshes end to end: two windows of 4 floats make 8, and two matrices
    // of 16 make 32.
    EXPECT_EQ (d.translations.size(), 32u);
}

// The editor asks for a frame only when an image's change count moved: a call that leaves what
// the image draws as it was must not count, and one that changes it must.
TEST_F (MultiImage, CountsOnlyChangesToWhatItDraws)
{
    auto& im = makeImage (true);
    const auto s = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    im.addState ({ 0, 0, 10, 10 }, 0.0f, 0, s);
    im.addState ({ 40, 0, 10, 10 }, 0.0f, 0, s);
    const auto f = im.addSubMesh ({ 0, 0, 40, 20 }, FilmStripMode::Columns, 4, 2, true, noClip);
    for (int k = 0; k < 4; ++k)
        im.addState ({ 0, 20, 10, 10 }, 0.0f, k, f);
    // Settles the strip on frame 0 before counting starts. Its four states share one rectangle, so
    // the later switch to frame 2 changes nothing but the texture offset.
    im.setState (0, f);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // The steps run in this order on one image and build on each other. The alpha set while hidden
    // does not count because a hidden sub-mesh hands over 0 either way; showing it again then
    // counts, as 0 becomes 0.25. NaN set twice must count once, though NaN compares unequal to
    // itself. The updates of state 1 count because an earlier step made it the current one.
    const struct
    {
        const char* what;
        std::function<void()> call;
        bool counts;
    } steps[] = {
        { "the current state again", [&] { im.setState (0, s); }, false },
        { "another state", [&] { im.setState (1, s); }, true },
        { "matrices of an unchanged state", [&] { im.calculateMatrices (s); }, false },
        { "another film-strip frame", [&] { im.setState (2, f); }, true },
        { "the same alpha", [&] { im.setAlpha (s, 1.0f); }, false },
        { "another alpha", [&] { im.setAlpha (s, 0.5f); }, true },
        { "NaN alpha", [&] { im.setAlpha (s, nan); }, true },
        { "NaN alpha again", [&] { im.setAlpha (s, nan); }, false },
        { "still shown", [&] { im.setVisible (s, true); }, false },
        { "hidden", [&] { im.setVisible (s, false); }, true },
        { "alpha while hidden", [&] { im.setAlpha (s, 0.25f); }, false },
        { "shown again", [&] { im.setVisible (s, true); }, true },
        { "the same overlay", [&] { im.setOverlayColour (s, juce::PixelARGB (0, 0, 0, 0)); }, false },
        { "another overlay", [&] { im.setOverlayColour (s, juce::PixelARGB (255, 255, 255, 255)); }, true },
        { "the same clip window", [&] { im.setClipWindow (s, noClip); }, false },
        { "another clip window", [&] { im.setClipWindow (s, { 0, 0, 20, 20 }); }, true },
        { "a state replaced by itself", [&] { im.updateState ({ 40, 0, 10, 10 }, 0.0f, 0, s, 1, true); }, false },
        { "a state moved", [&] { im.updateState ({ 60, 0, 10, 10 }, 0.0f, 0, s, 1, true); }, true },
        { "a state turned", [&] { im.updateState ({ 60, 0, 10, 10 }, 5.0f, 0, s, 1, true); }, true },
        { "a sub-mesh added", [&] { im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip); }, true },
    };
    for (const auto& step : steps)
    {
        // Only whether the count moved is tested, not by how much, so a call may raise it more
        // than once.
        const auto before = im.getChangeCount();
        step.call();
        EXPECT_EQ (im.getChangeCount() != before, step.counts) << step.what;
    }

    // The component resized: the next state update brings the new projection.
    manager.setSize (800, 600);
    // Read after the resize, and the update repeats the rectangle and angle already set, so only
    // the projection can account for a change.
    const auto before = im.getChangeCount();
    im.updateState ({ 60, 0, 10, 10 }, 5.0f, 0, s, 1, true);
    EXPECT_NE (im.getChangeCount(), before) << "a new projection";
}

// A frame draws only the sub-meshes that show, in as few ranges as they allow.
TEST (MultiImageRanges, OnlyWhatShowsIsDrawn)
{
    using Ranges = std::vector<std::pair<int, int>>;
    const std::vector<int> firstIndex { 0, 6, -1, 12, 18 }; // the third has no states, so no quad
    // Makes frame data with one visibility per sub-mesh and an overlay of all ones, except for the
    // sub-mesh named by blankOverlay, whose four values are 0; -1 blanks none.
    const auto frame = [] (std::vector<float> visibility, int blankOverlay)
    {
        OpenGLMultiImage::RenderData d;
        d.visibilities = visibility;
        d.overlayColours.assign (4 * visibility.size(), 1.0f);
        if (blankOverlay >= 0)
            std::fill_n (d.overlayColours.begin() + 4 * blankOverlay, 4, 0.0f);
        return d;
    };
    OpenGLTextureAtlasDef plain, visibility, overlay;
    visibility.useVisibility = true;
    overlay.useOverlayColour = true;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // A range is a first index and a count, six per quad. With the second sub-mesh hidden, indices
    // 6 to 11 drop out and leave {0, 6} and {12, 12}. The sub-mesh without a quad takes up no
    // indices, so it does not split a range. In the last case the frame knows two sub-meshes only,
    // and the later quads are drawn all the same.
    const struct
    {
        const char* what;
        OpenGLMultiImage::RenderData data;
        const OpenGLTextureAtlasDef& def;
        Ranges expected;
    } cases[] = {
        { "all shown: one draw", frame ({ 1, 1, 1, 1, 1 }, -1), visibility, { { 0, 24 } } },
        { "a hidden one splits the draw", frame ({ 1, 0, 1, 1, 1 }, -1), visibility, { { 0, 6 }, { 12, 12 } } },
        { "hidden ones at the ends", frame ({ 0, 1, 1, 1, 0 }, -1), visibility, { { 6, 12 } } },
        { "all hidden: nothing", frame ({ 0, 0, 0, 0, 0 }, -1), visibility, {} },
        { "visibility not in the shader: drawn", frame ({ 0, 0, 0, 0, 0 }, -1), plain, { { 0, 24 } } },
        { "NaN is not 0: drawn as before", frame ({ nan, 1, 1, 1, 1 }, -1), visibility, { { 0, 24 } } },
        { "an all-zero overlay draws nothing", frame ({ 1, 1, 1, 1, 1 }, 3), overlay, { { 0, 12 }, { 18, 6 } } },
        { "an all-zero overlay without the overlay feature", frame ({ 1, 1, 1, 1, 1 }, 3), visibility, { { 0, 24 } } },
        { "sub-meshes past the frame's are drawn", frame ({ 0, 1 }, -1), visibility, { { 6, 18 } } },
    };
    for (const auto& c : cases)
    {
        // Starts with a leftover entry to show that drawnRanges clears the list before filling it.
        Ranges ranges { { 99, 99 } };
        OpenGLMultiImage::drawnRanges (c.data, firstIndex, c.def, ranges);
        EXPECT_EQ (ranges, c.expected) << c.what;
    }
}

TEST_F (MultiImage, AnImageWithoutStatesHasNoFrame)
{
    auto& im = makeImage();
    im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    OpenGLMultiImage::RenderData d;
    Mesh mesh;
    bool changed = false;
    EXPECT_FALSE (im.takeFrame (d, mesh, changed, 1));
}

TEST_F (MultiImage, RefusesFilmStripsThatWouldDivideByZeroAndIgnoresUnknownIndices)
{
    auto& im = makeImage();
    const auto bad = im.addSubMesh ({ 0, 0, 40, 40 }, FilmStripMode::Columns, 4, 0, true, noClip);
    const auto good = im.addSubMesh ({ 0, 0, 40, 40 }, FilmStripMode::Columns, 4, 2, true, noClip);
    // The refused strip still takes index 0, so the sub-meshes added after it keep the indices
    // their callers expect.
    EXPECT_EQ (bad, 0);
    EXPECT_EQ (good, 1);

    const auto errors = im.getDefinitionErrors();
    ASSERT_EQ (errors.size(), 1);
    EXPECT_TRUE (errors[0].contains ("frames per column")) << errors[0];
    // It falls back to a plain image, which is why frame 3 below gives no offset and the mesh
    // needs no frames per column.
    EXPECT_EQ (im.getSubMeshState (bad).filmStripMode, FilmStripMode::None);

    im.addState ({ 0, 0, 10, 10 }, 0.0f, 3, bad);
    im.setState (0, bad);
    EXPECT_EQ (im.getSubMeshState (bad).textureOffset[0], 0.0f);
    (void) im.getMesh(); // no division by zero in the frame size either

    // Indices outside the tables change nothing.
    im.addState ({ 0, 0, 10, 10 }, 0.0f, 0, 7);
    // Each of these calls has one index out of range: a state that does not exist, a negative
    // sub-mesh, a state past the end, a sub-mesh past the end.
    im.setState (5, bad);
    im.setState (0, -1);
    im.updateState ({ 0, 0, 1, 1 }, 0.0f, 0, bad, 9, true);
    im.setAlpha (42, 0.0f);
    EXPECT_EQ (im.getNumSubMeshes(), 2);
    // The one state is the one added before the bad calls; the state meant for sub-mesh 7 has not
    // ended up here.
    EXPECT_EQ (im.getSubMeshState (bad).states.size(), 1u);
}
} // namespace
