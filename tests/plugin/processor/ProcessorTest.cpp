/*
 * Checks how the processor turns host blocks into a mix of dry input and engine output, with a
 * stub engine whose output is known in advance. A Rig holds a prepared processor and a raw pointer
 * to the engine handed to it, and run() sends one block of constant input through the active or
 * the bypassed callback. The fade position lives in the processor between calls, so the lengths
 * and order of earlier run() calls decide what the next one returns. At 44100 Hz a full fade lasts
 * 4410 samples, so running 4410 samples in one direction settles it.
 */
#include "processor/PluginProcessor.h"

#include "PreparedProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Wet output is a fixed level per channel (1 on the left, 2 on the right) plus a running sample
// count scaled small, so every crossfade gain can be read back from the output.
struct StubEngine : AudioFXCommons
{
    void initStateMachine() override { ++initCalls; }
    void updateParameters (int index, bool init) override { updates.push_back ({ index, init }); }
    void setMute (bool m) override { muted = m; }
    void resetStateMachine() override { ++resets; resetRequested.store (false); }
    // Forwards to the base class after recording, so the rate kept there stays in step with the
    // one logged here.
    void setSampleRate (int rate) override { rates.push_back (rate); AudioFXCommons::setSampleRate (rate); }
    void renderAudio (int n) override
    {
        ++renders;
        maxBlock = std::max (maxBlock, n);
        // A pending reset is answered at the start of a render, so a request followed by no
        // rendered block is not counted here.
        if (resetRequested.load())
            resetStateMachine();
        for (int ch = 0; ch < numOutputChannels; ++ch)
        {
            // Remembers where the wet signal was written, which lets a test tell the host's own
            // buffer from a scratch buffer.
            lastOutputs[ch] = outputs[ch];
            for (int i = 0; i < n; ++i)
                outputs[ch][i] = (float) (ch + 1) + ramp * (float) (counter + i);
        }
        // Carried across calls, so the ramp runs on without a jump when one host block is rendered
        // in several pieces.
        counter += n;
    }

    // At zero the wet level is constant; otherwise each sample depends on its place in the stream,
    // and a piece rendered twice or left out changes the output.
    float ramp = 0.0f;
    long counter = 0;
    int initCalls = 0, resets = 0, renders = 0, maxBlock = 0;
    bool muted = false;
    std::vector<int> rates;
    std::vector<std::pair<int, bool>> updates;
    float* lastOutputs[2] {};
};

struct Rig
{
    explicit Rig (int inputs = 2, double rate = 44100.0)
        : engine (new StubEngine()), processor (engine, new AudioFXParameterDEF::DEF())
    {
        tavrotest::prepareOnLayout (processor, inputs, rate);
    }

    void prepare (double rate)
    {
        // JUCE keeps the rate and block size it reports through this call; prepareToPlay only
        // receives them as arguments, so both calls get the same numbers.
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
    }

    // Runs one block with constant dry input; returns the output buffer.
    juce::AudioBuffer<float>& run (int n, bool bypassed, float dry = 0.0f)
    {
        // Old content is dropped and the allocation reused where it is large enough. The reference
        // returned below is to this one buffer, so the next run() overwrites what an earlier
        // result showed.
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, dry);
        juce::MidiBuffer midi;
        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
        return buffer;
    }

    // Must stay declared before processor: members are initialised in declaration order, and the
    // processor's constructor is given this pointer.
    StubEngine* engine;
    PluginProcessor processor;
    juce::AudioBuffer<float> buffer;
};

// Output of channel ch for crossfade position pos with dry input 0 and wet ch+1.
float faded (int pos, int ch, int length = 4410) { return (float) pos / (float) length * (float) (ch + 1); }
}

TEST (Processor, ConstructionBuildsParametersAndSmoothers)
{
    Rig rig;
    const auto& params = rig.processor.getParameters();
    ASSERT_EQ (params.size(), 24);
    const AudioFXParameterDEF::DEF table;
    // Expected number of smoothers per parameter, in table order; zero stands for an empty list,
    // and the parameter at index 3 has eight.
    const size_t sizes[] = { 0, 2, 2, 8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1 };
    ASSERT_EQ (rig.engine->smoothers.size(), 24u);
    for (int i = 0; i < 24; ++i)
    {
        EXPECT_EQ (params[i]->getName (128), table.parameters[(size_t) i].name);
        EXPECT_EQ (rig.engine->smoothers[(size_t) i].size(), sizes[i]) << i;
        // Calls are logged in order, so entry i being { i, true } shows that construction passes
        // the parameters in index order with the init flag set.
        EXPECT_EQ (rig.engine->updates[(size_t) i], (std::pair<int, bool> { i, true }));
    }
    EXPECT_EQ (rig.engine->initCalls, 1);
    EXPECT_EQ (rig.processor.getNumPrograms(), 1);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 0);
    // An index beyond the single program still answers, with an empty name.
    EXPECT_TRUE (rig.processor.getProgramName (3).isEmpty());
    EXPECT_EQ (rig.processor.getName(), juce::String ("drosvel audio tavro"));
    EXPECT_EQ (rig.processor.getProductSafeString(), juce::String ("drosvel_audio_tavro"));
    EXPECT_FALSE (rig.processor.acceptsMidi());
    EXPECT_FALSE (rig.processor.producesMidi());
    rig.processor.mute (true);
    EXPECT_TRUE (rig.engine->muted);
}

TEST (Processor, BusLayouts)
{
    Rig rig;
    using Set = juce::AudioChannelSet;
    struct Case { std::vector<Set> ins, outs; bool ok; };
    // What passes is one input bus of one or two channels with one two-channel output bus. The
    // discrete pair is accepted like stereo, while a missing or second bus is refused.
    const Case cases[] = {
        { { Set::mono() }, { Set::stereo() }, true },
        { { Set::stereo() }, { Set::stereo() }, true },
        { { Set::discreteChannels (2) }, { Set::discreteChannels (2) }, true },
        { { Set::stereo() }, { Set::mono() }, false },
        { {}, { Set::stereo() }, false },
        { { Set::createLCR() }, { Set::stereo() }, false },
        { { Set::stereo(), Set::stereo() }, { Set::stereo() }, false },
        { { Set::stereo() }, { Set::stereo(), Set::stereo() }, false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (auto& s : c.ins) layout.inputBuses.add (s);
        for (auto& s : c.outs) layout.outputBuses.add (s);
        EXPECT_EQ (rig.processor.checkBusesLayoutSupported (layout), c.ok)
            << c.ins.size() << " in buses, " << c.outs.size() << " out buses";
    }
}

TEST (Processor, FirstActiveBlocksFadeIn)
{
    Rig rig;
    int pos = 0;
    // Ten blocks make 5120 samples, so the fade ends inside the ninth and the tenth is fully wet,
    // which the pointer checks after the loop need.
    for (int block = 0; block < 10; ++block)
    {
        auto& out = rig.run (512, false);
        for (int i = 0; i < 512; ++i)
        {
            // Advanced before the comparison: the first sample already has gain 1/4410, and the
            // clamp holds the gain at exactly 1 from sample 4410 on.
            pos = std::min (pos + 1, 4410);
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_FLOAT_EQ (out.getSample (ch, i), faded (pos, ch)) << "block " << block << " sample " << i;
        }
        if (block == 8)
        {
            EXPECT_FLOAT_EQ (out.getSample (0, 313), 1.0f); // 4410 = 8 * 512 + 314
        }
    }
    // Once the fade is over the engine writes straight into the host buffer.
    EXPECT_EQ (rig.engine->lastOutputs[0], rig.buffer.getWritePointer (0));
    EXPECT_EQ (rig.engine->lastOutputs[1], rig.buffer.getWritePointer (1));
}

TEST (Processor, BypassFadesOutAndReverses)
{
    Rig rig;
    rig.run (4410, false);
    auto& first = rig.run (1000, true);
    // The position drops before each sample: 4409 at sample 0 and 4410 - 1000 = 3410 at sample
    // 999.
    EXPECT_FLOAT_EQ (first.getSample (0, 0), faded (4409, 0));
    EXPECT_FLOAT_EQ (first.getSample (1, 999), faded (3410, 1));

    // Switching back mid-fade resumes from the position reached.
    auto& back = rig.run (10, false);
    EXPECT_FLOAT_EQ (back.getSample (0, 0), faded (3411, 0));
    EXPECT_FLOAT_EQ (back.getSample (1, 9), faded (3420, 1));

    rig.run (4410, true);
    // The 4410 bypassed samples before this outlast the 3420 left to fade. The input is not zero,
    // so a dry signal can be told from silence, and the exact comparison leaves no room for a wet
    // remainder.
    auto& dry = rig.run (64, true, 0.25f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (dry.getSample (ch, i), 0.25f);
    // The engine keeps running while bypassed, into the scratch buffer.
    EXPECT_NE (rig.engine->lastOutputs[0], rig.buffer.getWritePointer (0));
}

TEST (Processor, FirstBlockBypassedFadesWetOut)
{
    Rig rig;
    auto& out = rig.run (4410, true);
    // With bypass as the very first callback the fade starts from fully wet, not from zero as in
    // an active first block; sample 2000 is therefore at 4410 - 2001 = 2409.
    EXPECT_FLOAT_EQ (out.getSample (0, 0), faded (4409, 0));
    EXPECT_FLOAT_EQ (out.getSample (1, 2000), faded (2409, 1));
    EXPECT_FLOAT_EQ (out.getSample (0, 4409), 0.0f);
}

TEST (Processor, MonoInputHeardOnBothSides)
{
    Rig rig (1);
    // During the fade-in both sides mix their wet channel with the mono dry input.
    auto& fading = rig.run (100, false, 0.5f);
    for (int i = 0; i < 100; ++i)
    {
        // At i = 99 the gain is 100/4410, about 0.0227, so the left side holds 0.9773 * 0.5 +
        // 0.0227, about 0.511.
        const float g = (float) (i + 1) / 4410.0f;
        ASSERT_FLOAT_EQ (fading.getSample (0, i), (1 - g) * 0.5f + g * 1.0f);
        ASSERT_FLOAT_EQ (fading.getSample (1, i), (1 - g) * 0.5f + g * 2.0f);
    }
    rig.run (4410, false);
    rig.run (16, false);
    // Fully wet: the engine writes both host channels itself.
    EXPECT_EQ (rig.engine->lastOutputs[1], rig.buffer.getWritePointer (1));

    rig.run (4410, true);
    juce::AudioBuffer<float>& out = rig.run (32, true, 0.0f);
    for (int i = 0; i < 32; ++i)
        out.setSample (0, i, 0.1f * (float) i);
    juce::MidiBuffer midi;
    out.clear (1, 0, 32);
    // Called directly because run() would refill both channels. The right one was just cleared, so
    // it can match the left ramp only if the mono input is copied across.
    rig.processor.processBlockBypassed (out, midi);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ (out.getSample (1, i), out.getSample (0, i));
}

TEST (Processor, SampleRateReachesEngineOnlyOnChange)
{
    Rig rig (2, 48000.0);
    auto& out = rig.run (16, false);
    EXPECT_EQ (rig.engine->rates, std::vector<int> { 48000 });
    // The fade lasts a tenth of a second at either rate, hence 4800 samples here.
    EXPECT_FLOAT_EQ (out.getSample (0, 0), faded (1, 0, 4800));
    rig.run (16, false);
    EXPECT_EQ (rig.engine->rates.size(), 1u);

    Rig plain;
    plain.run (16, false);
    EXPECT_TRUE (plain.engine->rates.empty()); // 44100 is what the engine starts with
}

TEST (Processor, EmptyBlockTouchesNothing)
{
    Rig rig;
    rig.run (0, false);
    // A bypassed first block of real length would start the fade at the wet end, so the check
    // below also shows that an empty one does not count as first.
    rig.run (0, true);
    EXPECT_EQ (rig.engine->renders, 0);
    // The fade has not started: the next real block is the first one.
    auto& out = rig.run (4, false);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), faded (1, 0));
}

TEST (Processor, LongBlocksAreSplitAndMatchShortOnes)
{
    Rig whole, halves;
    whole.engine->ramp = halves.engine->ramp = 1e-4f;
    juce::Random rnd (7);
    juce::AudioBuffer<float> input (2, 8192);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 8192; ++i)
            input.setSample (ch, i, rnd.nextFloat() - 0.5f);

    juce::MidiBuffer midi;
    // Processing works in place, so the input is copied to stay available for the two halves.
    juce::AudioBuffer<float> a (input);
    whole.processor.processBlock (a, midi);
    EXPECT_LE (whole.engine->maxBlock, 4096);

    juce::AudioBuffer<float> b1 (2, 4096), b2 (2, 4096);
    for (int ch = 0; ch < 2; ++ch)
    {
        b1.copyFrom (ch, 0, input, ch, 0, 4096);
        b2.copyFrom (ch, 0, input, ch, 4096, 4096);
    }
    halves.processor.processBlock (b1, midi);
    halves.processor.processBlock (b2, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
        {
            // Compared bit for bit. The fade ends 314 samples into the second half, so both the
            // mixed and the fully wet stretch are covered.
            ASSERT_EQ (a.getSample (ch, i), b1.getSample (ch, i));
            ASSERT_EQ (a.getSample (ch, 4096 + i), b2.getSample (ch, i));
        }
}

TEST (Processor, RepreparingWhileBypassedStaysDry)
{
    Rig rig;
    rig.run (4410, false);
    rig.run (4410, true);
    rig.prepare (44100.0);
    auto& out = rig.run (256, true, 0.3f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (out.getSample (0, i), 0.3f);
    EXPECT_GT (rig.engine->resets, 0);

    // An active plug-in re-prepared stays wet, with no second fade-in.
    Rig active;
    active.run (4410, false);
    active.prepare (48000.0);
    auto& wet = active.run (8, false);
    // The fade is now 4800 samples long; a position simply kept at 4410 would give 4411/4800,
    // about 0.92, here.
    EXPECT_FLOAT_EQ (wet.getSample (0, 0), 1.0f);
}

TEST (Processor, UnpreparedOrShortBuffersAreLeftAlone)
{
    StubEngine* engine = new StubEngine();
    PluginProcessor processor (engine, new AudioFXParameterDEF::DEF());
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // Two channels are enough, so the missing prepare call is the only reason for the engine not
    // to run.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (engine->renders, 0);

    Rig rig;
    // Here the processor is prepared, but the buffer has one channel fewer than the stereo output.
    juce::AudioBuffer<float> one (1, 64);
    one.clear();
    rig.processor.processBlock (one, midi);
    EXPECT_EQ (rig.engine->renders, 0);
}
