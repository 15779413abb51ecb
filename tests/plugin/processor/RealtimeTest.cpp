// The audio path must not touch the heap: every scenario a host can drive is processed while the
// allocation functions count what the rendering thread asks for. The built plug-ins inside
// JUCE's wrappers get the same count in host/HostedRealtimeTest.cpp.
#include "processor/PluginProcessor.h"

#include "AllocationTracker.h"
#include "PreparedProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct Host
{
    explicit Host (int inputs)
        : processor (PluginProcessor::create())
    {
        tavrotest::prepareOnLayout (*processor, inputs, 48000.0);
        buffer.setSize (2, 8192);
    }

    // Processes n samples of a test signal; answers how many heap calls the call made.
    long run (int n, bool bypassed)
    {
        buffer.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i, ++t)
        {
            buffer.setSample (0, i, 0.4f * std::sin (0.01f * (float) t));
            buffer.setSample (1, i, 0.3f * std::sin (0.013f * (float) t));
        }
        alloctrack::reset();
        {
            const alloctrack::AudioThread marked;
            if (bypassed)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);
        }
        if (alloctrack::tally().total() > 0 && firstSeen.empty())
            firstSeen = alloctrack::describe (1);
        return alloctrack::tally().total();
    }

    std::unique_ptr<PluginProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    long t = 0;
    std::string firstSeen;
};
}

TEST (RealTime, ProcessingNeverAllocates)
{
    if (! alloctrack::available())
        GTEST_SKIP() << "the sanitizer runtimes own the allocation functions";
    {
        alloctrack::reset(); // the counter itself sees allocations
        const alloctrack::AudioThread marked;
        const auto text = juce::String::repeatedString ("abc", 100);
        EXPECT_GT (alloctrack::tally().allocations, 0);
    }
    for (int inputs : { 1, 2 })
    {
        Host host (inputs);
        juce::Random rnd (inputs);
        long total = 0;
        const int sizes[] = { 1, 37, 512, 4096, 8192, 0, 64 };
        for (int round = 0; round < 40; ++round)
        {
            // Everything a host or the editor may change between blocks: every parameter moves,
            // the switches flip (chain crossfades, LFO on/off, colour), the bypass toggles and
            // the sample rate changes.
            for (auto* p : host.processor->getParameters())
                p->setValue (rnd.nextFloat());
            if (round % 10 == 5)
                host.processor->setRateAndBufferSizeDetails (round % 20 == 5 ? 96000.0 : 44100.0, 512);
            if (round % 7 == 3)
                host.processor->mute (round % 2 == 1);
            total += host.run (sizes[round % 7], round % 9 == 4);
        }
        EXPECT_EQ (total, 0) << "heap calls on the audio path with " << inputs << " input channel(s); the first:\n"
                             << host.firstSeen;
    }
}

// What hosts do at once: automation and state calls on their own threads while the audio thread
// renders. Races show only under ThreadSanitizer (scripts/tsan.sh); elsewhere it only checks that
// the output stays finite.
TEST (RealTime, UnderThreadSanitizerHostThreadsMeetTheAudioThreadWithoutRaces)
{
    Host host (2);
    juce::MemoryBlock state;
    host.processor->getStateInformation (state);

    std::atomic<bool> stop { false };
    std::thread automation ([&] {
        juce::Random rnd (11);
        while (! stop.load())
        {
            for (auto* p : host.processor->getParameters())
                p->setValueNotifyingHost (rnd.nextFloat());
            (void) host.processor->getTailLengthSeconds();
            host.processor->mute (rnd.nextBool());
        }
        host.processor->mute (false);
    });
    std::thread stateCalls ([&] {
        while (! stop.load())
        {
            juce::MemoryBlock saved;
            host.processor->getStateInformation (saved);
            host.processor->setStateInformation (state.getData(), (int) state.getSize());
        }
    });

    bool finite = true;
    for (int block = 0; block < 300; ++block)
    {
        host.run (block % 3 == 0 ? 64 : 256, block % 50 > 45);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < host.buffer.getNumSamples(); ++i)
                finite = finite && std::isfinite (host.buffer.getSample (ch, i));
        for (int k = 0; k < 4; ++k)
            (void) host.processor->audioFX->takePeak (k);
    }
    stop.store (true);
    automation.join();
    stateCalls.join();
    EXPECT_TRUE (finite);
}
