// The audio path must neither touch the heap nor block: every scenario a host can drive is
// processed while the tracker counts what the rendering thread asks for. The built plug-ins
// inside JUCE's wrappers get the same count in host/HostedRealtimeTest.cpp.
#include "processor/PluginProcessor.h"
#include "product/Product.h"

#include "PreparedProcessor.h"
#include "RealtimeTracker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
struct Host
{
    explicit Host (int inputs)
        : processor (Product::createProcessor().release())
    {
        tavrotest::prepareOnLayout (*processor, inputs, 48000.0);
        buffer.setSize (2, 8192);
    }

    // Processes n samples of a test signal, adding up what the call did on the audio path.
    void run (int n, bool bypassed)
    {
        buffer.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i, ++t)
        {
            buffer.setSample (0, i, 0.4f * std::sin (0.01f * (float) t));
            buffer.setSample (1, i, 0.3f * std::sin (0.013f * (float) t));
        }
        rttrack::reset();
        {
            const rttrack::AudioThread marked;
            if (bypassed)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);
        }
        const auto tally = rttrack::tally();
        heapCalls += tally.heap();
        blockingCalls += tally.blocking;
        if (tally.heap() > 0 && firstHeapCall.empty())
            firstHeapCall = rttrack::describe (rttrack::Kind::heap, 1);
        if (tally.blocking > 0 && firstBlockingCall.empty())
            firstBlockingCall = rttrack::describe (rttrack::Kind::blocking, 1);
    }

    std::unique_ptr<PluginProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    long t = 0;
    long heapCalls = 0, blockingCalls = 0;
    std::string firstHeapCall, firstBlockingCall;
};

// What the tracker counts on a marked thread for one call.
rttrack::Tally countedFor (const std::function<void()>& call)
{
    rttrack::reset();
    {
        const rttrack::AudioThread marked;
        call();
    }
    return rttrack::tally();
}
}

// The counts mean something only if the tracker sees what it should: each kind of blocking call
// is counted once, and the forms that never wait are not.
TEST (RealTime, TheTrackerSeesHeapAndBlockingCalls)
{
    if (! rttrack::available())
        GTEST_SKIP() << "the sanitizer runtimes own the tracked functions";

    EXPECT_GT (countedFor ([] { (void) juce::String::repeatedString ("abc", 100); }).allocations, 0);

    juce::CriticalSection section;
    std::mutex mutex;
    std::condition_variable condition;
    struct Case
    {
        const char* what;
        std::function<void()> call;
        long blocking;
    } cases[] = {
        { "a JUCE lock", [&] { const juce::ScopedLock lock (section); }, 1 },
        { "a std::mutex", [&] { const std::lock_guard<std::mutex> lock (mutex); }, 1 },
        { "a JUCE try-lock", [&] { const juce::ScopedTryLock lock (section); }, 0 },
        { "a std::mutex try_lock", [&] { if (mutex.try_lock()) mutex.unlock(); }, 0 },
        { "a timed condition wait", [&] {
              std::unique_lock<std::mutex> lock (mutex, std::defer_lock);
              if (lock.try_lock())
                  condition.wait_for (lock, std::chrono::microseconds (10));
          }, 1 },
        { "a yield", [] { std::this_thread::yield(); }, 1 },
        { "a sleep", [] { std::this_thread::sleep_for (std::chrono::microseconds (10)); }, 1 },
        { "a JUCE sleep", [] { juce::Thread::sleep (0); }, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (countedFor (c.call).blocking, c.blocking) << c.what << ":\n" << rttrack::describe (rttrack::Kind::blocking);
}

TEST (RealTime, ProcessingNeitherAllocatesNorBlocks)
{
    if (! rttrack::available())
        GTEST_SKIP() << "the sanitizer runtimes own the tracked functions";
    for (int inputs : { 1, 2 })
    {
        Host host (inputs);
        juce::Random rnd (inputs);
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
            host.run (sizes[round % 7], round % 9 == 4);
        }
        EXPECT_EQ (host.heapCalls, 0) << "heap calls on the audio path with " << inputs << " input channel(s); the first:\n"
                                      << host.firstHeapCall;
        EXPECT_EQ (host.blockingCalls, 0) << "blocking calls on the audio path with " << inputs
                                          << " input channel(s); the first:\n" << host.firstBlockingCall;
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
            (void) host.processor->getEngine().takePeak (k);
    }
    stop.store (true);
    automation.join();
    stateCalls.join();
    EXPECT_TRUE (finite);
}
