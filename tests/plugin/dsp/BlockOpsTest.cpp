#include "dsp/BlockOps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
bool same (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
}

TEST (BlockOps, VectorAndScalarPathsAgreeBitForBit)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> u (-2.0f, 2.0f);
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
        if (n > 2)
            bad[(size_t) n - 1] = -std::numeric_limits<float>::infinity();
        BlockOps::copyFinite (o1.data(), bad.data(), n); BlockOps::scalar::copyFinite (o2.data(), bad.data(), n);
        EXPECT_TRUE (same (o1, o2)) << "copyFinite " << n;
        EXPECT_EQ (o1[0], 0.0f);
        EXPECT_EQ (BlockOps::peakMagnitude (bad.data(), n), BlockOps::scalar::peakMagnitude (bad.data(), n));
        EXPECT_FALSE (BlockOps::allFinite (bad.data(), n));
        EXPECT_TRUE (BlockOps::allFinite (a.data(), n));
        const std::vector<float>* measuredInputs[] = { &a, &bad };
        for (const auto* in : measuredInputs)
        {
            const auto measured = BlockOps::copyMeasuring (o1.data(), in->data(), n);
            EXPECT_EQ (std::memcmp (o1.data(), in->data(), (size_t) n * sizeof (float)), 0) << "copyMeasuring " << n;
            EXPECT_EQ (measured.peak, BlockOps::scalar::peakMagnitude (in->data(), n)) << n;
            EXPECT_EQ (measured.finite, BlockOps::scalar::allFinite (in->data(), n)) << n;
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
    negative[4] = -0.9f;
    EXPECT_EQ (BlockOps::peakMagnitude (negative.data(), 9), 0.9f);
}
