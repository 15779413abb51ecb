// When the editor draws: nothing while nothing changes, every tick while something moves, at
// most once per display refresh; and what a window shows when the editor has not drawn into it
// for a while (uncovered, shown again, next to a second editor).
#include "EditorTestRig.h"
#include "ScreenGrab.h"

#include "resources/images.h"

#include <atomic>
#include <thread>

using namespace editortest;

namespace
{
using namespace AudioFXParameterDEF;

// A host's audio thread: blocks of noise at the pace of real time, until it is stopped.
class AudioThread
{
public:
    explicit AudioThread (PluginProcessor& p) : processor (p)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        worker = std::thread ([this]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (19);
            auto next = std::chrono::steady_clock::now();
            while (! stop.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, 0.25f * (random.nextFloat() - 0.5f));
                processor.processBlock (buffer, midi);
                next += std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
                std::this_thread::sleep_until (next);
            }
        });
    }

    ~AudioThread()
    {
        stop = true;
        worker.join();
        processor.releaseResources();
    }

private:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;
    PluginProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread worker;
};

const juce::Image& background()
{
    static const auto image = juce::ImageFileFormat::loadFrom (resource_images_bgflo_jpg, sizeof (resource_images_bgflo_jpg));
    return image;
}

// What the X server shows of the editor, at the anchors outside `covered` (screen pixels).
::testing::AssertionResult screenShowsEditor (juce::Component& editor, juce::Rectangle<int> covered = {})
{
    std::vector<juce::Point<int>> anchors;
    for (auto p : hostedAnchors)
        if (! covered.contains (p + editor.getScreenPosition()))
            anchors.push_back (p);
    return showsImageAt (grabScreen (editor.getScreenBounds()), background(), 1, anchors);
}

// Frames asked for and drawn while the GUI ticks `ticks` times, and the seconds that took.
struct Frames
{
    double asked = 0, drawn = 0, seconds = 0;
};

Frames framesOver (OpenEditor& open, int ticks)
{
    const double asked = (double) open.gui->getFramesAsked(), drawn = (double) open.gui->getFramesDrawn();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (open.waitTicks (ticks));
    return { (double) open.gui->getFramesAsked() - asked, (double) open.gui->getFramesDrawn() - drawn,
             (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0 };
}
} // namespace

TEST (EditorFrames, LeftAloneItDrawsNothing)
{
    Plugin plugin;
    OpenEditor open (plugin.processor);
    ASSERT_TRUE (open.waitReady (2));
    ASSERT_TRUE (open.waitAtRest()) << "it keeps drawing with nothing changing";
    const auto rest = framesOver (open, 60);
    EXPECT_EQ (rest.asked, 0.0);
    EXPECT_EQ (rest.drawn, 0.0);
    EXPECT_TRUE (screenShowsEditor (*open.editor));
}

TEST (EditorFrames, AnimationDrawsEveryTickAtMostOncePerRefresh)
{
    Plugin plugin;
    plugin.param (LFO_on_off).setValueNotifyingHost (1.0f);
    OpenEditor open (plugin.processor);
    ASSERT_TRUE (open.waitReady (2));

    // Audio flows: the meters, the signal lanes and the speakers the LFO carries move on every
    // tick, and every tick asks for a frame. The display's refresh (60 per second where it
    // says none) bounds the frames.
    AudioThread audio (plugin.processor);
    ASSERT_TRUE (open.waitTicks (10));
    const int ticks = 120;
    const auto moving = framesOver (open, ticks);
    const auto refreshes = moving.seconds * FramePacer::defaultRate;
    RecordProperty ("framesPerSecond", juce::String (moving.drawn / moving.seconds, 1).toStdString());
    EXPECT_LE (moving.asked, refreshes + 1.0);
    EXPECT_LE (moving.drawn, refreshes + 2.0);
    // 16 ms ticks and 16.7 ms refreshes: one tick in 25 finds its refresh taken; the timer's
    // jitter takes a few more. A renderer slower than the ticks (an instrumented build) draws
    // fewer frames than are asked for.
    EXPECT_GE (moving.asked, 0.75 * std::min ((double) ticks, refreshes));
    EXPECT_GT (moving.drawn, 0.0);
}

// A frame needs nothing of the message thread when no JUCE component has changed: in an LV2
// host that thread is the host's, lent to the plug-in only in its idle calls, and a frame that
// waited for it (JUCE's message-manager lock) would draw late and stall the host while it drew.
TEST (EditorFrames, AFrameDrawsWhileTheMessageThreadIsBusy)
{
    Plugin plugin;
    OpenEditor open (plugin.processor);
    ASSERT_TRUE (open.waitReady (2));
    ASSERT_TRUE (open.waitAtRest());

    const auto drawn = open.gui->getFramesDrawn();
    open.gui->openGLContext.triggerRepaint();
    // The message thread (this one) dispatches nothing meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    while (open.gui->getFramesDrawn() == drawn && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_GT (open.gui->getFramesDrawn(), drawn) << "the frame waited for the message thread";
    ASSERT_TRUE (open.waitAtRest());
    EXPECT_TRUE (screenShowsEditor (*open.editor));
}

// Resting, the editor shows again once a window that covered it goes: the X server keeps what
// was under it or asks for it again with an expose, on which JUCE asks for a frame.
TEST (EditorFrames, UncoveredAtRestItShowsTheEditor)
{
    Plugin plugin;
    OpenEditor open (plugin.processor);
    ASSERT_TRUE (open.waitReady (2));
    ASSERT_TRUE (open.waitAtRest());

    struct Cover : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }
    } cover;
    cover.setOpaque (true);
    cover.setBounds (open.editor->getScreenBounds());
    cover.addToDesktop (0);
    cover.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! screenShowsEditor (*open.editor); }, 5000)) << "not covered";

    cover.removeFromDesktop();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return screenShowsEditor (*open.editor); }, 5000))
        << screenShowsEditor (*open.editor).message();

    ASSERT_TRUE (open.waitAtRest());
    const auto drawn = open.gui->getFramesDrawn();
    sendExpose (*open.editor);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return open.gui->getFramesDrawn() > drawn; }, 5000)) << "no frame for the expose";
    EXPECT_TRUE (screenShowsEditor (*open.editor));
}

// A host with two tracks: two instances with their editors open at once in one process. Both
// draw, and closing one leaves the other whole and moving.
TEST (EditorFrames, TwoEditorsDrawSideBySideAndOneOutlivesTheOther)
{
    Plugin first, second;
    auto a = std::make_unique<OpenEditor> (first.processor);
    OpenEditor b (second.processor);
    // The screen is 1280 x 1024: the second window covers the bottom of the first.
    a->editor->setTopLeftPosition (0, 0);
    b.editor->setTopLeftPosition (300, 450);
    ASSERT_TRUE (a->waitReady (2));
    ASSERT_TRUE (b.waitReady (2));
    ASSERT_TRUE (a->waitAtRest());
    ASSERT_TRUE (b.waitAtRest());
    EXPECT_TRUE (screenShowsEditor (*a->editor, b.editor->getScreenBounds()));
    EXPECT_TRUE (screenShowsEditor (*b.editor));

    // Automation of one instance moves only its own editor.
    const auto fader = gainFader + b.editor->getScreenPosition();
    const auto drawnA = a->gui->getFramesDrawn();
    const auto before = grabScreen (fader);
    second.param (gain).setValueNotifyingHost (0.9f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return changedPixels (before, grabScreen (fader), fader.withZeroOrigin()) > 20; }, 3000));
    EXPECT_EQ (a->gui->getFramesDrawn(), drawnA);

    a.reset();
    ASSERT_TRUE (b.waitTicks (2));
    const auto again = grabScreen (fader);
    second.param (gain).setValueNotifyingHost (0.1f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return changedPixels (again, grabScreen (fader), fader.withZeroOrigin()) > 20; }, 3000))
        << "the editor left open stopped drawing";
    ASSERT_TRUE (b.waitAtRest());
    EXPECT_TRUE (screenShowsEditor (*b.editor));
}
