// The factory presets as they ship: each in the form the plug-in writes, each value loaded as
// written, each sounding as its name says; and the whole way from scripts/install-presets.sh to
// a processor made for that user, which loads the default preset and walks the presets in menu
// order, with a preset the user changed surviving the next install.
#include "../PrivateFolder.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetManager.h"
#include "processor/StateManager.h"
#include "product/Product.h"

#include "InstalledPresets.h"
#include "PreparedProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include <sys/stat.h>

namespace
{
const juce::File factoryFolder = juce::File (TAVRO_FACTORY_PRESETS).getChildFile ("Factory Presets");
const juce::File installScript (TAVRO_INSTALL_PRESETS);

using tavrotest::expectValuesOf;
const juce::StringArray& menuOrder = tavrotest::factoryMenuOrder;

// Writes text as it stands (juce::File::replaceWithText would turn its line ends into CRLF).
bool writeText (const juce::File& f, const juce::String& text)
{
    return f.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}

// A processor on the real engine without a preset folder, quick to load presets into.
std::unique_ptr<PluginProcessor> bareProcessor()
{
    auto p = Product::createProcessor (juce::File());
    p->setBulkChangeWait (0);
    return p;
}

//==============================================================================
TEST (FactoryPresets, EachIsASettingsDocumentAsThePluginWritesIt)
{
    const auto files = PresetManager::listPresetFiles (factoryFolder);
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileNameWithoutExtension());
    EXPECT_EQ (names, menuOrder);

    const AudioFXParameterDEF::DEF table;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto bytes = bytesOf (file);
        const auto text = bytes.toString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "a line end that is not CRLF";

        // One attribute per parameter, named and ordered as the table's rows.
        const auto e = juce::parseXML (text);
        ASSERT_NE (e, nullptr);
        EXPECT_EQ (e->getTagName(), "drosvelaudiotavroPLUGINSETTINGS");
        ASSERT_EQ (e->getNumAttributes(), (int) table.parameters.size());
        for (int i = 0; i < e->getNumAttributes(); ++i)
            EXPECT_EQ (e->getAttributeName (i), table.parameters[(size_t) i].name);

        // Loaded through the preset manager, every value is the one written: nothing clamped,
        // rounded or left out, and switches at one of their two ends.
        auto processor = bareProcessor();
        ASSERT_TRUE (processor->getPresetManager()->loadPresetFrom (file));
        expectValuesOf (*processor, file);
        for (int i = 0; i < processor->getNumParameterObjects(); ++i)
        {
            const auto* p = processor->getParameterObject (i);
            if (p->type == Switch)
            {
                EXPECT_TRUE (p->getPlainValue() == p->minValue || p->getPlainValue() == p->maxValue) << p->name;
            }
        }

        // The text is the plug-in's own for these values: each a float written as a double, in
        // JUCE's default format (declaration, CRLF, attributes wrapped after 60 characters).
        juce::XmlElement same (e->getTagName());
        for (const auto& row : table.parameters)
            same.setAttribute (row.name, (double) (float) e->getDoubleAttribute (row.name));
        juce::MemoryOutputStream written;
        same.writeTo (written, juce::XmlElement::TextFormat());
        EXPECT_TRUE (written.getMemoryBlock() == bytes) << written.toString();
    }
}

TEST (FactoryPresets, DefaultHoldsTheTableDefaults)
{
    const auto e = juce::parseXML (factoryFolder.getChildFile ("default.xml"));
    ASSERT_NE (e, nullptr);
    const AudioFXParameterDEF::DEF table;
    for (const auto& row : table.parameters)
        EXPECT_EQ ((float) e->getDoubleAttribute (row.name, 1.0e9), row.defaultValue) << row.name;
}

//==============================================================================
// Listening with numbers: pink noise (a stereo mix, and a mono track), a steady tone and an
// impulse through each preset at 48 kHz.
constexpr double rate = 48000.0;
constexpr int steadyFrom = 24000;                 // 0.5 s: the first block's fade and the delays have settled
constexpr int noiseLength = 144000;               // 3 s of noise, then silence
constexpr int totalLength = noiseLength + 96000;  // 2 s of tail

using Signal = std::vector<float>;

struct Output
{
    Signal l, r;
};

Output render (PluginProcessor& p, int inputs, const Signal& l, const Signal& r)
{
    tavrotest::prepareOnLayout (p, inputs, rate);
    Output out { Signal (l.size()), Signal (l.size()) };
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);
    for (size_t pos = 0; pos < l.size(); pos += 512)
    {
        const int n = (int) std::min<size_t> (512, l.size() - pos);
        buffer.setSize (2, n, false, false, true);
        buffer.copyFrom (0, 0, l.data() + pos, n);
        buffer.copyFrom (1, 0, r.data() + pos, n);
        p.processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.l.begin() + (long) pos);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, out.r.begin() + (long) pos);
    }
    return out;
}

// Pink noise (Paul Kellet's filter), about -20 dBFS.
Signal pinkNoise (unsigned seed)
{
    std::mt19937 gen (seed);
    std::normal_distribution<double> white (0.0, 1.0);
    Signal s ((size_t) totalLength, 0.0f);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (int i = 0; i < noiseLength; ++i)
    {
        const double w = white (gen);
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        s[(size_t) i] = (float) (0.025 * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362));
        b6 = w * 0.115926;
    }
    return s;
}

double energy (const Signal& x, int from, int to)
{
    double e = 0;
    for (int i = from; i < to; ++i)
        e += (double) x[(size_t) i] * x[(size_t) i];
    return e / (to - from);
}

double decibels (double e) { return 10.0 * std::log10 (e + 1.0e-30); }

double correlation (const Signal& a, const Signal& b, int from, int to)
{
    double ab = 0;
    for (int i = from; i < to; ++i)
        ab += (double) a[(size_t) i] * b[(size_t) i];
    return ab / (to - from) / std::sqrt (energy (a, from, to) * energy (b, from, to) + 1.0e-30);
}

// Side over mid, in dB.
double sideToMid (const Signal& l, const Signal& r)
{
    Signal m (l.size()), s (l.size());
    for (size_t i = 0; i < l.size(); ++i)
    {
        m[i] = l[i] + r[i];
        s[i] = l[i] - r[i];
    }
    return decibels (energy (s, steadyFrom, noiseLength)) - decibels (energy (m, steadyFrom, noiseLength));
}

// Highs (above about 5 kHz) over lows (below about 400 Hz), in dB; simple two-pole filters.
double brightness (const Signal& x, int from, int to)
{
    auto lowpass = [&] (const Signal& in, double hz)
    {
        Signal out (in.size());
        const double c = std::exp (-2.0 * juce::MathConstants<double>::pi * hz / rate);
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            s1 = (1 - c) * in[i] + c * s1;
            s2 = (1 - c) * s1 + c * s2;
            out[i] = (float) s2;
        }
        return out;
    };
    Signal high = x;
    const auto smooth = lowpass (x, 5000.0);
    for (size_t i = 0; i < high.size(); ++i)
        high[i] -= smooth[i];
    return decibels (energy (high, from, to)) - decibels (energy (lowpass (x, 400.0), from, to));
}

struct Hearing
{
    juce::String name;
    bool lfoOn = false;
    double peak = 0;                // largest output sample, input peaks near 0.4
    double stereoLevel = 0;         // output over input, dB
    double monoLevel = 0;
    double wider = 0;               // side over mid of the output minus that of the input, dB
    double stereoCorrelation = 0;   // of the output; the input's is 0.8
    double monoCorrelation = 0;     // of the output for a mono input
    double monoSum = 0;             // mono input: (L + R) / 2 over the output's level, dB
    double balance = 0;             // mono input: left over right, dB
    double tailAt100ms = 0;         // output 0.1 to 0.2 s after the input stops, over the steady level, dB
    double tailAt1500ms = 0;        // 1.5 to 2 s after
    double tailBrightness = 0;      // of the tail, over that of the input, dB
    double toneMovement = 0;        // level range of a steady 440 Hz tone in 20 ms windows, dB
    double identicalSides = 1;      // largest |L - R| of the steady stereo output
    Output mono, impulse;
};

Hearing listen (const juce::File& preset)
{
    Hearing h;
    h.name = preset.getFileNameWithoutExtension();
    h.lfoOn = juce::parseXML (preset)->getDoubleAttribute ("LFO_on_off") > 0.5;

    const auto common = pinkNoise (1), left = pinkNoise (2), right = pinkNoise (3);
    Signal l (common.size()), r (common.size());
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = common[i] + 0.5f * left[i];
        r[i] = common[i] + 0.5f * right[i];
    }
    auto loaded = [&]
    {
        auto p = bareProcessor();
        EXPECT_TRUE (p->getPresetManager()->loadPresetFrom (preset));
        return p;
    };
    const auto inputLevel = (energy (l, steadyFrom, noiseLength) + energy (r, steadyFrom, noiseLength)) / 2;
    const auto level = [] (const Output& o) { return (energy (o.l, steadyFrom, noiseLength) + energy (o.r, steadyFrom, noiseLength)) / 2; };
    const auto peakOf = [] (const Output& o)
    {
        double m = 0;
        for (size_t i = 0; i < o.l.size(); ++i)
            m = std::max ({ m, (double) std::abs (o.l[i]), (double) std::abs (o.r[i]) });
        return m;
    };

    auto p = loaded();
    const auto stereo = render (*p, 2, l, r);
    h.stereoLevel = decibels (level (stereo)) - decibels (inputLevel);
    h.wider = sideToMid (stereo.l, stereo.r) - sideToMid (l, r);
    h.stereoCorrelation = correlation (stereo.l, stereo.r, steadyFrom, noiseLength);
    h.tailAt100ms = decibels (energy (stereo.l, noiseLength + 4800, noiseLength + 9600)) - decibels (level (stereo));
    h.tailAt1500ms = decibels (energy (stereo.l, noiseLength + 72000, totalLength)) - decibels (level (stereo));
    h.tailBrightness = brightness (stereo.l, noiseLength + 480, noiseLength + 9600) - brightness (l, steadyFrom, noiseLength);
    h.identicalSides = 0;
    for (size_t i = steadyFrom; i < l.size(); ++i)
        h.identicalSides = std::max (h.identicalSides, (double) std::abs (stereo.l[i] - stereo.r[i]));
    h.peak = peakOf (stereo);

    p = loaded();
    h.mono = render (*p, 1, common, common);
    h.monoLevel = decibels (level (h.mono)) - decibels (energy (common, steadyFrom, noiseLength));
    h.monoCorrelation = correlation (h.mono.l, h.mono.r, steadyFrom, noiseLength);
    Signal sum (common.size());
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = 0.5f * (h.mono.l[i] + h.mono.r[i]);
    h.monoSum = decibels (energy (sum, steadyFrom, noiseLength)) - decibels (level (h.mono));
    h.balance = decibels (energy (h.mono.l, steadyFrom, noiseLength)) - decibels (energy (h.mono.r, steadyFrom, noiseLength));
    h.peak = std::max (h.peak, peakOf (h.mono));

    Signal tone ((size_t) (4 * rate));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / rate);
    p = loaded();
    const auto toneOut = render (*p, 2, tone, tone);
    double lowest = 1e9, highest = -1e9;
    for (int from = steadyFrom; from + 960 <= (int) tone.size(); from += 960)
    {
        const auto e = decibels (energy (toneOut.l, from, from + 960));
        lowest = std::min (lowest, e);
        highest = std::max (highest, e);
    }
    h.toneMovement = highest - lowest;

    Signal click ((size_t) (1.5 * rate)), none (click.size());
    click[(size_t) steadyFrom] = 1.0f;
    p = loaded();
    h.impulse = render (*p, 2, click, none);
    return h;
}

// Energy of one side in a window after the impulse, dB.
double echo (const Signal& side, double fromMs, double toMs)
{
    const int from = steadyFrom + (int) (fromMs * rate / 1000.0), to = steadyFrom + (int) (toMs * rate / 1000.0);
    return decibels (energy (side, from, to) * (to - from));
}

// The lag of the right side behind the left, in samples, where the two are most alike (within 3 ms).
int rightLag (const Output& o)
{
    int best = 0;
    double bestSum = -1e30;
    const int from = steadyFrom, to = steadyFrom + 24000, most = (int) (0.003 * rate);
    for (int lag = -most; lag <= most; ++lag)
    {
        double s = 0;
        for (int i = from; i < to; ++i)
            s += (double) o.l[(size_t) i] * o.r[(size_t) (i + lag)];
        if (s > bestSum)
        {
            bestSum = s;
            best = lag;
        }
    }
    return best;
}

TEST (FactoryPresets, EachSoundsAsItsNameSays)
{
    const std::map<juce::String, std::function<void (const Hearing&)>> intent = {
        { "default", [] (const Hearing& h) { EXPECT_LT (h.tailBrightness, -3.0) << "a dark space"; } },
        { "Subtle Widening", [] (const Hearing& h)
          {
              EXPECT_GT (h.wider, 1.5);
              EXPECT_LT (h.wider, 5.0);
              EXPECT_GT (h.stereoCorrelation, 0.55) << "the centre holds";
              EXPECT_GT (h.monoCorrelation, 0.95) << "a mono source stays as it is";
          } },
        { "Mono To Stereo", [] (const Hearing& h)
          {
              EXPECT_GT (h.monoCorrelation, 0.3);
              EXPECT_LT (h.monoCorrelation, 0.7);
              EXPECT_GT (h.monoSum, -2.0) << "folds back to mono";
          } },
        { "Wide Room", [] (const Hearing& h)
          {
              EXPECT_GT (h.wider, 1.5);
              EXPECT_GT (h.tailAt100ms, -40.0) << "a room you hear";
              EXPECT_LT (h.tailAt100ms, -20.0) << "behind the source";
          } },
        { "Slow Motion", [] (const Hearing& h) { EXPECT_GT (h.toneMovement, 6.0); } },
        { "Wide Chorus", [] (const Hearing& h)
          {
              EXPECT_GT (h.toneMovement, 6.0);
              EXPECT_GT (h.wider, 1.0);
          } },
        { "Dark Space", [] (const Hearing& h)
          {
              EXPECT_LT (h.tailBrightness, -6.0);
              EXPECT_GT (h.tailAt100ms, -30.0) << "a long space";
              EXPECT_GT (h.wider, 2.0);
          } },
        { "Bright Space", [] (const Hearing& h)
          {
              EXPECT_GT (h.tailBrightness, 6.0);
              EXPECT_GT (h.wider, 1.0);
          } },
        { "Ping-Pong", [] (const Hearing& h)
          {
              // An impulse on the left: echoes 50 ms apart, right, left, right.
              EXPECT_GT (echo (h.impulse.r, 50, 75) - echo (h.impulse.l, 50, 75), 20.0);
              EXPECT_GT (echo (h.impulse.l, 100, 125) - echo (h.impulse.r, 100, 125), 20.0);
              EXPECT_GT (echo (h.impulse.r, 150, 175) - echo (h.impulse.l, 150, 175), 20.0);
          } },
        { "Placed Left", [] (const Hearing& h)
          {
              EXPECT_GT (h.balance, 4.0) << "louder on the left";
              EXPECT_GT (rightLag (h.mono), 0) << "and later on the right";
          } },
        { "Mono Check", [] (const Hearing& h)
          {
              EXPECT_EQ (h.identicalSides, 0.0);
              EXPECT_NEAR (h.stereoLevel, decibels (0.9), 0.1) << "the mono sum of a mix whose sides correlate at 0.8";
          } },
    };

    const auto files = PresetManager::listPresetFiles (factoryFolder);
    ASSERT_EQ (files.size(), (int) intent.size());
    for (const auto& file : files)
    {
        const auto h = listen (file);
        SCOPED_TRACE (h.name.toStdString());
        // Whatever it does, no preset clips, jumps in level or rings on.
        EXPECT_LT (h.peak, 0.9);
        EXPECT_LT (std::abs (h.stereoLevel), 3.0);
        EXPECT_LT (std::abs (h.monoLevel), 3.0);
        EXPECT_LT (h.tailAt1500ms, -80.0) << "the feedback dies away";
        // Without the LFO a steady tone stays steady.
        if (! h.lfoOn)
        {
            EXPECT_LT (h.toneMovement, 1.0);
        }

        const auto check = intent.find (h.name);
        ASSERT_NE (check, intent.end()) << "no intent written down for this preset";
        check->second (h);
    }
}

//==============================================================================
// A home of the test's own, where install-presets.sh puts the presets.
struct Home
{
    Home()
    {
        folder = tavrotest::makePrivateFolder ("tavro-home");
        folder.createDirectory();
    }
    ~Home() { folder.deleteRecursively (false); }

    // Runs the script as a user with this home and the given data folder ("" for none); its
    // output goes to output.
    int install (const juce::File& from, const juce::String& dataHome = {})
    {
        juce::StringArray command { "/usr/bin/env", "-u", "XDG_DATA_HOME", "HOME=" + folder.getFullPathName() };
        if (dataHome.isNotEmpty())
            command.add ("XDG_DATA_HOME=" + dataHome);
        command.addArray ({ "bash", installScript.getFullPathName(), "--from", from.getFullPathName() });
        juce::ChildProcess child;
        if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;
        output = child.readAllProcessOutput();
        child.waitForProcessToFinish (30000);
        return (int) child.getExitCode();
    }

    juce::File presets (const juce::String& dataHome = {}) const
    {
        const auto data = dataHome.isNotEmpty() ? juce::File (dataHome) : folder.getChildFile (".local/share");
        return data.getChildFile ("Ostrevan/drosvel audio tavro/Presets");
    }

    juce::File folder;
    juce::String output;
};

TEST (FactoryPresets, InstalledForAUserTheyLoadAtStartAndWalkInMenuOrder)
{
    for (const bool ownDataFolder : { false, true })
    {
        SCOPED_TRACE (ownDataFolder ? "XDG_DATA_HOME set" : "below the home folder");
        Home home;
        const juce::String dataHome = ownDataFolder ? home.folder.getChildFile ("data").getFullPathName() : juce::String();
        ASSERT_EQ (home.install (factoryFolder.getParentDirectory(), dataHome), 0) << home.output;
        EXPECT_TRUE (home.output.contains ("11 added")) << home.output;

        ProductFolders::User user;
        user.home = home.folder.getFullPathName();
        user.dataHome = dataHome;
        tavrotest::expectFactoryPresetsWorkFor (user, home.presets (dataHome));
    }
}

//==============================================================================
struct Release
{
    // A copy of the factory presets as a release would ship them, to be changed as the next one.
    explicit Release (const juce::File& parent) : folder (parent.getChildFile ("release"))
    {
        presets().createDirectory();
        for (const auto& f : PresetManager::listPresetFiles (factoryFolder))
            f.copyFileTo (presets().getChildFile (f.getFileName()));
    }
    juce::File presets() const { return folder.getChildFile ("Factory Presets"); }
    juce::File folder;
};

int modeOf (const juce::File& f)
{
    struct stat info {};
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}

TEST (InstallPresets, KeepsWhatTheUserChangedAndBringsTheRestUpToDate)
{
    Home home;
    Release release (home.folder);
    ASSERT_EQ (home.install (release.folder), 0) << home.output;
    const auto factory = home.presets().getChildFile ("Factory Presets");
    const auto wideRoom = factory.getChildFile ("Wide Room.xml");
    const auto shippedWideRoom = wideRoom.loadFileAsString();
    EXPECT_EQ (modeOf (wideRoom), 0644);

    // The user tunes one factory preset, deletes another and saves presets of their own.
    ASSERT_TRUE (writeText (wideRoom, shippedWideRoom.replace ("wet_gain=\"-7.0\"", "wet_gain=\"-3.0\"")));
    ASSERT_TRUE (factory.getChildFile ("Ping-Pong.xml").deleteFile());
    ASSERT_TRUE (writeText (factory.getChildFile ("My Room.xml"), "mine"));
    ASSERT_TRUE (writeText (home.presets().getChildFile ("Song.xml"), "mine too"));
    const auto tuned = wideRoom.loadFileAsString();

    // The next release changes two presets and adds one.
    const auto darkSpace = release.presets().getChildFile ("Dark Space.xml");
    ASSERT_TRUE (writeText (darkSpace, darkSpace.loadFileAsString().replace ("feedback=\"60.0\"", "feedback=\"50.0\"")));
    const auto nextWideRoom = shippedWideRoom.replace ("size=\"35.0\"", "size=\"36.0\"");
    ASSERT_TRUE (writeText (release.presets().getChildFile ("Wide Room.xml"), nextWideRoom));
    ASSERT_TRUE (writeText (release.presets().getChildFile ("Added.xml"), "new"));

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE (run == 0 ? "the update" : "the same update again");
        ASSERT_EQ (home.install (release.folder), 0) << home.output;
        EXPECT_EQ (wideRoom.loadFileAsString(), tuned) << "the user's change is kept";
        EXPECT_TRUE (home.output.contains ("kept your changed Wide Room.xml")) << home.output;
        EXPECT_EQ (factory.getChildFile ("Dark Space.xml").loadFileAsString(), darkSpace.loadFileAsString()) << "an unchanged preset is updated";
        EXPECT_TRUE (factory.getChildFile ("Ping-Pong.xml").existsAsFile());
        EXPECT_EQ (factory.getChildFile ("Added.xml").loadFileAsString(), "new");
        EXPECT_EQ (factory.getChildFile ("My Room.xml").loadFileAsString(), "mine");
        EXPECT_EQ (home.presets().getChildFile ("Song.xml").loadFileAsString(), "mine too");
        EXPECT_EQ (modeOf (factory.getChildFile ("Dark Space.xml")), 0644);
    }
    EXPECT_TRUE (factory.findChildFiles (juce::File::findFiles, false, ".install.*").isEmpty()) << "a temporary file was left";

    // Put back as it was shipped, the preset is the factory's again and follows the release.
    ASSERT_TRUE (writeText (wideRoom, shippedWideRoom));
    ASSERT_EQ (home.install (release.folder), 0) << home.output;
    EXPECT_EQ (wideRoom.loadFileAsString(), nextWideRoom);
}

TEST (InstallPresets, SaysWhatIsMissing)
{
    Home home;
    EXPECT_NE (home.install (home.folder.getChildFile ("nothing here")), 0);
    EXPECT_TRUE (home.output.contains ("no factory presets")) << home.output;
    EXPECT_FALSE (home.presets().exists());
}
}
