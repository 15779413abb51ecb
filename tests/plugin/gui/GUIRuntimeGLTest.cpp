// The GUI runtime on screen: a synthetic definition with every element kind drawn by the render
// thread and read back, automation followed within one tick, text drawn again after the context
// is created again, and repeated opening and closing with the render thread running.
#include "GLTestSupport.h"
#include "GuiRig.h"
#include "processor/AudioFXParameter.h"

#include <gtest/gtest.h>

using namespace guitest;
using gltest::clear;
using gltest::Frame;
using gltest::near;
using gltest::pixelOf;

namespace
{
// The runtime as the product GUI would be, reading back the frames it draws.
class GLGUI : public TestGUI
{
public:
    ~GLGUI() override { shutdownOpenGL(); }

    void newOpenGLContextCreated() override
    {
        TestGUI::newOpenGLContextCreated();
        ++contextsCreated;
    }

    void renderOpenGL() override
    {
        const auto wanted = grabber.requestBeforeDrawing();
        TestGUI::renderOpenGL();
        grabber.grabAfterDrawing (wanted, openGLContext);
    }

    std::atomic<int> contextsCreated { 0 };
    gltest::FrameGrabber grabber { openGLContext };
};

gltest::Pixel cell (int index) { return pixelOf (cellColour (index, false)); }
gltest::Pixel glyph (int index) { return pixelOf (glyphColour (index, false)); }
int cellIndex (int column, int row) { return row * 8 + column; }

struct OnScreen : ::testing::Test
{
    OnScreen() : rt (std::make_unique<SyntheticDefinition>(), std::make_unique<GLGUI>()) {}

    GLGUI& gui() { return static_cast<GLGUI&> (*rt.gui); }

    void open()
    {
        gui().addToDesktop (0);
        gui().setTopLeftPosition (20, 20);
        gui().setVisible (true);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return gui().contextReady.load(); })) << "no OpenGL context";
        // The first frames may still see the window settle.
        capture();
        capture();
    }

    Frame capture() { return gui().grabber.capture(); }

    // One update tick, as the timer runs it, then the frame drawn after it.
    Frame tickAndCapture (int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            rt.gui->updateGUI();
        return capture();
    }

    void reopenContext()
    {
        gui().setVisible (false);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! gui().contextReady.load(); }));
        gui().setVisible (true);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return gui().contextReady.load(); }));
    }

    Runtime rt;
};

TEST_F (OnScreen, EveryKindIsDrawnWhereItsRecordPutsIt)
{
    auto& meter = rt.element<Levelmeter2D> ("meter A");
    rt.gui->onAnimate = [&]
    {
        meter.showBarState (0);
        meter.setClipMarkAlpha (1.0f);
    };
    rt.plugin.param (title).setTextValue ("HHHH");
    rt.gui->versionString = "1.1.0";
    open();
    const auto f = tickAndCapture (2);

    const struct
    {
        const char* what;
        int x, y;
        gltest::Pixel expected;
    } points[] = {
        { "image", 20, 20, cell (0) },
        { "window background", 75, 22, cell (1) },
        { "window child", 50, 25, cell (2) },
        { "window child cut at the window's edge", 95, 25, cell (3) },
        { "beyond the window's edge", 105, 25, clear },
        { "fader handle at 0 dB (half way)", 115, 40, cell (4) },
        { "fader track above the handle", 115, 20, clear },
        { "toggle, on", 140, 20, cell (cellIndex (5, 1)) },
        { "momentary button, up", 165, 20, cell (6) },
        { "value field: blank cell", 14, 44, clear },
        { "value field: 5", 38, 44, glyph (5) },
        { "value field: 0", 46, 44, glyph (0) },
        { "unit field: %", 75, 44, glyph (76) },
        { "version: 1 after the prefix", 186, 80, glyph (1) },
        { "meter bar, full", 183, 45, cell (cellIndex (0, 1)) },
        { "meter clip mark, lit", 183, 13, cell (cellIndex (1, 1)) },
        { "linked meter, empty", 193, 45, clear },
        { "module base", 76, 70, cell (cellIndex (3, 1)) },
        { "module part, first side", 63, 70, cell (cellIndex (4, 1)) },
        { "module part, second side", 89, 77, cell (cellIndex (4, 1)) },
        { "film strip, first state", 105, 65, cell (7) },
        { "film strip, last state's place", 145, 65, clear },
        { "overlay view, hidden", 5, 100, clear },
    };

    for (const auto& p : points)
        EXPECT_TRUE (near (f.at (p.x, p.y), p.expected)) << p.what;

    EXPECT_TRUE (f.anyDrawnIn ({ 10, 60, 40, 4 })) << "signal lane";
    // The label and the plain text field are JUCE components, which JUCE paints over the GL
    // scene after it is drawn (and read back): on screen, in place, with their text.
    auto& caption = rt.element<Label2D> ("caption").label;
    EXPECT_TRUE (caption.isShowing());
    EXPECT_EQ (caption.getBounds(), juce::Rectangle<int> (100, 130, 100, 20));
    auto& plain = rt.element<Textfield2D> ("plain");
    EXPECT_TRUE (plain.textEditor.isShowing());
    EXPECT_EQ (plain.textEditor.getText(), "HHHH");
    EXPECT_EQ (plain.getBounds(), juce::Rectangle<int> (10, 130, 60, 16));
}

TEST_F (OnScreen, ChangesShowInTheNextFrame)
{
    open();
    tickAndCapture();

    auto& strip = rt.element<FilmStripImage2D> ("strip");
    strip.position = 1.0f;
    Mouse::click (rt.element ("toggle"));
    rt.plugin.param (onOff).setValue (0.0f); // the lane needs it on
    auto f = tickAndCapture();
    EXPECT_TRUE (near (f.at (145, 65), cell (7)));
    EXPECT_TRUE (near (f.at (105, 65), clear));
    EXPECT_TRUE (near (f.at (140, 20), cell (cellIndex (5, 0)))) << "toggle, off";
    EXPECT_FALSE (f.anyDrawnIn ({ 10, 60, 40, 4 })) << "lane hidden by its condition";

    rt.gui->showView (Views::OptionsMenu);
    f = capture();
    EXPECT_TRUE (near (f.at (5, 100), cell (cellIndex (7, 1))));
    rt.gui->showView (Views::Main);
    EXPECT_TRUE (near (capture().at (5, 100), clear));

    // The host highlight tints the fader's handle and draws its overlay over it.
    rt.element ("fader").setHighlightColour (juce::Colour (0xffff0000));
    f = capture();
    EXPECT_TRUE (near (f.at (115, 40), { 255, 0, 0, 255 }));
}

TEST_F (OnScreen, AutomationIsFollowedWithinOneTick)
{
    open();
    tickAndCapture();

    // The host moves the parameters; one tick later the frame shows them.
    rt.plugin.param (gain).setValue (1.0f);
    rt.plugin.param (mix).setValue (0.125f);
    const auto f = tickAndCapture();
    EXPECT_TRUE (near (f.at (115, 15), cell (4))) << "fader handle at the top";
    EXPECT_TRUE (near (f.at (115, 40), clear));
    EXPECT_TRUE (near (f.at (22, 44), glyph (1))) << "12.5";
    EXPECT_TRUE (near (f.at (30, 44), glyph (2)));
    EXPECT_TRUE (near (f.at (38, 44), glyph (62)));
    EXPECT_TRUE (near (f.at (46, 44), glyph (5)));

    // And so does the real timer.
    rt.gui->startTicking();
    rt.plugin.param (gain).setValue (0.0f);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return near (capture().at (115, 65), cell (4)); }, 5000)) << "handle at the bottom";
    rt.gui->stopTimer();
}

TEST_F (OnScreen, TextIsDrawnAgainAfterTheContextIsCreatedAgain)
{
    open();
    const auto before = tickAndCapture (2);
    ASSERT_TRUE (near (before.at (38, 44), glyph (5)));

    // No value changes: only the new context tells the fields their cells were blanked.
    reopenContext();
    EXPECT_EQ (gui().contextsCreated.load(), 2);
    const auto after = tickAndCapture();

    for (auto [x, y] : { std::pair { 38, 44 }, std::pair { 46, 44 }, std::pair { 75, 44 }, std::pair { 174, 80 } })
        EXPECT_TRUE (near (after.at (x, y), before.at (x, y))) << x << "," << y;

    EXPECT_TRUE (near (after.at (183, 13), clear)) << "a new context clears the clip mark";
}

// A host that sizes the window while the context is being made: the render thread sets up the
// context meanwhile and reads nothing of the component or its elements (under ThreadSanitizer
// such a read shows as a race), and the layout follows the last size.
TEST_F (OnScreen, ResizedWhileItsContextIsMadeItLaysOutAtTheLastSize)
{
    open();
    for (int cycle = 0; cycle < 5; ++cycle)
    {
        gui().setVisible (false);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! gui().contextReady.load(); }));
        gui().setVisible (true);
        for (int k = 0; ! gui().contextReady.load() && k < 5000; ++k)
        {
            gui().setSize (guiWidth + (k % 2) * 40, guiHeight + (k % 2) * 20);
            pumpMessagesUntil ([] { return false; }, 1);
        }
        ASSERT_TRUE (pumpMessagesUntil ([this] { return gui().contextReady.load(); }));
    }
    gui().setSize (guiWidth, guiHeight);
    const auto f = tickAndCapture (2);
    EXPECT_TRUE (near (f.at (20, 20), cell (0))) << "image";
    EXPECT_TRUE (near (f.at (38, 44), glyph (5))) << "value field";
    EXPECT_TRUE (near (f.at (115, 40), cell (4))) << "fader handle";
}

TEST (OpenAndClose, FiftyTimesWithTheRenderThreadRunning)
{
    for (int i = 0; i < 50; ++i)
    {
        Runtime rt (std::make_unique<SyntheticDefinition>(), std::make_unique<GLGUI>());
        auto& gui = static_cast<GLGUI&> (*rt.gui);
        gui.addToDesktop (0);
        gui.setVisible (true);
        gui.startTicking();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return gui.contextReady.load(); })) << "cycle " << i;

        // Something in flight when it closes: a drag's gesture and the frames being drawn.
        auto& fader = rt.element<Slider2D> ("fader");
        fader.mouseDown (Mouse::event (fader, { 5, 40 }, Mouse::left(), { 5, 40 }));
        rt.gui->updateGUI();
        gui.grabber.capture();

        auto& watch = rt.plugin.host.byIndex[gain];
        rt.gui.reset();
        EXPECT_EQ (watch.begins, watch.ends) << "cycle " << i;
    }
}
} // namespace
