#include "dsp/BlockOps.h"

#include "dsp/DspMath.h"

#include <cmath>
#include <limits>

namespace
{
// Each operation is written once, as a plain loop of per-sample IEEE operations. The scalar
// forms use it as it stands; the block forms are the same loop built once per instruction set,
// where the compiler runs it as wide as the processor allows. Neither reorders an operation, so
// both give the same bits.
inline void mulLoop (float* out, const float* a, const float* b, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] * b[i];
}

inline void addLoop (float* out, const float* a, const float* b, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

inline void mulAddLoop (float* out, const float* a, const float* x, const float* b, const float* y, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] * x[i] + b[i] * y[i];
}

inline void lerpLoop (float* out, const float* a, const float* b, const float* w, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] * (1.0f - w[i]) + b[i] * w[i];
}

inline void meanLoop (float* out, const float* a, const float* b, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = (a[i] + b[i]) * 0.5f;
}

inline void midSideLoop (float* left, float* right, const float* mid, const float* side, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float m = (left[i] + right[i]) * mid[i];
        const float s = (left[i] - right[i]) * side[i];
        left[i] = m + s;
        right[i] = m - s;
    }
}

inline void denormalGuardLoop (float* x, int n) noexcept
{
    // In pairs, so the loop has no test of the parity per sample.
    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
        x[i] += 1.0e-7f;
        x[i + 1] += -1.0e-7f;
    }
    if (i < n)
        x[i] += 1.0e-7f;
}

inline void copyFiniteLoop (float* out, const float* in, int n) noexcept
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < n; ++i)
        out[i] = std::fabs (in[i]) < inf ? in[i] : 0.0f;
}

inline void fillLoop (float* out, float value, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = value;
}

inline float guardAt (int i) noexcept { return (i & 1) == 0 ? 1.0e-7f : -1.0e-7f; }

inline void guardedInputLoop (float* out, const float* in, const float* gain, int n) noexcept
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < n; ++i)
    {
        const float x = std::fabs (in[i]) < inf ? in[i] : 0.0f;
        out[i] = (x + guardAt (i)) * gain[i];
    }
}

inline void guardedMidSideLoop (float* left, float* right, const float* mid, const float* side, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float m = (left[i] + right[i]) * mid[i];
        const float s = (left[i] - right[i]) * side[i];
        left[i] = (m + s) + guardAt (i);
        right[i] = (m - s) + guardAt (i);
    }
}

inline void outputMixLoop (float* out, const float* wet, const float* wetGain, const float* dry, const float* direct,
                           const float* bypass, const float* dryGain, const float* level, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float d = dry[i] * (1.0f - bypass[i]) + direct[i] * bypass[i];
        out[i] = (wet[i] * wetGain[i] + d * dryGain[i]) * level[i];
    }
}

// The reductions keep their order of comparison: four running lanes in the vector form.
inline float peakMagnitudeScalar (const float* x, int n) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float m = std::fabs (x[i]);
        peak = m > peak ? m : peak;
    }
    return peak;
}

inline bool allFiniteScalar (const float* x, int n) noexcept
{
    float acc = 0.0f;
    for (int i = 0; i < n; ++i)
        acc += x[i] * 0.0f; // NaN for inf and NaN, 0 otherwise
    return acc == 0.0f;
}
}

namespace BlockOps
{
namespace scalar
{
void mul (float* out, const float* a, const float* b, int n) noexcept { mulLoop (out, a, b, n); }
void add (float* out, const float* a, const float* b, int n) noexcept { addLoop (out, a, b, n); }
void mulAdd (float* out, const float* a, const float* x, const float* b, const float* y, int n) noexcept { mulAddLoop (out, a, x, b, y, n); }
void lerp (float* out, const float* a, const float* b, const float* w, int n) noexcept { lerpLoop (out, a, b, w, n); }
void mean (float* out, const float* a, const float* b, int n) noexcept { meanLoop (out, a, b, n); }
void midSide (float* left, float* right, const float* mid, const float* side, int n) noexcept { midSideLoop (left, right, mid, side, n); }
void denormalGuard (float* x, int n) noexcept { denormalGuardLoop (x, n); }
void copyFinite (float* out, const float* in, int n) noexcept { copyFiniteLoop (out, in, n); }
float peakMagnitude (const float* x, int n) noexcept { return peakMagnitudeScalar (x, n); }
bool allFinite (const float* x, int n) noexcept { return allFiniteScalar (x, n); }
}

TAVRO_VECTOR_CLONES void mul (float* out, const float* a, const float* b, int n) noexcept { mulLoop (out, a, b, n); }
TAVRO_VECTOR_CLONES void add (float* out, const float* a, const float* b, int n) noexcept { addLoop (out, a, b, n); }
TAVRO_VECTOR_CLONES void mulAdd (float* out, const float* a, const float* x, const float* b, const float* y, int n) noexcept { mulAddLoop (out, a, x, b, y, n); }
TAVRO_VECTOR_CLONES void lerp (float* out, const float* a, const float* b, const float* w, int n) noexcept { lerpLoop (out, a, b, w, n); }
TAVRO_VECTOR_CLONES void mean (float* out, const float* a, const float* b, int n) noexcept { meanLoop (out, a, b, n); }
TAVRO_VECTOR_CLONES void midSide (float* left, float* right, const float* mid, const float* side, int n) noexcept { midSideLoop (left, right, mid, side, n); }
TAVRO_VECTOR_CLONES void denormalGuard (float* x, int n) noexcept { denormalGuardLoop (x, n); }
TAVRO_VECTOR_CLONES void copyFinite (float* out, const float* in, int n) noexcept { copyFiniteLoop (out, in, n); }
TAVRO_VECTOR_CLONES void fill (float* out, float value, int n) noexcept { fillLoop (out, value, n); }
TAVRO_VECTOR_CLONES void guardedInput (float* out, const float* in, const float* gain, int n) noexcept { guardedInputLoop (out, in, gain, n); }
TAVRO_VECTOR_CLONES void guardedMidSide (float* left, float* right, const float* mid, const float* side, int n) noexcept
{
    guardedMidSideLoop (left, right, mid, side, n);
}
TAVRO_VECTOR_CLONES void outputMix (float* out, const float* wet, const float* wetGain, const float* dry, const float* direct,
                                    const float* bypass, const float* dryGain, const float* level, int n) noexcept
{
    outputMixLoop (out, wet, wetGain, dry, direct, bypass, dryGain, level, n);
}

#if TAVRO_SSE2
namespace
{
inline __m128 absMask() noexcept { return _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)); }
}

TAVRO_VECTOR_CLONES
float peakMagnitude (const float* x, int n) noexcept
{
    __m128 peak = _mm_setzero_ps();
    int i = 0;
    // max (m, peak) answers peak when m is NaN, as the scalar form does.
    for (; i + 4 <= n; i += 4)
        peak = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (x + i), absMask()), peak);
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peak);
    float result = peakMagnitudeScalar (x + i, n - i);
    for (float v : lanes)
        result = v > result ? v : result;
    return result;
}

TAVRO_VECTOR_CLONES
bool allFinite (const float* x, int n) noexcept
{
    __m128 acc = _mm_setzero_ps();
    const __m128 zero = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4)
        acc = _mm_add_ps (acc, _mm_mul_ps (_mm_loadu_ps (x + i), zero));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, acc);
    return lanes[0] == 0.0f && lanes[1] == 0.0f && lanes[2] == 0.0f && lanes[3] == 0.0f && allFiniteScalar (x + i, n - i);
}

TAVRO_VECTOR_CLONES
Measure copyMeasuring (float* out, const float* in, int n) noexcept
{
    // peakMagnitude's and allFinite's loops over in, with the copy in the same pass.
    __m128 peak = _mm_setzero_ps();
    __m128 acc = _mm_setzero_ps();
    const __m128 zero = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (in + i);
        _mm_storeu_ps (out + i, x);
        peak = _mm_max_ps (_mm_and_ps (x, absMask()), peak);
        acc = _mm_add_ps (acc, _mm_mul_ps (x, zero));
    }
    for (int k = i; k < n; ++k)
        out[k] = in[k];
    alignas (16) float lanes[4], sums[4];
    _mm_store_ps (lanes, peak);
    _mm_store_ps (sums, acc);
    float result = peakMagnitudeScalar (in + i, n - i);
    for (float v : lanes)
        result = v > result ? v : result;
    const bool finite = sums[0] == 0.0f && sums[1] == 0.0f && sums[2] == 0.0f && sums[3] == 0.0f && allFiniteScalar (in + i, n - i);
    return { result, finite };
}
#else
Measure copyMeasuring (float* out, const float* in, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = in[i];
    return { peakMagnitudeScalar (in, n), allFiniteScalar (in, n) };
}
float peakMagnitude (const float* x, int n) noexcept { return peakMagnitudeScalar (x, n); }
bool allFinite (const float* x, int n) noexcept { return allFiniteScalar (x, n); }
#endif
}
