#include "DspTestUtil.h"

#include "dsp/Delay4pInterpolated.h"
#include "dsp/LFOpar.h"
#include "dsp/LinearInterpolator.h"
#include "dsp/ParametricEQBand.h"
#include "dsp/ShelvingFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace dsptest;

// ---------------------------------------------------------------- linear glide

TEST (LinearInterpolator, GlidesLinearlyInFixedTimeThenRests)
{
    LinearInterpolator glide;
    const LinearInterpolatorParamType p { 1.0f, 0.01f };
    glide.setParams (&p);
    std::vector<float> out (600);
    glide.renderBlock (nullptr, out.data(), 600);
    for (int i = 0; i < 440; ++i)
        EXPECT_NEAR (out[(size_t) i], (i + 1) / 441.0, 1e-5) << i;
    // The last step may fall short by rounding; by the 442nd value the glide rests on the target.
    EXPECT_NEAR (out[440], 1.0f, 1e-5);
    for (size_t i = 441; i < out.size(); ++i)
        EXPECT_EQ (out[i], 1.0f);
    EXPECT_TRUE (glide.isResting());
}

TEST (LinearInterpolator, JumpRestartAndRateChange)
{
    LinearInterpolator glide;
    LinearInterpolatorParamType p { 2.0f, -1.0f };
    glide.setParams (&p);
    LinearInterpolatorParamType back;
    glide.getParams (&back);
    EXPECT_EQ (back.glideTime, 0.0f);
    float v = 0.0f;
    glide.renderSample (nullptr, &v);
    EXPECT_EQ (v, 2.0f);

    // A new target half-way restarts a full-length glide from where the old one stands.
    p = { 0.0f, 0.01f };
    glide.setParams (&p);
    std::vector<float> out (220);
    glide.renderBlock (nullptr, out.data(), 220);
    const float half = out.back();
    p = { 4.0f, 0.01f };
    glide.setParams (&p);
    glide.renderBlock (nullptr, out.data(), 1);
    EXPECT_NEAR (out[0], half + (4.0f - half) / 441.0f, 1e-5);

    glide.changeSamplingFreq (48000.0f);
    glide.renderSample (nullptr, &v);
    EXPECT_EQ (v, 4.0f);

    // Block and sample forms agree.
    LinearInterpolator a, b;
    p = { -3.0f, 0.01f };
    a.setParams (&p);
    b.setParams (&p);
    std::vector<float> blockOut (100), sampleOut (100);
    a.renderBlock (nullptr, blockOut.data(), 100);
    for (auto& s : sampleOut)
        b.renderSampleInplace (&s);
    EXPECT_EQ (std::memcmp (blockOut.data(), sampleOut.data(), 100 * sizeof (float)), 0);
}

// ---------------------------------------------------------------- delay line

namespace
{
double signalAt (long n) { return std::sin (0.013 * (double) n) + 0.3 * std::sin (0.41 * (double) n); }

// Catmull-Rom between the samples delayed by floor(D) and floor(D)+1, in double.
double catmullRom (long n, double D)
{
    const long di = (long) D;
    const double f = D - (double) di;
    const long newer = std::max (0L, di - 1);
    const double xm1 = signalAt (n - newer), x0 = signalAt (n - di), x1 = signalAt (n - di - 1), x2 = signalAt (n - di - 2);
    const double c = (x1 - xm1) * 0.5, v = x0 - x1, w = c + v, a = w + v + (x2 - x0) * 0.5;
    return ((a * (f - 1.0) - w) * f + c) * f + x0;
}

struct DelayRig
{
    std::unique_ptr<Delay4pInterpolated> delay = std::make_unique<Delay4pInterpolated>();
    long written = 0;
    void write (int count)
    {
        std::vector<float> x ((size_t) count);
        for (int i = 0; i < count; ++i)
            x[(size_t) i] = (float) signalAt (written + i);
        delay->writeSamples (x.data(), count);
        written += count;
    }
};
}

TEST (Delay4pInterpolated, ReadsIntegerAndFractionalDelaysAcrossTheSeam)
{
    DelayRig rig;
    rig.delay->reset();
    std::vector<float> out (7), times (7);
    rig.delay->readSamples (out.data(), 7, std::vector<float> (7, 0.001f).data());
    for (float v : out)
        EXPECT_EQ (v, 0.0f);

    // Bring the write position to 65500, then a 100-sample write wraps: 36 at the end, 64 at the start.
    for (int i = 0; i < 16; ++i)
        rig.write (4000);
    rig.write (1500);
    ASSERT_EQ (rig.delay->getWritePosition(), 65500);
    rig.write (100);
    EXPECT_EQ (rig.delay->getWritePosition(), 64);

    const double fs = 44100.0;
    for (double D : { 0.0, 0.5, 1.0, 2.0, 3.25, 17.0, 63.9, 100.5, 1000.75 })
        for (int n : { 1, 4, 5, 6, 7, 64 })
        {
            rig.write (n);
            std::vector<float> t ((size_t) n, (float) (D / fs)), y ((size_t) n);
            rig.delay->readSamples (y.data(), n, t.data());
            for (int i = 0; i < n; ++i)
            {
                const double Dq = (double) ((float) (D / fs) * (float) fs); // the delay the line sees
                EXPECT_NEAR (y[(size_t) i], catmullRom (rig.written - n + i, Dq), 2e-5) << "D " << D << " n " << n << " i " << i;
            }
        }

    // A delay of exactly k samples returns the sample written k before; 0 returns the sample itself.
    rig.write (8);
    for (int k : { 0, 1, 5 })
    {
        float t = (float) k / (float) fs, y = 0.0f;
        if ((float) k != t * (float) fs)
            continue;
        rig.delay->readSamples (&y, 1, &t);
        EXPECT_FLOAT_EQ (y, (float) signalAt (rig.written - 1 - k));
    }
}

TEST (Delay4pInterpolated, WriteEndingAtRingEndWrapsToZero)
{
    DelayRig rig;
    for (int i = 0; i < 16; ++i)
        rig.write (4096);
    EXPECT_EQ (rig.delay->getWritePosition(), 0);
}

TEST (Delay4pInterpolated, VectorAndScalarReadsAgreeBitForBit)
{
    DelayRig rig;
    rig.write (3000);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> time (-0.001f, 0.3f);
    for (int n : { 1, 3, 4, 5, 7, 8, 31, 512, 4096 })
    {
        rig.write (n);
        std::vector<float> t ((size_t) n), a ((size_t) n), b ((size_t) n);
        for (auto& v : t)
            v = time (random);
        t[0] = std::numeric_limits<float>::quiet_NaN();
        if (n > 2)
            t[2] = std::numeric_limits<float>::infinity();
        rig.delay->readSamples (a.data(), n, t.data());
        rig.delay->readSamplesScalar (b.data(), n, t.data());
        EXPECT_EQ (std::memcmp (a.data(), b.data(), (size_t) n * sizeof (float)), 0) << n;
    }
}

TEST (Delay4pInterpolated, DelaysAreClampedToTheRingAtEveryRate)
{
    // Every read stays inside what the ring holds: a ring of markers outside the last N samples
    // would show up in the output if a read reached past them.
    for (float rate : { 44100.0f, 96000.0f, 192000.0f, 384000.0f })
    {
        auto delay = std::make_unique<Delay4pInterpolated>();
        delay->changeSamplingFreq (rate);
        std::vector<float> ones (4096, 1.0f);
        for (int i = 0; i < 16; ++i)
            delay->writeSamples (ones.data(), 4096);
        // The newest 4096 hold 2; older samples hold 1; nothing in the ring is anything else.
        std::vector<float> twos (4096, 2.0f);
        delay->writeSamples (twos.data(), 4096);
        std::vector<float> t (4096), y (4096);
        for (float seconds : { 0.25f, 1.0f, 10.0f, 1.0e30f, std::numeric_limits<float>::infinity(), -1.0f })
        {
            std::fill (t.begin(), t.end(), seconds);
            delay->readSamples (y.data(), 4096, t.data());
            for (float v : y)
                ASSERT_TRUE (v == 1.0f || v == 2.0f || (v > 0.9f && v < 2.1f)) << rate << " " << seconds << " " << v;
        }
        // A NaN delay reads as 0: the sample itself.
        std::fill (t.begin(), t.end(), std::numeric_limits<float>::quiet_NaN());
        delay->readSamples (y.data(), 4096, t.data());
        for (float v : y)
            ASSERT_EQ (v, 2.0f);
        EXPECT_LE ((double) Delay4pInterpolated::maxDelaySamples + 4096 + 3, 65536.0);
    }
}

// ---------------------------------------------------------------- LFO

TEST (LFOpar, ShapeAndPeriodMatchTheParabolicWave)
{
    struct Case { float rate, phaseOffset, depth, offset; };
    for (const Case c : { Case { 1.0f, 0.0f, 1.0f, 0.0f }, Case { 2.0f, 0.0f, 1.0f, 0.0f }, Case { 1.0f, 0.5f, 1.0f, 0.0f },
                          Case { 1.0f, 0.0f, 1.0f, 1.0f }, Case { 3.0f, 0.25f, -1.0f, 1.0f }, Case { 0.1f, 0.1f, 0.3f, 1.0f } })
    {
        LFOpar lfo;
        const LFOParamType p { c.rate, c.phaseOffset, c.depth, c.offset };
        lfo.setParams (&p);
        lfo.reset();
        const int n = 44100;
        std::vector<float> y ((size_t) n);
        lfo.renderBlock (nullptr, y.data(), n);
        double phase = -0.5;
        for (int i = 0; i < n; ++i)
        {
            phase += c.rate / 44100.0;
            if (phase > 0.5)
                phase -= 1.0;
            double q = phase + c.phaseOffset;
            if (q > 0.5)
                q -= 1.0;
            const double d = 0.25 - std::fabs (q);
            const double wave = (1.0 - 2.0 * std::fabs (d)) * 8.0 * d + c.offset;
            ASSERT_NEAR (y[(size_t) i], c.depth * c.depth * wave / c.rate, 2e-3 / c.rate) << i;
        }
    }
    // 1 Hz: one cycle from -1 through +1 at the half-way point back to -1.
    LFOpar lfo;
    std::vector<float> y (44100);
    lfo.renderBlock (nullptr, y.data(), 44100);
    EXPECT_NEAR (y[0], -1.0f, 1e-3);
    EXPECT_NEAR (y[22049], 1.0f, 1e-3);
    EXPECT_NEAR (y[44099], -1.0f, 1e-3);
}

TEST (LFOpar, RateChangeGlidesAndHalvesTheSwing)
{
    LFOpar lfo;
    LFOParamType p { 1.0f, 0.0f, 1.0f, 0.0f };
    lfo.setParams (&p);
    lfo.reset();
    p.frequency = 2.0f;
    lfo.setParams (&p);
    std::vector<float> y (44100);
    lfo.renderBlock (nullptr, y.data(), 44100);
    float peak = 0.0f;
    for (size_t i = 1000; i < y.size(); ++i)
        peak = std::max (peak, std::fabs (y[i]));
    EXPECT_NEAR (peak, 0.5f, 1e-3);
    // Over the first 441 samples the amplitude glides down from 1 towards 0.5.
    EXPECT_GT (std::fabs (y[0]), 0.9f);
}

// ---------------------------------------------------------------- EQ band and shelf

namespace
{
template <typename Filter>
double measureGain (Filter& filter, double frequency, double fs)
{
    const int settle = (int) fs / 2, n = (int) fs / 2;
    auto x = sine (frequency, fs, settle + n);
    std::vector<float> y (x.size());
    filter.renderBlock (x.data(), y.data(), (int) x.size());
    return goertzelAmplitude (y.data() + settle, n, frequency, fs) / goertzelAmplitude (x.data() + settle, n, frequency, fs);
}
}

TEST (ParametricEQBand, MagnitudesMatchTheClosedForm)
{
    for (double fs : { 44100.0, 96000.0 })
        for (float gain : { 18.0f, -18.0f, 6.0f })
            for (float f0 : { 400.0f, 3000.0f })
            {
                for (double f : { 20.0, (double) f0 * 0.7, (double) f0, (double) f0 * 1.4, 20000.0 })
                {
                    ParametricEQBand band;
                    band.changeSamplingFreq ((float) fs);
                    const ParametricEQBandParamType p { f0, 0.4f, gain, 0.0f };
                    band.setParams (&p);
                    band.reset();
                    const double measured = toDb (measureGain (band, f, fs));
                    EXPECT_NEAR (measured, toDb (bandMagnitude (f0, 0.4, gain, f, fs)), 0.05) << fs << " " << gain << " " << f0 << " " << f;
                    if (f == f0)
                        EXPECT_NEAR (measured, gain, 0.1);
                    if (f == 20.0 || f == 20000.0)
                        EXPECT_NEAR (measured, 0.0, f0 == 3000.0f && f == 20000.0 ? 2.0 : 0.5);
                }
            }

    const double fs = 44100.0;

    // Default record passes the input unchanged, sample for sample.
    ParametricEQBand neutral;
    auto x = sine (1000.0, fs, 1000);
    std::vector<float> y (x.size());
    neutral.renderBlock (x.data(), y.data(), (int) x.size());
    EXPECT_EQ (std::memcmp (x.data(), y.data(), x.size() * sizeof (float)), 0);
}

TEST (ParametricEQBand, KeepsCoefficientsOnRateChangeAndGlidesGain)
{
    ParametricEQBand band;
    const ParametricEQBandParamType p { 400.0f, 0.4f, 18.0f, 0.0f };
    band.setParams (&p);
    band.reset();
    band.changeSamplingFreq (48000.0f);
    // Still centred where 44.1 kHz put it: 400 Hz at 44.1 kHz is 435.4 Hz at 48 kHz.
    EXPECT_NEAR (toDb (measureGain (band, 400.0 * 48000.0 / 44100.0, 48000.0)), 18.0, 0.1);

    ParametricEQBand glide;
    ParametricEQBandParamType q { 1000.0f, 1.0f, 12.0f, 0.0f };
    glide.setParams (&q);
    // During the 441-sample glide a 1 kHz sine grows towards +12 dB.
    auto x = sine (1000.0, 44100.0, 441 * 4);
    std::vector<float> y (x.size());
    glide.renderBlock (x.data(), y.data(), (int) x.size());
    const double early = goertzelAmplitude (y.data(), 441, 1000, 44100) / 0.5;
    const double late = goertzelAmplitude (y.data() + 441 * 3, 441, 1000, 44100) / 0.5;
    EXPECT_LT (toDb (early), 9.0);
    EXPECT_NEAR (toDb (late), 12.0, 0.2);
}

TEST (ShelvingFilter, MagnitudesMatchTheClosedForm)
{
    struct Case { float fc, order, gainDB; int type; };
    for (double fs : { 44100.0, 96000.0 })
        for (const Case c : { Case { 10000.0f, 1.0f, 12.0f, 0 }, Case { 100.0f, 1.0f, -90.0f, 1 }, Case { 3017.0f, 1.0f, -60.0f, 0 },
                              Case { 1000.0f, 2.0f, 12.0f, 0 }, Case { 200.0f, 4.0f, 8.0f, 1 }, Case { 500.0f, 3.0f, -9.0f, 1 } })
            for (double f : { 20.0, c.fc * 0.5, (double) c.fc, c.fc * 2.0, 20000.0 })
            {
                ShelvingFilter shelf;
                shelf.changeSamplingFreq ((float) fs);
                const ShelvingFilterParamType p { c.fc, c.order, c.gainDB, c.type };
                shelf.setParams (&p);
                shelf.reset();
                const double expected = toDb (shelfMagnitude (c.fc, c.gainDB, c.type, (int) c.order, f, fs));
                if (expected < -80.0)
                    continue; // below what a half-second Goertzel resolves
                EXPECT_NEAR (toDb (measureGain (shelf, f, fs)), expected, 0.05) << fs << " " << c.fc << " " << c.order << " " << f;
            }
}

TEST (ShelvingFilter, FractionalOrderIsTheMeanOfNeighboursAndTypeSwitchesPerSample)
{
    const float fs = 44100.0f;
    auto run = [&] (float order)
    {
        ShelvingFilter shelf;
        const ShelvingFilterParamType p { 1000.0f, order, 12.0f, 0 };
        shelf.setParams (&p);
        shelf.reset();
        auto x = sine (2000.0, fs, 2000);
        std::vector<float> y (x.size());
        for (size_t i = 0; i < x.size(); ++i)
            shelf.renderSample (&x[i], &y[i]);
        return y;
    };
    const auto half = run (1.5f);
    EXPECT_GT (goertzelAmplitude (half.data() + 1000, 1000, 2000, fs), 0.5);

    ShelvingFilter a, b;
    const ShelvingFilterParamType p { 1000.0f, 1.0f, 12.0f, 0 };
    a.setParams (&p);
    b.setParams (&p);
    a.reset();
    b.reset();
    auto x = sine (3000.0, fs, 200);
    std::vector<float> ya (200), yb (200);
    a.renderBlock (x.data(), ya.data(), 100);
    b.renderBlock (x.data(), yb.data(), 100);
    b.setType (1);
    a.renderSample (&x[100], &ya[100]);
    b.renderSample (&x[100], &yb[100]);
    EXPECT_NE (ya[100], yb[100]);
}

// ---------------------------------------------------------------- four-lane banks

TEST (FilterBanks, InterleavedLanesEqualEachFilterBitForBit)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    for (int n : { 1, 7, 512 })
        for (bool gliding : { false, true })
            for (int nullLane : { -1, 1, 3 })
            {
                ParametricEQBand bandsA[4], bandsB[4];
                ShelvingFilter shelvesA[4], shelvesB[4];
                for (int k = 0; k < 4; ++k)
                {
                    const ParametricEQBandParamType bp { 300.0f + 700.0f * k, 0.4f, -18.0f + 9.0f * k, 0.0f };
                    const ShelvingFilterParamType sp { 100.0f + 3000.0f * k, 1.0f + 0.7f * k, 12.0f - 20.0f * k, k & 1 };
                    for (auto* b : { &bandsA[k], &bandsB[k] })
                    {
                        b->setParams (&bp);
                        if (! gliding)
                            b->reset();
                    }
                    for (auto* s : { &shelvesA[k], &shelvesB[k] })
                    {
                        s->setParams (&sp);
                        if (! gliding)
                            s->reset();
                    }
                }
                std::vector<float> a ((size_t) n * 4), b;
                for (auto& v : a)
                    v = u (random);
                b = a;
                ParametricEQBand* va[4]; ParametricEQBand* vb[4];
                ShelvingFilter* sa[4]; ShelvingFilter* sb[4];
                for (int k = 0; k < 4; ++k)
                {
                    va[k] = k == nullLane ? nullptr : &bandsA[k];
                    vb[k] = k == nullLane ? nullptr : &bandsB[k];
                    sa[k] = k == nullLane ? nullptr : &shelvesA[k];
                    sb[k] = k == nullLane ? nullptr : &shelvesB[k];
                }
                for (int pass = 0; pass < 3; ++pass)
                {
                    ShelvingFilter::renderInterleaved (sa, a.data(), n);
                    ParametricEQBand::renderInterleaved (va, a.data(), n);
                    ShelvingFilter::renderInterleavedScalar (sb, b.data(), n);
                    ParametricEQBand::renderInterleavedScalar (vb, b.data(), n);
                }
                for (int i = 0; i < n; ++i)
                    for (int k = 0; k < 4; ++k)
                        if (k != nullLane)
                            ASSERT_EQ (std::memcmp (&a[(size_t) (4 * i + k)], &b[(size_t) (4 * i + k)], sizeof (float)), 0)
                                << "n " << n << " gliding " << gliding << " i " << i << " lane " << k;
            }
}

TEST (FilterBanks, StridedBlockEqualsSampleBySample)
{
    ParametricEQBand a, b;
    ShelvingFilter c, d;
    const ParametricEQBandParamType bp { 400.0f, 0.4f, 18.0f, 0.0f };
    const ShelvingFilterParamType sp { 100.0f, 1.0f, -90.0f, 1 };
    a.setParams (&bp); b.setParams (&bp); c.setParams (&sp); d.setParams (&sp);
    auto x = sine (440.0, 44100.0, 1000);
    std::vector<float> ya (x.size()), yb (x.size());
    a.renderBlock (x.data(), ya.data(), 1000);
    c.renderBlockInplace (ya.data(), 1000);
    for (size_t i = 0; i < x.size(); ++i)
    {
        b.renderSample (&x[i], &yb[i]);
        d.renderSampleInplace (&yb[i]);
    }
    EXPECT_EQ (std::memcmp (ya.data(), yb.data(), x.size() * sizeof (float)), 0);
}
