#pragma once

#include "dsp/AudioBuildingBlock.h"
#include "dsp/LinearInterpolator.h"

struct LFOParamType
{
    float frequency = 1.0f;   // Hz, above 0
    float phaseOffset = 0.0f; // cycles, 0 to below 1
    float depth = 1.0f;       // the output scales with its square
    float offset = 0.0f;      // added to the wave before scaling
};

// A cosine-like wave made of parabola pieces. The amplitude is divided by the rate, so at a fixed
// depth a faster LFO swings less far (it moves delay times, whose pitch effect grows with rate).
class LFOpar : protected AudioBuildingBlock<LFOParamType>
{
public:
    LFOpar();
    ~LFOpar() override;

    void changeSamplingFreq (float newSampleRate) override;
    void setParams (const LFOParamType* newParams) override;
    void getParams (LFOParamType* out) override;
    void renderSample (const float* input, float* output) override;
    void renderSampleInplace (float* buffer) override { renderSample (buffer, buffer); }
    void renderBlock (const float* input, float* output, int numSamples) override;
    void renderBlockInplace (float* buffer, int numSamples) override { renderBlock (buffer, buffer, numSamples); }
    void reset() override;

    float getPhase() const noexcept { return phase; }

    // a.renderBlock and b.renderBlock in one pass (same results).
    static void renderPair (LFOpar& a, float* outA, LFOpar& b, float* outB, int numSamples);

    // renderBlock without vector instructions, for checking; both give identical results.
    void renderBlockScalar (float* output, int numSamples);

private:
    void renderResting (float* output, int numSamples, bool vector) noexcept;
    void runPhase (float* output, int numSamples) noexcept;
    void shapeResting (float* output, int numSamples, bool vector) noexcept;

    inline float nextSample() noexcept
    {
        const float r = frequencyGlide.next();
        phase += r * invSampleRate;
        if (phase > 0.5f)
            phase -= 1.0f;
        float p = phase + params.phaseOffset;
        if (p > 0.5f)
            p -= 1.0f;
        const float d = 0.25f - (p < 0.0f ? -p : p);
        float y = (1.0f - 2.0f * (d < 0.0f ? -d : d)) * (8.0f * d);
        y = y + params.offset;
        const float m = depthGlide.next();
        return m * y / r;
    }

    float invSampleRate = 1.0f / 44100.0f;
    float phase = -0.5f;
    LFOParamType params;
    LinearInterpolator frequencyGlide;
    LinearInterpolator depthGlide;
};
