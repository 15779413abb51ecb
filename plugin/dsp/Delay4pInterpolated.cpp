// The eight-wide reads below inline the interpolation into their AVX2 routine: no call passes an
// AVX vector, so the warning about such calls does not apply to this file.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "dsp/Delay4pInterpolated.h"

#include "dsp/DspMath.h"

#include <cstring>
#include <cstdint>

#if TAVRO_SSE2 && defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define TAVRO_WIDE_READS 1

namespace
{
const bool cpuHasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();

// Eight outputs at a time of a moving delay, where the processor has AVX2; answers how many
// outputs it wrote (whole groups of eight). The same steps as the four-wide loop of readFrom
// below, lane for lane, so the same bits.
__attribute__ ((target ("avx2")))
int readMovingWide (const float* ring, int ringMask, float longestDelay, float sampleRate, int base, float* output, int numSamples,
                    const float* delayTimes) noexcept
{
    const __m256 rate = _mm256_set1_ps (sampleRate);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 maxD = _mm256_set1_ps (longestDelay);
    const __m256i mask = _mm256_set1_epi32 (ringMask);
    const __m256i lane = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i one = _mm256_set1_epi32 (1);
    int i = 0;
    for (; i + 8 <= numSamples; i += 8)
    {
        __m256 d = _mm256_mul_ps (_mm256_loadu_ps (delayTimes + i), rate);
        d = _mm256_max_ps (d, zero);
        d = _mm256_min_ps (d, maxD);
        const __m256i di = _mm256_cvttps_epi32 (d);
        const __m256 f = _mm256_sub_ps (d, _mm256_cvtepi32_ps (di));
        const int d0 = _mm_cvtsi128_si32 (_mm256_castsi256_si128 (di));
        const int low = (base + i - d0 - 2) & ringMask;
        const __m256i first = _mm256_set1_epi32 (d0);
        const int same = _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpeq_epi32 (di, first)));
        __m256 xm1, x0, x1, x2;
        if (same == 0xff && low + 7 + 2 + 1 <= ringMask)
        {
            const float* p = ring + low + 2;
            xm1 = _mm256_loadu_ps (p + (d0 > 0 ? 1 : 0));
            x0 = _mm256_loadu_ps (p);
            x1 = _mm256_loadu_ps (p - 1);
            x2 = _mm256_loadu_ps (p - 2);
            _mm256_storeu_ps (output + i, DspMath::fourPoint (xm1, x0, x1, x2, f));
            continue;
        }
        // Where the whole part steps by one within the eight outputs, the lanes one sample further
        // back take each point from the load one sample earlier.
        const __m256 above = _mm256_castsi256_ps (_mm256_cmpeq_epi32 (di, _mm256_add_epi32 (first, one)));
        const __m256 below = _mm256_castsi256_ps (_mm256_cmpeq_epi32 (di, _mm256_sub_epi32 (first, one)));
        const int up = _mm256_movemask_ps (above), down = _mm256_movemask_ps (below);
        const int shortest = (same | up) == 0xff ? d0 : ((same | down) == 0xff ? d0 - 1 : -1);
        const int lowest = (base + i - shortest - 3) & ringMask; // x2 of a lane further back
        if (shortest >= 1 && lowest + 3 + 1 + 7 <= ringMask)
        {
            const float* p = ring + lowest + 3; // x0 of a lane at the shortest delay
            const __m256 back = shortest == d0 ? above : _mm256_castsi256_ps (_mm256_cmpeq_epi32 (di, first));
            const __m256 a = _mm256_loadu_ps (p + 1), b = _mm256_loadu_ps (p), c = _mm256_loadu_ps (p - 1);
            const __m256 e = _mm256_loadu_ps (p - 2), g = _mm256_loadu_ps (p - 3);
            xm1 = _mm256_blendv_ps (a, b, back);
            x0 = _mm256_blendv_ps (b, c, back);
            x1 = _mm256_blendv_ps (c, e, back);
            x2 = _mm256_blendv_ps (e, g, back);
        }
        else
        {
            const __m256i newer = _mm256_max_epi32 (_mm256_sub_epi32 (di, one), _mm256_setzero_si256());
            const __m256i n = _mm256_add_epi32 (_mm256_set1_epi32 (base + i), lane);
            const __m256i i0 = _mm256_and_si256 (_mm256_sub_epi32 (n, di), mask);
            const __m256i i1 = _mm256_and_si256 (_mm256_sub_epi32 (i0, one), mask);
            xm1 = _mm256_i32gather_ps (ring, _mm256_and_si256 (_mm256_sub_epi32 (n, newer), mask), 4);
            x0 = _mm256_i32gather_ps (ring, i0, 4);
            x1 = _mm256_i32gather_ps (ring, i1, 4);
            x2 = _mm256_i32gather_ps (ring, _mm256_and_si256 (_mm256_sub_epi32 (i1, one), mask), 4);
        }
        _mm256_storeu_ps (output + i, DspMath::fourPoint (xm1, x0, x1, x2, f));
    }
    return i;
}
}
#endif


Delay4pInterpolated::Delay4pInterpolated (int ringLength)
    : length (ringLength), mask (ringLength - 1), longestDelay (longestDelayFor (ringLength)),
      storage (new float[(size_t) ringLength + 16] {})
{
    jassert (ringLength >= minRingLength && (ringLength & (ringLength - 1)) == 0);
    const auto address = reinterpret_cast<std::uintptr_t> (storage.get());
    ring = storage.get() + ((16 - (address & 15)) & 15) / sizeof (float);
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
    std::memset (storage.get(), 0, ((size_t) length + 16) * sizeof (float));
    writePosition = 0;
}

template <typename Put>
inline void Delay4pInterpolated::writeWith (int numSamples, Put&& put) noexcept
{
    // put (destination, first sample, count) writes count samples of the block from its first.
    if (numSamples <= 0)
        return;
    int skip = 0;
    if (numSamples > length)
    {
        skip = numSamples - length;
        numSamples = length;
    }
    if (writePosition + numSamples <= length - 1)
    {
        put (ring + writePosition, skip, numSamples);
        writePosition += numSamples;
    }
    else
    {
        const int first = length - writePosition;
        put (ring + writePosition, skip, first);
        put (ring, skip + first, numSamples - first);
        writePosition = numSamples - first;
    }
}

void Delay4pInterpolated::writeSamples (const float* source, int numSamples) noexcept
{
    writeWith (numSamples, [source] (float* to, int from, int count)
               { std::memcpy (to, source + from, (size_t) count * sizeof (float)); });
}

TAVRO_VECTOR_CLONES
void Delay4pInterpolated::writeProducts (const float* source, const float* gains, int numSamples) noexcept
{
    writeWith (numSamples, [source, gains] (float* to, int from, int count) TAVRO_INLINE
               {
                   for (int i = 0; i < count; ++i)
                       to[i] = source[from + i] * gains[from + i];
               });
}

void Delay4pInterpolated::copyRecentFrom (const Delay4pInterpolated& other, int numSamples) noexcept
{
    jassert (other.length == length);
    writePosition = other.writePosition;
    numSamples = numSamples < length ? numSamples : length;
    if (numSamples <= 0)
        return;
    // The samples at ring indices writePosition - numSamples up to writePosition - 1, in at most
    // two pieces around the ring's end.
    const int start = (writePosition - numSamples) & mask;
    const int first = start + numSamples <= length ? numSamples : length - start;
    std::memcpy (ring + start, other.ring + start, (size_t) first * sizeof (float));
    std::memcpy (ring, other.ring, (size_t) (numSamples - first) * sizeof (float));
}

void Delay4pInterpolated::readSamplesScalar (float* output, int numSamples, const float* delayTimes) noexcept
{
    const int base = writePosition - numSamples;
    for (int i = 0; i < numSamples; ++i)
        output[i] = readOne (base + i, delayTimes[i]);
}

void Delay4pInterpolated::readAheadScalar (float* output, int numSamples, const float* delayTimes) noexcept
{
    const int base = writePosition - 1;
    for (int i = 0; i < numSamples; ++i)
        output[i] = readOne (base + i, delayTimes[i]);
}

void Delay4pInterpolated::readSamples (float* output, int numSamples, const float* delayTimes) noexcept
{
    readFrom (writePosition - numSamples, output, numSamples, delayTimes);
}

void Delay4pInterpolated::readAhead (float* output, int numSamples, const float* delayTimes) noexcept
{
    readFrom (writePosition - 1, output, numSamples, delayTimes);
}

TAVRO_VECTOR_CLONES
int Delay4pInterpolated::minDelaySamples (const float* delayTimes, int numSamples) const noexcept
{
    // Truncation and the clamps are monotonic, so the smallest clamped delay gives the smallest
    // whole part.
    float smallest = longestDelay;
    int i = 0;
#if TAVRO_SSE2
    if (numSamples >= 4)
    {
        const __m128 rate = _mm_set1_ps (sampleRate);
        __m128 m = _mm_set1_ps (longestDelay);
        for (; i + 4 <= numSamples; i += 4)
            m = _mm_min_ps (m, _mm_max_ps (_mm_mul_ps (_mm_loadu_ps (delayTimes + i), rate), _mm_setzero_ps()));
        m = _mm_min_ps (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 0, 3, 2)));
        m = _mm_min_ps (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (2, 3, 0, 1)));
        smallest = _mm_cvtss_f32 (m);
    }
#endif
    for (; i < numSamples; ++i)
    {
        const float d = clampedDelay (delayTimes[i]);
        smallest = d < smallest ? d : smallest;
    }
    return (int) smallest;
}

TAVRO_VECTOR_CLONES
bool Delay4pInterpolated::constantSpan (int base, int numSamples, float delayTime, Span& span) const noexcept
{
    // One delay for the whole block: the four points of consecutive outputs are consecutive ring
    // samples, so a loop over the outputs runs on whole vectors. Same formula, same results.
    const float d = clampedDelay (delayTime);
    const int di = (int) d;
    const int newer = di > 0 ? di - 1 : 0;
    const int lowest = (base - di - 2) & mask; // x2 of output 0
    // x2 of output 0 up to the newer point of the last output, without crossing the ring's end.
    if (lowest + (numSamples - 1) + 2 + (di - newer) > mask)
        return false;
    span.x0 = ring + lowest + 2;
    span.ahead = di - newer;
    span.fraction = d - (float) di;
    return true;
}

bool Delay4pInterpolated::readConstantFrom (int base, float* output, int numSamples, float delayTime) noexcept
{
    Span s;
    if (! constantSpan (base, numSamples, delayTime, s))
        return false;
    const float* p = s.x0;
    for (int i = 0; i < numSamples; ++i)
        output[i] = DspMath::fourPoint (p[i + s.ahead], p[i], p[i - 1], p[i - 2], s.fraction);
    return true;
}

TAVRO_VECTOR_CLONES
bool Delay4pInterpolated::readConstantSum (Delay4pInterpolated& a, float delayA, Delay4pInterpolated& b, float delayB,
                                           float* output, int numSamples) noexcept
{
    Span sa, sb;
    if (! a.constantSpan (a.writePosition - numSamples, numSamples, delayA, sa)
        || ! b.constantSpan (b.writePosition - numSamples, numSamples, delayB, sb))
        return false;
    const float* p = sa.x0;
    const float* q = sb.x0;
    for (int i = 0; i < numSamples; ++i)
        output[i] = DspMath::fourPoint (p[i + sa.ahead], p[i], p[i - 1], p[i - 2], sa.fraction)
                  + DspMath::fourPoint (q[i + sb.ahead], q[i], q[i - 1], q[i - 2], sb.fraction);
    return true;
}

TAVRO_VECTOR_CLONES
void Delay4pInterpolated::readFrom (int base, float* output, int numSamples, const float* delayTimes) noexcept
{
#if TAVRO_SSE2
    if (numSamples >= 8)
    {
        // A resting delay time (no glide, no LFO) is the common case.
        const __m128 first = _mm_set1_ps (delayTimes[0]);
        int k = 0;
        bool constant = true;
        for (; k + 4 <= numSamples && constant; k += 4) // a moving delay fails at once
            constant = _mm_movemask_ps (_mm_cmpeq_ps (_mm_loadu_ps (delayTimes + k), first)) == 15;
        for (; k < numSamples && constant; ++k)
            constant = delayTimes[k] == delayTimes[0];
        if (constant && readConstantFrom (base, output, numSamples, delayTimes[0]))
            return;
    }
    const __m128 rate = _mm_set1_ps (sampleRate);
    const __m128 zero = _mm_setzero_ps();
    const __m128 maxD = _mm_set1_ps (longestDelay);
    const __m128i maskV = _mm_set1_epi32 (mask);
    const __m128i lane = _mm_set_epi32 (3, 2, 1, 0);
    const __m128i onei = _mm_set1_epi32 (1);
    const __m128i zeroi = _mm_setzero_si128();
    int i = 0;
 #if TAVRO_WIDE_READS
    if (cpuHasAvx2)
        i = readMovingWide (ring, mask, longestDelay, sampleRate, base, output, numSamples, delayTimes);
 #endif
    for (; i + 4 <= numSamples; i += 4)
    {
        __m128 d = _mm_mul_ps (_mm_loadu_ps (delayTimes + i), rate);
        d = _mm_max_ps (d, zero); // d > 0 ? d : 0, NaN included
        d = _mm_min_ps (d, maxD);
        const __m128i di = _mm_cvttps_epi32 (d);
        const __m128 f = _mm_sub_ps (d, _mm_cvtepi32_ps (di));
        // di > 0 ? di - 1 : 0, without SSE4.1's integer max
        const __m128i newer = _mm_add_epi32 (di, _mm_cmpgt_epi32 (di, zeroi));
        __m128 xm1, x0, x1, x2;
        // A slowly moving delay (an LFO) mostly keeps the same whole part over four outputs: then
        // each point of the four outputs is four consecutive ring samples and loads as a vector.
        const int d0 = _mm_cvtsi128_si32 (di);
        const int low = (base + i - d0 - 2) & mask; // x2 of the first output
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (di, _mm_set1_epi32 (d0))) == 0xffff && low + 3 + 2 + 1 <= mask)
        {
            const float* p = ring + low + 2; // x0 of the first output
            xm1 = _mm_loadu_ps (p + (d0 > 0 ? 1 : 0));
            x0 = _mm_loadu_ps (p);
            x1 = _mm_loadu_ps (p - 1);
            x2 = _mm_loadu_ps (p - 2);
        }
        else
        {
            const __m128i n = _mm_add_epi32 (_mm_set1_epi32 (base + i), lane);
            const __m128i im1 = _mm_and_si128 (_mm_sub_epi32 (n, newer), maskV);
            const __m128i i0 = _mm_and_si128 (_mm_sub_epi32 (n, di), maskV);
            const __m128i i1 = _mm_and_si128 (_mm_sub_epi32 (i0, onei), maskV);
            const __m128i i2 = _mm_and_si128 (_mm_sub_epi32 (i1, onei), maskV);
            alignas (16) int32_t a[4], b[4], c[4], e[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (a), im1);
            _mm_store_si128 (reinterpret_cast<__m128i*> (b), i0);
            _mm_store_si128 (reinterpret_cast<__m128i*> (c), i1);
            _mm_store_si128 (reinterpret_cast<__m128i*> (e), i2);
            xm1 = _mm_setr_ps (ring[a[0]], ring[a[1]], ring[a[2]], ring[a[3]]);
            x0 = _mm_setr_ps (ring[b[0]], ring[b[1]], ring[b[2]], ring[b[3]]);
            x1 = _mm_setr_ps (ring[c[0]], ring[c[1]], ring[c[2]], ring[c[3]]);
            x2 = _mm_setr_ps (ring[e[0]], ring[e[1]], ring[e[2]], ring[e[3]]);
        }
        _mm_storeu_ps (output + i, DspMath::fourPoint (xm1, x0, x1, x2, f));
    }
    for (; i < numSamples; ++i)
        output[i] = readOne (base + i, delayTimes[i]);
#else
    for (int i = 0; i < numSamples; ++i)
        output[i] = readOne (base + i, delayTimes[i]);
#endif
}
