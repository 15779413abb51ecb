// The built VST3 and LV2 loaded through JUCE's plug-in hosting, as a host application loads
// them, with their editor open in the test's X server and read back from the screen.
#include "FrameChecks.h"
#include "HostedFormat.h"
#include "ScreenGrab.h"

#include "resources/images.h"

#include <juce_audio_processors/juce_audio_processors.h>

using namespace editortest;

namespace
{
using hosted::Format;

class HostedEditor : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        loader = std::make_unique<hosted::Loader> (GetParam());
        ASSERT_TRUE (loader->found()) << "plug-in not found at " << GetParam().identifier;
        instance = loader->load (48000.0, 512);
        ASSERT_NE (instance, nullptr);
        instance->setPlayHead (&transport);
        instance->prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        close (editor);
        if (instance != nullptr)
        {
            instance->releaseResources();
            instance->setPlayHead (nullptr);
        }
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;

    // Runs the message loop and, as a host does, the plug-in's audio.
    bool runUntil (const std::function<bool()>& condition, int timeoutMs = 15000)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        auto lastBlock = juce::Time::getMillisecondCounter();
        return pumpMessagesUntil ([&]
        {
            if (juce::Time::getMillisecondCounter() - lastBlock >= 10)
            {
                buffer.clear();
                instance->processBlock (buffer, midi);
                lastBlock = juce::Time::getMillisecondCounter();
            }
            return condition();
        }, timeoutMs);
    }

    juce::AudioProcessorParameter* parameter (const juce::String& name)
    {
        for (auto* p : instance->getParameters())
            if (p->getName (128) == name)
                return p;
        return nullptr;
    }

    // The host's window for the plug-in's editor, on the desktop.
    void openEditor()
    {
        editor.reset (instance->createEditor());
        if (editor != nullptr)
        {
            editor->addToDesktop (0);
            editor->setTopLeftPosition (40, 30);
            editor->setVisible (true);
        }
    }

    void close (std::unique_ptr<juce::AudioProcessorEditor>& window)
    {
        if (window == nullptr)
            return;
        // JUCE's embedding component on the host side posts messages that point back at it when
        // the plug-in's window is configured: they must arrive before the window goes, or they
        // land on a deleted component.
        runUntil ([] { return false; }, 200);
        window.reset();
        runUntil ([] { return false; }, 30);
    }

    EditorFrame grab (juce::AudioProcessorEditor& window) { return grabScreen (window.getScreenBounds()); }

    // The editor's background at 1x: what the host must see at the anchors.
    ::testing::AssertionResult showsBackground (const EditorFrame& frame)
    {
        return showsImageAt (frame, background, 1, hostedAnchors);
    }

    hosted::Transport transport;
    std::unique_ptr<hosted::Loader> loader; // outlives the instance it made
    std::unique_ptr<juce::AudioPluginInstance> instance;
    const juce::Image background = juce::ImageFileFormat::loadFrom (resource_images_bgflo_jpg, sizeof (resource_images_bgflo_jpg));
};
} // namespace

TEST_P (HostedEditor, OpensItsCompleteEditorAndFollowsAutomation)
{
    ASSERT_TRUE (instance->hasEditor());
    openEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 970);
    EXPECT_EQ (editor->getHeight(), 574);

    EditorFrame shown;
    ASSERT_TRUE (runUntil ([&] { shown = grab (*editor); return showsBackground (shown); }))
        << showsBackground (shown).message();

    // Host automation of the gain moves the fader, with the transport stopped and playing: a
    // playing VST3 host hands it to the processor on the audio thread, and the editor must see
    // it there too.
    auto* gain = parameter ("gain");
    ASSERT_NE (gain, nullptr);
    for (const bool playing : { false, true })
    {
        SCOPED_TRACE (playing ? "playing" : "stopped");
        transport.playing = playing;
        runUntil ([] { return false; }, 50); // the plug-in learns the transport from a block
        const auto before = grab (*editor);
        const auto start = juce::Time::getMillisecondCounter();
        gain->setValueNotifyingHost (gain->getValue() < 0.5f ? 0.9f : 0.1f);
        EXPECT_TRUE (runUntil ([&] { return changedPixels (before, grab (*editor), gainFader) > 20; }, 3000))
            << "the fader did not move";
        RecordProperty (playing ? "automationMillisecondsPlaying" : "automationMilliseconds",
                        (int) (juce::Time::getMillisecondCounter() - start));
    }
}

TEST_P (HostedEditor, OpensAndClosesAgainAndAgain)
{
    for (int cycle = 0; cycle < 5; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        openEditor();
        ASSERT_NE (editor, nullptr);
        EditorFrame shown;
        ASSERT_TRUE (runUntil ([&] { shown = grab (*editor); return showsBackground (shown); }))
            << showsBackground (shown).message();
        close (editor);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::ValuesIn (hosted::formats()),
                          [] (const auto& p) { return std::string (p.param.name); });
