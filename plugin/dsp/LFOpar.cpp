#include "dsp/LFOpar.h"

#include "dsp/DspMath.h"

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

TAVRO_VECTOR_CLONES
void LFOpar::shapeResting (float* output, int numSamples, bool vector) noexcept
{
    // output holds the phases; turns them into the wave in place.
    const float r = frequencyGlide.getCurrent();
    const float m = depthGlide.getCurrent();
    const float phaseOffset = params.phaseOffset, offset = params.offset;
    int i = 0;
#if TAVRO_SSE2
    if (vector)
    {
        const __m128 po = _mm_set1_ps (phaseOffset), off = _mm_set1_ps (offset);
        const __m128 half = _mm_set1_ps (0.5f), quarter = _mm_set1_ps (0.25f), one = _mm_set1_ps (1.0f);
        const __m128 two = _mm_set1_ps (2.0f), eight = _mm_set1_ps (8.0f);
        const __m128 mv = _mm_set1_ps (m), rv = _mm_set1_ps (r);
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        for (; i + 4 <= numSamples; i += 4)
        {
            __m128 p = _mm_add_ps (_mm_loadu_ps (output + i), po);
            const __m128 wrap = _mm_cmpgt_ps (p, half);
            p = _mm_or_ps (_mm_and_ps (wrap, _mm_sub_ps (p, one)), _mm_andnot_ps (wrap, p));
            const __m128 d = _mm_sub_ps (quarter, _mm_and_ps (p, absMask));
            __m128 y = _mm_mul_ps (_mm_sub_ps (one, _mm_mul_ps (two, _mm_and_ps (d, absMask))), _mm_mul_ps (eight, d));
            y = _mm_add_ps (y, off);
            _mm_storeu_ps (output + i, _mm_div_ps (_mm_mul_ps (mv, y), rv));
        }
    }
#else
    (void) vector;
#endif
    for (; i < numSamples; ++i)
    {
        float p = output[i] + phaseOffset;
        if (p > 0.5f)
            p -= 1.0f;
        const float d = 0.25f - (p < 0.0f ? -p : p);
        float y = (1.0f - 2.0f * (d < 0.0f ? -d : d)) * (8.0f * d);
        y = y + offset;
        output[i] = m * y / r;
    }
}

void LFOpar::reset()
{
    phase = -0.5f;
    frequencyGlide.reset();
    depthGlide.reset();
}
