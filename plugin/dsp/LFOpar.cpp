#include "dsp/LFOpar.h"

#include "dsp/DspMath.h"

#include <cstring>

LFOpar::LFOpar()
{
    const LFOParamType initial;
    setParams (&initial);
    frequencyGlide.reset();
    depthGlide.reset();
}

LFOpar::~LFOpar() = default;

void LFOpar::changeSamplingFreq (float newSampleRate)
{
    frequencyGlide.changeSamplingFreq (newSampleRate);
    depthGlide.changeSamplingFreq (newSampleRate);
    invSampleRate = 1.0f / newSampleRate;
    reset();
}

void LFOpar::setParams (const LFOParamType* newParams)
{
    params = *newParams;
    const LinearInterpolatorParamType rate { params.frequency, LinearInterpolator::settingGlideTime };
    const LinearInterpolatorParamType depth { params.depth * params.depth, LinearInterpolator::settingGlideTime };
    frequencyGlide.setParams (&rate);
    depthGlide.setParams (&depth);
}

void LFOpar::getParams (LFOParamType* out)
{
    *out = params;
}

void LFOpar::renderSample (const float*, float* output)
{
    *output = nextSample();
}

void LFOpar::renderBlock (const float*, float* output, int numSamples)
{
    int i = 0;
    for (; i < numSamples && ! (frequencyGlide.isResting() && depthGlide.isResting()); ++i)
        output[i] = nextSample();
    if (i < numSamples)
        renderResting (output + i, numSamples - i, true);
}

void LFOpar::renderBlockScalar (float* output, int numSamples)
{
    int i = 0;
    for (; i < numSamples && ! (frequencyGlide.isResting() && depthGlide.isResting()); ++i)
        output[i] = nextSample();
    if (i < numSamples)
        renderResting (output + i, numSamples - i, false);
}

void LFOpar::renderResting (float* output, int numSamples, bool vector) noexcept
{
    // Resting glides return the same rate and depth every step, so the phase step is one constant
    // and only the phase recurrence stays serial; the wave is then shaped four samples at a time.
    runPhase (output, numSamples);
    shapeResting (output, numSamples, vector);
}

void LFOpar::runPhase (float* output, int numSamples) noexcept
{
    const float increment = frequencyGlide.getCurrent() * invSampleRate;
    for (int i = 0; i < numSamples; ++i)
    {
        phase += increment;
        if (phase > 0.5f)
            phase -= 1.0f;
        output[i] = phase;
    }
}

TAVRO_VECTOR_CLONES
void LFOpar::renderPair (LFOpar& a, float* outA, LFOpar& b, float* outB, int numSamples)
{
    const bool resting = a.frequencyGlide.isResting() && a.depthGlide.isResting()
                      && b.frequencyGlide.isResting() && b.depthGlide.isResting();
    if (! resting)
    {
        a.renderBlock (nullptr, outA, numSamples);
        b.renderBlock (nullptr, outB, numSamples);
        return;
    }
    // Two independent phase recurrences in one loop overlap their latencies.
    const float incA = a.frequencyGlide.getCurrent() * a.invSampleRate;
    const float incB = b.frequencyGlide.getCurrent() * b.invSampleRate;
    float pa = a.phase, pb = b.phase;
    for (int i = 0; i < numSamples; ++i)
    {
        pa += incA;
        pb += incB;
        pa = pa > 0.5f ? pa - 1.0f : pa;
        pb = pb > 0.5f ? pb - 1.0f : pb;
        outA[i] = pa;
        outB[i] = pb;
    }
    a.phase = pa;
    b.phase = pb;
    a.shapeResting (outA, numSamples, true);
    b.shapeResting (outB, numSamples, true);
}

namespace
{
// The wave at phase p with resting glides (rate r, squared depth m): the steps of nextSample.
// A template over the sample type, so the scalar loop and the vector loop below do the very same
// operations; every select computes both of its sides, as a vector does.
// (In place, so that no wide vector is passed by value where the plain build has no register for it.)
template <typename V>
TAVRO_INLINE inline void shape (V& p, float phaseOffset, float offset, float m, float r) noexcept
{
    p = p + phaseOffset;
    p = p > 0.5f ? p - 1.0f : p;
    const V d = 0.25f - (p < 0.0f ? -p : p);
    V y = (1.0f - 2.0f * (d < 0.0f ? -d : d)) * (8.0f * d);
    y = y + offset;
    p = m * y / r;
}

inline void shapeLoop (float* output, int numSamples, float r, float m, float phaseOffset, float offset) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        shape (output[i], phaseOffset, offset, m, r);
}

// Eight at a time (GCC's vector type: two SSE halves in the plain build, one AVX register in the
// others), then the rest one by one. The compiler does not vectorise the scalar loop by itself:
// it would have to compute p - 1 where the scalar code does not.
using Float8 = float __attribute__ ((vector_size (32)));

TAVRO_VECTOR_CLONES
void shapeWide (float* output, int numSamples, float r, float m, float phaseOffset, float offset) noexcept
{
    int i = 0;
    for (; i + 8 <= numSamples; i += 8)
    {
        Float8 p;
        std::memcpy (&p, output + i, sizeof p);
        shape (p, phaseOffset, offset, m, r);
        std::memcpy (output + i, &p, sizeof p);
    }
    shapeLoop (output + i, numSamples - i, r, m, phaseOffset, offset);
}
}

void LFOpar::shapeResting (float* output, int numSamples, bool vector) noexcept
{
    // output holds the phases; turns them into the wave in place.
    const float r = frequencyGlide.getCurrent();
    const float m = depthGlide.getCurrent();
    if (vector)
        shapeWide (output, numSamples, r, m, params.phaseOffset, params.offset);
    else
        shapeLoop (output, numSamples, r, m, params.phaseOffset, params.offset);
}

void LFOpar::reset()
{
    phase = -0.5f;
    frequencyGlide.reset();
    depthGlide.reset();
}
