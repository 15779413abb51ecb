// The built VST3 and LV2, hosted through JUCE, must neither touch the heap nor block on the audio
// thread: not in the plug-in, not in JUCE's wrapper around it, not in what it asks of the host.
// The host's message thread automates while the audio thread plays a block, and between blocks
// bypasses and saves and restores state, as a host does; the audio thread counts every heap and
// blocking call it makes, and the calls with the plug-in's code on their stack are the plug-in's.
// The transport plays and stops by turns, for both ways a VST3 host applies automation.
// Under ThreadSanitizer (scripts/tsan.sh) nothing is counted, and the run shows races instead.
#include "HostedFormat.h"
#include "RealtimeTracker.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
using hosted::Format;

constexpr int maxBlock = 512;

// The host's audio thread: it processes one block whenever the message thread hands it one, in a
// buffer made before it started, marked as an audio thread while it does.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p)
        : plugin (p), audio (2, maxBlock), worker ([this] { run(); })
    {
    }

    ~AudioThread()
    {
        request.store (-1);
        worker.join();
    }

    // Fills a block of n samples and has the audio thread start on it.
    void start (int n)
    {
        for (int i = 0; i < n; ++i, ++phase)
        {
            audio.setSample (0, i, 0.5f * std::sin (0.031f * (float) phase));
            audio.setSample (1, i, 0.3f * std::sin (0.047f * (float) phase));
        }
        request.store (n, std::memory_order_release);
    }

    // Waits until the audio thread has processed the block.
    void finish()
    {
        while (request.load (std::memory_order_acquire) != 0)
            std::this_thread::yield();
    }

private:
    void run()
    {
        for (;;)
        {
            const int n = request.load (std::memory_order_acquire);
            if (n < 0)
                return;
            if (n == 0)
            {
                std::this_thread::yield();
                continue;
            }
            // A view of the block: the buffer's own channels, no copy, nothing allocated.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, n);
            {
                const rttrack::AudioThread marked;
                plugin.processBlock (block, midi);
            }
            request.store (0, std::memory_order_release);
        }
    }

    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    long phase = 0;
    std::atomic<int> request { 0 };
    std::thread worker;
};

class HostedRealtime : public ::testing::TestWithParam<Format>
{
};
}

TEST_P (HostedRealtime, TheAudioThreadNeitherAllocatesNorBlocks)
{
    hosted::Loader loader (GetParam());
    ASSERT_TRUE (loader.found()) << "plug-in not found at " << GetParam().identifier;
    auto p = loader.load (48000.0, maxBlock);
    ASSERT_NE (p, nullptr);
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p->setBusesLayout (stereo));
    hosted::Transport transport;
    p->setPlayHead (&transport);
    p->setRateAndBufferSizeDetails (48000.0, maxBlock);
    p->prepareToPlay (48000.0, maxBlock);

    // The count sees into the plug-in: its state, asked for on a marked thread, is built by code
    // in the loaded binary, under the lock that keeps state calls apart.
    const bool counting = rttrack::available();
    ASSERT_TRUE (rttrack::watch (GetParam().binary.getFullPathName().toStdString()));
    juce::MemoryBlock state;
    rttrack::reset();
    {
        const rttrack::AudioThread marked;
        p->getStateInformation (state);
    }
    if (counting)
    {
        const auto seen = rttrack::tally();
        EXPECT_GT (seen.watchedHeap, 0) << "no counted heap call came from " << GetParam().binary.getFullPathName()
                                        << ":\n" << rttrack::describe (rttrack::Kind::heap);
        EXPECT_GT (seen.watchedBlocking, 0) << "no counted lock came from " << GetParam().binary.getFullPathName()
                                            << ":\n" << rttrack::describe (rttrack::Kind::blocking);
    }

    std::vector<juce::AudioProcessorParameter*> automated;
    for (auto* param : p->getParameters())
        if (param != p->getBypassParameter())
            automated.push_back (param);
    ASSERT_GE (automated.size(), 24u);
    auto* bypass = p->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    AudioThread audio (*p);
    rttrack::reset();

    juce::Random rnd (22);
    const int sizes[] = { 512, 256, 64, 1, 311, 512, 128, 37 };
    int blocks = 0;
    for (int b = 0; b < 400; ++b, ++blocks)
    {
        transport.playing = (b / 50) % 2 == 0;
        audio.start (sizes[b % 8]);
        // While the block plays, on the message thread: automation of three parameters, now and
        // then the bypass.
        for (int k = 0; k < 3; ++k)
            automated[(size_t) (b * 3 + k) % automated.size()]->setValueNotifyingHost (rnd.nextFloat());
        if (b % 37 == 20)
            bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
        audio.finish();
        // Between blocks: a saved state, a restored one.
        if (b % 16 == 5)
        {
            juce::MemoryBlock saved;
            p->getStateInformation (saved);
        }
        if (b % 50 == 30)
            p->setStateInformation (state.getData(), (int) state.getSize());
    }

    if (counting)
    {
        const auto t = rttrack::tally();
        EXPECT_EQ (t.watchedHeap, 0) << t.watchedHeap << " heap calls through the plug-in on the audio thread in " << blocks
                                     << " blocks; the first:\n" << rttrack::describe (rttrack::Kind::heap);
        EXPECT_EQ (t.watchedBlocking, 0) << t.watchedBlocking << " blocking calls through the plug-in on the audio thread in "
                                         << blocks << " blocks; the first:\n" << rttrack::describe (rttrack::Kind::blocking);
        // The host's own side is JUCE's hosting, not the product: JUCE's LV2 host queues what the
        // plug-in sends for its editor, and its message thread (not pumped here) drains the queue.
        if (t.heap() > t.watchedHeap || t.blocking > t.watchedBlocking)
            std::cout << "note: the host's side made " << t.heap() - t.watchedHeap << " heap calls and "
                      << t.blocking - t.watchedBlocking << " blocking calls on the audio thread\n";
    }
    p->releaseResources();
    p->setPlayHead (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedRealtime, ::testing::ValuesIn (hosted::formats()),
                          [] (const auto& info) { return std::string (info.param.name); });
