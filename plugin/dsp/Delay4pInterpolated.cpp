#include "dsp/Delay4pInterpolated.h"

#include <cstring>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define TAVRO_DELAY_SSE2 1
#endif

Delay4pInterpolated::Delay4pInterpolated()
{
    const auto address = reinterpret_cast<std::uintptr_t> (storage);
    ring = storage + ((16 - (address & 15)) & 15) / sizeof (float);
}

Delay4pInterpolated::~Delay4pInterpolated() = default;

void Delay4pInterpolated::changeSamplingFreq (float newSampleRate)
{
    sampleRate = newSampleRate;
}

void Delay4pInterpolated::setParams (const Delay4pInterpolatedParamType* newParams)
{
    params = *newParams;
}

void Delay4pInterpolated::getParams (Delay4pInterpolatedParamType* out)
{
    *out = params;
}

void Delay4pInterpolated::reset()
{
    std::memset (storage, 0, sizeof (storage));
    writePosition = 0;
}

void Delay4pInterpolated::writeSamples (const float* source, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    if (numSamples > ringSize)
    {
        source += numSamples - ringSize;
        numSamples = ringSize;
    }
    if (writePosition + numSamples <= ringSize - 1)
    {
        std::memcpy (ring + writePosition, source, (size_t) numSamples * sizeof (float));
        writePosition += numSamples;
    }
    else
    {
        const int first = ringSize - writePosition;
        std::memcpy (ring + writePosition, source, (size_t) first * sizeof (float));
        std::memcpy (ring, source + first, (size_t) (numSamples - first) * sizeof (float));
        writePosition = numSamples - first;
    }
}

void Delay4pInterpolated::readSamplesScalar (float* output, int numSamples, const float* delayTimes) noexcept
{
    const int base = writePosition - numSamples;
    for (int i = 0; i < numSamples; ++i)
        output[i] = readOne (base + i, delayTimes[i]);
}

void Delay4pInterpolated::readSamples (float* output, int numSamples, const float* delayTimes) noexcept
{
#if TAVRO_DELAY_SSE2
    const int base = writePosition - numSamples;
    const __m128 rate = _mm_set1_ps (sampleRate);
    const __m128 zero = _mm_setzero_ps();
    const __m128 maxD = _mm_set1_ps (maxDelaySamples);
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128i mask = _mm_set1_epi32 (ringMask);
    const __m128i lane = _mm_set_epi32 (3, 2, 1, 0);
    const __m128i onei = _mm_set1_epi32 (1);
    const __m128i zeroi = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        __m128 d = _mm_mul_ps (_mm_loadu_ps (delayTimes + i), rate);
        d = _mm_max_ps (d, zero); // d > 0 ? d : 0, NaN included
        d = _mm_min_ps (d, maxD);
        const __m128i di = _mm_cvttps_epi32 (d);
        const __m128 f = _mm_sub_ps (d, _mm_cvtepi32_ps (di));
        // di > 0 ? di - 1 : 0, without SSE4.1's integer max
        const __m128i newer = _mm_add_epi32 (di, _mm_cmpgt_epi32 (di, zeroi));
        const __m128i n = _mm_add_epi32 (_mm_set1_epi32 (base + i), lane);
        const __m128i im1 = _mm_and_si128 (_mm_sub_epi32 (n, newer), mask);
        const __m128i i0 = _mm_and_si128 (_mm_sub_epi32 (n, di), mask);
        const __m128i i1 = _mm_and_si128 (_mm_sub_epi32 (i0, onei), mask);
        const __m128i i2 = _mm_and_si128 (_mm_sub_epi32 (i1, onei), mask);
        alignas (16) int32_t a[4], b[4], c[4], e[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (a), im1);
        _mm_store_si128 (reinterpret_cast<__m128i*> (b), i0);
        _mm_store_si128 (reinterpret_cast<__m128i*> (c), i1);
        _mm_store_si128 (reinterpret_cast<__m128i*> (e), i2);
        const __m128 xm1 = _mm_setr_ps (ring[a[0]], ring[a[1]], ring[a[2]], ring[a[3]]);
        const __m128 x0 = _mm_setr_ps (ring[b[0]], ring[b[1]], ring[b[2]], ring[b[3]]);
        const __m128 x1 = _mm_setr_ps (ring[c[0]], ring[c[1]], ring[c[2]], ring[c[3]]);
        const __m128 x2 = _mm_setr_ps (ring[e[0]], ring[e[1]], ring[e[2]], ring[e[3]]);
        const __m128 cc = _mm_mul_ps (_mm_sub_ps (x1, xm1), half);
        const __m128 v = _mm_sub_ps (x0, x1);
        const __m128 w = _mm_add_ps (cc, v);
        const __m128 aa = _mm_add_ps (_mm_add_ps (w, v), _mm_mul_ps (_mm_sub_ps (x2, x0), half));
        __m128 y = _mm_sub_ps (_mm_mul_ps (aa, _mm_sub_ps (f, one)), w);
        y = _mm_add_ps (_mm_mul_ps (y, f), cc);
        y = _mm_add_ps (_mm_mul_ps (y, f), x0);
        _mm_storeu_ps (output + i, y);
    }
    for (; i < numSamples; ++i)
        output[i] = readOne (base + i, delayTimes[i]);
#else
    readSamplesScalar (output, numSamples, delayTimes);
#endif
}
