// Renders a short test signal through Tavro without a host or a display and says what it did.
#include "processor/PluginProcessor.h"
#include "product/Product.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>

// Feeds two seconds of a generated mono tone block by block through a processor at its default
// parameters, then prints levels and writes the result as a 24-bit stereo WAV. Each block is
// filled, processed in place and copied into one long buffer, which supplies both the RMS figures
// and the file. The output path comes from the first argument, or is tavro-render.wav in the
// working directory.
int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last, after the processor and the writer.
    juce::ScopedJuceInitialiser_GUI juce;
    const double rate = 48000.0;
    const int block = 512;
    const int seconds = 2;
    const juce::File out (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                   : juce::File::getCurrentWorkingDirectory().getChildFile ("tavro-render.wav"));

    // Without a preset folder: what it renders never depends on the presets a user has installed.
    auto processor = Product::createProcessor (juce::File());
    // prepareToPlay does not itself set what getSampleRate() and getBlockSize() return; a host
    // does that, so it is done here.
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);

    const int total = (int) rate * seconds;
    juce::AudioBuffer<float> all (2, total);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // The fixed seed gives the same noise on every run, so renders can be compared.
    juce::Random noise (1);
    double inPeak = 0.0, outPeak[2] = {};
    for (int start = 0; start < total; start += block)
    {
        // 96000 samples make 187 full blocks and a last one of 256; setSize then shrinks the
        // buffer without reallocating.
        const int n = std::min (block, total - start);
        buffer.setSize (2, n, true, false, true);
        for (int i = 0; i < n; ++i)
        {
            const float t = (float) (start + i) / (float) rate;
            // A mono source: a plucked 220 Hz tone every half second with a little noise.
            const float env = std::exp (-6.0f * std::fmod (t, 0.5f));
            const float s = 0.5f * env * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * t)
                          + 0.02f * (noise.nextFloat() - 0.5f);
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, s);
            // Measured here because processBlock overwrites the input.
            inPeak = std::max (inPeak, (double) std::abs (s));
        }
        processor->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
        {
            all.copyFrom (ch, start, buffer, ch, 0, n);
            outPeak[ch] = std::max (outPeak[ch], (double) buffer.getMagnitude (ch, 0, n));
        }
    }

    std::printf ("Tavro rendered %d s of a mono test tone at %.0f Hz in blocks of %d samples\n", seconds, rate, block);
    std::printf ("parameters (defaults):");
    for (auto* p : processor->getParameters())
        std::printf (" %s=%s", p->getName (128).toRawUTF8(), p->getCurrentValueAsText().toRawUTF8());
    std::printf ("\ninput peak %.3f; output peak left %.3f, right %.3f; output RMS left %.4f, right %.4f\n",
                 inPeak, outPeak[0], outPeak[1], all.getRMSLevel (0, 0, total), all.getRMSLevel (1, 0, total));

    juce::WavAudioFormat wav;
    // A JUCE file stream appends to an existing file, so the old one must go first.
    out.deleteFile();
    if (auto stream = out.createOutputStream())
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
        if (writer != nullptr)
        {
            // A successfully created writer owns the stream; on failure the unique_ptr still frees
            // it.
            stream.release();
            writer->writeFromAudioSampleBuffer (all, 0, total);
            std::printf ("wrote %s\n", out.getFullPathName().toRawUTF8());
        }
    }
    processor->releaseResources();
    return 0;
}
