/*
 * Checks the ramp arithmetic of ValueSmoother and a few shared behaviours of AudioFXCommons. The
 * smoother tests aim a fresh object with setTarget, pull samples through getSmoothedValueBlock and
 * then read step and current directly, so a change in how those fields are kept shows up here. The
 * last test drives the base class through a stub, covering sample rate, reset request and peak
 * hold.
 */
#include "processor/AudioFXCommons.h"
#include "processor/ValueSmoother.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// At rate 100 and 44100 Hz a ramp takes 44100 / 100 = 441 samples whatever its distance, which is
// where the 441 in the tests comes from.
ValueSmoother make (float rate, float sampleRate = 44100.0f)
{
    ValueSmoother s;
    s.rate = rate;
    s.sampleRate = sampleRate;
    return s;
}
}

TEST (ValueSmoother, RampReachesTargetExactlyAndStops)
{
    auto s = make (100.0f);
    s.setTarget (1.0f, false);
    EXPECT_FLOAT_EQ (s.step, 1.0f / 441.0f);

    std::vector<float> out (512);
    s.getSmoothedValueBlock (out.data(), (int) out.size());
    // Adding 1/441 repeatedly in floats need not land on 1 at the 441st value, so index 440 is
    // left out and one sample of slack is allowed.
    EXPECT_LT (out[439], 1.0f);   // 440th value
    EXPECT_EQ (out[441], 1.0f);   // 442nd value
    for (size_t i = 441; i < out.size(); ++i)
        ASSERT_EQ (out[i], 1.0f);
    for (size_t i = 1; i < 442; ++i)
        ASSERT_GE (out[i], out[i - 1]);
    EXPECT_EQ (s.step, 0.0f);
    EXPECT_EQ (s.current, 1.0f);
}

TEST (ValueSmoother, WritesExactlyNValues)
{
    for (int n : { 0, 1, 3, 4, 7, 9 })
    {
        auto s = make (100.0f);
        s.setTarget (1.0f, false);
        // Four guard slots hold -7, which a ramp from 0 to 1 cannot produce, so an overrun is
        // visible even for n = 0.
        std::vector<float> out ((size_t) n + 4, -7.0f);
        s.getSmoothedValueBlock (out.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR (out[(size_t) i], (float) (i + 1) / 441.0f, 1e-6f) << "n=" << n << " i=" << i;
        for (size_t i = (size_t) n; i < out.size(); ++i)
            EXPECT_EQ (out[i], -7.0f) << "wrote past n=" << n;
        if (n > 0)
        {
            EXPECT_EQ (s.current, out[(size_t) n - 1]);
        }
    }
}

TEST (ValueSmoother, FrozenSmoothersHold)
{
    auto frozen = make (0.0f);
    frozen.current = 0.25f;
    frozen.setTarget (1.0f, false);
    auto idle = make (100.0f);
    idle.current = 0.5f;
    idle.target = 1.0f; // written without setTarget: step stays 0

    for (auto* s : { &frozen, &idle })
    {
        const float held = s->current;
        std::vector<float> out (9);
        s->getSmoothedValueBlock (out.data(), 9);
        for (float v : out)
            EXPECT_EQ (v, held);
        EXPECT_EQ (s->current, held);
    }
}

TEST (ValueSmoother, JumpAndReaim)
{
    auto s = make (100.0f);
    s.setTarget (0.7f, true);
    EXPECT_EQ (s.current, 0.7f);
    EXPECT_EQ (s.step, 0.0f);

    s.setTarget (0.0f, true);
    s.setTarget (1.0f, false);
    std::vector<float> out (100);
    s.getSmoothedValueBlock (out.data(), 100);
    const float reached = s.current;
    s.setTarget (0.0f, false); // lowered mid-ramp: falls from where it is
    // 100 steps reach about 100 / 441 = 0.227, and the new step spreads that whole distance over
    // 441 samples again.
    EXPECT_FLOAT_EQ (s.step, -reached / 441.0f);
    s.getSmoothedValueBlock (out.data(), 8);
    EXPECT_LT (out[0], reached);
    EXPECT_LT (out[7], out[0]);
}

namespace
{
// Empty overrides make the base constructible, and the using line republishes raisePeak for the
// test.
struct BaseEngine : AudioFXCommons
{
    void initStateMachine() override {}
    void updateParameters (int, bool) override {}
    void setMute (bool) override {}
    void resetStateMachine() override {}
    void renderAudio (int) override {}
    using AudioFXCommons::raisePeak;
};
}

TEST (EngineInterface, BaseSampleRateAndTail)
{
    BaseEngine e;
    e.smoothers.emplace_back();
    e.smoothers[0].push_back (std::make_unique<ValueSmoother> (make (100.0f)));
    EXPECT_EQ (e.getTailLength(), 0.0f);

    e.setSampleRate (44100);
    // exchange reads and clears the flag, so the second check proves a fresh request from the
    // second rate change.
    EXPECT_TRUE (e.resetRequested.exchange (false));
    EXPECT_EQ (e.smoothers[0][0]->sampleRate, 44100.0f);

    e.setSampleRate (96000);
    EXPECT_TRUE (e.resetRequested.exchange (false));
    EXPECT_EQ (e.getSampleRate(), 96000.0f);
    EXPECT_EQ (e.smoothers[0][0]->sampleRate, 96000.0f);

    e.raisePeak (0, 0.5f);
    e.raisePeak (0, 0.25f);
    EXPECT_EQ (e.takePeak (0), 0.5f);
    EXPECT_EQ (e.takePeak (0), 0.0f);
}
