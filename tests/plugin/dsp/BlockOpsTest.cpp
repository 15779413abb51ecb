/*
 * Checks the block operations and the denormal guard used by the audio engine, mostly by running a
 * fast version and its scalar twin on the same input and comparing the bits. The first test does
 * so on random blocks of several lengths, and chains scalar steps to get the reference for the
 * fused ones. The next two use planted samples or constant blocks, so the right answer is known
 * beforehand. The last watches a product that is subnormal or zero to tell whether flushing is on
 * before, inside and after the guard's scope.
 */
#include "dsp/BlockOps.h"
#include "dsp/DspMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Compares bits, not values: +0 and -0 differ here, and two NaNs with the same bits match, where
// == would say the opposite of both. The sizes go first, so memcmp never reads past the shorter
// vector.
bool same (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
}

TEST (BlockOps, VectorAndScalarPathsAgreeBitForBit)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> u (-2.0f, 2.0f);
    // 3, 4, 5 and 63, 64 sit around multiples of four, so a loop that takes several samples at
    // once is run with and without leftovers.
    for (int n : { 1, 3, 4, 5, 63, 64, 4096 })
    {
        auto make = [&] { std::vector<float> v ((size_t) n); for (auto& x : v) x = u (random); return v; };
        const auto a = make(), b = make(), x = make(), y = make(), w = make();
        std::vector<float> o1 ((size_t) n), o2 ((size_t) n);

        BlockOps::mul (o1.data(), a.data(), b.data(), n); BlockOps::scalar::mul (o2.data(), a.data(), b.data(), n);
        EXPECT_TRUE (same (o1, o2)) << "mul " << n;
        BlockOps::add (o1.data(), a.data(), b.data(), n); BlockOps::scalar::add (o2.data(), a.data(), b.data(), n);
        EXPECT_TRUE (same (o1, o2)) << "add " << n;
        BlockOps::mulAdd (o1.data(), a.data(), x.data(), b.data(), y.data(), n);
        BlockOps::scalar::mulAdd (o2.data(), a.data(), x.data(), b.data(), y.data(), n);
        EXPECT_TRUE (same (o1, o2)) << "mulAdd " << n;
        BlockOps::lerp (o1.data(), a.data(), b.data(), w.data(), n); BlockOps::scalar::lerp (o2.data(), a.data(), b.data(), w.data(), n);
        EXPECT_TRUE (same (o1, o2)) << "lerp " << n;
        BlockOps::mean (o1.data(), a.data(), b.data(), n); BlockOps::scalar::mean (o2.data(), a.data(), b.data(), n);
        EXPECT_TRUE (same (o1, o2)) << "mean " << n;

        auto l1 = a, r1 = b, l2 = a, r2 = b;
        BlockOps::midSide (l1.data(), r1.data(), x.data(), y.data(), n);
        BlockOps::scalar::midSide (l2.data(), r2.data(), x.data(), y.data(), n);
        EXPECT_TRUE (same (l1, l2) && same (r1, r2)) << "midSide " << n;

        auto g1 = a, g2 = a;
        BlockOps::denormalGuard (g1.data(), n);
        BlockOps::scalar::denormalGuard (g2.data(), n);
        EXPECT_TRUE (same (g1, g2)) << "guard " << n;

        auto bad = a;
        bad[0] = std::numeric_limits<float>::quiet_NaN();
        // At n = 1 the first sample is also the last, and the infinity would overwrite the NaN.
        if (n > 2)
            bad[(size_t) n - 1] = -std::numeric_limits<float>::infinity();
        BlockOps::copyFinite (o1.data(), bad.data(), n); BlockOps::scalar::copyFinite (o2.data(), bad.data(), n);
        EXPECT_TRUE (same (o1, o2)) << "copyFinite " << n;
        EXPECT_EQ (o1[0], 0.0f);
        // EXPECT_EQ on floats fails for NaN against NaN, so this also demands that the NaN in bad
        // does not come out as the peak.
        EXPECT_EQ (BlockOps::peakMagnitude (bad.data(), n), BlockOps::scalar::peakMagnitude (bad.data(), n));
        EXPECT_FALSE (BlockOps::allFinite (bad.data(), n));
        EXPECT_TRUE (BlockOps::allFinite (a.data(), n));
        // The fused stages the engine runs give the single steps' bits.
        BlockOps::guardedInput (o1.data(), bad.data(), w.data(), n);
        // The order counts: the NaN at index 0 becomes 0, the guard lifts that to 1e-7, and the
        // gain then scales it to 1e-7 * w[0]. With the gain first, the offset would stay at full
        // size.
        BlockOps::scalar::copyFinite (o2.data(), bad.data(), n);
        BlockOps::scalar::denormalGuard (o2.data(), n);
        BlockOps::scalar::mul (o2.data(), o2.data(), w.data(), n);
        EXPECT_TRUE (same (o1, o2)) << "guardedInput " << n;
        l1 = a, r1 = b, l2 = a, r2 = b;
        BlockOps::guardedMidSide (l1.data(), r1.data(), x.data(), y.data(), n);
        BlockOps::scalar::midSide (l2.data(), r2.data(), x.data(), y.data(), n);
        BlockOps::scalar::denormalGuard (l2.data(), n);
        BlockOps::scalar::denormalGuard (r2.data(), n);
        EXPECT_TRUE (same (l1, l2) && same (r1, r2)) << "guardedMidSide " << n;

        const std::vector<float>* measuredInputs[] = { &a, &bad };
        for (const auto* in : measuredInputs)
        {
            const auto measured = BlockOps::copyMeasuring (o1.data(), in->data(), n);
            // Unlike copyFinite, the measuring copy must pass NaN and infinity through untouched;
            // it reports them instead of replacing them.
            EXPECT_EQ (std::memcmp (o1.data(), in->data(), (size_t) n * sizeof (float)), 0) << "copyMeasuring " << n;
            EXPECT_EQ (measured.peak, BlockOps::scalar::peakMagnitude (in->data(), n)) << n;
            EXPECT_EQ (measured.finite, BlockOps::scalar::allFinite (in->data(), n)) << n;
        }
    }
}

// The measuring loops run eight samples at a time with a scalar tail: one non-finite sample or the
// loudest sample anywhere, in the body or in the tail, is found as the scalar loops find it.
TEST (BlockOps, MeasuresFindOneSampleAnywhere)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case { int n, position; float value; };
    // With 23 samples the eight-wide body covers 0 to 15, so position 17 is in the tail and 3 in
    // the body. The finite rows plant a loudest sample or, with -0 and the smallest subnormal, one
    // that must not disturb the peak.
    const Case table[] = { { 1, 0, nan }, { 8, 7, -inf }, { 9, 8, inf }, { 23, 3, nan }, { 23, 17, -inf },
                           { 64, 40, inf }, { 67, 65, nan }, { 8, 5, -1.5f }, { 19, 18, 1.25f }, { 64, 9, -0.0f },
                           { 13, 11, std::numeric_limits<float>::max() }, { 13, 2, std::numeric_limits<float>::denorm_min() } };
    for (const auto& c : table)
    {
        std::vector<float> x ((size_t) c.n), out ((size_t) c.n);
        // The background stays at or below 0.4 in magnitude (i = 4 gives 0.5 * 4 / 5), so a
        // planted value above 0.5 is certain to be the peak.
        for (int i = 0; i < c.n; ++i)
            x[(size_t) i] = (i % 3 == 0 ? -0.25f : 0.5f) * (float) (i % 5) / 5.0f;
        x[(size_t) c.position] = c.value;
        const auto measured = BlockOps::copyMeasuring (out.data(), x.data(), c.n);
        const float peak = BlockOps::scalar::peakMagnitude (x.data(), c.n);
        const bool finite = BlockOps::scalar::allFinite (x.data(), c.n);
        EXPECT_EQ (finite, std::isfinite (c.value)) << c.n << " at " << c.position;
        EXPECT_EQ (BlockOps::allFinite (x.data(), c.n), finite) << c.n << " at " << c.position;
        EXPECT_EQ (measured.finite, finite) << c.n << " at " << c.position;
        EXPECT_EQ (std::memcmp (&measured.peak, &peak, sizeof peak), 0) << c.n << " at " << c.position;
        const float blockPeak = BlockOps::peakMagnitude (x.data(), c.n);
        EXPECT_EQ (std::memcmp (&blockPeak, &peak, sizeof peak), 0) << c.n << " at " << c.position;
        EXPECT_EQ (std::memcmp (out.data(), x.data(), (size_t) c.n * sizeof (float)), 0) << c.n << " at " << c.position;
        if (std::fabs (c.value) > 0.5f)
        {
            EXPECT_EQ (peak, std::fabs (c.value)) << c.n << " at " << c.position;
        }
    }
}

TEST (BlockOps, GuardAlternatesAndPeaksCountNegativeSamples)
{
    std::vector<float> silence (7, 0.0f);
    BlockOps::denormalGuard (silence.data(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (silence[(size_t) i], (i % 2 == 0) ? 1.0e-7f : -1.0e-7f);
    std::vector<float> negative (9, -0.75f);
    // The largest signed value here is -0.75, so a peak taken without magnitudes could not give
    // 0.9.
    negative[4] = -0.9f;
    EXPECT_EQ (BlockOps::peakMagnitude (negative.data(), 9), 0.9f);
}

// The engine's denormal guard flushes inside its scope and leaves the control register as it
// found it, whether the caller had already turned flushing on (the processor does) or not.
TEST (DspMath, DenormalsOffFlushesInsideAndRestores)
{
    // Half the smallest normal float is subnormal, so the product is nonzero without flushing and
    // 0 with it. volatile keeps the compiler from working it out beforehand, when the control
    // register has no say.
    volatile float tiny = std::numeric_limits<float>::min();
    volatile float half = 0.5f;
    for (bool alreadyOn : { false, true })
    {
        // Lives to the end of the pass, so that after is measured with the caller's flushing still
        // on.
        std::unique_ptr<juce::ScopedNoDenormals> outer;
        if (alreadyOn)
            outer = std::make_unique<juce::ScopedNoDenormals>();
        const float before = tiny * half;
        EXPECT_EQ (before == 0.0f, alreadyOn);
        {
            const DspMath::DenormalsOff guard;
            EXPECT_EQ (tiny * half, 0.0f) << alreadyOn;
        }
        const float after = tiny * half;
        EXPECT_EQ (std::memcmp (&before, &after, sizeof before), 0) << alreadyOn;
    }
}
