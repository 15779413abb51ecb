/*
 * Checks a plug-in binary from the host's side: its published parameters, its audio and bypass,
 * and its saved state. The fixture loads a fresh instance for each test, and the tests reach it
 * only through JUCE's hosting calls. Audio goes through one shared helper that fills a block,
 * processes it in place and checks that each sample is finite. Parameters are mostly looked up by
 * name, because their order depends on the format.
 */
#include "HostedFormat.h"

#include "processor/AudioFXParameterDEF.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>

// Loads the built plug-in through JUCE's own hosting, as a host application would.
namespace
{
using hosted::Format;
using hosted::parametersByName;

class HostedPlugin : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        loader = std::make_unique<hosted::Loader> (GetParam());
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use the
        // instance without checking it again.
        ASSERT_TRUE (loader->found()) << "plug-in not found at " << GetParam().identifier;
        description = loader->description();
        instance = load();
        ASSERT_NE (instance, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> load() { return loader->load (48000.0, 512); }

    // Processes `blocks` blocks of a stereo test signal; returns the last block's output.
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& p, int blocks, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            // The block is refilled on each pass because processBlock leaves its output in the
            // same buffer.
            fill (buffer);
            p.processBlock (buffer, midi);
            // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a
            // function that returns a buffer cannot do.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    EXPECT_TRUE (std::isfinite (buffer.getSample (ch, i)));
        }
        return buffer;
    }

    void fill (juce::AudioBuffer<float>& buffer)
    {
        // The phase runs on from call to call, so consecutive blocks join into unbroken sines: the
        // second block of 512 starts at phase 512, not at 0. Starting again at 0 would put a jump
        // at each block edge.
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++phase)
        {
            buffer.setSample (0, i, 0.5f * std::sin (0.03f * (float) phase));
            buffer.setSample (1, i, 0.25f * std::sin (0.05f * (float) phase));
        }
    }

    // Declared before the instance, so it is destroyed after it: members go in reverse order.
    std::unique_ptr<hosted::Loader> loader;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    long phase = 0;
};
}

TEST_P (HostedPlugin, PublishesTheParameterTable)
{
    EXPECT_EQ (description.name, juce::String ("Tavro"));
    EXPECT_EQ (description.manufacturerName, juce::String ("Ostrevan"));
    EXPECT_FALSE (description.isInstrument);
    // Hosts file it as a spatial effect in both formats (VST3 category, LV2 class).
    EXPECT_EQ (description.category, juce::String (GetParam().isVST3() ? "Fx|Spatial" : "Spatial Plugin"));

    const AudioFXParameterDEF::DEF table;
    const auto& params = instance->getParameters();
    // A wrapper may add its own bypass control, and an LV2 host orders parameters as it likes.
    ASSERT_GE (params.size(), 24);
    auto byName = parametersByName (*instance);
    for (int i = 0; i < 24; ++i)
    {
        const auto& row = table.parameters[(size_t) i];
        SCOPED_TRACE (row.name);
        // Only VST3 is held to the table's order: index i must be row i, so extra parameters can
        // only come after the first 24.
        if (GetParam().isVST3())
        {
            EXPECT_EQ (params[i]->getName (128), row.name);
        }
        // This must stop the test on a missing name, since the operator[] below would insert a
        // null pointer and the checks after it would use it.
        ASSERT_EQ (byName.count (row.name), 1u);
        auto* p = byName[row.name];
        // The host sees values from 0 to 1, so the table's default is converted from its own range
        // before it is compared.
        const float def = toNormalised (row.type, row.minValue, row.maxValue, row.defaultValue);
        EXPECT_NEAR (p->getDefaultValue(), def, 1e-5f);
        EXPECT_NEAR (p->getValue(), def, 1e-5f);
    }
    // LV2 carries no text conversion; VST3 asks the plug-in for its texts.
    if (! GetParam().isVST3())
        return;
    EXPECT_EQ (byName["gain"]->getText (0.5f, 64), juce::String ("-6 dB"));
    // Nothing has changed the parameter yet, so this is the text of its default.
    EXPECT_EQ (byName["wet_gain"]->getText (byName["wet_gain"]->getValue(), 64), juce::String ("-8 dB"));
    EXPECT_EQ (byName["pan_delay"]->getText (1.0f, 64), juce::String ("On"));
}

TEST_P (HostedPlugin, ProcessesAndBypasses)
{
    auto& p = *instance;
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.checkBusesLayoutSupported (stereo));

    p.prepareToPlay (48000.0, 512);
    // 20 blocks of 512 samples are 10240 samples, about 213 ms at 48 kHz; only the last block's
    // level is checked.
    const auto wet = render (p, 20);
    EXPECT_GT (wet.getMagnitude (0, 512), 0.0f);

    // An automation change arrives and the output stays finite.
    for (auto* param : p.getParameters())
        if (param->getName (128) == "gain")
            param->setValueNotifyingHost (0.9f);
    // The result is dropped because the check for finite samples is inside render.
    render (p, 4);

    auto* bypass = p.getBypassParameter();
    ASSERT_NE (bypass, nullptr) << "the host sees no bypass control";
    bypass->setValueNotifyingHost (1.0f);
    // 12 blocks are 6144 samples, or 128 ms at 48 kHz. With fewer than 10 blocks the fade could
    // still be mixing in the effect.
    render (p, 12); // past the 100 ms fade-out
    juce::AudioBuffer<float> buffer (2, 512);
    fill (buffer);
    // Copied before processing, which overwrites the buffer. The comparison is sample by sample,
    // so a dry signal that came out late would fail too.
    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i), 1e-6f) << "bypassed output is not the dry input";
    p.releaseResources();
}

namespace
{
// Every parameter away from its default: a switch at its other end, anything else 37 % up.
std::map<juce::String, float> awayFromDefaults()
{
    std::map<juce::String, float> values;
    for (const auto& row : AudioFXParameterDEF::DEF().parameters)
    {
        const float def = toNormalised (row.type, row.minValue, row.maxValue, row.defaultValue);
        // A value equal to the default would pass even if nothing were restored. A default of 0.5
        // gives 0.37, while 0.365 is within 0.01 of 0.37 and gives 0.63; a switch at 0 goes to 1.
        values[row.name] = row.type == Switch ? 1.0f - def : (std::abs (def - 0.37f) < 0.01f ? 0.63f : 0.37f);
    }
    return values;
}
}

TEST_P (HostedPlugin, StateSurvivesSaveAndRestore)
{
    auto& first = *instance;
    first.prepareToPlay (48000.0, 512);
    const auto wanted = awayFromDefaults();
    auto params = parametersByName (first);
    for (const auto& [name, value] : wanted)
        params[name]->setValueNotifyingHost (value);
    render (first, 2); // an LV2 host hands parameter changes over while it runs the plug-in

    juce::MemoryBlock chunk;
    first.getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 0u);

    // A new instance starts from the defaults, so the wanted values can only reach it through the
    // chunk.
    auto second = load();
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (48000.0, 512);
    second->setStateInformation (chunk.getData(), (int) chunk.getSize());
    render (*second, 2);
    auto restored = parametersByName (*second);
    for (const auto& [name, value] : wanted)
        EXPECT_NEAR (restored[name]->getValue(), value, 1e-5f) << name;

    // Foreign, empty, cut-off and random chunks change nothing and do not crash the plug-in.
    std::vector<juce::MemoryBlock> bad;
    bad.emplace_back();
    // The front half of a valid chunk: it begins correctly but its end is missing.
    bad.emplace_back (chunk.getData(), chunk.getSize() / 2);
    bad.emplace_back (chunk.getData(), (size_t) 9);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random rnd (3);
    juce::MemoryBlock noise (777);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) rnd.nextInt (256);
    bad.push_back (noise);
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("someOtherPLUGINSETTINGS"), foreign);
    bad.push_back (foreign);
    // The chunks go one after another into the same instance, which still holds the values
    // restored above. The check is fatal because a chunk that changed something would spoil the
    // starting point for the next.
    for (const auto& block : bad)
    {
        second->setStateInformation (block.getData(), (int) block.getSize());
        render (*second, 1);
        for (const auto& [name, value] : wanted)
            ASSERT_NEAR (restored[name]->getValue(), value, 1e-5f) << name << " after a bad chunk of " << block.getSize();
    }
    first.releaseResources();
    second->releaseResources();
}

// Runs each test above once per format. The lambda's text becomes the suffix of the test's name,
// so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (hosted::formats()),
                          [] (const auto& instance) { return std::string (instance.param.name); });
