// processBlock through the processor, as a host drives it. Prints ns per sample, the share of the
// real-time budget and the worst block for each case, rate and block size.
#include "processor/PluginProcessor.h"
#include "product/Product.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace
{
namespace P = AudioFXParameterDEF;

// The values index caseNames, and cases() runs from defaults to fullEffect, so a new case belongs
// between those two with its name at the same place in the array.
enum Case { defaults, delayPanning, lfoOn, crossfadeEveryBlock, feedback99, bypassed, monoInput, allChanging, fullEffect };
const char* caseNames[] = { "defaults", "delay_panning", "lfo_on", "crossfade_every_block", "feedback_99",
                            "bypassed", "mono_input", "all_parameters_changing", "full_effect" };

// The value is in the parameter's own units and is mapped through its range to the normalised
// scale that setValue takes.
void setPlain (PluginProcessor& p, int index, float value)
{
    auto* parameter = p.getParameterObject (index);
    parameter->setValue (toNormalised (parameter->type, parameter->minValue, parameter->maxValue, value));
}

// The arguments are case, rate and block size, in the order cases() passes them. The library may
// call this several times for one set of arguments while it looks for an iteration count, so each
// call builds its own processor and warms it up again.
void processBlockBench (benchmark::State& state)
{
    const auto which = (Case) state.range (0);
    const double rate = (double) state.range (1);
    const int blockSize = (int) state.range (2);

    // Without a preset folder, so that no preset a user has installed changes what is measured.
    const auto tavro = Product::createProcessor (juce::File());
    auto& processor = *tavro;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (which == monoInput ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    if (which == delayPanning || which == fullEffect)
    {
        setPlain (processor, P::pan_delay, 1.0f);
        setPlain (processor, P::pan, 0.4f);
        setPlain (processor, P::width, 60.0f);
    }
    if (which == lfoOn || which == fullEffect)
        setPlain (processor, P::LFO_on_off, 1.0f);
    if (which == feedback99)
        setPlain (processor, P::feedback, 99.0f);

    std::mt19937 random (1);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    // Both buffers have two channels even for mono_input, because the output is stereo in every
    // case and is written in place.
    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (ch, i, noise (random));
    juce::MidiBuffer midi;
    auto block = [&] (long index)
    {
        // The parity of the index alternates the two sizes, so consecutive indexes ask for a
        // change of size: 0 gives 31, 1 gives 30, 2 gives 31.
        if (which == crossfadeEveryBlock)
            setPlain (processor, P::size, (index & 1) != 0 ? 30.0f : 31.0f);
        // Noise lies in -0.5 to 0.5, so the added 0.5 brings it into the normalised range that
        // setValue expects.
        if (which == allChanging)
            for (int p = 0; p < processor.getNumParameterObjects(); ++p)
                processor.getParameterObject (p)->setValue (noise (random) + 0.5f);
        // Processing overwrites the buffer, so each block starts from the same input again rather
        // than from the last output.
        buffer.makeCopyOf (source, true);
        if (which == bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
    };
    // Past the first-block fade and the smoothing, into the steady state.
    for (long i = 0; i < (long) (0.5 * rate) / blockSize + 1; ++i)
        block (i);

    double worst = 0.0, total = 0.0;
    long blocks = 0;
    for (auto _ : state)
    {
        // The interval covers the whole lambda, so the copy of the input and, in the changing
        // cases, the parameter writes count towards the figures.
        const auto start = std::chrono::steady_clock::now();
        block (blocks);
        const double ns = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        worst = std::max (worst, ns);
        total += ns;
        ++blocks;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // Nanoseconds that a block lasts in real time: 48 kHz and 512 samples give about 10.67 ms, so
    // a mean of 0.1067 ms per block prints as 1 %.
    const double budget = 1.0e9 * blockSize / rate;
    state.counters["ns_per_sample"] = total / ((double) blocks * blockSize);
    state.counters["budget_pct"] = 100.0 * total / ((double) blocks * budget);
    state.counters["worst_block_us"] = worst / 1000.0;
    state.counters["worst_budget_pct"] = 100.0 * worst / budget;
    state.SetLabel (caseNames[which]);
}

// Nine cases, three rates and eight sizes (32 doubling up to 4096) make 216 runs, which is why
// each gets a short minimum time.
void cases (benchmark::internal::Benchmark* b)
{
    for (int c = defaults; c <= fullEffect; ++c)
        for (int rate : { 44100, 48000, 96000 })
            for (int size = 32; size <= 4096; size *= 2)
                b->Args ({ c, rate, size });
}
}

BENCHMARK (processBlockBench)->Apply (cases)->MinTime (0.05)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
