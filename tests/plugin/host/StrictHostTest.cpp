// The built plug-in driven the way strict validators and careless hosts drive plug-ins: many
// instances on many threads, every sample rate and block size, every parameter at its edges and
// beyond, texts in a foreign locale, automation and bypass as fast as a host can send them,
// hostile audio and hostile state, bus layouts it must refuse. Through JUCE's own hosting of the
// VST3 and LV2 builds, nothing but what a host can reach.
#include "HostedFormat.h"

#include "processor/AudioFXParameterDEF.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <charconv>
#include <clocale>
#include <functional>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <thread>

namespace
{
using hosted::Format;
using hosted::parametersByName;
using Instance = juce::AudioPluginInstance;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
// The loudest settings (every gain and colour band at its top, feedback 99 %) bring the test
// input to about 120; only output that runs away gets past this.
constexpr float runaway = 1000.0f;

// What one stretch of output looked like.
struct Scan
{
    bool finite = true;
    float peak = 0.0f;
    int subnormals = 0;
    double energy = 0.0;
    long samples = 0;

    void add (const juce::AudioBuffer<float>& b, int channels, int n)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float x = b.getSample (ch, i);
                finite = finite && std::isfinite (x);
                if (std::fpclassify (x) == FP_SUBNORMAL)
                    ++subnormals;
                peak = std::max (peak, std::fabs (x));
                energy += (double) x * x;
            }
        samples += (long) channels * n;
    }
    Scan& operator+= (const Scan& other)
    {
        finite = finite && other.finite;
        peak = std::max (peak, other.peak);
        subnormals += other.subnormals;
        energy += other.energy;
        samples += other.samples;
        return *this;
    }

    double rms() const { return samples > 0 ? std::sqrt (energy / (double) samples) : 0.0; }
};

// A stereo input: two tones and some noise, 0.5 at the most.
struct Source
{
    long phase = 0;
    juce::Random random { 7 };
    bool noise = true;
    float left = 0.031f, right = 0.047f; // radians per sample

    void fill (juce::AudioBuffer<float>& b, int n)
    {
        for (int i = 0; i < n; ++i, ++phase)
        {
            const float r = noise ? 0.1f * (random.nextFloat() - 0.5f) : 0.0f;
            b.setSample (0, i, 0.3f * std::sin (left * (float) phase) + r);
            if (b.getNumChannels() > 1)
                b.setSample (1, i, 0.3f * std::sin (right * (float) phase) - r);
        }
    }
};

// Plain values of named parameters.
using Settings = std::vector<std::pair<const char*, float>>;

struct TailCase
{
    const char* name;
    Settings plain;
};

// The output after half a second of input, silence in: the reported tail, how loud the input
// left the output, and the output once the tail has passed.
struct TailRun
{
    double tail = 0.0;
    float soundingPeak = 0.0f;
    Scan silence, afterTail, lastBlock;
};

const std::vector<AudioFXParameterData>& table()
{
    static const AudioFXParameterDEF::DEF def;
    return def.parameters;
}

const AudioFXParameterData* findRow (const juce::String& name)
{
    for (const auto& r : table())
        if (r.name == name)
            return &r;
    return nullptr;
}

// An attribute's number, NaN unless the whole text is one (a "nan" text included).
double number (const juce::String& text)
{
    const auto t = text.toStdString();
    double v = 0.0;
    const auto r = std::from_chars (t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() ? v : std::numeric_limits<double>::quiet_NaN();
}

// The plain value a normalised one stands for, switches snapped as the plug-in snaps them.
float plainFor (const AudioFXParameterData& r, float v)
{
    return r.type == Switch ? (v < switchThreshold ? r.minValue : r.maxValue) : toPlain (r.type, r.minValue, r.maxValue, v);
}

class StrictHost : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        loader = std::make_unique<hosted::Loader> (GetParam());
        ASSERT_TRUE (loader->found()) << "plug-in not found at " << GetParam().identifier;
    }

    std::unique_ptr<Instance> load (double rate = 48000.0, int block = 512)
    {
        auto p = loader->load (rate, block);
        EXPECT_NE (p, nullptr);
        return p;
    }

    // A new instance with the given settings, prepared at 48 kHz.
    std::unique_ptr<Instance> loadPrepared (const Settings& plain = {}, int block = 512)
    {
        auto p = load (48000.0, block);
        if (p == nullptr)
            return p;
        for (const auto& [name, value] : plain)
            setPlain (*p, name, value);
        prepare (*p, 48000.0, block);
        return p;
    }

    bool vst3() const { return GetParam().isVST3(); }

    // As a host's player does: the rate and size first, then the preparation.
    static void prepare (Instance& p, double rate, int block)
    {
        p.setRateAndBufferSizeDetails (rate, block);
        p.prepareToPlay (rate, block);
    }

    // Processes n samples of the source in one host block; answers the output's scan.
    Scan process (Instance& p, Source& source, int n)
    {
        const int channels = std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        buffer.setSize (std::max (channels, 2), n, false, false, true);
        buffer.clear();
        source.fill (buffer, n);
        for (int ch = p.getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, n);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        Scan s;
        s.add (buffer, p.getTotalNumOutputChannels(), n);
        return s;
    }

    Scan processFor (Instance& p, Source& source, double seconds, int block = 512)
    {
        Scan total;
        EXPECT_GT (p.getSampleRate(), 0.0) << "not prepared";
        const auto samples = (long) (seconds * p.getSampleRate());
        for (long done = 0; done < samples; done += block)
            total += process (p, source, block);
        return total;
    }

    // The settings element the plug-in itself keeps, as its state chunk carries it.
    std::unique_ptr<juce::XmlElement> settings (Instance& p)
    {
        const auto chunk = hosted::pluginChunk (GetParam(), p);
        return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    }

    // Every parameter the plug-in keeps is a number inside its range; a switch sits at an end.
    void expectSaneSettings (Instance& p, const std::string& context)
    {
        const auto element = settings (p);
        ASSERT_NE (element, nullptr) << context;
        for (const auto& r : table())
        {
            const auto text = element->getStringAttribute (r.name);
            const float v = (float) number (text);
            const float lo = std::min (r.minValue, r.maxValue), hi = std::max (r.minValue, r.maxValue);
            EXPECT_TRUE (std::isfinite (v) && v >= lo && v <= hi) << r.name << " = " << text << " after " << context;
            if (r.type == Switch)
            {
                EXPECT_TRUE (v == r.minValue || v == r.maxValue) << r.name << " = " << text << " after " << context;
            }
        }
    }

    void setValue (Instance& p, const juce::String& name, float v)
    {
        auto params = parametersByName (p);
        ASSERT_EQ (params.count (name), 1u) << name;
        params[name]->setValue (v);
    }

    // The plain value sets the parameter, through the host's normalised value.
    void setPlain (Instance& p, const juce::String& name, float plain)
    {
        const auto* r = findRow (name);
        ASSERT_NE (r, nullptr) << name;
        setValue (p, name, toNormalised (r->type, r->minValue, r->maxValue, plain));
    }

    TailRun runTail (const TailCase& c, Source source);

    std::unique_ptr<hosted::Loader> loader;
    juce::AudioBuffer<float> buffer;
};


struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet in, out;
    bool vst3, lv2;
};
}

// ---------------------------------------------------------------------------------------------

TEST_P (StrictHost, InstancesOnManyThreadsShareNothing)
{
    // Four instances with the same settings and input on four threads at once must give the
    // same bits; any state shared between instances would set them apart.
    constexpr int count = 4, blocks = 120, block = 256;
    const Settings moving { { "feedback", 60.0f }, { "LFO_on_off", 1.0f }, { "pan_delay", 1.0f } };
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < count; ++i)
    {
        instances.push_back (loadPrepared (moving, block));
        ASSERT_NE (instances.back(), nullptr);
    }

    std::vector<std::vector<float>> outputs (count);
    auto run = [&] (int index, int numBlocks)
    {
        Source source;
        juce::AudioBuffer<float> b (2, block);
        juce::MidiBuffer midi;
        for (int n = 0; n < numBlocks; ++n)
        {
            source.fill (b, block);
            instances[(size_t) index]->processBlock (b, midi);
            for (int ch = 0; ch < 2; ++ch)
                outputs[(size_t) index].insert (outputs[(size_t) index].end(), b.getReadPointer (ch), b.getReadPointer (ch) + block);
        }
    };
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back (run, i, blocks);
        for (auto& t : threads)
            t.join();
    }
    for (int i = 1; i < count; ++i)
        EXPECT_TRUE (outputs[(size_t) i] == outputs[0]) << "instance " << i << " sounds unlike instance 0";

    // Instances go away out of order while others keep running, and a new one starts meanwhile.
    std::atomic<bool> stop { false }, finite { true };
    auto keepRunning = [&] (int index)
    {
        Source source;
        juce::AudioBuffer<float> b (2, 64);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            source.fill (b, 64);
            instances[(size_t) index]->processBlock (b, midi);
            Scan s;
            s.add (b, 2, 64);
            if (! s.finite)
                finite = false;
        }
    };
    std::thread a (keepRunning, 1), b (keepRunning, 3);
    instances[2]->releaseResources();
    instances[2].reset();
    instances[0].reset(); // destroyed while prepared, without a release first
    instances[0] = loadPrepared (moving, block);
    outputs[0].clear();
    if (instances[0] != nullptr)
        run (0, blocks);
    stop = true;
    a.join();
    b.join();
    EXPECT_TRUE (finite.load());
    EXPECT_TRUE (outputs[0] == outputs[1]) << "an instance made later sounds unlike the first ones";
    instances[3].reset();
    instances[1].reset();
}

namespace juce
{
// One step of JUCE's message loop on Linux; the hosting library is built without modal loops,
// so the test's main thread turns the loop itself while other threads need it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

TEST_P (StrictHost, InstancesMadeUsedAndEndedOnOtherThreads)
{
    // A host that loads plug-ins on worker threads: JUCE creates and ends each instance on the
    // message thread at the worker's request, and the worker prepares and renders it. Every
    // instance sounds the same as every other.
    constexpr int count = 3, blocks = 60, block = 256;
    std::vector<std::vector<float>> outputs (count);
    std::atomic<int> finished { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < count; ++w)
        workers.emplace_back ([&, w]
        {
            juce::Thread::sleep (7 * w); // requests cross one another
            auto p = loader->load (48000.0, block);
            if (p != nullptr)
            {
                p->setRateAndBufferSizeDetails (48000.0, block);
                p->prepareToPlay (48000.0, block);
                Source source;
                juce::AudioBuffer<float> b (2, block);
                juce::MidiBuffer midi;
                for (int n = 0; n < blocks; ++n)
                {
                    source.fill (b, block);
                    p->processBlock (b, midi);
                    for (int ch = 0; ch < 2; ++ch)
                        outputs[(size_t) w].insert (outputs[(size_t) w].end(), b.getReadPointer (ch), b.getReadPointer (ch) + block);
                }
                p->releaseResources();
                p.reset();
            }
            ++finished;
        });
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (finished.load() < count && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    if (finished.load() < count)
    {
        // The workers use this test's locals: a hung one ends the run rather than outlive them.
        std::cerr << "a worker thread hung\n";
        std::abort();
    }
    for (auto& t : workers)
        t.join();
    ASSERT_EQ (outputs[0].size(), (size_t) (2 * blocks * block)) << "the first worker got no instance";
    for (int w = 1; w < count; ++w)
        EXPECT_TRUE (outputs[(size_t) w] == outputs[0]) << "worker " << w << "'s instance sounds unlike worker 0's";
}

// ---------------------------------------------------------------------------------------------

TEST_P (StrictHost, EverySampleRateAndBlockSize)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    Source source;

    // A host may render before it prepares (a wrapper may also refuse to): nothing breaks.
    EXPECT_TRUE (process (*p, source, 256).finite);

    const double rates[] = { 8000, 11025, 16000, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
    const int prepared[] = { 32, 64, 512, 1024, 8192, 17 };
    int k = 0;
    for (const double rate : rates)
    {
        const int maxBlock = prepared[static_cast<size_t> (k++) % std::size (prepared)];
        SCOPED_TRACE (juce::String (rate) + " Hz, prepared for " + juce::String (maxBlock));
        prepare (*p, rate, maxBlock);
        if (k % 3 == 0) // prepared again without a release in between
            prepare (*p, rate, maxBlock);

        // Past the first fade-in, then blocks of every awkward length: empty, one sample, odd,
        // larger than the plug-in's own piece size and, where the format allows it, larger than
        // prepared. (A VST3 host must stay within the prepared size; JUCE's VST3 wrapper copies
        // every block into a buffer of that size.)
        processFor (*p, source, 0.15, maxBlock);
        Scan s;
        const int sizes[] = { 0, 1, 7, maxBlock, maxBlock + 1, 2 * maxBlock + 3, 4097, 33, 1, maxBlock };
        for (int repeat = 0; repeat < 3; ++repeat)
            for (const int n : sizes)
                if (! vst3() || n <= maxBlock)
                    s += process (*p, source, n);
        EXPECT_TRUE (s.finite);
        EXPECT_LT (s.peak, 4.0f);
        // The input's level is about 0.23: an output far below it was dropped somewhere.
        EXPECT_GT (s.rms(), 0.05) << "the plug-in went silent";

        p->releaseResources();
        if (k % 2 == 0)
            p->releaseResources(); // released twice
    }
    // A last preparation after all that still sounds.
    prepare (*p, 48000.0, 512);
    EXPECT_GT (processFor (*p, source, 0.3).rms(), 0.05);
}

// ---------------------------------------------------------------------------------------------

TEST_P (StrictHost, EveryParameterReachesThePluginAtEveryPoint)
{
    auto p = loadPrepared();
    ASSERT_NE (p, nullptr);
    Source source;
    auto params = parametersByName (*p);
    const float points[] = { 0.0f, 1.0e-6f, 0.1f, 0.25f, 0.4999f, 0.5f, 0.5001f, 0.75f, 0.999999f, 1.0f };
    for (const auto& r : table())
    {
        ASSERT_EQ (params.count (r.name), 1u) << r.name;
        auto* param = params[r.name];
        for (const float v : points)
        {
            param->setValue (v);
            process (*p, source, 32); // hosts hand values over with the next block
            EXPECT_NEAR (param->getValue(), v, 1.0e-6f) << r.name << " at " << v;
            const auto element = settings (*p);
            ASSERT_NE (element, nullptr);
            const float plain = (float) number (element->getStringAttribute (r.name));
            const float wanted = plainFor (r, v);
            EXPECT_NEAR (plain, wanted, 1.0e-4f * std::max (1.0f, std::fabs (wanted))) << r.name << " at " << v;
        }
        param->setValue (param->getDefaultValue());
    }
}

TEST_P (StrictHost, TextsRoundTripWhateverTheLocale)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    // A host in a country that writes decimal commas: the texts must not follow it.
    struct LocaleGuard
    {
        ~LocaleGuard() { std::setlocale (LC_ALL, before.c_str()); }
        const std::string before = std::setlocale (LC_ALL, nullptr);
    } guard;
    ASSERT_NE (std::setlocale (LC_ALL, "de_DE.UTF-8"), nullptr) << "no comma-decimal locale installed";
    for (auto* param : p->getParameters())
    {
        if (param == p->getBypassParameter())
            continue; // the wrapper's and the host's, not the plug-in's
        const auto name = param->getName (128);
        const auto* r = findRow (name);
        // A grid over the range, and the values right around plain zero, where a rounded text
        // can come out as "-0".
        std::vector<float> points;
        for (int i = 0; i <= 100; ++i)
            points.push_back ((float) i / 100.0f);
        if (r != nullptr && r->type != Switch && std::min (r->minValue, r->maxValue) < 0.0f && std::max (r->minValue, r->maxValue) > 0.0f)
        {
            const float zero = toNormalised (r->type, r->minValue, r->maxValue, 0.0f);
            for (const float d : { 1.0e-6f, 1.0e-4f, 1.0e-3f })
                points.insert (points.end(), { zero - d, zero + d });
        }
        for (const float v : points)
        {
            const auto text = param->getText (v, 128);
            const float back = param->getValueForText (text);
            const auto again = param->getText (back, 128);
            EXPECT_EQ (again, text) << name << " at " << v << ": " << text << " reads back as " << back;
            EXPECT_TRUE (std::isfinite (back) && back >= 0.0f && back <= 1.0f) << name << " text " << text;
            if (! vst3() || r == nullptr)
                continue;
            // The plug-in's own texts: a dot for decimals, no negative zero, as close as the
            // parameter's decimals allow.
            EXPECT_FALSE (text.containsChar (',')) << name << ": " << text;
            EXPECT_FALSE (text.startsWith ("-0") && ! text.startsWith ("-0.")) << name << ": " << text;
            const float step = 0.5f * std::pow (10.0f, (float) -r->decimals);
            EXPECT_NEAR (plainFor (*r, back), plainFor (*r, v), step * 1.001f + 1.0e-4f) << name << " text " << text;
        }
    }
}

// ---------------------------------------------------------------------------------------------

TEST_P (StrictHost, ValuesFromOutsideTheRangeAreHeldOrRefused)
{
    auto p = loadPrepared();
    ASSERT_NE (p, nullptr);
    Source source;
    processFor (*p, source, 0.15);
    const float hostile[] = { notANumber, infinity, -infinity, -1.0f, 2.0f, 1.0e30f, -1.0e-30f, 1.0e-40f, -0.0f };
    for (const float v : hostile)
    {
        for (auto* param : p->getParameters())
            if (param != p->getBypassParameter())
                param->setValue (v);
        const auto s = processFor (*p, source, 0.05, 128);
        EXPECT_TRUE (s.finite) << "after every parameter was set to " << v;
        EXPECT_LT (s.peak, runaway) << "after every parameter was set to " << v;
        expectSaneSettings (*p, "values of " + std::to_string (v));
    }
    // Still in the host's hands afterwards.
    setPlain (*p, "gain", -12.0f);
    process (*p, source, 32);
    EXPECT_NEAR (number (settings (*p)->getStringAttribute ("gain")), -12.0, 1.0e-4);
}

TEST_P (StrictHost, FastRandomAutomationStaysFiniteAndBounded)
{
    auto p = loadPrepared();
    ASSERT_NE (p, nullptr);
    Source source;
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_int_distribution<int> length (1, 300);
    std::vector<juce::AudioProcessorParameter*> params;
    for (auto* param : p->getParameters())
        if (param != p->getBypassParameter())
            params.push_back (param);

    // Changes land between host blocks cut at any sample, as a host that splits its blocks at
    // automation points delivers them: every parameter moves, often to its very ends.
    Scan s;
    for (long done = 0; done < 2 * 48000;)
    {
        for (auto* param : params)
            if (unit (rng) < 0.3f)
            {
                const float corner = unit (rng);
                param->setValue (corner < 0.2f ? 0.0f : corner > 0.8f ? 1.0f : unit (rng));
            }
        const int n = length (rng);
        s += process (*p, source, n);
        done += n;
    }
    EXPECT_TRUE (s.finite);
    EXPECT_EQ (s.subnormals, 0);
    EXPECT_LT (s.peak, runaway);
    expectSaneSettings (*p, "random automation");
}

// ---------------------------------------------------------------------------------------------

TEST_P (StrictHost, BypassToggledAsFastAsTheHostCan)
{
    auto p = loadPrepared ({}, 1024);
    ASSERT_NE (p, nullptr);
    auto* bypass = p->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    Source source;
    std::mt19937 rng (5);
    std::uniform_int_distribution<int> length (1, 700);
    Scan s;
    for (int i = 0; i < 400; ++i)
    {
        bypass->setValue ((rng() & 1) != 0 ? 1.0f : 0.0f);
        s += process (*p, source, length (rng));
    }
    EXPECT_TRUE (s.finite);
    EXPECT_LT (s.peak, 2.0f);

    // Settled bypassed: the dry input, bit for bit.
    bypass->setValue (1.0f);
    processFor (*p, source, 0.15);
    juce::AudioBuffer<float> b (2, 512);
    source.fill (b, 512);
    const juce::AudioBuffer<float> dry (b);
    juce::MidiBuffer midi;
    p->processBlock (b, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (b.getSample (ch, i), dry.getSample (ch, i)) << "bypassed output is not the dry input";

    // And active again: the effect is back.
    bypass->setValue (0.0f);
    processFor (*p, source, 0.15);
    source.fill (b, 512);
    const juce::AudioBuffer<float> input (b);
    p->processBlock (b, midi);
    float difference = 0.0f;
    for (int i = 0; i < 512; ++i)
        difference = std::max (difference, std::fabs (b.getSample (0, i) - input.getSample (0, i)));
    EXPECT_GT (difference, 1.0e-3f) << "the effect did not come back after the bypass";
}

// ---------------------------------------------------------------------------------------------

TailRun StrictHost::runTail (const TailCase& c, Source source)
{
    TailRun run;
    auto p = loadPrepared (c.plain);
    if (p == nullptr)
        return run;
    run.soundingPeak = processFor (*p, source, 0.5).peak;

    // The JUCE LV2 host reads no tail length: a silence longer than any tail serves there.
    run.tail = p->getTailLengthSeconds();
    const double wait = vst3() ? run.tail : 40.0;
    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer midi;
    const auto from = (long) (wait * 48000.0);
    const auto until = from + 48000;
    for (long done = 0; done < until; done += 512)
    {
        b.clear();
        p->processBlock (b, midi);
        run.silence.add (b, 2, 512);
        if (done >= from)
            run.afterTail.add (b, 2, 512);
    }
    run.lastBlock.add (b, 2, 512);
    return run;
}

TEST_P (StrictHost, SilenceAfterAnHonestTail)
{
    const TailCase cases[] = {
        { "defaults", {} },
        { "longest echo", { { "feedback", 99.0f }, { "size", 50.0f } } },
        { "moving echo", { { "feedback", 90.0f }, { "LFO_on_off", 1.0f }, { "LFO_frequency", 0.1f }, { "LFO_amount", 100.0f } } },
        { "loud colour", { { "feedback", 99.0f }, { "bass", 100.0f }, { "body", 100.0f }, { "presence", 100.0f },
                           { "brilliance", 100.0f }, { "gain", 12.0f }, { "wet_gain", 12.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runTail (c, Source());
        if (vst3())
            EXPECT_TRUE (std::isfinite (run.tail) && run.tail > 0.0 && run.tail < 60.0) << run.tail;
        else
            EXPECT_EQ (run.tail, 0.0);
        EXPECT_TRUE (run.silence.finite);
        EXPECT_EQ (run.silence.subnormals, 0) << "denormals on the output";
        // 60 dB under what the input left, once the tail has passed; three tails on, only the
        // floor that keeps the engine free of denormals, far under any audible level.
        EXPECT_LT (run.afterTail.peak, 1.0e-3f * run.soundingPeak) << "the tail is longer than the plug-in says (" << run.tail << " s)";
        if (vst3() && 3.0 * run.tail < run.tail + 1.0) // the silence lasted three tails
        {
            EXPECT_LT (run.lastBlock.peak, 1.0e-5f);
        }
    }
}

// The loop's high-pass (time constant about 38 ms) keeps sounding after the feedback has died
// away: with the defaults a 40 Hz input was only about 35 dB down once a tail without it had
// passed.
TEST_P (StrictHost, TailCoversTheLoopHighPass)
{
    if (! vst3())
        GTEST_SKIP() << "the JUCE LV2 host reads no tail length";
    Source bass;
    bass.noise = false;
    bass.left = bass.right = juce::MathConstants<float>::twoPi * 40.0f / 48000.0f;
    const auto run = runTail ({ "defaults", {} }, bass);
    EXPECT_LT (run.afterTail.peak, 1.0e-3f * run.soundingPeak) << "reported tail " << run.tail << " s";
}

TEST_P (StrictHost, LatencyIsWhatThePluginReports)
{
    auto p = loadPrepared ({ { "wet_on_off", 0.0f } });
    ASSERT_NE (p, nullptr);
    Source source;
    source.noise = false;
    processFor (*p, source, 0.2);
    const int latency = p->getLatencySamples();
    EXPECT_EQ (latency, 0);

    // Silence, then a click at sample 100: the dry signal is back at sample 100 + latency.
    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 20; ++i)
    {
        b.clear();
        p->processBlock (b, midi);
    }
    b.clear();
    b.setSample (0, 100, 1.0f);
    b.setSample (1, 100, 1.0f);
    p->processBlock (b, midi);
    int loudest = -1;
    float peak = 0.0f;
    for (int i = 0; i < 512; ++i)
        if (std::fabs (b.getSample (0, i)) > peak)
        {
            peak = std::fabs (b.getSample (0, i));
            loudest = i;
        }
    EXPECT_EQ (loudest, 100 + latency);
    for (int i = 0; i < 100 + latency; ++i)
        ASSERT_LT (std::fabs (b.getSample (0, i)), 1.0e-5f) << "output before its input at " << i;
}

TEST_P (StrictHost, ResetEndsWhatStillSounds)
{
    if (! vst3())
        GTEST_SKIP() << "LV2 has no reset; a deactivation and activation ends a tail (Lv2Descriptor.*)";
    // A host ends a tail by resetting, or (VST3) by stopping and restarting processing.
    const std::pair<const char*, std::function<void (Instance&)>> ways[] = {
        { "reset", [] (Instance& p) { p.reset(); } },
        { "processing stopped and started", [] (Instance& p)
          {
              struct Visitor : juce::ExtensionsVisitor
              {
                  void visitVST3Client (const VST3Client& c) override { component = c.getIComponentPtr(); }
                  Steinberg::Vst::IComponent* component = nullptr;
              } visitor;
              p.getExtensions (visitor);
              ASSERT_NE (visitor.component, nullptr);
              Steinberg::Vst::IAudioProcessor* processor = nullptr;
              ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor), Steinberg::kResultOk);
              processor->setProcessing (false);
              processor->setProcessing (true);
              processor->release();
          } },
    };
    for (const auto& [name, doReset] : ways)
    {
        SCOPED_TRACE (name);
        auto p = loadPrepared ({ { "feedback", 99.0f }, { "size", 50.0f } });
        ASSERT_NE (p, nullptr);
        Source source;
        processFor (*p, source, 0.3);
        doReset (*p);
        // A short fade out first, so the reset does not click; after it nothing is left.
        juce::AudioBuffer<float> b (2, 512);
        juce::MidiBuffer midi;
        Scan fade, after;
        for (int i = 0; i < 15; ++i)
        {
            b.clear();
            p->processBlock (b, midi);
            (i < 5 ? fade : after).add (b, 2, 512);
        }
        EXPECT_TRUE (fade.finite && after.finite);
        EXPECT_LT (after.peak, 1.0e-5f) << "the echoes went on after the host's reset";
    }
}

TEST_P (StrictHost, HostileAudioDoesNotStick)
{
    auto p = loadPrepared ({ { "feedback", 90.0f } });
    ASSERT_NE (p, nullptr);
    Source source;
    processFor (*p, source, 0.15);
    const float hostile[] = { notANumber, infinity, -infinity, 1.0e30f, -1.0e30f, 1.0e-40f, -1.0e-42f };
    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer midi;
    for (const float bad : hostile)
    {
        source.fill (b, 512);
        for (int i = 0; i < 512; i += 3)
            b.setSample (i % 2, i, bad);
        p->processBlock (b, midi);
        Scan s;
        s.add (b, 2, 512);
        EXPECT_TRUE (s.finite) << "input held " << bad;
        // Sound comes back within a few blocks.
        const auto later = processFor (*p, source, 0.2);
        EXPECT_TRUE (later.finite);
        EXPECT_GT (later.rms(), 0.05) << "silent after an input that held " << bad;
    }

    // While the plug-in fades between dry and wet (its first blocks, and around a bypass) the
    // dry input is mixed in: no sample that is not a number gets through that way either.
    auto fresh = loadPrepared();
    ASSERT_NE (fresh, nullptr);
    auto* bypass = fresh->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    auto fadeWithHostileInput = [&] (const char* when)
    {
        source.fill (b, 512);
        for (int i = 0; i < 512; i += 5)
            b.setSample (i % 2, i, i % 2 == 0 ? notANumber : infinity);
        fresh->processBlock (b, midi);
        Scan s;
        s.add (b, 2, 512);
        EXPECT_TRUE (s.finite) << when;
    };
    fadeWithHostileInput ("in the first block");
    processFor (*fresh, source, 0.15);
    bypass->setValue (1.0f);
    fadeWithHostileInput ("as the bypass begins");
    processFor (*fresh, source, 0.15);
    bypass->setValue (0.0f);
    fadeWithHostileInput ("as the bypass ends");
}

// ---------------------------------------------------------------------------------------------

namespace
{
juce::MemoryBlock envelope (const juce::String& xml)
{
    // JUCE's binary envelope for processor state: magic, text length, text and its terminator.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8() + 1);
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8() + 1);
    return out.getMemoryBlock();
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock b;
    for (const int v : values)
        b.append (&v, 1);
    return b;
}

struct HostileChunk
{
    std::string name;
    juce::MemoryBlock data;
};

// Chunks no plug-in should trust, built around a good one.
std::vector<HostileChunk> hostileChunks (const juce::MemoryBlock& good)
{
    const juce::String tag = "drosvelaudiotavroPLUGINSETTINGS";
    std::vector<HostileChunk> list;
    auto add = [&] (std::string name, juce::MemoryBlock data) { list.push_back ({ std::move (name), std::move (data) }); };
    auto settingsWith = [&] (const juce::String& attributes) { return envelope ("<" + tag + " " + attributes + "/>"); };

    add ("empty", {});
    add ("one byte", bytes ({ 0x56 }));
    add ("header only", juce::MemoryBlock (good.getData(), 8));
    for (size_t cut = 9; cut < good.getSize(); cut += 7)
        add ("cut at " + std::to_string (cut), juce::MemoryBlock (good.getData(), cut));
    {
        juce::MemoryBlock flipped (good);
        flipped[flipped.getSize() / 2] = (char) (flipped[flipped.getSize() / 2] ^ 0x5a);
        add ("a byte flipped", flipped);
    }
    juce::Random random (99);
    for (const int size : { 16, 777, 65536 })
    {
        juce::MemoryBlock noise ((size_t) size);
        for (int i = 0; i < size; ++i)
            noise[i] = (char) random.nextInt (256);
        add ("noise of " + std::to_string (size), noise);
    }
    {
        juce::MemoryBlock lying (good);
        const int huge = 0x7ffffff0;
        lying.copyFrom (&huge, 4, 4);
        add ("length beyond the data", lying);
        const int negative = (int) 0x80000000;
        lying.copyFrom (&negative, 4, 4);
        add ("negative length", lying);
    }
    add ("not XML", envelope ("this is not XML at all"));
    add ("another product", envelope ("<someOtherPLUGINSETTINGS gain=\"3\"/>"));
    add ("unclosed", envelope ("<" + tag + " gain=\"3\""));
    add ("letters in another case", envelope ("<DROSVELAUDIOTAVROpluginsettings gain=\"nan\" size=\"inf\"/>"));
    for (const char* number : { "nan", "NaN", "-nan", "inf", "-inf", "infinity", "1e999", "-1e999", "1e39", "-1e39",
                                "1e-45", "0x1p3", "", "--5", "+-3", "..5", "1.5.5", "12 dB", "\xd9\xa3" })
        add (std::string ("every value ") + number,
             [&] {
                 juce::String attributes;
                 for (const auto& r : table())
                     attributes << r.name << "=\"" << number << "\" ";
                 return settingsWith (attributes);
             }());
    add ("a hundred thousand digits", settingsWith ("gain=\"" + juce::String::repeatedString ("9", 100000) + "\""));
    add ("unknown and doubled attributes", settingsWith ("surprise=\"1\" gain=\"3\" gain=\"-3\" Gain=\"5\""));
    add ("entities and control characters", settingsWith ("gain=\"&#0;&#x1;&amp;&lt;\" size=\"&#9;&#10;3\""));
    add ("child elements", envelope ("<" + tag + " gain=\"3\"><" + tag + " gain=\"-3\"/><x><y/></x></" + tag + ">"));
    // A document type whose entity names itself: a reader that expands it runs off its stack.
    add ("an entity that names itself",
         envelope ("<!DOCTYPE d [<!ENTITY a \"x&a;\">]><" + tag + " gain=\"&a;\"/>"));
    {
        // Nesting deep enough to run a recursive reader off its stack.
        const int depth = 200000;
        add ("nested " + std::to_string (depth) + " deep",
             envelope ("<" + tag + " gain=\"3\">" + juce::String::repeatedString ("<a>", depth)
                       + juce::String::repeatedString ("</a>", depth) + "</" + tag + ">"));
    }
    {
        // Text that ends in the middle of a character: a reader must stop at the end given.
        juce::MemoryOutputStream out;
        const juce::String text = "<" + tag + " gain=\"3\"/>";
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte ((char) 0xf0);
        add ("a broken character at the end", out.getMemoryBlock());
        juce::MemoryOutputStream nul;
        nul.writeInt (0x21324356);
        nul.writeInt ((int) text.getNumBytesAsUTF8() + 8);
        nul.write ("<a\0b>", 5);
        nul.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        nul.writeByte (0);
        nul.writeByte (0);
        nul.writeByte (0);
        add ("a zero byte inside", nul.getMemoryBlock());
    }
    for (const char* preset : { "/../../../../../etc/passwd", "\\..\\..\\..\\..\\etc\\passwd", "/./../../etc/passwd",
                                "//etc/passwd", "/dev/zero", "/proc/self/mem", "../../../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd" })
        add (std::string ("preset ") + preset, settingsWith (juce::String ("gain=\"3\" preset=\"") + preset + "\""));
    add ("a very long preset name", settingsWith ("preset=\"/" + juce::String::repeatedString ("a/", 40000) + "x.xml\""));
    return list;
}
}

TEST_P (StrictHost, HostileStateNeverBreaksThePlugin)
{
    auto p = loadPrepared();
    ASSERT_NE (p, nullptr);
    Source source;
    setPlain (*p, "gain", -7.5f);
    setPlain (*p, "LFO_on_off", 1.0f);
    setPlain (*p, "size", 12.25f);
    process (*p, source, 64);
    const auto good = hosted::pluginChunk (GetParam(), *p);
    ASSERT_GT (good.getSize(), 8u);
    juce::MemoryBlock goodState;
    p->getStateInformation (goodState);
    const auto wanted = settings (*p);
    ASSERT_NE (wanted, nullptr);

    for (const auto& hostile : hostileChunks (good))
    {
        const auto state = hosted::withPluginChunk (GetParam(), *p, hostile.data);
        p->setStateInformation (state.getData(), (int) state.getSize());
        const auto s = processFor (*p, source, 0.02, 256);
        EXPECT_TRUE (s.finite) << hostile.name;
        expectSaneSettings (*p, hostile.name);

        // The plug-in is still usable: the good state comes back whole.
        p->setStateInformation (goodState.getData(), (int) goodState.getSize());
        process (*p, source, 32);
        const auto back = settings (*p);
        ASSERT_NE (back, nullptr) << hostile.name;
        for (const auto& r : table())
            ASSERT_EQ (back->getStringAttribute (r.name), wanted->getStringAttribute (r.name)) << r.name << " after " << hostile.name;
    }
}

// A state that ends in the VST3 wrapper's private-data mark with a length larger than the
// state: the wrapper must not read outside the block (AddressSanitizer reports it when it does;
// a release build usually survives by luck), and the plug-in keeps sane settings.
TEST_P (StrictHost, ForgedWrapperTrailerStaysInsideTheState)
{
    if (! vst3())
        GTEST_SKIP() << "the VST3 wrapper's own trailer";
    auto p = loadPrepared();
    ASSERT_NE (p, nullptr);
    const auto good = hosted::pluginChunk (GetParam(), *p);
    juce::MemoryOutputStream forged;
    forged.write (good.getData(), good.getSize());
    forged.writeInt64 (0);
    forged.writeInt64 (4096);
    forged << "JUCEPrivateData";
    const auto state = hosted::withPluginChunk (GetParam(), *p, forged.getMemoryBlock());
    p->setStateInformation (state.getData(), (int) state.getSize());
    expectSaneSettings (*p, "a forged wrapper trailer");
}

TEST_P (StrictHost, StateRestoredWhileTheAudioThreadRuns)
{
    auto p = loadPrepared ({}, 256);
    ASSERT_NE (p, nullptr);
    Source source;
    std::vector<juce::MemoryBlock> states;
    for (const float feedback : { 0.0f, 95.0f })
    {
        setPlain (*p, "feedback", feedback);
        setPlain (*p, "pan_delay", feedback > 0.0f ? 1.0f : 0.0f);
        process (*p, source, 64);
        states.emplace_back();
        p->getStateInformation (states.back());
    }
    const auto good = hosted::pluginChunk (GetParam(), *p);
    for (const auto& hostile : { juce::MemoryBlock (good.getData(), good.getSize() / 2),
                                 envelope ("<drosvelaudiotavroPLUGINSETTINGS gain=\"nan\" feedback=\"1e999\" size=\"-inf\"/>") })
        states.push_back (hosted::withPluginChunk (GetParam(), *p, hostile));

    std::atomic<bool> stop { false }, finite { true };
    std::thread audio ([&]
    {
        Source s;
        juce::AudioBuffer<float> b (2, 256);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            s.fill (b, 256);
            p->processBlock (b, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (b.getSample (ch, i)))
                        finite = false;
        }
    });
    for (int i = 0; i < 150; ++i)
    {
        const auto& state = states[(size_t) i % states.size()];
        p->setStateInformation (state.getData(), (int) state.getSize());
        if (i % 10 == 0)
        {
            juce::MemoryBlock saved;
            p->getStateInformation (saved);
        }
    }
    stop = true;
    audio.join();
    EXPECT_TRUE (finite.load());
    expectSaneSettings (*p, "restores during processing");
}

// ---------------------------------------------------------------------------------------------

TEST_P (StrictHost, BusLayoutsAcceptedAndRefused)
{
    using Set = juce::AudioChannelSet;
    const LayoutCase cases[] = {
        { "stereo to stereo", Set::stereo(), Set::stereo(), true, true },
        { "mono to stereo", Set::mono(), Set::stereo(), true, false },
        { "stereo to mono", Set::stereo(), Set::mono(), false, false },
        { "mono to mono", Set::mono(), Set::mono(), false, false },
        { "three to stereo", Set::createLCR(), Set::stereo(), false, false },
        { "four to stereo", Set::quadraphonic(), Set::stereo(), false, false },
        { "stereo to 5.1", Set::stereo(), Set::create5point1(), false, false },
    };
    auto p = load();
    ASSERT_NE (p, nullptr);
    const auto initial = p->getBusesLayout();
    Source source;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        const bool wanted = vst3() ? c.vst3 : c.lv2;
        const auto before = p->getBusesLayout();
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), wanted);
        EXPECT_EQ (p->setBusesLayout (layout), wanted);
        if (! wanted)
        {
            EXPECT_TRUE (p->getBusesLayout() == before) << "a refused layout was applied all the same";
        }

        prepare (*p, 48000.0, 512);
        processFor (*p, source, 0.15);
        const auto s = process (*p, source, 512);
        EXPECT_TRUE (s.finite);
        EXPECT_GT (s.rms(), 0.05);
        if (p->getTotalNumInputChannels() == 1)
        {
            // A mono input is heard on both sides.
            float left = 0.0f, right = 0.0f;
            for (int i = 0; i < 512; ++i)
            {
                left = std::max (left, std::fabs (buffer.getSample (0, i)));
                right = std::max (right, std::fabs (buffer.getSample (1, i)));
            }
            EXPECT_GT (left, 0.05f);
            EXPECT_GT (right, 0.05f);
        }
        p->releaseResources();
    }

    // A host may switch buses off; whatever the plug-in makes of that, it keeps working and
    // takes its first layout back.
    for (const bool inputOff : { true, false })
    {
        auto layout = initial;
        (inputOff ? layout.inputBuses : layout.outputBuses).getReference (0) = juce::AudioChannelSet::disabled();
        p->setBusesLayout (layout);
        prepare (*p, 48000.0, 512);
        EXPECT_TRUE (processFor (*p, source, 0.1).finite);
        p->releaseResources();
        EXPECT_TRUE (p->setBusesLayout (initial));
        EXPECT_TRUE (p->getBusesLayout() == initial);
        prepare (*p, 48000.0, 512);
        processFor (*p, source, 0.15);
        EXPECT_GT (process (*p, source, 512).rms(), 0.05) << "silent after a bus was switched off and on";
        p->releaseResources();
    }
}

TEST_P (StrictHost, ProgramCallsAreHarmless)
{
    auto p = loadPrepared();
    ASSERT_NE (p, nullptr);
    Source source;
    setPlain (*p, "gain", 4.5f);
    process (*p, source, 32);
    const auto before = settings (*p);
    ASSERT_NE (before, nullptr);

    const int count = p->getNumPrograms();
    EXPECT_GE (count, 0);
    EXPECT_LE (count, 1);
    for (const int index : { -1, 0, count - 1, count, 1000 })
    {
        p->setCurrentProgram (index);
        (void) p->getProgramName (index);
        p->changeProgramName (index, "renamed");
        const int current = p->getCurrentProgram();
        EXPECT_TRUE (current >= 0 && current < std::max (count, 1)) << current;
    }
    process (*p, source, 32);
    const auto after = settings (*p);
    ASSERT_NE (after, nullptr);
    EXPECT_TRUE (after->isEquivalentTo (before.get(), false)) << "a program call changed the settings";
}

INSTANTIATE_TEST_SUITE_P (Formats, StrictHost, ::testing::ValuesIn (hosted::formats()),
                          [] (const auto& instance) { return std::string (instance.param.name); });
