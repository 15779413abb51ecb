// Renders fixed long signals through the processor with scripted parameter changes and prints a
// digest of the output bits per scenario. Run it before and after an optimisation: equal digests
// mean the output stayed bit-identical.
#include "processor/PluginProcessor.h"
#include "product/Product.h"

#include <juce_events/juce_events.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace
{
namespace P = AudioFXParameterDEF;

// Running hash over the bit patterns of samples. Each step depends on the one before, so the order
// of samples counts as well as their values.
struct Digest
{
    uint64_t h = 1469598103934665603ull;
    // Works on bits, not on numeric equality: 0.0f and -0.0f give different digests, and so do two
    // NaNs with different bits. Adding n samples in one call or in several pieces gives the same
    // result.
    void add (const float* x, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, x + i, sizeof bits);
            for (int b = 0; b < 4; ++b)
            {
                // Shifting takes the bytes from lowest to highest whatever the machine's byte
                // order: 1.0f, 0x3f800000, enters as 00, 00, 80, 3f.
                h ^= (bits >> (8 * b)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    }
};

void setPlain (PluginProcessor& p, int index, float value)
{
    auto* parameter = p.getParameterObject (index);
    parameter->setValue (toNormalised (parameter->type, parameter->minValue, parameter->maxValue, value));
}

// Draws from the scenario's own generator, which also feeds the noise. An added or removed call
// therefore shifts all later input and changes the digest.
void setRandom (PluginProcessor& p, int index, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    p.getParameterObject (index)->setValue (unit (random));
}

// Scenario: 0 full effect steady, 1 random parameter changes, 2 size/LFO changes (crossfades) with
// feedback, 3 pan_delay toggling (transition mode), 4 mono in, 5 mono out, 6 colour settings sweep,
// 7 short delays (chunked feedback reads), 8 odd block sizes with extreme inputs.
uint64_t runScenario (int scenario, double rate)
{
    // Without a preset folder: the digests never depend on the presets a user has installed.
    const auto tavro = Product::createProcessor (juce::File());
    auto& processor = *tavro;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (scenario == 4 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (scenario == 5 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    processor.setBusesLayout (layout);
    // 4096 is the largest entry in the block sizes below, so no block exceeds what the processor
    // was prepared for.
    processor.setRateAndBufferSizeDetails (rate, 4096);
    processor.prepareToPlay (rate, 4096);

    // The seed depends on the scenario alone, so a run repeats exactly and the scenarios do not
    // share their noise.
    std::mt19937 random ((unsigned) (1000 + scenario));
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    const int seconds = 12;
    const long total = (long) (seconds * rate);

    // Scenarios 1, 2, 3 and 8 skip this and start from the processor's defaults.
    if (scenario == 0 || scenario == 4 || scenario == 5 || scenario == 6 || scenario == 7)
    {
        setPlain (processor, P::pan_delay, 1.0f);
        setPlain (processor, P::pan, 0.4f);
        setPlain (processor, P::width, 60.0f);
        setPlain (processor, P::LFO_on_off, 1.0f);
    }
    if (scenario == 7)
        setPlain (processor, P::size, 0.1f);

    Digest digest;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 4096);
    // The ten sizes add up to 7197 samples, so block boundaries fall at shifting places against
    // the signal and the scripted changes.
    const int sizes[] = { 512, 64, 1, 7, 333, 4096, 5, 128, 2048, 3 };
    long pos = 0;
    int blockIndex = 0;
    double phase = 0.0;
    while (pos < total)
    {
        // The last block is cut to what is left, so exactly total samples are rendered: scenario 0
        // at 44100 Hz has 529200, that is 1033 blocks of 512 and one of 304.
        const int n = (int) std::min<long> (scenario == 0 ? 512 : sizes[blockIndex % 10], total - pos);
        // Parameter scripts.
        switch (scenario)
        {
            case 1:
                // The three indexes are drawn independently, so one parameter may be hit twice in
                // the same block.
                if (blockIndex % 3 == 0)
                    for (int k = 0; k < 3; ++k)
                        setRandom (processor, (int) (random() % P::numParameters), random);
                break;
            case 2:
                setPlain (processor, P::feedback, 90.0f);
                // The remainder is 0 to 48, so sizes run from 1 to 49. The differing intervals in
                // this case make the changes meet in varying combinations.
                if (blockIndex % 40 == 0)
                    setPlain (processor, P::size, 1.0f + (float) (random() % 49));
                if (blockIndex % 57 == 0)
                    setPlain (processor, P::LFO_on_off, (float) ((blockIndex / 57) & 1));
                if (blockIndex % 23 == 0)
                    setRandom (processor, P::LFO_frequency, random);
                if (blockIndex % 31 == 0)
                    setRandom (processor, P::LFO_phase_spread, random);
                break;
            case 3:
                // Alternates by count of intervals: off at block 0, on at block 25, off again at
                // block 50.
                if (blockIndex % 25 == 0)
                    setPlain (processor, P::pan_delay, (float) ((blockIndex / 25) & 1));
                if (blockIndex % 17 == 0)
                    setRandom (processor, P::pan, random);
                if (blockIndex % 29 == 0)
                    setRandom (processor, P::width, random);
                break;
            case 6:
                // Picks bass or one of the three parameters that follow it, which relies on their
                // indexes staying consecutive.
                if (blockIndex % 20 == 0)
                    setRandom (processor, P::bass + (int) (random() % 4), random);
                if (blockIndex % 45 == 0)
                    setRandom (processor, P::Colour_on_off, random);
                break;
            case 7:
                // Sizes from 0.1 to 0.55 in steps of 0.05.
                if (blockIndex % 60 == 0)
                    setPlain (processor, P::size, 0.1f + 0.05f * (float) (random() % 10));
                setPlain (processor, P::feedback, 95.0f);
                break;
            default:
                break;
        }
        // Keeps the storage for 4096 samples and only changes the length. The old contents are not
        // cleared, which is fine because the loop below writes both channels in full.
        buffer.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            // Position in the whole signal, so the silences and special values do not depend on
            // how it is cut into blocks.
            const long t = pos + i;
            float l = 0.3f * (float) std::sin (phase) + 0.2f * noise (random);
            float r = 0.25f * (float) std::sin (1.37 * phase) + 0.2f * noise (random);
            phase += 2.0 * 3.14159265358979 * 220.0 / rate;
            // Seconds 3, 7 and 11 are silent. The noise was already drawn above, so the random
            // sequence advances through silence too.
            if ((t / (long) rate) % 4 == 3)
                l = r = 0.0f; // stretches of silence
            // The special values come after the silence and overwrite it. Later lines win where
            // they coincide: at sample 0 the left channel ends as 1.0e-40f and the right as -0.0f.
            // The first NaN arrives at sample 9973.
            if (scenario == 8 && t % 9973 == 0)
                l = std::numeric_limits<float>::quiet_NaN();
            if (scenario == 8 && t % 7919 == 0)
                r = std::numeric_limits<float>::infinity();
            if (scenario == 8 && t % 5003 == 0)
                l = 1.0e-40f;
            if (scenario == 8 && t % 3001 == 0)
                r = -0.0f;
            buffer.setSample (0, i, l);
            buffer.setSample (1, i, r);
        }
        processor.processBlock (buffer, midi);
        // Channels are added block by block, one after the other, so with stereo output a change
        // to the block sizes alters the digest even if the samples stay equal. With mono output
        // only channel 0 counts.
        for (int ch = 0; ch < processor.getTotalNumOutputChannels(); ++ch)
            digest.add (buffer.getReadPointer (ch), n);
        pos += n;
        ++blockIndex;
    }
    return digest.h;
}
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    uint64_t all = 0;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int scenario = 0; scenario <= 8; ++scenario)
        {
            const uint64_t h = runScenario (scenario, rate);
            // Multiplying before adding makes the total depend on the order of the runs; the
            // unsigned arithmetic wraps on overflow.
            all = all * 31 + h;
            std::printf ("rate %6.0f scenario %d  %016" PRIx64 "\n", rate, scenario, h);
        }
    std::printf ("all %016" PRIx64 "\n", all);
    return 0;
}
