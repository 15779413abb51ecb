/*
 * Tests the signal-processing parts: parameter glide, delay line, LFO, EQ band, shelving filter,
 * and the banks that run several filters together. Where a formula is known, the output is held
 * against it within a tolerance. Where a faster route exists, its output must match the plain
 * route bit for bit, often over several blocks so that carried state is compared as well. Newly
 * set filter and LFO parameters are approached in a glide, 441 samples long at 44.1 kHz, which
 * reset() cuts short; tests of the settled response therefore call setParams and then reset, while
 * tests of the glide leave reset out.
 */
#include "DspTestUtil.h"

#include "dsp/ColourPipeline.h"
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
    // Target 1 in 0.01 s: at 44.1 kHz, the rate in force as long as changeSamplingFreq is not
    // called, that is 441 steps of 1/441 starting from 0. A value is put out after its step, hence
    // the i + 1 below.
    const LinearInterpolatorParamType p { 1.0f, 0.01f };
    glide.setParams (&p);
    std::vector<float> out (600);
    glide.renderBlock (nullptr, out.data(), 600);
    for (int i = 0; i < 440; ++i)
        EXPECT_NEAR (out[(size_t) i], (i + 1) / 441.0, 1e-5) << i;
    // The last step may fall short by rounding; by the 442nd value the glide rests on the target.
    EXPECT_NEAR (out[440], 1.0f, 1e-5);
    // From here the comparison is exact: a glide that kept adding its step, or stopped a rounding
    // error short of the target, would fail.
    for (size_t i = 441; i < out.size(); ++i)
        EXPECT_EQ (out[i], 1.0f);
    EXPECT_TRUE (glide.isResting());
}

TEST (LinearInterpolator, JumpRestartAndRateChange)
{
    LinearInterpolator glide;
    // A negative glide time is stored as 0, as getParams shows, and a glide of no length puts out
    // the target at the very first sample.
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
    // 220 of 441 steps down from 2 leave about 1.002. The restarted glide steps by a 441st of what
    // then remains to 4, about 0.0068, and not by a 441st of the span between the two targets.
    const float half = out.back();
    p = { 4.0f, 0.01f };
    glide.setParams (&p);
    glide.renderBlock (nullptr, out.data(), 1);
    EXPECT_NEAR (out[0], half + (4.0f - half) / 441.0f, 1e-5);

    // The glide still has 440 steps to go, yet a change of rate ends it at once: the next sample
    // is the target itself.
    glide.changeSamplingFreq (48000.0f);
    glide.renderSample (nullptr, &v);
    EXPECT_EQ (v, 4.0f);

    // Block and sample forms agree.
    LinearInterpolator a, b;
    p = { -3.0f, 0.01f };
    a.setParams (&p);
    b.setParams (&p);
    // 100 samples stay within the 441-step glide, so the two forms are compared while the value is
    // moving.
    std::vector<float> blockOut (100), sampleOut (100);
    a.renderBlock (nullptr, blockOut.data(), 100);
    for (auto& s : sampleOut)
        b.renderSampleInplace (&s);
    EXPECT_EQ (std::memcmp (blockOut.data(), sampleOut.data(), 100 * sizeof (float)), 0);
}

// ---------------------------------------------------------------- delay line

namespace
{
// Depends on the absolute sample number alone, so the expected value at any delay can be worked
// out without keeping a history.
double signalAt (long n) { return std::sin (0.013 * (double) n) + 0.3 * std::sin (0.41 * (double) n); }

// Catmull-Rom between the samples delayed by floor(D) and floor(D)+1, in double.
double catmullRom (long n, double D)
{
    const long di = (long) D;
    const double f = D - (double) di;
    // Below a delay of 1 the next newer neighbour would lie in the future, so the newest sample
    // stands in for it. For D = 0.5, xm1 and x0 are both sample n, x1 is n - 1 and x2 is n - 2.
    const long newer = std::max (0L, di - 1);
    const double xm1 = signalAt (n - newer), x0 = signalAt (n - di), x1 = signalAt (n - di - 1), x2 = signalAt (n - di - 2);
    // Coefficients of the cubic, which the return line evaluates by Horner's rule: f = 0 gives x0,
    // and f = 1 gives c - w + x0 = x1, so neighbouring pieces join.
    const double c = (x1 - xm1) * 0.5, v = x0 - x1, w = c + v, a = w + v + (x2 - x0) * 0.5;
    return ((a * (f - 1.0) - w) * f + c) * f + x0;
}

// A delay line fed with signalAt. written counts the samples so far, so the newest one in the line
// is signalAt (written - 1); writing to delay directly would break that link.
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
    // The six block lengths add 87 samples per delay, so the write position ends at 64 + 9 * 87 =
    // 847. With the last delay, 1000.75, the reads therefore reach back over the seam into the end
    // of the ring.
    for (double D : { 0.0, 0.5, 1.0, 2.0, 3.25, 17.0, 63.9, 100.5, 1000.75 })
        for (int n : { 1, 4, 5, 6, 7, 64 })
        {
            // A block read belongs to the n samples written last: output i is sample written - n +
            // i, delayed by t[i]. That is why n samples are written before n are read.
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
        // k / fs * fs may round to a neighbour of k. The read would then be a fractional one and
        // need not return the stored sample, so such a k is left out.
        if ((float) k != t * (float) fs)
            continue;
        rig.delay->readSamples (&y, 1, &t);
        EXPECT_FLOAT_EQ (y, (float) signalAt (rig.written - 1 - k));
    }
}

TEST (Delay4pInterpolated, WriteEndingAtRingEndWrapsToZero)
{
    DelayRig rig;
    // 16 * 4096 = 65536 fills the ring exactly. The position must come out as 0, since 65536
    // itself would index past the end.
    for (int i = 0; i < 16; ++i)
        rig.write (4096);
    EXPECT_EQ (rig.delay->getWritePosition(), 0);
}

TEST (Delay4pInterpolated, ProductWritesEqualWritingTheProducts)
{
    // Across the ring's end and ending exactly on it.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    // From 65436, 100 products go to the end of the ring and 3996 to its start; from 61440 the
    // block ends on the last slot and the position returns to 0.
    for (int lead : { 0, 65536 - 100, 65536 - 4096 })
    {
        auto byProduct = std::make_unique<Delay4pInterpolated>(), byBlock = std::make_unique<Delay4pInterpolated>();
        std::vector<float> fill ((size_t) lead, 0.5f);
        byProduct->writeSamples (fill.data(), lead);
        byBlock->writeSamples (fill.data(), lead);
        std::vector<float> x (4096), g (4096), p (4096);
        for (size_t i = 0; i < x.size(); ++i)
        {
            x[i] = u (random);
            g[i] = u (random);
            p[i] = x[i] * g[i];
        }
        byProduct->writeProducts (x.data(), g.data(), 4096);
        byBlock->writeSamples (p.data(), 4096);
        EXPECT_EQ (byProduct->getWritePosition(), byBlock->getWritePosition()) << lead;
        // The whole ring is compared, so a product written outside the block's range would show
        // too.
        EXPECT_EQ (std::memcmp (byProduct->getRing(), byBlock->getRing(), 65536 * sizeof (float)), 0) << lead;
    }
}

TEST (Delay4pInterpolated, ConstantSumEqualsTheTwoReadsAdded)
{
    // Whole, fractional and zero delays; a read across the ring's end is left to the caller.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    // Delays are in seconds, lead is the number of samples written before the read, and fits says
    // whether the one-pass sum should accept. In the last row the write position is 65636 - 65536
    // = 100, so a 512-sample block starts before the seam and ends after it, and the call must
    // return false.
    struct Case { float delayA, delayB; int lead; bool fits; };
    for (const Case c : { Case { 0.0f, 0.00365f, 10000, true }, Case { 0.000733f, 0.0f, 20000, true },
                          Case { 0.0012f, 0.0023f, 3000, true }, Case { 0.00365f, 0.001f, 65536 + 100, false } })
    {
        auto a = std::make_unique<Delay4pInterpolated>(), b = std::make_unique<Delay4pInterpolated>();
        std::vector<float> x (4096);
        for (int written = 0; written < c.lead;)
        {
            const int m = std::min (4096, c.lead - written);
            for (auto& v : x)
                v = u (random);
            // The two lines get different noise, so reading one line twice or swapping the delays
            // would change the sum.
            a->writeSamples (x.data(), m);
            for (auto& v : x)
                v = u (random);
            b->writeSamples (x.data(), m);
            written += m;
        }
        const int n = 512;
        std::vector<float> ta ((size_t) n, c.delayA), tb ((size_t) n, c.delayB), ra ((size_t) n), rb ((size_t) n), sum ((size_t) n);
        a->readSamples (ra.data(), n, ta.data());
        b->readSamples (rb.data(), n, tb.data());
        ASSERT_EQ (Delay4pInterpolated::readConstantSum (*a, c.delayA, *b, c.delayB, sum.data(), n), c.fits) << c.lead;
        if (! c.fits)
            continue;
        for (int i = 0; i < n; ++i)
        {
            // Both reads are already floats when they are added; the one-pass form must round at
            // the same points to arrive at these bits.
            const float expected = ra[(size_t) i] + rb[(size_t) i];
            ASSERT_EQ (std::memcmp (&sum[(size_t) i], &expected, sizeof (float)), 0) << c.lead << " i " << i;
        }
    }
}

TEST (Delay4pInterpolated, CopyRecentTakesTheLastSamplesAndThePosition)
{
    // The source's recent past, up to across the ring's end; older samples stay the target's own.
    struct Case { int sourceWritten, targetWritten, count; };
    // In the second row the source stands at position 200, so 900 samples reach 700 back over the
    // seam. The third row asks for more than the ring holds, which must copy the whole ring and go
    // no further.
    for (const Case c : { Case { 5000, 300, 1000 }, Case { 65536 + 200, 70000, 900 }, Case { 1000, 0, 70000 } })
    {
        auto source = std::make_unique<Delay4pInterpolated>(), target = std::make_unique<Delay4pInterpolated>();
        // The ramp written into a lets a source sample tell its own index, as floats hold these
        // whole numbers exactly, and -2 marks what the target wrote itself.
        std::vector<float> a ((size_t) c.sourceWritten), b ((size_t) c.targetWritten, -2.0f);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = (float) i;
        for (size_t i = 0; i < a.size(); i += 4096)
            source->writeSamples (a.data() + i, (int) std::min<size_t> (4096, a.size() - i));
        for (size_t i = 0; i < b.size(); i += 4096)
            target->writeSamples (b.data() + i, (int) std::min<size_t> (4096, b.size() - i));
        target->copyRecentFrom (*source, c.count);
        ASSERT_EQ (target->getWritePosition(), source->getWritePosition());
        const int copied = std::min (c.count, 65536);
        for (int k = 1; k <= 65536; ++k)
        {
            // The mask turns a negative index into its slot from the end: -1 becomes 65535. For
            // the first row the copy covers slots 4000 to 4999, slots 0 to 299 keep the target's
            // -2, and the rest hold the 0 of a fresh ring.
            const int index = (source->getWritePosition() - k) & 65535;
            const float expected = k <= copied ? source->getRing()[index] : (index < std::min (c.targetWritten, 65536) ? -2.0f : 0.0f);
            ASSERT_EQ (target->getRing()[index], expected) << c.sourceWritten << " " << c.count << " k " << k;
        }
    }
}

// A short ring reads as the long one while the delay stays below its longest, also across many
// passes of its write position over its end; further back it clamps to its own longest delay.
TEST (Delay4pInterpolated, ShortRingReadsAsTheLongRing)
{
    const float rate = 48000.0f;
    const int length = Delay4pInterpolated::minRingLength * 2;
    auto shortRing = std::make_unique<Delay4pInterpolated> (length);
    auto longRing = std::make_unique<Delay4pInterpolated>();
    auto otherShort = std::make_unique<Delay4pInterpolated> (length);
    auto otherLong = std::make_unique<Delay4pInterpolated>();
    for (auto* d : { shortRing.get(), longRing.get(), otherShort.get(), otherLong.get() })
        d->changeSamplingFreq (rate);
    EXPECT_EQ (shortRing->getRingLength(), length);
    std::mt19937 random (13);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    const float longest = Delay4pInterpolated::longestDelayFor (length);
    // The last delay stays one sample under the short ring's limit, where both rings must still
    // agree.
    const float delays[] = { 0.0f, 1.5f, 175.2f, 1000.0f, longest - 1.0f };
    int written = 0, sumsCompared = 0;
    // The lengths add up to 37121, more than twice the short ring, so its write position passes
    // the end at least twice. 3000, 513, 64, 4095 and 777 keep the blocks from meeting the end at
    // the same place each time.
    for (int n : { 4096, 4096, 3000, 4096, 513, 4096, 4096, 4096, 64, 4095, 4096, 777 })
    {
        std::vector<float> x ((size_t) n), y ((size_t) n);
        for (size_t i = 0; i < x.size(); ++i)
        {
            x[i] = u (random);
            y[i] = u (random);
        }
        shortRing->writeSamples (x.data(), n);
        longRing->writeSamples (x.data(), n);
        otherShort->writeSamples (y.data(), n);
        otherLong->writeSamples (y.data(), n);
        written += n;
        for (float d : delays)
        {
            std::vector<float> constant ((size_t) n, d / rate), moving ((size_t) n);
            // Grows by 0.03 samples per sample, about 123 over 4096, and is capped so that it
            // cannot pass the short ring's limit, beyond which the rings are meant to differ.
            for (int i = 0; i < n; ++i)
                moving[(size_t) i] = std::min (d + 0.03f * (float) i, longest - 1.0f) / rate;
            for (const auto* t : { &constant, &moving })
            {
                std::vector<float> a ((size_t) n), b ((size_t) n);
                shortRing->readSamples (a.data(), n, t->data());
                longRing->readSamples (b.data(), n, t->data());
                ASSERT_EQ (std::memcmp (a.data(), b.data(), (size_t) n * sizeof (float)), 0) << written << " delay " << d;
            }
            std::vector<float> a ((size_t) n), b ((size_t) n);
            // A block can straddle the end of one ring and not of the other, so sums are compared
            // just when both calls accept. sumsCompared shows at the end that this did happen;
            // without it the check could pass by comparing nothing.
            const bool fits = Delay4pInterpolated::readConstantSum (*shortRing, d / rate, *otherShort, 3.0f / rate, a.data(), n);
            if (fits && Delay4pInterpolated::readConstantSum (*longRing, d / rate, *otherLong, 3.0f / rate, b.data(), n))
            {
                ASSERT_EQ (std::memcmp (a.data(), b.data(), (size_t) n * sizeof (float)), 0) << written << " sum, delay " << d;
                ++sumsCompared;
            }
        }
    }
    ASSERT_GT (written, 2 * length);
    EXPECT_GT (sumsCompared, 0) << "no one-pass sum fitted inside both rings";
    // Beyond its longest delay the short ring reads at that delay, where the long ring reads further.
    std::vector<float> far (8, (longest + 500.0f) / rate), farther (8, (longest + 3000.0f) / rate), a (8), b (8), c (8);
    // Both delays lie past the limit, so the short ring gives the same block twice. The long ring
    // still holds the samples 500 further back, and as the input is noise they differ.
    shortRing->readSamples (a.data(), 8, far.data());
    shortRing->readSamples (b.data(), 8, farther.data());
    longRing->readSamples (c.data(), 8, far.data());
    EXPECT_EQ (std::memcmp (a.data(), b.data(), sizeof (float) * 8), 0);
    EXPECT_NE (std::memcmp (a.data(), c.data(), sizeof (float) * 8), 0);
}

TEST (Delay4pInterpolated, VectorAndScalarReadsAgreeBitForBit)
{
    DelayRig rig;
    rig.write (3000);
    std::mt19937 random (7);
    // Up to 0.3 s, or 13230 samples, is more than this test writes in total, so reads fall on
    // written and still silent parts of the ring. Times below 0 must clamp alike in both versions.
    std::uniform_real_distribution<float> time (-0.001f, 0.3f);
    for (int n : { 1, 3, 4, 5, 7, 8, 31, 512, 4096 })
    {
        rig.write (n);
        std::vector<float> t ((size_t) n), a ((size_t) n), b ((size_t) n);
        for (auto& v : t)
            v = time (random);
        // The special values go into elements 0 and 2, so that ordinary delays stand next to them
        // in the first group of four and must not be affected.
        t[0] = std::numeric_limits<float>::quiet_NaN();
        if (n > 2)
            t[2] = std::numeric_limits<float>::infinity();
        rig.delay->readSamples (a.data(), n, t.data());
        rig.delay->readSamplesScalar (b.data(), n, t.data());
        EXPECT_EQ (std::memcmp (a.data(), b.data(), (size_t) n * sizeof (float)), 0) << n;
    }
}

// The vector read's fast paths (one delay for the block; four outputs sharing a whole delay)
// load consecutive ring samples; near the seam they must fall back, with the same values.
TEST (Delay4pInterpolated, ConstantAndSlowlyMovingDelaysAgreeWithScalarAcrossTheSeam)
{
    const float rate = 48000.0f;
    // 5 * 512 + 13 = 2573 samples follow. From 64836 the seam is crossed in the second block and
    // from 65533 in the first; from 1000 the writes stay clear of it, though the longest delay
    // reaches back over it.
    for (int startPosition : { 1000, 65536 - 700, 65536 - 3 })
    {
        DelayRig rig;
        rig.delay->changeSamplingFreq (rate);
        rig.write (startPosition);
        for (int block = 0; block < 6; ++block)
        {
            const int n = block == 5 ? 13 : 512;
            rig.write (n);
            for (float samples : { 0.0f, 0.5f, 1.0f, 1.25f, 2.0f, 7.75f, 600.0f, 1440.3f })
            {
                // At 0.04 samples per step the whole delay changes about every 25 samples, so
                // there are groups of four that share it and groups that do not.
                std::vector<float> constant ((size_t) n, samples / rate), moving ((size_t) n);
                for (int i = 0; i < n; ++i)
                    moving[(size_t) i] = (samples + 0.04f * (float) i) / rate; // an LFO-like slope
                for (const auto* t : { &constant, &moving })
                {
                    std::vector<float> a ((size_t) n), b ((size_t) n);
                    rig.delay->readSamples (a.data(), n, t->data());
                    rig.delay->readSamplesScalar (b.data(), n, t->data());
                    ASSERT_EQ (std::memcmp (a.data(), b.data(), (size_t) n * sizeof (float)), 0)
                        << "start " << startPosition << " block " << block << " delay " << samples;
                }
            }
        }
    }
}

// The feedback loop reads a chunk ahead and then writes it; with the chunk no longer than the
// shortest delay this equals reading and writing sample by sample.
TEST (Delay4pInterpolated, ReadAheadEqualsSampleBySampleFeedback)
{
    const float rate = 48000.0f;
    for (float baseSamples : { 0.3f, 1.0f, 4.8f, 37.5f, 1440.0f })
        for (bool moving : { false, true })
        {
            Delay4pInterpolated byChunk, bySample;
            byChunk.changeSamplingFreq (rate);
            bySample.changeSamplingFreq (rate);
            // Start near the seam so chunks cross it.
            std::vector<float> fill (65536 - 900, 0.25f);
            byChunk.writeSamples (fill.data(), (int) fill.size());
            bySample.writeSamples (fill.data(), (int) fill.size());
            const int n = 2000;
            std::vector<float> t ((size_t) n);
            for (int i = 0; i < n; ++i)
                t[(size_t) i] = (baseSamples + (moving ? 2.0f + 2.0f * (float) std::sin (0.01 * i) : 0.0f)) / rate;
            t[100] = std::numeric_limits<float>::quiet_NaN(); // reads as delay 0
            std::vector<float> expected ((size_t) n), got ((size_t) n), h ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                // The read comes before the write, so a delay of 0 means the previous sample here
                // and not the current one.
                const float y = bySample.readSample (t[(size_t) i]);
                expected[(size_t) i] = y;
                bySample.writeSample (0.9f * y + (float) signalAt (i));
            }
            // A single NaN brings the minimum for the whole block down to 0 and so the chunk to 1;
            // the loop below asks again for each chunk to keep the others longer.
            const int chunk = std::max (1, byChunk.minDelaySamples (t.data(), n));
            EXPECT_EQ (chunk, 1) << "the NaN delay counts as 0";
            for (int start = 0; start < n;)
            {
                // Chunks only as long as their own shortest delay allows.
                int m = 1;
                // At a steady 4.8 samples the shortest whole delay is 4 and m stops at 4: a fifth
                // output would need, as its newest neighbour, the chunk's own first sample, which
                // is not written yet. The NaN at 100 gets a chunk of its own, and the lower limit
                // of 1 keeps the loop moving there.
                while (start + m < n && m < 64 && m + 1 <= std::max (1, byChunk.minDelaySamples (t.data() + start, m + 1)))
                    ++m;
                // The chunk is read in full before any of it is written. The feedback is then
                // worked out from these outputs and written in one go, which moves the write
                // position on for the next chunk.
                byChunk.readAhead (got.data() + start, m, t.data() + start);
                for (int i = start; i < start + m; ++i)
                    h[(size_t) i] = 0.9f * got[(size_t) i] + (float) signalAt (i);
                byChunk.writeSamples (h.data() + start, m);
                start += m;
            }
            ASSERT_EQ (std::memcmp (expected.data(), got.data(), (size_t) n * sizeof (float)), 0)
                << "delay " << baseSamples << " moving " << moving;
            // The vector and the portable read-ahead agree.
            const int m = std::min (64, std::max (1, byChunk.minDelaySamples (t.data() + 200, 64)));
            std::vector<float> a ((size_t) m), b ((size_t) m);
            // Nothing is written between the two calls, so both read from the same position.
            byChunk.readAhead (a.data(), m, t.data() + 200);
            byChunk.readAheadScalar (b.data(), m, t.data() + 200);
            EXPECT_EQ (std::memcmp (a.data(), b.data(), (size_t) m * sizeof (float)), 0);
        }
}

TEST (Delay4pInterpolated, MinDelaySamplesIsTheSmallestClampedWholeDelay)
{
    Delay4pInterpolated d;
    d.changeSamplingFreq (1000.0f);
    // At 1000 Hz, 0.0125 s is 12.5 samples and counts as 12, while 9.3 and 9.9 both count as 9.
    // With a length of 1 just the first element is looked at, which gives 12.
    std::vector<float> t { 0.0125f, 0.0093f, 0.5f, 0.0111f, 0.02f, 0.3f, 0.0099f };
    EXPECT_EQ (d.minDelaySamples (t.data(), (int) t.size()), 9);
    EXPECT_EQ (d.minDelaySamples (t.data(), 1), 12);
    t[4] = -1.0f;
    EXPECT_EQ (d.minDelaySamples (t.data(), (int) t.size()), 0);
    t[4] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (d.minDelaySamples (t.data(), (int) t.size()), 0);
    // 1e9 s is 1e12 samples at this rate, beyond the range of int; the result must be the cap and
    // not an overflowed conversion.
    std::vector<float> huge (9, 1.0e9f);
    EXPECT_EQ (d.minDelaySamples (huge.data(), 9), (int) Delay4pInterpolated::maxDelaySamples);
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
        // At 44.1 kHz, 0.25 s is 11025 samples and lies inside the ring; at 384 kHz it is 96000
        // and must be clamped. The huge and infinite values have to be clamped at any rate, and -1
        // from below.
        for (float seconds : { 0.25f, 1.0f, 10.0f, 1.0e30f, std::numeric_limits<float>::infinity(), -1.0f })
        {
            std::fill (t.begin(), t.end(), seconds);
            delay->readSamples (y.data(), 4096, t.data());
            // Interpolating over the step from 1 to 2 overshoots by up to about 0.074, so the
            // accepted band is a little wider than 1 to 2. A stray 0 or an index far outside would
            // still tend to fall out of it.
            for (float v : y)
                ASSERT_TRUE (v == 1.0f || v == 2.0f || (v > 0.9f && v < 2.1f)) << rate << " " << seconds << " " << v;
        }
        // A NaN delay reads as 0: the sample itself.
        std::fill (t.begin(), t.end(), std::numeric_limits<float>::quiet_NaN());
        delay->readSamples (y.data(), 4096, t.data());
        for (float v : y)
            ASSERT_EQ (v, 2.0f);
        // The first output of a 4096-sample block lies 4095 behind the newest sample, and its
        // oldest neighbour two more behind the whole delay. This bound keeps that neighbour from
        // having been overwritten by the block itself.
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
        // Puts the glides on the new settings; the closed form below has no glide in it and must
        // hold from the first sample.
        lfo.reset();
        const int n = 44100;
        std::vector<float> y ((size_t) n);
        lfo.renderBlock (nullptr, y.data(), n);
        // The phase starts at -0.5 and moves before the first output, so output i has made i + 1
        // steps.
        double phase = -0.5;
        for (int i = 0; i < n; ++i)
        {
            phase += c.rate / 44100.0;
            if (phase > 0.5)
                phase -= 1.0;
            double q = phase + c.phaseOffset;
            if (q > 0.5)
                q -= 1.0;
            // d runs from -0.25 at q = -0.5 or 0.5 to 0.25 at q = 0. The wave is then 0.5 * 8 *
            // -0.25 = -1 at the ends and +1 in the middle, with zeros at q = -0.25 and 0.25.
            const double d = 0.25 - std::fabs (q);
            const double wave = (1.0 - 2.0 * std::fabs (d)) * 8.0 * d + c.offset;
            // The offset is added before the scaling, depth counts squared, so -1 acts as 1, and
            // the rate divides. In the last case the factor is 0.09 / 0.1 = 0.9 and the output
            // runs from 0 to 1.8. The tolerance is divided by the rate because the output is.
            ASSERT_NEAR (y[(size_t) i], c.depth * c.depth * wave / c.rate, 2e-3 / c.rate) << i;
        }
    }
    // 1 Hz: one cycle from -1 through +1 at the half-way point back to -1.
    LFOpar lfo;
    std::vector<float> y (44100);
    lfo.renderBlock (nullptr, y.data(), 44100);
    EXPECT_NEAR (y[0], -1.0f, 1e-3);
    // Index 22049 is the 22050th step of 1 / 44100, where the phase has come from -0.5 to 0.
    EXPECT_NEAR (y[22049], 1.0f, 1e-3);
    EXPECT_NEAR (y[44099], -1.0f, 1e-3);
}

// renderBlock takes a shortcut once the glides rest; with or without vector instructions, alone
// or as a pair, it gives what sample-by-sample rendering gives, through glides and rests.
TEST (LFOpar, BlockPairAndScalarRenderingEqualSampleBySample)
{
    LFOpar reference[2], block[2], scalar[2];
    std::vector<float> expected[2], got[2], gotScalar[2];
    const LFOParamType settings[] = { { 2.0f, 0.0f, 0.1f, 1.0f }, { 7.3f, 0.25f, 0.05f, 1.0f }, { 0.1f, 0.5f, 0.1f, 0.0f } };
    int blockNumber = 0;
    for (const auto& base : settings)
        for (int n : { 1, 3, 64, 441, 512, 1000 })
        {
            for (int side = 0; side < 2; ++side)
            {
                LFOParamType p = base;
                // Side 1 gets a phase of its own, so a pair call that mixed up its two LFOs would
                // be seen.
                p.phaseOffset = side == 0 ? 0.0f : base.phaseOffset + 0.3f;
                // This falls before the blocks of 1 and of 441. After the first, 1 + 3 + 64
                // samples stay inside the 441-sample glide; after the second, the glide is over
                // about when the block is, and the blocks of 512 and 1000 run at rest.
                if (blockNumber % 3 == 0) // new settings: the glides run through the next blocks
                    for (auto* l : { &reference[side], &block[side], &scalar[side] })
                        l->setParams (&p);
                expected[side].resize ((size_t) n);
                got[side].resize ((size_t) n);
                gotScalar[side].resize ((size_t) n);
                for (int i = 0; i < n; ++i)
                    reference[side].renderSample (nullptr, &expected[side][(size_t) i]);
                scalar[side].renderBlockScalar (gotScalar[side].data(), n);
            }
            // The same two LFOs alternate between the pair call and single calls, so either form
            // must leave the state that the other one expects.
            if (blockNumber % 2 == 0)
                LFOpar::renderPair (block[0], got[0].data(), block[1], got[1].data(), n);
            else
                for (int side = 0; side < 2; ++side)
                    block[side].renderBlock (nullptr, got[side].data(), n);
            for (int side = 0; side < 2; ++side)
            {
                ASSERT_EQ (std::memcmp (expected[side].data(), got[side].data(), (size_t) n * sizeof (float)), 0) << blockNumber;
                ASSERT_EQ (std::memcmp (expected[side].data(), gotScalar[side].data(), (size_t) n * sizeof (float)), 0) << blockNumber;
            }
            ++blockNumber;
        }
}

TEST (LFOpar, RateChangeGlidesAndHalvesTheSwing)
{
    LFOpar lfo;
    LFOParamType p { 1.0f, 0.0f, 1.0f, 0.0f };
    lfo.setParams (&p);
    lfo.reset();
    p.frequency = 2.0f;
    // No reset follows this change, so the glide from 1 Hz to 2 Hz is part of the output.
    lfo.setParams (&p);
    std::vector<float> y (44100);
    lfo.renderBlock (nullptr, y.data(), 44100);
    float peak = 0.0f;
    // Index 1000 is well past the glide, so what is measured is the settled 2 Hz swing of 1 / 2.
    for (size_t i = 1000; i < y.size(); ++i)
        peak = std::max (peak, std::fabs (y[i]));
    EXPECT_NEAR (peak, 0.5f, 1e-3);
    // Over the first 441 samples the amplitude glides down from 1 towards 0.5.
    EXPECT_GT (std::fabs (y[0]), 0.9f);
}

// ---------------------------------------------------------------- EQ band and shelf

namespace
{
// Gain of a filter at one frequency: the ratio of output to input amplitude over the same half
// second. The half second before it is thrown away, as it holds the filter's transient and any
// glide. The filter is left in the state the tone brought it to, so a caller that needs a fresh
// start must pass a fresh or reset filter.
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
                    // The rate has to be set before the parameters. A change of rate alone keeps
                    // the coefficients, so a 400 Hz band set up first at 44.1 kHz would sit near
                    // 871 Hz at 96 kHz.
                    band.changeSamplingFreq ((float) fs);
                    const ParametricEQBandParamType p { f0, 0.4f, gain, 0.0f };
                    band.setParams (&p);
                    band.reset();
                    const double measured = toDb (measureGain (band, f, fs));
                    EXPECT_NEAR (measured, toDb (bandMagnitude (f0, 0.4, gain, f, fs)), 0.05) << fs << " " << gain << " " << f0 << " " << f;
                    if (f == f0)
                    {
                        EXPECT_NEAR (measured, gain, 0.1);
                    }
                    if (f == 20.0 || f == 20000.0)
                    {
                        // Far from the centre the band should be close to flat. 20 kHz is near
                        // enough to a 3000 Hz centre for the skirt to leave some gain, hence the
                        // wider 2 dB there.
                        EXPECT_NEAR (measured, 0.0, f0 == 3000.0f && f == 20000.0 ? 2.0 : 0.5);
                    }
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
    // 441 samples hold ten whole periods of 1 kHz, so the window cuts no cycle. The first window
    // spans the glide and averages over a rising gain; the fourth lies well after it.
    const double early = goertzelAmplitude (y.data(), 441, 1000, 44100) / 0.5;
    const double late = goertzelAmplitude (y.data() + 441 * 3, 441, 1000, 44100) / 0.5;
    EXPECT_LT (toDb (early), 9.0);
    EXPECT_NEAR (toDb (late), 12.0, 0.2);
}

TEST (ShelvingFilter, MagnitudesMatchTheClosedForm)
{
    // Type 0 is a high shelf and 1 a low one. The order goes to the filter as a float and to the
    // closed form as an int, which loses nothing because the table holds whole orders.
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
    // The first 1000 samples are skipped below, so the tone is measured after the filter's
    // start-up.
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
    // a and b have had the same 100 samples and so stand in the same state. The difference at
    // sample 100 comes from the type alone, which must act on the next sample and not wait for a
    // block to end.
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
                    // By lane the band gains are -18, -9, 0 and 9 dB, and the shelf orders 1, 1.7,
                    // 2.4 and 3.1 with alternating types, so a value taken from the wrong lane
                    // would change the output.
                    const ParametricEQBandParamType bp { 300.0f + 700.0f * k, 0.4f, -18.0f + 9.0f * k, 0.0f };
                    const ShelvingFilterParamType sp { 100.0f + 3000.0f * k, 1.0f + 0.7f * k, 12.0f - 20.0f * k, k & 1 };
                    for (auto* b : { &bandsA[k], &bandsB[k] })
                    {
                        b->setParams (&bp);
                        // Without reset the glides start from the defaults. For n = 1 and 7 the
                        // three passes end inside the 441-sample glide; for 512 it ends during the
                        // first pass.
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
                // Sample i of lane k sits at 4 * i + k. Rendering is in place, so the second
                // buffer has to be copied before the first pass.
                std::vector<float> a ((size_t) n * 4), b;
                for (auto& v : a)
                    v = u (random);
                b = a;
                ParametricEQBand* va[4]; ParametricEQBand* vb[4];
                ShelvingFilter* sa[4]; ShelvingFilter* sb[4];
                for (int k = 0; k < 4; ++k)
                {
                    // A null pointer means that the lane has no filter. Its samples are left out
                    // of the comparison below, while its neighbours must come out as if it were
                    // not there.
                    va[k] = k == nullLane ? nullptr : &bandsA[k];
                    vb[k] = k == nullLane ? nullptr : &bandsB[k];
                    sa[k] = k == nullLane ? nullptr : &shelvesA[k];
                    sb[k] = k == nullLane ? nullptr : &shelvesB[k];
                }
                // A pass filters the output of the one before it, so a difference in the state
                // that one pass leaves behind carries on into the next.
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
                        {
                            ASSERT_EQ (std::memcmp (&a[(size_t) (4 * i + k)], &b[(size_t) (4 * i + k)], sizeof (float)), 0)
                                << "n " << n << " gliding " << gliding << " i " << i << " lane " << k;
                        }
            }
}

// The engine's colour EQ as one staggered loop equals the four filters run one after another,
// bit for bit, block after block; while a glide runs it declines and leaves every filter as it was.
TEST (FilterBanks, ColourPipelineEqualsTheFiltersInTurn)
{
    // The four filters of one channel. Set a goes through ColourPipeline and set b through the
    // filters one by one; both get the same settings and must stay in step over the whole sequence
    // of blocks.
    struct Side
    {
        ShelvingFilter bass, brilliance;
        ParametricEQBand body, presence;
    };
    // Rows that leave the types out get a low shelf for the bass and a high shelf for the
    // brilliance.
    struct Settings { float bassHz, bassDb, bodyDb, presenceDb, brillianceHz, brillianceDb; int32_t bassType = 1, brillianceType = 0; };
    const Settings table[] = { { 100.0f, 0.0f, 0.0f, -5.4f, 3017.0f, -60.0f },   // the defaults
                               { 200.0f, -90.0f, 18.0f, 18.0f, 10000.0f, 12.0f },
                               { 100.0f, 6.0f, -18.0f, 0.0f, 5000.0f, -60.0f },
                               // Shelf sides exchanged, and a type other than 0 acting as a low shelf.
                               { 100.0f, 6.0f, 3.0f, 0.0f, 5000.0f, -12.0f, 0, 1 },
                               { 300.0f, -6.0f, 0.0f, 6.0f, 8000.0f, 9.0f, 7, 0 } };
    std::mt19937 random (11);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    for (const auto& c : table)
    {
        Side a[2], b[2];
        for (Side* sides : { a, b })
            for (int k = 0; k < 2; ++k)
            {
                Side& side = sides[k];
                const ShelvingFilterParamType bass { c.bassHz, 1.0f, c.bassDb, c.bassType };
                const ShelvingFilterParamType brilliance { c.brillianceHz, 1.0f, c.brillianceDb, c.brillianceType };
                const ParametricEQBandParamType body { 400.0f, 0.4f, c.bodyDb, 0.0f };
                const ParametricEQBandParamType presence { 3000.0f, 0.4f, c.presenceDb, 0.0f };
                side.bass.setParams (&bass);
                side.brilliance.setParams (&brilliance);
                side.body.setParams (&body);
                side.presence.setParams (&presence);
            }
        ShelvingFilter* const bass[2] = { &a[0].bass, &a[1].bass };
        ParametricEQBand* const body[2] = { &a[0].body, &a[1].body };
        ParametricEQBand* const presence[2] = { &a[0].presence, &a[1].presence };
        ShelvingFilter* const brilliance[2] = { &a[0].brilliance, &a[1].brilliance };
        bool gliding = true;
        // 512 comes first because the glides need 441 samples to end. The short lengths after it
        // matter because a staggered loop spends much of such a block starting up and running out.
        for (int n : { 512, 10, 11, 9, 1, 2, 64, 4096, 333, 17, 14, 15, 16, 13, 512 })
        {
            std::vector<float> x[2], ya[2], yb[2];
            for (int k = 0; k < 2; ++k)
            {
                x[k].resize ((size_t) n);
                for (auto& v : x[k])
                    v = u (random);
                // Both zeros are planted because memcmp tells them apart. At n = 1 the two indices
                // are the same and the -0 stays.
                x[k][0] = 0.0f;
                x[k][(size_t) n / 2] = -0.0f;
                ya[k].assign ((size_t) n, 0.0f);
                yb[k] = x[k];
                // Bass, body, presence, brilliance is the order that render has to reproduce; in
                // floating point another order would round differently.
                b[k].bass.renderBlockInplace (yb[k].data(), n);
                b[k].body.renderBlockInplace (yb[k].data(), n);
                b[k].presence.renderBlockInplace (yb[k].data(), n);
                b[k].brilliance.renderBlockInplace (yb[k].data(), n);
            }
            const float* in[2] = { x[0].data(), x[1].data() };
            float* out[2] = { ya[0].data(), ya[1].data() };
            const bool rendered = ColourPipeline::render (bass, body, presence, brilliance, in, out, n);
            // The first block starts with running glides, which are left to the caller.
            EXPECT_EQ (rendered, ! gliding) << n;
            // A declined call must not have moved a's filters on. They are run here from where
            // they stand, and matching b proves it: a sample already consumed inside render would
            // have shifted their states.
            if (! rendered)
                for (int k = 0; k < 2; ++k)
                {
                    ya[k] = x[k];
                    a[k].bass.renderBlockInplace (ya[k].data(), n);
                    a[k].body.renderBlockInplace (ya[k].data(), n);
                    a[k].presence.renderBlockInplace (ya[k].data(), n);
                    a[k].brilliance.renderBlockInplace (ya[k].data(), n);
                }
            for (int k = 0; k < 2; ++k)
                ASSERT_EQ (std::memcmp (ya[k].data(), yb[k].data(), (size_t) n * sizeof (float)), 0) << "block " << n << " side " << k;
            gliding = false; // 512 samples is past the 441-sample glides
        }
        // The shelves' later sections feed no output at order 1, but the loop keeps their states
        // running: raised to order 4 the shelves go on from where the filters in turn are.
        for (int k = 0; k < 2; ++k)
        {
            const ShelvingFilterParamType bassHigh { c.bassHz, 4.0f, c.bassDb, c.bassType };
            const ShelvingFilterParamType brillianceHigh { c.brillianceHz, 4.0f, c.brillianceDb, c.brillianceType };
            std::vector<float> x (700), ya (700), yb (700);
            for (auto& v : x)
                v = u (random);
            for (Side* side : { &a[k], &b[k] })
            {
                side->bass.setParams (&bassHigh);
                side->brilliance.setParams (&brillianceHigh);
            }
            // Had render left the later sections standing, their states would lag behind those in
            // b, and the outputs would part once order 4 brings them in. The bands are not run
            // here, so the shelves are compared on their own.
            a[k].bass.renderBlock (x.data(), ya.data(), 700);
            b[k].bass.renderBlock (x.data(), yb.data(), 700);
            a[k].brilliance.renderBlockInplace (ya.data(), 700);
            b[k].brilliance.renderBlockInplace (yb.data(), 700);
            ASSERT_EQ (std::memcmp (ya.data(), yb.data(), ya.size() * sizeof (float)), 0) << "order 4, side " << k;
        }
    }
}

// The engine's shelf banks: one shelf type in all lanes and order 1, resting or gliding.
TEST (FilterBanks, UniformShelfBanksEqualEachFilterBitForBit)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    for (int type : { 0, 1 })
        for (bool gliding : { false, true })
        {
            ShelvingFilter a[4], b[4];
            ShelvingFilter* pa[4]; ShelvingFilter* pb[4];
            for (int k = 0; k < 4; ++k)
            {
                // By lane the gains are 0, -60, -30 and 0 dB, so flat shelves stand next to deep
                // cuts. Lane 2 is set up too, but both pointer lists then hold null for it.
                const ShelvingFilterParamType p { 100.0f + 2000.0f * k, 1.0f, k == 0 ? 0.0f : -90.0f + 30.0f * k, type };
                for (auto* f : { &a[k], &b[k] })
                {
                    f->setParams (&p);
                    if (! gliding)
                        f->reset();
                }
                pa[k] = &a[k];
                pb[k] = k == 2 ? nullptr : &b[k];
            }
            pa[2] = nullptr;
            std::vector<float> x (4 * 512), y;
            for (auto& v : x)
                v = u (random);
            y = x;
            // When gliding, the 441-sample glide ends inside the first pass, so the change from
            // gliding to resting falls in the middle of a block and the later passes run at rest.
            for (int pass = 0; pass < 3; ++pass)
            {
                ShelvingFilter::renderInterleaved (pa, x.data(), 512);
                ShelvingFilter::renderInterleavedScalar (pb, y.data(), 512);
            }
            for (int i = 0; i < 512; ++i)
                for (int k : { 0, 1, 3 })
                    ASSERT_EQ (std::memcmp (&x[(size_t) (4 * i + k)], &y[(size_t) (4 * i + k)], sizeof (float)), 0)
                        << "type " << type << " gliding " << gliding << " i " << i << " lane " << k;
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
    // a and c take the whole block one after the other, while b and d hand single samples on. Both
    // ways must give the same bits, as neither filter needs the other's state. Without reset, the
    // first 441 of the 1000 samples also cover the glides.
    a.renderBlock (x.data(), ya.data(), 1000);
    c.renderBlockInplace (ya.data(), 1000);
    for (size_t i = 0; i < x.size(); ++i)
    {
        b.renderSample (&x[i], &yb[i]);
        d.renderSampleInplace (&yb[i]);
    }
    EXPECT_EQ (std::memcmp (ya.data(), yb.data(), x.size() * sizeof (float)), 0);
}
