#include "GuiTestSupport.h"
#include "gui/OpenGLManager.h"
#include "gui/OpenGLMultiImage.h"

#include <gtest/gtest.h>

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
        manager.setSize (970, 574);
    }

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

    OpenGLManager manager;
    OpenGLTextureAtlasDef high, low;
    std::unique_ptr<OpenGLMultiImage> image;
    const juce::Rectangle<double> noClip { 0.0, 0.0, 100000.0, 100000.0 };
};

TEST_F (MultiImage, ProjectsOneWorldUnitPer150PixelsAroundTheCentre)
{
    auto& im = makeImage();
    float p[16], v[16];
    im.getMatrices (p, v);

    EXPECT_NEAR (p[0], 3.0927837f, 1e-5f);
    EXPECT_NEAR (p[5], 5.2264810f, 1e-5f);
    EXPECT_NEAR (p[10], -1.3076923f, 1e-6f);
    EXPECT_EQ (p[11], -1.0f);
    EXPECT_NEAR (p[14], -9.2307692f, 1e-5f);
    for (int i : { 1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15 })
        EXPECT_EQ (p[i], 0.0f) << i;
    EXPECT_EQ (v[14], -10.0f);
    EXPECT_EQ (v[0], 1.0f);

    // A component at x = W/2 lands at clip x = 1 at distance 10 (one world unit = 150 px).
    EXPECT_NEAR (p[0] * (970.0f / 2.0f / 150.0f) / 10.0f, 1.0f, 1e-5f);
}

TEST_F (MultiImage, ProjectionFollowsTheComponentSizeAtEachStateUpdate)
{
    auto& im = makeImage();
    const auto s = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    im.addState ({ 0, 0, 1, 1 }, 0.0f, 0, s);
    manager.setSize (1940, 574);
    im.updateState ({ 0, 0, 5, 5 }, 0.0f, 0, s, 0, true);

    float p[16], v[16];
    im.getMatrices (p, v);
    EXPECT_NEAR (p[0], 3.0927837f / 2.0f, 1e-5f);
    EXPECT_NEAR (p[5], 5.2264810f, 1e-4f);
}

TEST_F (MultiImage, MeshPlacesAQuadFromItsFirstState)
{
    auto& im = makeImage();
    const auto s = im.addSubMesh ({ 0, 0, 200, 100 }, FilmStripMode::None, 1, 1, true, noClip);
    im.addState ({ 0, 0, 970, 550 }, 0.0f, 0, s);
    im.addState ({ 500, 500, 10, 10 }, 0.0f, 0, s); // later states do not move the mesh

    const auto mesh = im.getMesh();
    ASSERT_EQ (mesh.vertices.size(), 4);
    ASSERT_EQ (mesh.indices.size(), 6);

    const float expected[4][2] = { { -3.2333333f, 1.9133333f }, { 3.2333333f, 1.9133333f },
                                   { 3.2333333f, -1.7533333f }, { -3.2333333f, -1.7533333f } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (mesh.vertices[i].position[0], expected[i][0], 1e-5f) << i;
        EXPECT_NEAR (mesh.vertices[i].position[1], expected[i][1], 1e-5f) << i;
        EXPECT_EQ (mesh.vertices[i].position[2], 0.0f);
        EXPECT_EQ (mesh.vertices[i].subMeshIndex, 0.0f);
        EXPECT_EQ (mesh.vertices[i].colour[1], 1.0f);
    }

    // The whole 100 x 50 low-resolution image of a 128 x 64 texture, top-left at v = 1.
    EXPECT_FLOAT_EQ (mesh.vertices[0].texCoord[0], 0.0f);
    EXPECT_FLOAT_EQ (mesh.vertices[0].texCoord[1], 1.0f);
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
    const Case cases[] = { { FilmStripMode::None, 1, 1, 1.0f, 1.0f },
                           { FilmStripMode::Columns, 4, 2, 0.5f, 0.5f },
                           { FilmStripMode::ColumnsMirrored, 7, 3, 1.0f / 3.0f, 1.0f / 3.0f },
                           { FilmStripMode::ColumnsReversed, 6, 3, 0.5f, 1.0f / 3.0f },
                           { FilmStripMode::Rows, 10, 5, 0.2f, 0.5f } };

    for (auto& c : cases)
    {
        const auto s = im.addSubMesh ({ 40, 20, 120, 60 }, c.mode, c.frames, c.perColumn, true, noClip);
        im.addState ({ 10, 10, 20, 20 }, 0.0f, 0, s);
    }

    // A sub-mesh without states has no quad and no indices.
    im.addSubMesh ({ 40, 20, 120, 60 }, FilmStripMode::None, 1, 1, true, noClip);

    const auto mesh = im.getMesh();
    ASSERT_EQ (mesh.vertices.size(), 20);
    ASSERT_EQ (mesh.indices.size(), 30);
    EXPECT_EQ (mesh.firstIndex, (std::vector<int> { 0, 6, 12, 18, 24, -1 }));

    for (int i = 0; i < 5; ++i)
    {
        const juce::uint32 b = 4 * (juce::uint32) i;
        const juce::uint32 expected[] = { b, b + 1, b + 3, b + 1, b + 2, b + 3 };
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (mesh.indices[6 * i + k], expected[k]);

        const auto& tl = mesh.vertices[4 * i];
        const auto& br = mesh.vertices[4 * i + 2];
        EXPECT_EQ (tl.subMeshIndex, (float) i);
        // The halved rectangle (20, 10, 60, 30) on the 128 x 64 low-resolution texture.
        EXPECT_FLOAT_EQ (tl.texCoord[0], 20.0f / 128.0f) << i;
        EXPECT_FLOAT_EQ (tl.texCoord[1], 1.0f - 10.0f / 64.0f) << i;
        EXPECT_NEAR (br.texCoord[0] - tl.texCoord[0], 60.0f / 128.0f * cases[i].frameW, 1e-6f) << i;
        EXPECT_NEAR (tl.texCoord[1] - br.texCoord[1], 30.0f / 64.0f * cases[i].frameH, 1e-6f) << i;
    }
}

TEST_F (MultiImage, CentredMeshWhenRotatingOrScaling)
{
    for (auto [rot, sc] : { std::pair { true, false }, std::pair { false, true } })
    {
        auto& im = makeImage (true, rot, sc);
        const auto s = im.addSubMesh ({ 0, 0, 20, 20 }, FilmStripMode::None, 1, 1, true, noClip);
        im.addState ({ 100, 100, 30, 60 }, 0.0f, 0, s);
        const auto mesh = im.getMesh();

        EXPECT_NEAR (mesh.vertices[0].position[0], -0.1f, 1e-6f);
        EXPECT_NEAR (mesh.vertices[0].position[1], 0.2f, 1e-6f); // top
        EXPECT_NEAR (mesh.vertices[2].position[0], 0.1f, 1e-6f);
        EXPECT_NEAR (mesh.vertices[2].position[1], -0.2f, 1e-6f);
    }
}

TEST_F (MultiImage, ClipRectangleBecomesAGlWindow)
{
    auto& im = makeImage();
    const auto a = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    const auto b = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, { 10, 20, 30, 40 });

    EXPECT_EQ (windowOf (im.getSubMeshState (a)), (Window { 0.0f, 574.0f, 100000.0f, 574.0f - 100000.0f }));

    EXPECT_EQ (windowOf (im.getSubMeshState (b)), (Window { 10.0f, 554.0f, 40.0f, 514.0f }));

    im.setClipWindow (b, { 1, 2, 3, 4 });
    EXPECT_EQ (windowOf (im.getSubMeshState (b)), (Window { 1.0f, 572.0f, 4.0f, 568.0f }));
}

TEST_F (MultiImage, OnlyTheFirstStateComputesMatricesAndMarksStates)
{
    auto& im = makeImage (true);
    const auto s = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    EXPECT_FALSE (im.getHasStates());

    im.addState ({ 10, 10, 20, 20 }, 0.0f, 0, s);
    EXPECT_TRUE (im.getHasStates());
    EXPECT_EQ (im.getSubMeshState (s).translation[12], 0.0f);

    // The current state is still 0: a second state changes nothing until it is set.
    im.addState ({ 160, 10, 20, 20 }, 0.0f, 0, s);
    EXPECT_EQ (im.getSubMeshState (s).translation[12], 0.0f);

    im.setState (1, s);
    EXPECT_FLOAT_EQ (im.getSubMeshState (s).translation[12], 1.0f);  // 150 px to the right
    EXPECT_FLOAT_EQ (im.getSubMeshState (s).translation[13], 0.0f);
    EXPECT_EQ (im.getSubMeshState (s).currentState, 1);
}

TEST_F (MultiImage, TranslationIsRelativeToTheFirstStateOrToTheCentre)
{
    struct Case
    {
        bool rotation, scale;
        juce::Rectangle<double> first, current;
        float tx, ty;
    };
    // GL orientation: y is flipped against H = 574.
    const Case cases[] = {
        { false, false, { 10, 10, 20, 20 }, { 40, 70, 20, 20 }, 30.0f / 150.0f, -60.0f / 150.0f },
        { true, false, { 10, 10, 20, 20 }, { 40, 70, 20, 20 }, (40.0f + 10.0f - 485.0f) / 150.0f,
          ((574.0f - 70.0f) - 10.0f - 287.0f) / 150.0f },
        { false, true, { 0, 0, 970, 574 }, { 0, 0, 970, 574 }, 0.0f, 0.0f },
        // A meter bar at half its height: centred on the lower half of its place (y 200 to 300).
        { false, true, { 100, 100, 10, 200 }, { 100, 200, 10, 100 }, (100.0f + 5.0f - 485.0f) / 150.0f,
          ((574.0f - 250.0f) - 287.0f) / 150.0f },
    };

    for (auto& c : cases)
    {
        auto& im = makeImage (true, c.rotation, c.scale);
        const auto s = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
        im.addState (c.first, 0.0f, 0, s);
        im.addState (c.current, 0.0f, 0, s);
        im.setState (1, s);
        const auto st = im.getSubMeshState (s);
        EXPECT_NEAR (st.translation[12], c.tx, 1e-6f);
        EXPECT_NEAR (st.translation[13], c.ty, 1e-6f);
        EXPECT_EQ (st.translation[14], 0.0f);
    }
}

TEST_F (MultiImage, ScaleAgainstTheFirstStateMirrorsVertically)
{
    auto& im = makeImage (true, false, true);
    const auto s = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    im.addState ({ 10, 10, 20, 30 }, 0.0f, 0, s);
    im.addState ({ 10, 10, 40, 30 }, 0.0f, 0, s);
    im.setState (1, s);

    const auto st = im.getSubMeshState (s);
    EXPECT_FLOAT_EQ (st.scale[0], 2.0f);
    EXPECT_FLOAT_EQ (st.scale[5], -1.0f);
    EXPECT_EQ (st.scale[10], 1.0f);
    EXPECT_EQ (st.rotation[0], 1.0f); // rotation flag off: identity
}

TEST_F (MultiImage, RotationMatrixCounterClockwise)
{
    auto& im = makeImage (true, true);
    const auto s = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    im.addState ({ 10, 10, 20, 20 }, 90.0f, 0, s);

    const auto st = im.getSubMeshState (s);
    EXPECT_NEAR (st.rotation[0], 0.0f, 1e-6f);
    EXPECT_NEAR (st.rotation[1], 1.0f, 1e-6f);
    EXPECT_NEAR (st.rotation[4], -1.0f, 1e-6f);
    EXPECT_NEAR (st.rotation[5], 0.0f, 1e-6f);
    EXPECT_EQ (st.scale[0], 1.0f); // scale flag off: identity
}

TEST_F (MultiImage, SetStatePicksTheLowResolutionFilmStripOffset)
{
    auto& im = makeImage();
    const auto stat = im.addSubMesh ({ 0, 0, 40, 40 }, FilmStripMode::None, 1, 1, true, noClip);
    im.addState ({ 0, 0, 10, 10 }, 0.0f, 0, stat);
    im.addState ({ 0, 0, 10, 10 }, 0.0f, 3, stat);
    im.setState (1, stat);
    EXPECT_EQ (im.getSubMeshState (stat).textureOffset[0], 0.0f);
    EXPECT_EQ (im.getSubMeshState (stat).textureOffset[1], 0.0f);

    // Halved: 4 frames of (20, 0, 80, 40) high res are (10, 0, 40, 20) on the 128 x 64 texture.
    const auto strip = im.addSubMesh ({ 20, 0, 80, 40 }, FilmStripMode::Columns, 4, 2, true, noClip);
    for (int f = 0; f < 4; ++f)
        im.addState ({ 0, 0, 10, 10 }, 0.0f, f, strip);

    im.setState (3, strip);
    const auto st = im.getSubMeshState (strip);
    EXPECT_FLOAT_EQ (st.textureOffset[0], 10.0f / 128.0f + 40.0f / 128.0f / 2.0f);
    EXPECT_FLOAT_EQ (st.textureOffset[1], -20.0f / 64.0f / 2.0f);
}

TEST_F (MultiImage, UnhalvedRectanglesServeAnImageUsedForBothResolutions)
{
    auto& im = makeImage();
    const auto s = im.addSubMesh ({ 50, 25, 50, 25 }, FilmStripMode::None, 1, 1, false, noClip);
    EXPECT_EQ (im.getLowResAtlas().textureDefinitions[(size_t) s], juce::Rectangle<float> (50.0f / 128.0f, 25.0f / 64.0f, 50.0f / 128.0f, 25.0f / 64.0f));
    EXPECT_EQ (im.getHighResAtlas().textureDefinitions[(size_t) s], juce::Rectangle<float> (50.0f / 256.0f, 25.0f / 128.0f, 50.0f / 256.0f, 25.0f / 128.0f));
}

TEST_F (MultiImage, UpdateStateMarksTheMeshOnlyAtTheEndOfABatchOfAnInitialisedImage)
{
    auto& im = makeImage();
    const auto s = im.addSubMesh ({ 0, 0, 10, 10 }, FilmStripMode::None, 1, 1, true, noClip);
    im.addState ({ 0, 0, 1, 1 }, 0.0f, 0, s);
    im.addState ({ 0, 0, 1, 1 }, 0.0f, 0, s);

    im.updateState ({ 5, 5, 10, 10 }, 0.0f, 0, s, 0, false);
    EXPECT_FALSE (im.isMeshDirty());
    im.updateState ({ 5, 5, 10, 10 }, 0.0f, 0, s, 1, true);
    EXPECT_FALSE (im.isMeshDirty()); // no program yet: the mesh is built when it is initialised

    const auto st = im.getSubMeshState (s);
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
    EXPECT_EQ (st.translation[0], 1.0f);

    im.setVisible (s, false);
    im.setAlpha (s, 0.25f);
    im.setOverlayColour (s, juce::PixelARGB (10, 20, 30, 40));
    st = im.getSubMeshState (s);
    EXPECT_FALSE (st.visible);
    EXPECT_EQ (st.alpha, 0.25f);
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
    bool changed = true;
    ASSERT_TRUE (im.takeFrame (d, mesh, changed, 2));
    EXPECT_FALSE (changed);
    ASSERT_EQ (d.visibilities.size(), 2u);
    EXPECT_EQ (d.visibilities[0], 0.5f);
    EXPECT_EQ (d.visibilities[1], 0.0f); // hidden, whatever its alpha
    EXPECT_EQ (d.overlayColours[4], 1.0f);
    EXPECT_EQ (d.overlayColours[5], 0.0f);
    EXPECT_EQ (d.overlayColours[7], 1.0f);
    EXPECT_EQ (d.windows.size(), 8u);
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
    im.setState (0, f);
    const float nan = std::numeric_limits<float>::quiet_NaN();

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
        const auto before = im.getChangeCount();
        step.call();
        EXPECT_EQ (im.getChangeCount() != before, step.counts) << step.what;
    }

    // The component resized: the next state update brings the new projection.
    manager.setSize (800, 600);
    const auto before = im.getChangeCount();
    im.updateState ({ 60, 0, 10, 10 }, 5.0f, 0, s, 1, true);
    EXPECT_NE (im.getChangeCount(), before) << "a new projection";
}

// A frame draws only the sub-meshes that show, in as few ranges as they allow.
TEST (MultiImageRanges, OnlyWhatShowsIsDrawn)
{
    using Ranges = std::vector<std::pair<int, int>>;
    const std::vector<int> firstIndex { 0, 6, -1, 12, 18 }; // the third has no states, so no quad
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
    EXPECT_EQ (bad, 0);
    EXPECT_EQ (good, 1);

    const auto errors = im.getDefinitionErrors();
    ASSERT_EQ (errors.size(), 1);
    EXPECT_TRUE (errors[0].contains ("frames per column")) << errors[0];
    EXPECT_EQ (im.getSubMeshState (bad).filmStripMode, FilmStripMode::None);

    im.addState ({ 0, 0, 10, 10 }, 0.0f, 3, bad);
    im.setState (0, bad);
    EXPECT_EQ (im.getSubMeshState (bad).textureOffset[0], 0.0f);
    (void) im.getMesh(); // no division by zero in the frame size either

    // Indices outside the tables change nothing.
    im.addState ({ 0, 0, 10, 10 }, 0.0f, 0, 7);
    im.setState (5, bad);
    im.setState (0, -1);
    im.updateState ({ 0, 0, 1, 1 }, 0.0f, 0, bad, 9, true);
    im.setAlpha (42, 0.0f);
    EXPECT_EQ (im.getNumSubMeshes(), 2);
    EXPECT_EQ (im.getSubMeshState (bad).states.size(), 1u);
}
} // namespace
