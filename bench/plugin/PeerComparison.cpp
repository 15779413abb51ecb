// Hosts Tavro's LV2 build and two peer LV2 plug-ins through JUCE and compares their CPU time on
// the same 60 s of stereo noise at 48 kHz, in 64- and 512-sample blocks. One pass over the signal
// takes a fraction of a second of CPU, so a shared machine's moods swing it: the plug-ins take
// turns over several rounds and the medians are printed, with the range of the rounds' ratios.
//
// Usage: tavro_compare [path to Tavro.lv2] [--only NAME] [--block N] [--rounds R]
//   --only tavro|haas|tools  measures that plug-in alone (for a profiler), no ratio
//   --block N                 one block size instead of both
//   --seconds S               S seconds of noise instead of 60
//   --rounds R                R rounds instead of 7
//   --in-turn                 each block through the three plug-ins in turn, instead of each
//                             plug-in alone over the whole signal
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
const char* haasUri = "http://calf.sourceforge.net/plugins/HaasEnhancer";
const char* stereoToolsUri = "http://calf.sourceforge.net/plugins/StereoTools";

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::LV2PluginFormat& format, const juce::String& uri, int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);
    if (found.isEmpty())
    {
        std::fprintf (stderr, "not found: %s\n", uri.toRawUTF8());
        return nullptr;
    }
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        std::fprintf (stderr, "cannot load %s: %s\n", uri.toRawUTF8(), error.toRawUTF8());
    return instance;
}

void setByName (juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (128) == name)
        {
            p->setValueNotifyingHost (normalised);
            return;
        }
    std::fprintf (stderr, "no parameter %s\n", name.toRawUTF8());
}

// CPU seconds each plug-in spends on the whole signal, in blocks of blockSize. With more than one
// plug-in each block goes through all of them in turn (each on its own copy of the input), as a
// host's chain would run them, so each one starts its block with the others' traces in the caches.
std::vector<double> measure (const std::vector<juce::AudioPluginInstance*>& plugins, const std::vector<float>& left,
                             const std::vector<float>& right, int blockSize)
{
    std::vector<juce::AudioBuffer<float>> buffers;
    for (auto* plugin : plugins)
    {
        plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);
        const int channels = std::max ({ 2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels() });
        buffers.emplace_back (channels, blockSize);
    }
    juce::MidiBuffer midi;
    std::vector<double> cpu (plugins.size(), 0.0);
    for (size_t pos = 0; pos + (size_t) blockSize <= left.size(); pos += (size_t) blockSize)
    {
        for (size_t k = 0; k < plugins.size(); ++k)
        {
            auto& buffer = buffers[k];
            buffer.clear();
            buffer.copyFrom (0, 0, left.data() + pos, blockSize);
            buffer.copyFrom (1, 0, right.data() + pos, blockSize);
            midi.clear();
            const double start = threadCpuSeconds();
            plugins[k]->processBlock (buffer, midi);
            cpu[k] += threadCpuSeconds() - start;
        }
    }
    for (auto* plugin : plugins)
        plugin->releaseResources();
    return cpu;
}
}

int main (int argc, char** argv)
{
    // The hosted Tavro finds its preset folder in the environment: one that does not exist, so
    // that no default preset a user has installed changes the settings measured.
    setenv ("XDG_DATA_HOME", "/nonexistent/tavro-compare-data", 1);
    juce::ScopedJuceInitialiser_GUI juce;

    juce::String bundle;
#ifdef TAVRO_LV2_BUNDLE_DIR
    bundle = TAVRO_LV2_BUNDLE_DIR;
#endif
    juce::String only;
    std::vector<int> blockSizes { 64, 512 };
    int seconds = 60;
    int rounds = 7;
    bool inTurn = false;
    for (int a = 1; a < argc; ++a)
    {
        const juce::String arg (argv[a]);
        if (arg == "--only" && a + 1 < argc)
            only = argv[++a];
        else if (arg == "--block" && a + 1 < argc)
            blockSizes = { juce::jlimit (1, 8192, juce::String (argv[++a]).getIntValue()) };
        else if (arg == "--in-turn")
            inTurn = true;
        else if (arg == "--seconds" && a + 1 < argc)
            seconds = juce::jlimit (1, 3600, juce::String (argv[++a]).getIntValue());
        else if (arg == "--rounds" && a + 1 < argc)
            rounds = juce::jlimit (1, 1000, juce::String (argv[++a]).getIntValue());
        else
            bundle = arg;
    }
    const juce::File bundleDir (juce::File::getCurrentWorkingDirectory().getChildFile (bundle));
    if (! bundleDir.isDirectory())
    {
        std::fprintf (stderr, "usage: tavro_compare <path to Tavro.lv2>\n");
        return 2;
    }

    // Tavro from this bundle's folder, never a copy in the user's ~/.lv2, and the peers from
    // Debian's LV2 folder: JUCE's LV2 host takes LV2_PATH as its whole search path when the
    // format is made (patches/juce).
    setenv ("LV2_PATH", (bundleDir.getParentDirectory().getFullPathName() + ":/usr/lib/lv2").toRawUTF8(), 1);
    juce::LV2PluginFormat format;

    std::mt19937 random (2024);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> left ((size_t) (seconds * sampleRate)), right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = noise (random);
        right[i] = noise (random);
    }

    std::printf ("%d s of stereo noise at 48 kHz; CPU time of the processing thread, median of %d rounds\n", seconds, rounds);
    std::printf ("%-6s %-30s %12s %12s\n", "block", "plug-in", "ns/sample", "x realtime");
    for (int blockSize : blockSizes)
    {
        auto tavro = load (format, TAVRO_LV2_PLUGIN_URI, blockSize);
        auto haas = load (format, haasUri, blockSize);
        auto tools = load (format, stereoToolsUri, blockSize);
        if (tavro == nullptr || haas == nullptr || tools == nullptr)
            return 1;
        // Full effect: delay panning, LFO and colour on.
        setByName (*tavro, "pan_delay", 1.0f);
        setByName (*tavro, "pan", 0.7f);
        setByName (*tavro, "width", 0.6f);
        setByName (*tavro, "LFO_on_off", 1.0f);
        setByName (*tavro, "Colour_on_off", 1.0f);

        struct Row { const char* name; juce::AudioPluginInstance* plugin; std::vector<double> cpu; };
        Row rows[] = { { "Tavro (full effect)", tavro.get(), {} }, { "Calf HaasEnhancer", haas.get(), {} }, { "Calf StereoTools", tools.get(), {} } };
        auto measured = [&] (const Row& row)
        {
            return only.isEmpty() || juce::String (row.name).containsIgnoreCase (only == "tools" ? "StereoTools" : only);
        };
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round)
        {
            if (inTurn && only.isEmpty())
            {
                const auto cpu = measure ({ tavro.get(), haas.get(), tools.get() }, left, right, blockSize);
                for (size_t k = 0; k < cpu.size(); ++k)
                    rows[k].cpu.push_back (cpu[k]);
            }
            else
            {
                for (auto& row : rows)
                    if (measured (row))
                        row.cpu.push_back (measure ({ row.plugin }, left, right, blockSize)[0]);
            }
            if (only.isEmpty())
                ratios.push_back (rows[0].cpu.back() / (rows[1].cpu.back() + rows[2].cpu.back()));
        }
        for (auto& row : rows)
        {
            if (! measured (row))
                continue;
            const double cpu = median (row.cpu);
            std::printf ("%-6d %-30s %12.2f %12.1f\n", blockSize, row.name, 1.0e9 * cpu / (double) left.size(), seconds / cpu);
        }
        if (only.isNotEmpty())
            continue;
        const double ratio = median (rows[0].cpu) / (median (rows[1].cpu) + median (rows[2].cpu));
        const auto [lowest, highest] = std::minmax_element (ratios.begin(), ratios.end());
        std::printf ("%-6d %-30s %12.3f   (rounds %.3f-%.3f)\n", blockSize, "ratio Tavro/(Haas+StereoTools)", ratio, *lowest, *highest);
    }
    return 0;
}
