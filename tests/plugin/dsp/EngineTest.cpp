#include "DspTestUtil.h"

#include "dsp/AudioFX.h"
#include "processor/PluginProcessor.h"
#include "product/Product.h"

#include "PreparedProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace dsptest;

namespace
{
namespace P = AudioFXParameterDEF;

// A processor on the real engine, driven block by block like a host.
struct Engine
{
    explicit Engine (int inputs = 2, double rate = 44100.0)
        : engine (new AudioFX()), processor (engine, new AudioFXParameterDEF::DEF())
    {
        tavrotest::prepareOnLayout (processor, inputs, rate);
        sampleRate = rate;
    }

    void prepare (double rate)
    {
        sampleRate = rate;
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
    }

    void set (int index, float plainValue)
    {
        auto* p = processor.getParameterObject (index);
        p->setValue (toNormalised (p->type, p->minValue, p->maxValue, plainValue));
    }

    // Processes left/right (right ignored for a mono input) in blocks; returns the two outputs.
    void run (const std::vector<float>& left, const std::vector<float>& right, std::vector<float>& outL, std::vector<float>& outR,
              int blockSize = 512)
    {
        const int ins = processor.getTotalNumInputChannels();
        outL.resize (left.size());
        outR.resize (left.size());
        juce::MidiBuffer midi;
        for (size_t pos = 0; pos < left.size(); pos += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, left.size() - pos);
            juce::AudioBuffer<float> buffer (2, n);
            buffer.copyFrom (0, 0, left.data() + pos, n);
            if (ins > 1)
                buffer.copyFrom (1, 0, right.data() + pos, n);
            else
                buffer.clear (1, 0, n);
            processor.processBlock (buffer, midi);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, outL.begin() + (long) pos);
            std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, outR.begin() + (long) pos);
        }
    }

    std::vector<float> silence (double seconds) const { return std::vector<float> ((size_t) (seconds * sampleRate), 0.0f); }

    AudioFX* engine;
    PluginProcessor processor;
    double sampleRate = 44100.0;
};

bool allFinite (const std::vector<float>& x)
{
    for (float v : x)
        if (! std::isfinite (v))
            return false;
    return true;
}

float peak (const std::vector<float>& x, size_t from = 0, size_t to = std::numeric_limits<size_t>::max())
{
    float p = 0.0f;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, std::fabs (x[i]));
    return p;
}

// Largest deviation from a pure sinusoid of angular frequency w: x[n] - 2cos(w) x[n-1] + x[n-2]
// is 0 for any amplitude and phase, small for slow level changes and large at a click.
double clickResidual (const std::vector<float>& x, double w, size_t from, size_t to)
{
    const double c = 2.0 * std::cos (w);
    double worst = 0.0;
    for (size_t i = std::max<size_t> (from, 2); i < std::min (to, x.size()); ++i)
        worst = std::max (worst, std::fabs ((double) x[i] - c * x[i - 1] + x[i - 2]));
    return worst;
}
}

TEST (AudioFXEngine, FactoryBuildsTheRealEngine)
{
    std::unique_ptr<PluginProcessor> p (Product::createProcessor().release());
    EXPECT_NE (dynamic_cast<AudioFX*> (&p->getEngine()), nullptr);
}

TEST (AudioFXEngine, ParameterIndicesNameTheTableRows)
{
    const AudioFXParameterDEF::DEF table;
    ASSERT_EQ ((int) table.parameters.size(), (int) P::numParameters);
    const std::pair<int, const char*> rows[] = {
        { P::gain, "gain" }, { P::tilt, "tilt" }, { P::MS, "MS" }, { P::pan, "pan" }, { P::width, "width" },
        { P::pan_delay, "pan_delay" }, { P::size, "size" }, { P::feedback, "feedback" }, { P::phase_left, "phase_left" },
        { P::phase_right, "phase_right" }, { P::LFO_frequency, "LFO_frequency" }, { P::LFO_amount, "LFO_amount" },
        { P::LFO_phase_spread, "LFO_phase_spread" }, { P::LFO_on_off, "LFO_on_off" }, { P::bass, "bass" }, { P::body, "body" },
        { P::presence, "presence" }, { P::brilliance, "brilliance" }, { P::Colour_on_off, "Colour_on_off" },
        { P::dry_on_off, "dry_on_off" }, { P::wet_on_off, "wet_on_off" }, { P::wet_gain, "wet_gain" },
        { P::pan_dry_bypass, "pan_dry_bypass" }, { P::pan_wet_invert, "pan_wet_invert" } };
    for (const auto& [index, name] : rows)
        EXPECT_EQ (table.parameters[(size_t) index].name, juce::String (name)) << index;
}

TEST (AudioFXEngine, PanMapTable)
{
    // Points worked out by hand from the map: positions a = p - w and b = p + w, unscaled gains
    // u = (1 - max (0, a), 1 + min (0, a), 1 - max (0, b), 1 + min (0, b)), the normalisation N and
    // 73 us of delay per dB of each path's attenuation, at most 3.65 ms. With delay panning the
    // pan position p is pan * sqrt (|pan|).
    struct Case { float pan, width, delay; double g[4]; double d[4]; };
    const Case cases[] = {
        // Straight through: N = 1, the crossed paths silent and 3.65 ms late.
        { 0, 100, 0, { 1, 0, 0, 1 }, { 0, 0.00365, 0.00365, 0 } },
        // Both inputs in the middle: N = 0.8 / 1.5.
        { 0, 0, 0, { 0.533333, 0.533333, 0.533333, 0.533333 }, { 0, 0, 0, 0 } },
        // Hard right: N = 0.8, nothing reaches the left side.
        { 1, 0, 0, { 0, 0.8, 0, 0.8 }, { 0.00365, 0, 0.00365, 0 } },
        // a = -0.7, b = -0.1: u = (1, 0.3, 1, 0.9), N = 0.86 / 1.39.
        { -0.4f, 30, 0, { 0.618705, 0.185612, 0.618705, 0.556835 }, { 0, 0.000763403, 0, 0.0000668059 } },
        // p = 0.125, a = -0.475, b = 0.725: u = (1, 0.525, 0.275, 1), N = 0.92 / 1.32.
        { 0.25f, 60, 1, { 0.696970, 0.365909, 0.191667, 0.696970 }, { 0, 0.000408567, 0.000818574, 0 } },
        // p = -1, a = -1 (clamped), b = 0: u = (1, 0, 1, 1), N = 1 / 1.5.
        { -1, 100, 1, { 0.666667, 0, 0.666667, 0.666667 }, { 0, 0.00365, 0, 0 } },
    };
    Engine e;
    for (const Case& c : cases)
    {
        e.set (P::pan, c.pan);
        e.set (P::width, c.width);
        e.set (P::pan_delay, c.delay);
        std::vector<float> ol, orr;
        e.run (e.silence (0.05), e.silence (0.05), ol, orr);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR (e.engine->getSmoother (P::pan, k).target, c.g[k], 1e-5) << c.pan << " " << c.width << " g" << k;
            EXPECT_NEAR (e.engine->getSmoother (P::pan, 4 + k).target, c.d[k], 1e-8) << c.pan << " " << c.width << " d" << k;
        }
    }
}

namespace
{
// Dry only, straight panning, so the output shows the input stage.
void dryOnly (Engine& e)
{
    e.set (P::wet_on_off, 0);
    e.set (P::pan, 0);
    e.set (P::width, 100);
    e.set (P::pan_delay, 0);
}
}

TEST (AudioFXEngine, MidSideMatrixWithLeftOnlyAndRightOnlyInput)
{
    for (float ms : { 0.0f, 50.0f, 100.0f, 150.0f, 200.0f })
    {
        const double mid = std::min (100.0, 200.0 - ms) * 0.005, side = std::min (100.0, (double) ms) * 0.005;
        for (int side01 = 0; side01 < 2; ++side01)
        {
            Engine e;
            dryOnly (e);
            e.set (P::MS, ms);
            const size_t n = 22050;
            std::vector<float> one (n, 0.5f), zero (n, 0.0f), l, r;
            e.run (side01 == 0 ? one : zero, side01 == 0 ? zero : one, l, r);
            const double same = 0.5 * (mid + side), cross = 0.5 * (mid - side);
            EXPECT_NEAR (side01 == 0 ? l.back() : r.back(), same, 1e-5) << ms;
            EXPECT_NEAR (side01 == 0 ? r.back() : l.back(), cross, 1e-5) << ms;
        }
    }
}

TEST (AudioFXEngine, DelayPanningTimeAndLevelDifference)
{
    for (double rate : { 44100.0, 96000.0 })
        for (float pan : { 0.5f, -0.8f })
        {
            Engine e (2, rate);
            e.set (P::wet_on_off, 0);
            e.set (P::pan, pan);
            e.set (P::width, 0);
            e.set (P::pan_delay, 1);
            std::mt19937 random (5);
            std::normal_distribution<float> noise (0.0f, 0.2f);
            std::vector<float> x ((size_t) rate), l, r;
            // Noise kept below 2 kHz, where the interpolation of the fractional delays is flat.
            const float a = (float) std::exp (-2.0 * pi * 2000.0 / rate);
            float s1 = 0, s2 = 0, s3 = 0, s4 = 0;
            for (auto& v : x)
            {
                s1 = noise (random) * (1 - a) + a * s1; s2 = s1 * (1 - a) + a * s2;
                s3 = s2 * (1 - a) + a * s3; s4 = s3 * (1 - a) + a * s4;
                v = s4;
            }
            e.run (x, x, l, r);
            // Worked out by hand: pan 0.5 places both inputs at p = 0.5 sqrt (0.5) = 0.353553, so the
            // left paths have the unscaled gain 1 - p = 0.646447 (-3.789 dB, 0.2766 ms late); pan
            // -0.8 gives p = -0.715542 and the right paths 1 + p = 0.284458 (10.920 dB, 0.7971 ms).
            const double expectedLag = (pan > 0 ? 0.000276622 : -0.000797133) * rate; // left later for a right pan
            const double expectedDb = pan > 0 ? -3.789347 : 10.919629;
            const size_t from = (size_t) (0.2 * rate), to = l.size() - 400;
            double best = -1e300; int bestLag = 0;
            std::vector<double> xc (801);
            for (int lag = -400; lag <= 400; ++lag)
            {
                double s = 0;
                for (size_t i = from; i < to; ++i)
                    s += (double) l[i + (size_t) (lag + 400) - 400] * r[i];
                xc[(size_t) (lag + 400)] = s;
                if (s > best) { best = s; bestLag = lag; }
            }
            const double ym = xc[(size_t) (bestLag + 399)], y0 = xc[(size_t) (bestLag + 400)], yp = xc[(size_t) (bestLag + 401)];
            const double lag = bestLag + 0.5 * (ym - yp) / (ym - 2 * y0 + yp);
            EXPECT_NEAR (lag, expectedLag, 0.35) << rate << " " << pan;
            double el = 0, er = 0;
            for (size_t i = from; i < to; ++i) { el += (double) l[i] * l[i]; er += (double) r[i] * r[i]; }
            EXPECT_NEAR (10.0 * std::log10 (el / er), expectedDb, 0.1) << rate << " " << pan;
        }
}

TEST (AudioFXEngine, Feedback99StaysBoundedFor30Seconds)
{
    Engine e (2, 48000.0);
    e.set (P::feedback, 99);
    e.set (P::size, 50);
    e.set (P::LFO_on_off, 1);
    e.set (P::LFO_amount, 100);
    e.set (P::LFO_frequency, 0.1f);
    for (int i : { P::bass, P::body, P::presence, P::brilliance })
        e.set (i, 100);
    e.set (P::wet_gain, 12);
    std::mt19937 random (9);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> x (48000 * 5), l, r;
    float worst = 0.0f;
    for (int chunk = 0; chunk < 6; ++chunk)
    {
        for (auto& v : x)
            v = chunk < 2 ? noise (random) : 0.0f;
        e.run (x, x, l, r);
        ASSERT_TRUE (allFinite (l) && allFinite (r));
        worst = std::max ({ worst, peak (l), peak (r) });
    }
    EXPECT_LT (worst, 1000.0f);
    // The echoes die away once the input stops.
    EXPECT_LT (peak (l, l.size() - 4800), worst * 0.5f);
}

TEST (AudioFXEngine, MonoInput)
{
    Engine e (1);
    e.set (P::tilt, 6);
    std::vector<float> x = sine (500, 44100, 22050), l, r;
    e.run (x, x, l, r);
    EXPECT_TRUE (allFinite (l) && allFinite (r));
    EXPECT_EQ (e.engine->getPeak (Peak::inputLeft), e.engine->getPeak (Peak::inputRight));
    EXPECT_NEAR (e.engine->getSmoother (P::tilt, 0).target, 1.0f, 1e-6);
    EXPECT_NEAR (e.engine->getSmoother (P::tilt, 1).target, 1.0f, 1e-6);
    EXPECT_GT (peak (l, 11025), 0.1f);
    EXPECT_GT (peak (r, 11025), 0.1f);
}

TEST (AudioFXEngine, TiltFollowsAStereoLayoutSetAfterConstruction)
{
    // The table's tilt is mapped at construction, before the host has said the input is stereo.
    Engine e;
    e.set (P::tilt, 6);
    std::vector<float> x (4410, 0.0f), l, r;
    e.run (x, x, l, r);
    EXPECT_NEAR (e.engine->getSmoother (P::tilt, 0).target, std::pow (10.0f, -0.3f), 1e-5);
    EXPECT_NEAR (e.engine->getSmoother (P::tilt, 1).target, std::pow (10.0f, 0.3f), 1e-5);
}

TEST (AudioFXEngine, EveryParameterSweptAndJumpedStaysFinite)
{
    for (int blockSize : { 1, 37, 512 })
    {
        Engine e;
        std::mt19937 random (1);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        auto* processor = &e.processor;
        std::vector<float> x ((size_t) blockSize), l, r;
        for (int index = 0; index < 24; ++index)
        {
            auto* p = processor->getParameterObject (index);
            const int steps = blockSize == 1 ? 200 : 40;
            for (int s = 0; s <= steps; ++s)
            {
                p->setValue ((float) s / (float) steps);
                for (auto& v : x) v = noise (random);
                e.run (x, x, l, r, blockSize);
                ASSERT_TRUE (allFinite (l) && allFinite (r)) << index << " sweep " << s;
            }
            for (float jump : { 0.0f, 1.0f, 0.5f, 1.0f, 0.0f, 1.0f })
            {
                p->setValue (jump);
                for (int b = 0; b < 4; ++b)
                {
                    for (auto& v : x) v = noise (random);
                    e.run (x, x, l, r, blockSize);
                    ASSERT_TRUE (allFinite (l) && allFinite (r)) << index << " jump " << jump;
                }
            }
            p->setValue (p->getDefaultValue());
        }
    }
}

TEST (AudioFXEngine, NonFiniteInputDoesNotPoisonTheEngine)
{
    Engine e;
    e.set (P::feedback, 80);
    const auto x = sine (1000, 44100, 44100);
    std::vector<float> l, r;
    e.run (x, x, l, r);
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f })
    {
        auto y = x;
        y[1000] = bad;
        y[1001] = -bad;
        e.run (y, y, l, r);
        // Finite within the block that carried it (an overflowing block is dropped), and ever after.
        for (size_t i = 512; i < l.size(); ++i)
            ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << bad << " at " << i;
        e.run (x, x, l, r);
        EXPECT_TRUE (allFinite (l) && allFinite (r));
        EXPECT_GT (peak (l, 22050), 0.2f) << bad;
    }
}

TEST (AudioFXEngine, PeaksMeasureMagnitude)
{
    Engine e;
    e.engine->takePeak (0);
    std::vector<float> neg (4410, -0.5f), l, r;
    e.run (neg, neg, l, r);
    EXPECT_NEAR (e.engine->takePeak (Peak::inputLeft), 0.5f, 1e-4);
    EXPECT_NEAR (e.engine->takePeak (Peak::inputRight), 0.5f, 1e-4);
    EXPECT_GT (e.engine->takePeak (Peak::outputLeft), 0.1f);
    EXPECT_EQ (e.engine->takePeak (Peak::outputLeft), 0.0f);
}

TEST (AudioFXEngine, ColourFiltersFollowTheSampleRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // Body set before the host's rate arrives; presence at its default of -30 % (-5.4 dB).
        Engine e (2, 44100.0);
        e.set (P::body, 100);
        std::vector<float> l, r;
        e.run (e.silence (0.01), e.silence (0.01), l, r);
        e.prepare (rate);
        e.run (e.silence (0.01), e.silence (0.01), l, r);
        for (int side = 0; side < 2; ++side)
        {
            ParametricEQBand body = e.engine->getBodyBand (0, side);
            ParametricEQBand presence = e.engine->getPresenceBand (0, side);
            body.reset();
            presence.reset();
            auto gainAt = [rate] (ParametricEQBand band, double f)
            {
                band.reset();
                const int n = (int) rate / 4;
                auto x = sine (f, rate, 2 * n);
                std::vector<float> y (x.size());
                band.renderBlock (x.data(), y.data(), (int) x.size());
                return toDb (goertzelAmplitude (y.data() + n, n, f, rate) / goertzelAmplitude (x.data() + n, n, f, rate));
            };
            EXPECT_NEAR (gainAt (body, 400), 18.0, 0.1) << rate;
            EXPECT_LT (gainAt (body, 360), gainAt (body, 400)) << rate;
            EXPECT_LT (gainAt (body, 440), gainAt (body, 400)) << rate;
            EXPECT_NEAR (gainAt (presence, 3000), -5.4, 0.1) << rate;
            EXPECT_GT (gainAt (presence, 2700), gainAt (presence, 3000)) << rate;
            EXPECT_GT (gainAt (presence, 3300), gainAt (presence, 3000)) << rate;
        }
        // The default brilliance high cut stays at 3017 Hz too: its closed form at the new rate.
        ShelvingFilter shelf = e.engine->getBrillianceShelf (1, 0);
        shelf.reset();
        const int n = (int) rate / 4;
        auto x = sine (3017, rate, 2 * n);
        std::vector<float> y (x.size());
        shelf.renderBlock (x.data(), y.data(), (int) x.size());
        EXPECT_NEAR (toDb (goertzelAmplitude (y.data() + n, n, 3017, rate) / 0.5), toDb (shelfMagnitude (3017, -60, 0, 1, 3017, rate)), 0.05);
    }
}

namespace
{
// Runs a 1 kHz sine, calls change() at `at` seconds, and answers the worst click residual after the
// change relative to the steady signal's residual floor and level.
double clickAround (Engine& e, double at, double seconds, const std::function<void()>& change, std::vector<float>* keep = nullptr)
{
    const double w = 2.0 * pi * 1000.0 / e.sampleRate;
    const auto x = sine (1000.0, e.sampleRate, (int) (seconds * e.sampleRate));
    std::vector<float> l, r, head (x.begin(), x.begin() + (long) (at * e.sampleRate)), tail (x.begin() + (long) head.size(), x.end());
    std::vector<float> hl, hr;
    e.run (head, head, hl, hr);
    change();
    e.run (tail, tail, l, r);
    const double level = 0.5; // the input sine's amplitude
    std::vector<float> all = hl;
    all.insert (all.end(), l.begin(), l.end());
    if (keep) *keep = all;
    return clickResidual (all, w, hl.size() - 2, all.size()) / level;
}
}

TEST (AudioFXEngine, ChainCrossfadesMuteAndResetDoNotClick)
{
    const double limit = 4e-3; // a clearing delay path would give well over 0.1
    {
        Engine e;
        e.set (P::LFO_amount, 20);
        e.set (P::LFO_frequency, 1);
        EXPECT_LT (clickAround (e, 0.3, 0.8, [&] { e.set (P::size, 40); }), limit) << "size change";
        EXPECT_LT (clickAround (e, 0.3, 0.8, [&] { e.set (P::LFO_on_off, 1); }), limit) << "LFO on";
        EXPECT_LT (clickAround (e, 0.3, 0.8, [&] { e.set (P::LFO_on_off, 0); }), limit) << "LFO off";
    }

    {
        Engine e;
        e.set (P::feedback, 50);
        EXPECT_LT (clickAround (e, 0.4, 0.8, [&] { e.processor.mute (true); }), limit) << "mute";
        EXPECT_LT (clickAround (e, 0.2, 0.6, [&] { e.processor.mute (false); }), limit) << "unmute";
        EXPECT_LT (clickAround (e, 0.4, 0.8, [&] { e.engine->resetRequested.store (true); }), limit) << "reset";
    }
}

TEST (AudioFXEngine, ChainThatTakesOverSoundsWithTheRecentPast)
{
    // Noise for longer than the delay lines hold, then silence for longer than any delay: the
    // chain that takes over at the switch must sound with that silence, as the current chain
    // would, not with older noise. Both chains take their turn, the second with a deep LFO whose
    // delays reach furthest back.
    Engine e;
    e.set (P::dry_on_off, 0);
    e.set (P::LFO_amount, 100);
    e.set (P::LFO_frequency, 0.5f);
    std::mt19937 random (4);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    const std::function<void()> switches[] = { [&] { e.set (P::size, 45); }, [&] { e.set (P::LFO_on_off, 1); } };
    for (const auto& change : switches)
    {
        std::vector<float> x ((size_t) (1.8 * e.sampleRate)), l, r;
        for (auto& v : x)
            v = noise (random);
        e.run (x, x, l, r);
        ASSERT_GT (peak (l), 0.05f);
        e.run (e.silence (0.3), e.silence (0.3), l, r);
        change();
        e.run (e.silence (0.25), e.silence (0.25), l, r);
        EXPECT_LT (std::max (peak (l), peak (r)), 1.0e-4f);
    }
}

TEST (AudioFXEngine, SizeChangeCrossfadesOverPointTwoSeconds)
{
    Engine e;
    e.set (P::Colour_on_off, 0);
    std::vector<float> l, r;
    e.run (e.silence (0.3), e.silence (0.3), l, r);
    EXPECT_EQ (e.engine->getCurrentChain(), 0);
    e.set (P::size, 40);
    e.run (e.silence (0.1), e.silence (0.1), l, r);
    EXPECT_EQ (e.engine->getCurrentChain(), 1);
    EXPECT_TRUE (e.engine->isCrossfading());
    // A second change during the fade waits for it to end.
    e.set (P::size, 20);
    e.run (e.silence (0.05), e.silence (0.05), l, r);
    EXPECT_EQ (e.engine->getCurrentChain(), 1);
    e.run (e.silence (0.1), e.silence (0.1), l, r);
    EXPECT_EQ (e.engine->getCurrentChain(), 0);
    // LFO settings do not switch while the LFO is off.
    e.run (e.silence (0.3), e.silence (0.3), l, r);
    e.set (P::LFO_frequency, 7);
    e.run (e.silence (0.05), e.silence (0.05), l, r);
    EXPECT_FALSE (e.engine->isCrossfading());
    EXPECT_EQ (e.engine->getLfoDisplacement (0), 0.0f);
}

TEST (AudioFXEngine, ImpulseComesBackAfterSizePlusOneSample)
{
    Engine e;
    e.set (P::Colour_on_off, 0);
    e.set (P::dry_on_off, 0);
    e.set (P::wet_gain, 0);
    std::vector<float> l, r;
    e.run (e.silence (0.3), e.silence (0.3), l, r);
    std::vector<float> x = e.silence (0.1), zero = e.silence (0.1);
    x[0] = 1.0f;
    e.run (x, zero, l, r);
    size_t at = 0;
    for (size_t i = 0; i < l.size(); ++i)
        if (std::fabs (l[i]) > std::fabs (l[at])) at = i;
    EXPECT_EQ (at, (size_t) std::lround (0.03 * 44100) + 1);
    EXPECT_GT (std::fabs (l[at]), 0.9f);
    EXPECT_LT (peak (r), 1e-3f);
}
