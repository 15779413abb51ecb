// Pixel tests of the renderer: a window draws a small definition whose atlas images are made
// here, with one colour per region and resolution, and the frames are read back on the render
// thread right after they are drawn.
#include "GLTestSupport.h"
#include "GuiTestSupport.h"
#include "gui/CharacterField2D.h"
#include "gui/OpenGLManager.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace juce::gl;

namespace
{
using gltest::clear;
using gltest::Frame;
using gltest::near;
using gltest::Pixel;

// The GUI component under test. It reads back the frame asked for and counts context events.
class TestGUI : public OpenGLManager
{
public:
    ~TestGUI() override
    {
        // The render thread calls into this class: stop it before anything here goes.
        shutdownOpenGL();
    }

    void newOpenGLContextCreated() override
    {
        OpenGLManager::newOpenGLContextCreated();
        ++contextsCreated;
    }

    void initGUIElements() override
    {
        ++elementInits;
        if (onInitGUIElements)
            onInitGUIElements();
    }

    void renderOpenGL() override
    {
        const auto wanted = grabber.requestBeforeDrawing();
        OpenGLManager::renderOpenGL();
        grabber.grabAfterDrawing (wanted, openGLContext);
    }

    // Puts the component on the desktop and waits for its context. The first frames after the
    // context appears may still see the window settle (its scale and size arrive from the
    // desktop asynchronously); checks start after them.
    ::testing::AssertionResult showAndSettle()
    {
        addToDesktop (0);
        setTopLeftPosition (20, 20);
        setVisible (true);
        if (! pumpMessagesUntil ([this] { return contextReady.load(); }))
            return ::testing::AssertionFailure() << "no OpenGL context";
        grabber.capture();
        grabber.capture();
        return ::testing::AssertionSuccess();
    }

    std::function<void()> onInitGUIElements; // render thread
    std::atomic<int> contextsCreated { 0 }, elementInits { 0 };
    gltest::FrameGrabber grabber { openGLContext };
};

//==============================================================================
// The synthetic definition. Low-resolution atlas 60 x 36 (padded to 64 x 64), in 12-pixel rows:
//   region 0 (0,0,20,12) static      strip frames 0..3 at (20 + 10k, 12j, 10, 12), regions 1..4
//   region 5 (40,0,20,12) white      region 7 (0,12,20,12)   region 9 (40,12,20,12)
//   region 6 (0,24,20,12) bottom     region 8 (20,24,40,12)
// The high-resolution atlas has the same layout at twice the size and its own colours.
int regionAt (int x, int y)
{
    const int row = y / 12;
    if (x >= 20 && x < 40 && row < 2)
        return 1 + 2 * ((x - 20) / 10) + row;
    if (row == 0)
        return x < 20 ? 0 : 5;
    if (row == 1)
        return x < 20 ? 7 : 9;
    return x < 20 ? 6 : 8;
}

Pixel colourOf (int region, bool highRes)
{
    if (region == 5)
        return { 255, 255, 255, 255 };
    return { 30 + 20 * region, highRes ? 200 : 60, 250 - 20 * region, 255 };
}

juce::Colour toColour (const Pixel& p)
{
    return juce::Colour ((juce::uint8) p[0], (juce::uint8) p[1], (juce::uint8) p[2], (juce::uint8) p[3]);
}

// The font: 94 glyphs of 8 x 8 (16 x 16 high resolution) in one row.
Pixel glyphColour (int glyph, bool highRes)
{
    return { 100, 40 + 2 * glyph, highRes ? 220 : 20, 255 };
}

juce::Rectangle<float> highRes (int x, int y, int w, int h) // low-resolution pixels, given high-res
{
    return { 2.0f * (float) x, 2.0f * (float) y, 2.0f * (float) w, 2.0f * (float) h };
}

struct Definition
{
    Definition()
    {
        const auto& lowPng = guitest::makePng (60, 36, [] (int x, int y) { return toColour (colourOf (regionAt (x, y), false)); });
        const auto& highPng = guitest::makePng (120, 72, [] (int x, int y) { return toColour (colourOf (regionAt (x / 2, y / 2), true)); });
        const auto& fontLow = guitest::makePng (752, 8, [] (int x, int) { return toColour (glyphColour (x / 8, false)); });
        const auto& fontHigh = guitest::makePng (1504, 16, [] (int x, int) { return toColour (glyphColour (x / 16, true)); });

        for (int i : { 0, 2, 6 })
        {
            atlas[i] = guitest::atlasDefFor (highPng);
            atlas[i + 1] = guitest::atlasDefFor (lowPng);
        }
        atlas[4] = guitest::atlasDefFor (fontHigh);
        atlas[5] = guitest::atlasDefFor (fontLow);

        atlas[0].useTranslation = atlas[0].useVisibility = atlas[0].useWindow = atlas[0].useOverlayColour = true;
        atlas[4].useVisibility = atlas[4].useOverlayColour = true;
    }

    void build (OpenGLManager& gui)
    {
        const juce::Rectangle<double> noClip { 0, 0, 100000, 100000 };
        main = gui.addImage (std::make_unique<OpenGLMultiImage> (&atlas[0], &atlas[1], &gui));
        second = gui.addImage (std::make_unique<OpenGLMultiImage> (&atlas[2], &atlas[3], &gui));
        font = gui.addImage (std::make_unique<OpenGLMultiImage> (&atlas[4], &atlas[5], &gui));
        empty = gui.addImage (std::make_unique<OpenGLMultiImage> (&atlas[6], &atlas[7], &gui));

        staticImage = main->addSubMesh (highRes (0, 0, 20, 12), FilmStripMode::None, 1, 1, true, noClip);
        main->addState ({ 10, 10, 40, 30 }, 0.0f, 0, staticImage);

        // The column strip lies at atlas x = 20 and is given at half that x.
        strip = main->addSubMesh (highRes (10, 0, 20, 24), FilmStripMode::Columns, 4, 2, true, noClip);
        for (int f = 0; f < 4; ++f)
            main->addState ({ 60, 10, 20, 24 }, 0.0f, f, strip);

        white = main->addSubMesh (highRes (40, 0, 20, 12), FilmStripMode::None, 1, 1, true, noClip);
        main->addState ({ 100, 10, 30, 20 }, 0.0f, 0, white);

        under = main->addSubMesh (highRes (0, 0, 20, 12), FilmStripMode::None, 1, 1, true, noClip);
        main->addState ({ 10, 60, 40, 30 }, 0.0f, 0, under);

        over = main->addSubMesh (highRes (0, 24, 20, 12), FilmStripMode::None, 1, 1, true, noClip);
        main->addState ({ 30, 70, 40, 30 }, 0.0f, 0, over);

        moving = main->addSubMesh (highRes (0, 12, 20, 12), FilmStripMode::None, 1, 1, true, noClip);
        main->addState ({ 140, 10, 20, 20 }, 0.0f, 0, moving);
        main->addState ({ 140, 60, 20, 20 }, 0.0f, 0, moving);

        // As the elements do: every sub-mesh set to its first state (which also gives a film strip
        // its frame offset), and with the overlay feature white at alpha 0, which tints nothing
        // (an all-zero colour would hide the sub-mesh).
        for (int s = 0; s < main->getNumSubMeshes(); ++s)
        {
            main->setState (0, s);
            main->setOverlayColour (s, juce::PixelARGB (0, 255, 255, 255));
        }

        onTop = second->addSubMesh (highRes (20, 24, 40, 12), FilmStripMode::None, 1, 1, true, noClip);
        second->addState ({ 40, 80, 40, 30 }, 0.0f, 0, onTop);
        second->setState (0, onTop);

        glyphDef.imageIndex = 2;
        glyphDef.glyphStripRect = { 0, 0, 1504, 16 };
        glyphDef.glyphsPerRow = 94;
        glyphDef.cellRect = { 150, 110, 16, 16 };
        cell = std::make_unique<CharacterField2D> (glyphDef, font);
        cell->showChar ("A");

        empty->addSubMesh (highRes (0, 0, 20, 12), FilmStripMode::None, 1, 1, true, noClip); // never gets a state
    }

    OpenGLTextureAtlasDef atlas[8];
    CharacterField2DDef glyphDef;
    std::unique_ptr<CharacterField2D> cell;
    OpenGLMultiImage *main = nullptr, *second = nullptr, *font = nullptr, *empty = nullptr;
    int staticImage = -1, strip = -1, white = -1, under = -1, over = -1, moving = -1, onTop = -1;
};

class Renderer : public ::testing::Test
{
protected:
    void open (float globalScale = 1.0f)
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (globalScale);
        gui = std::make_unique<TestGUI>();
        gui->setSize (200, 150);
        definition.build (*gui);
        gui->onInitGUIElements = [this] { onContext(); };
        ASSERT_TRUE (gui->showAndSettle());
    }

    void TearDown() override
    {
        gui.reset();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    // Render thread: what only it may look at.
    void onContext()
    {
        const std::lock_guard<std::mutex> g (seenLock);
        seen.lowTextureSize = { definition.main->getLowResAtlas().texture.getWidth(), definition.main->getLowResAtlas().texture.getHeight() };
        seen.highTextureSize = { definition.main->getHighResAtlas().texture.getWidth(), definition.main->getHighResAtlas().texture.getHeight() };
        seen.linked = definition.main->isProgramLinked() && definition.second->isProgramLinked() && definition.font->isProgramLinked();
        seen.emptyInitialised = definition.empty->isProgramLinked();
        seen.shaderLog = definition.main->getShaderLog() + definition.second->getShaderLog() + definition.font->getShaderLog();
    }

    Frame capture() { return gui->grabber.capture(); }

    struct Seen
    {
        std::pair<int, int> lowTextureSize, highTextureSize;
        bool linked = false, emptyInitialised = true;
        juce::String shaderLog;
    };

    Seen getSeen()
    {
        const std::lock_guard<std::mutex> g (seenLock);
        return seen;
    }

    Definition definition;
    std::unique_ptr<TestGUI> gui;
    std::mutex seenLock;
    Seen seen;
};

TEST_F (Renderer, DrawsEachSubImageAtItsPlaceInDrawingOrder)
{
    open();
    const auto s = getSeen();
    ASSERT_TRUE (s.linked) << s.shaderLog;
    EXPECT_FALSE (s.emptyInitialised); // an image without states is not initialised

    const auto f = capture();
    EXPECT_EQ (f.width, 200);
    EXPECT_EQ (f.height, 150);

    EXPECT_TRUE (near (f.at (30, 25), colourOf (0, false)));        // the static image
    EXPECT_TRUE (near (f.at (5, 5), clear));                        // beside it
    EXPECT_TRUE (near (f.at (30, 45), clear));                      // below it
    EXPECT_TRUE (near (f.at (70, 22), colourOf (1, false)));        // strip, frame 0
    EXPECT_TRUE (near (f.at (20, 65), colourOf (0, false)));        // lower sub-mesh alone
    EXPECT_TRUE (near (f.at (35, 75), colourOf (6, false)));        // the later sub-mesh on top
    EXPECT_TRUE (near (f.at (45, 75), colourOf (6, false)));
    EXPECT_TRUE (near (f.at (60, 90), colourOf (8, false)));        // the later atlas pair on top
    EXPECT_TRUE (near (f.at (150, 20), colourOf (7, false)));       // first state of two
    EXPECT_TRUE (near (f.at (158, 118), glyphColour (36, false)));  // the glyph cell shows 'A'
}

TEST_F (Renderer, FilmStripFrameTranslationAndMeshRebuild)
{
    open();

    struct Case
    {
        int frame, region;
    };
    for (auto c : { Case { 1, 2 }, Case { 2, 3 }, Case { 3, 4 }, Case { 0, 1 } })
    {
        definition.main->setState (c.frame, definition.strip);
        EXPECT_TRUE (near (capture().at (70, 22), colourOf (c.region, false))) << "frame " << c.frame;
    }

    // A state switch moves the quad through its translation matrix.
    definition.main->setState (1, definition.moving);
    auto f = capture();
    EXPECT_TRUE (near (f.at (150, 70), colourOf (7, false)));
    EXPECT_TRUE (near (f.at (150, 20), clear));

    // Replacing the first state rebuilds the mesh on the render thread.
    definition.main->updateState ({ 100, 100, 40, 30 }, 0.0f, 0, definition.under, 0, true);
    definition.main->setState (0, definition.under);
    f = capture();
    EXPECT_TRUE (near (f.at (120, 115), colourOf (0, false)));
    EXPECT_TRUE (near (f.at (20, 65), clear));

    definition.cell->showChar ("z");
    EXPECT_TRUE (near (capture().at (158, 118), glyphColour (35, false)));
}

TEST_F (Renderer, VisibilityAlphaOverlayAndClipWindow)
{
    open();

    definition.main->setVisible (definition.staticImage, false);
    definition.main->setAlpha (definition.under, 0.5f);
    definition.main->setOverlayColour (definition.white, juce::PixelARGB (255, 255, 0, 0));
    definition.main->setClipWindow (definition.strip, { 60, 10, 10, 24 });
    auto f = capture();

    EXPECT_TRUE (near (f.at (30, 25), clear)) << "hidden";
    const auto c0 = colourOf (0, false);
    EXPECT_TRUE (near (f.at (20, 65), { c0[0] / 2, c0[1] / 2, c0[2] / 2, 64 }, 4)) << "half alpha";
    EXPECT_TRUE (near (f.at (115, 20), { 255, 0, 0, 255 })) << "red overlay on white";
    EXPECT_TRUE (near (f.at (65, 22), colourOf (1, false))) << "inside the clip window";
    EXPECT_TRUE (near (f.at (75, 22), clear)) << "outside the clip window";

    // A hidden sub-mesh stays hidden whatever its alpha; a half-alpha blue overlay tints by half.
    definition.main->setAlpha (definition.staticImage, 1.0f);
    definition.main->setOverlayColour (definition.white, juce::PixelARGB (128, 0, 0, 255));
    f = capture();
    EXPECT_TRUE (near (f.at (30, 25), clear));
    EXPECT_TRUE (near (f.at (115, 20), { 127, 127, 255, 255 }));

    definition.main->setOverlayColour (definition.white, juce::PixelARGB (0, 0, 0, 0));
    definition.main->setVisible (definition.staticImage, true);
    f = capture();
    EXPECT_TRUE (near (f.at (115, 20), clear)) << "an all-zero overlay draws nothing";
    EXPECT_TRUE (near (f.at (30, 25), colourOf (0, false)));
}

TEST_F (Renderer, PaddedAtlasSamplesTheTexelsOfItsFrames)
{
    open();
    const auto s = getSeen();
    // 60 x 36 and 120 x 72 images uploaded at their power-of-two sizes.
    EXPECT_EQ (s.lowTextureSize, std::make_pair (64, 64));
    EXPECT_EQ (s.highTextureSize, std::make_pair (128, 128));

    // Frame 3 lies in the second row and region 6 in the last rows of the image: both are read
    // at the right texels only when the image sits at the top of a 64-texel-high texture.
    definition.main->setState (3, definition.strip);
    const auto f = capture();
    EXPECT_TRUE (near (f.at (70, 22), colourOf (4, false)));
    EXPECT_TRUE (near (f.at (35, 75), colourOf (6, false)));
    EXPECT_TRUE (near (f.at (60, 90), colourOf (8, false)));
}

TEST_F (Renderer, DoubleScaleDrawsTheHighResolutionAtlas)
{
    open (2.0f);
    const auto f = capture();
    ASSERT_EQ (f.scale, 2.0f);
    EXPECT_EQ (f.width, 400);
    EXPECT_EQ (f.height, 300);

    EXPECT_TRUE (near (f.at (30, 25), colourOf (0, true)));
    EXPECT_TRUE (near (f.at (5, 5), clear));
    EXPECT_TRUE (near (f.at (35, 75), colourOf (6, true)));
    EXPECT_TRUE (near (f.at (158, 118), glyphColour (36, true)));

    // The clip window is given in component pixels and scaled with the frame.
    definition.main->setClipWindow (definition.strip, { 60, 10, 10, 24 });
    const auto g = capture();
    EXPECT_TRUE (near (g.at (65, 22), colourOf (1, true)));
    EXPECT_TRUE (near (g.at (75, 22), clear));
}

TEST_F (Renderer, EverythingIsDrawnAgainAfterTheContextIsCreatedAgain)
{
    open();
    definition.main->setState (2, definition.strip);
    definition.main->setState (1, definition.moving);
    definition.main->setAlpha (definition.under, 0.5f);
    definition.cell->showChar ("Q");
    const auto before = capture();
    EXPECT_TRUE (near (before.at (158, 118), glyphColour (52, false)));

    // Hosts hide and show (or re-parent) an editor: the context goes and comes back.
    gui->setVisible (false);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! gui->contextReady.load(); }));
    gui->setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return gui->contextReady.load(); }));
    EXPECT_EQ (gui->contextsCreated.load(), 2);
    EXPECT_EQ (gui->elementInits.load(), 2);

    const auto after = capture();
    const std::pair<int, int> points[] = { { 30, 25 }, { 70, 22 }, { 20, 65 }, { 35, 75 }, { 60, 90 },
                                           { 150, 70 }, { 150, 20 }, { 115, 20 }, { 158, 118 }, { 5, 5 } };
    for (auto [x, y] : points)
        EXPECT_TRUE (near (after.at (x, y), before.at (x, y), 1)) << x << "," << y;

    EXPECT_TRUE (near (after.at (70, 22), colourOf (3, false)));
    EXPECT_TRUE (near (after.at (158, 118), glyphColour (52, false)));

    // Teardown: detaching returns once the render thread has closed the context and released
    // the images' GL objects.
    gui->shutdownOpenGL();
    EXPECT_FALSE (gui->contextReady.load());
    EXPECT_FALSE (definition.main->isProgramLinked());
    EXPECT_FALSE (definition.font->isProgramLinked());
}

//==============================================================================
TEST (ShaderPrograms, EveryFeatureCombinationCompilesAndLinks)
{
    const auto& png = guitest::solidPng (8, 8, juce::Colours::white);
    std::vector<OpenGLTextureAtlasDef> defs;

    // The six flags in every combination, and the premultiplied form where it changes the text.
    for (int blend : { 0x0302, 1 })
        for (int bits = 0; bits < 64; ++bits)
        {
            if (blend == 1 && (bits & 8) == 0)
                continue;
            auto d = guitest::atlasDefFor (png);
            d.blendSrc = blend;
            d.useTranslation = bits & 1;
            d.useRotation = bits & 2;
            d.useScale = bits & 4;
            d.useVisibility = bits & 8;
            d.useWindow = bits & 16;
            d.useOverlayColour = bits & 32;
            defs.push_back (d);
        }

    // Declared before the GUI: the render thread reads them until the GUI is gone.
    std::mutex lock;
    std::vector<juce::String> failures;
    std::vector<OpenGLMultiImage*> images;

    auto gui = std::make_unique<TestGUI>();
    gui->setSize (64, 64);

    for (auto& d : defs)
    {
        auto* im = gui->addImage (std::make_unique<OpenGLMultiImage> (&d, &d, gui.get()));
        for (int i = 0; i < 3; ++i)
        {
            const auto s = im->addSubMesh ({ 0, 0, 8, 8 }, FilmStripMode::None, 1, 1, false, { 0, 0, 64, 64 });
            im->addState ({ 0, 0, 8, 8 }, 0.0f, 0, s);
        }
        images.push_back (im);
    }

    gui->onInitGUIElements = [&]
    {
        const std::lock_guard<std::mutex> g (lock);
        for (size_t i = 0; i < images.size(); ++i)
        {
            const auto which = "combination " + juce::String ((int) i) + ": ";
            const auto* u = images[i]->getUniforms();
            if (! images[i]->isProgramLinked() || u == nullptr)
            {
                failures.push_back (which + images[i]->getShaderLog());
                continue;
            }

            // Every program has the two matrices, the sampler and the offsets; each flag adds its
            // own uniforms and nothing else does.
            const auto& d = defs[i];
            const std::pair<bool, bool> uniforms[] = {
                { u->projectionMatrix != nullptr, true }, { u->viewMatrix != nullptr, true },
                { u->myTextureSampler != nullptr, true }, { u->textureOffset != nullptr, true },
                { u->translationMatrix != nullptr, d.useTranslation }, { u->rotationMatrix != nullptr, d.useRotation },
                { u->scaleMatrix != nullptr, d.useScale }, { u->visible != nullptr, d.useVisibility },
                { u->window != nullptr, d.useWindow }, { u->scalefactor != nullptr, d.useWindow },
                { u->overlayColour != nullptr, d.useOverlayColour },
            };
            for (size_t k = 0; k < std::size (uniforms); ++k)
                if (uniforms[k].first != uniforms[k].second)
                    failures.push_back (which + "uniform " + juce::String ((int) k) + (uniforms[k].second ? " missing" : " present"));
        }
    };

    gui->addToDesktop (0);
    gui->setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return gui->contextReady.load(); }, 60000));

    const std::lock_guard<std::mutex> g (lock);
    EXPECT_EQ (images.size(), 96u);
    for (auto& f : failures)
        ADD_FAILURE() << f;
}

//==============================================================================
// What the shaders' features do to pixels that the renderer tests above leave out: rotation
// and scale, the fade of premultiplied atlases, and the clip window against the overlay.
class ShaderPixels : public ::testing::Test
{
protected:
    // An opaque 8 x 8 atlas of one colour with every feature on, straight or premultiplied.
    ShaderPixels()
    {
        for (int i = 0; i < 2; ++i)
        {
            auto& d = atlas[i];
            d = guitest::atlasDefFor (guitest::solidPng (8, 8, juce::Colour (0xff40c020)));
            d.blendSrc = i == 0 ? 0x0302 : 1;
            d.useTranslation = d.useRotation = d.useScale = d.useVisibility = d.useWindow = d.useOverlayColour = true;
        }
    }

    void TearDown() override { gui.reset(); }

    // One sub-mesh per atlas: first state `first`, then the states given; an overlay that tints
    // nothing, no clip.
    void open (juce::Rectangle<double> first, std::vector<std::pair<juce::Rectangle<double>, float>> more = {})
    {
        gui = std::make_unique<TestGUI>();
        gui->setSize (200, 150);
        for (int i = 0; i < 2; ++i)
        {
            image[i] = gui->addImage (std::make_unique<OpenGLMultiImage> (&atlas[i], &atlas[i], gui.get()));
            const auto s = image[i]->addSubMesh ({ 0, 0, 16, 16 }, FilmStripMode::None, 1, 1, false, { 0, 0, 100000, 100000 });
            image[i]->addState (first, 0.0f, 0, s);
            for (auto& [rect, degrees] : more)
                image[i]->addState (rect, degrees, 0, s);
            image[i]->setState (0, s);
            image[i]->setOverlayColour (s, juce::PixelARGB (0, 255, 255, 255));
            image[i]->setVisible (s, i == 0);
        }
        ASSERT_TRUE (gui->showAndSettle());
    }

    // Draws the straight atlas (0) or the premultiplied one (1) alone.
    void show (int which)
    {
        image[0]->setVisible (0, which == 0);
        image[1]->setVisible (0, which == 1);
    }

    Frame capture() { return gui->grabber.capture(); }

    const Pixel colour { 0x40, 0xc0, 0x20, 255 };
    OpenGLTextureAtlasDef atlas[2];
    OpenGLMultiImage* image[2] {};
    std::unique_ptr<TestGUI> gui;
};

TEST_F (ShaderPixels, AStateTurnsAndStretchesItsQuadInItsOwnFrameThenMovesIt)
{
    // A 40 x 10 bar at (80, 70); the second state is twice as long, turned a quarter, centred
    // on (60, 40): the quad is scaled along its own length, then turned, then carried there.
    open ({ 80, 70, 40, 10 }, { { { 20, 35, 80, 10 }, 90.0f } });
    auto f = capture();
    EXPECT_TRUE (near (f.at (100, 75), colour)) << "the first state where its rectangle is";
    EXPECT_TRUE (near (f.at (100, 62), clear));

    for (auto& im : image)
        im->setState (1, 0);
    f = capture();
    EXPECT_TRUE (near (f.at (60, 40), colour)) << "the centre of the second state";
    EXPECT_TRUE (near (f.at (60, 5), colour)) << "its length runs up and down: scaled, then turned";
    EXPECT_TRUE (near (f.at (60, 75), colour));
    EXPECT_TRUE (near (f.at (75, 40), clear)) << "and not across";
    EXPECT_TRUE (near (f.at (100, 75), clear)) << "nothing left at the first state's place";
}

TEST_F (ShaderPixels, HalfVisibleFadesTheColourOfPremultipliedAtlasesAndTheAlphaOfStraightOnes)
{
    open ({ 80, 70, 40, 40 });
    for (int which : { 0, 1 })
    {
        show (which);
        image[which]->setAlpha (0, 0.5f);
        const Pixel half { colour[0] / 2, colour[1] / 2, colour[2] / 2, which == 0 ? 64 : 128 };
        EXPECT_TRUE (near (capture().at (100, 90), half, 4)) << (which == 0 ? "straight" : "premultiplied");
    }
}

TEST_F (ShaderPixels, TheClipWindowBlanksWhatItLeavesOutTintedOrNot)
{
    open ({ 80, 70, 40, 40 });
    image[0]->setOverlayColour (0, juce::PixelARGB (255, 255, 0, 0));
    image[0]->setClipWindow (0, { 80, 70, 20, 40 });
    const auto f = capture();
    EXPECT_TRUE (near (f.at (90, 90), { colour[0], 0, 0, 255 })) << "inside: tinted";
    EXPECT_TRUE (near (f.at (110, 90), clear)) << "outside: nothing, tint or not";
}
} // namespace
