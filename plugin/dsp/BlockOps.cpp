#include "dsp/BlockOps.h"

#include "dsp/DspMath.h"

#include <cmath>
#include <limits>


namespace BlockOps
{
namespace scalar
{
void mul (float* out, const float* a, const float* b, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] * b[i];
}

void add (float* out, const float* a, const float* b, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

void mulAdd (float* out, const float* a, const float* x, const float* b, const float* y, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] * x[i] + b[i] * y[i];
}

void lerp (float* out, const float* a, const float* b, const float* w, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] * (1.0f - w[i]) + b[i] * w[i];
}

void mean (float* out, const float* a, const float* b, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = (a[i] + b[i]) * 0.5f;
}

void midSide (float* left, float* right, const float* mid, const float* side, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float m = (left[i] + right[i]) * mid[i];
        const float s = (left[i] - right[i]) * side[i];
        left[i] = m + s;
        right[i] = m - s;
    }
}

void denormalGuard (float* x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] += (i & 1) == 0 ? 1.0e-7f : -1.0e-7f;
}

void copyFinite (float* out, const float* in, int n) noexcept
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < n; ++i)
        out[i] = std::fabs (in[i]) < inf ? in[i] : 0.0f;
}

float peakMagnitude (const float* x, int n) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float m = std::fabs (x[i]);
        peak = m > peak ? m : peak;
    }
    return peak;
}

bool allFinite (const float* x, int n) noexcept
{
    float acc = 0.0f;
    for (int i = 0; i < n; ++i)
        acc += x[i] * 0.0f; // NaN for inf and NaN, 0 otherwise
    return acc == 0.0f;
}
}

void fill (float* out, float value, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = value;
}

#if TAVRO_SSE2
namespace
{
inline __m128 absMask() noexcept { return _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)); }
}

void mul (float* out, const float* a, const float* b, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (out + i, _mm_mul_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i)));
    scalar::mul (out + i, a + i, b + i, n - i);
}

void add (float* out, const float* a, const float* b, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i)));
    scalar::add (out + i, a + i, b + i, n - i);
}

void mulAdd (float* out, const float* a, const float* x, const float* b, const float* y, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (x + i)),
                                            _mm_mul_ps (_mm_loadu_ps (b + i), _mm_loadu_ps (y + i))));
    scalar::mulAdd (out + i, a + i, x + i, b + i, y + i, n - i);
}

void lerp (float* out, const float* a, const float* b, const float* w, int n) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 wi = _mm_loadu_ps (w + i);
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (a + i), _mm_sub_ps (one, wi)),
                                            _mm_mul_ps (_mm_loadu_ps (b + i), wi)));
    }
    scalar::lerp (out + i, a + i, b + i, w + i, n - i);
}

void mean (float* out, const float* a, const float* b, int n) noexcept
{
    const __m128 half = _mm_set1_ps (0.5f);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (out + i, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i)), half));
    scalar::mean (out + i, a + i, b + i, n - i);
}

void midSide (float* left, float* right, const float* mid, const float* side, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 l = _mm_loadu_ps (left + i), r = _mm_loadu_ps (right + i);
        const __m128 m = _mm_mul_ps (_mm_add_ps (l, r), _mm_loadu_ps (mid + i));
        const __m128 s = _mm_mul_ps (_mm_sub_ps (l, r), _mm_loadu_ps (side + i));
        _mm_storeu_ps (left + i, _mm_add_ps (m, s));
        _mm_storeu_ps (right + i, _mm_sub_ps (m, s));
    }
    scalar::midSide (left + i, right + i, mid + i, side + i, n - i);
}

void denormalGuard (float* x, int n) noexcept
{
    const __m128 guard = _mm_setr_ps (1.0e-7f, -1.0e-7f, 1.0e-7f, -1.0e-7f);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, _mm_add_ps (_mm_loadu_ps (x + i), guard));
    // i is a multiple of 4 here, so the parity of the tail matches the block's.
    scalar::denormalGuard (x + i, n - i);
}

void copyFinite (float* out, const float* in, int n) noexcept
{
    const __m128 inf = _mm_set1_ps (std::numeric_limits<float>::infinity());
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (in + i);
        _mm_storeu_ps (out + i, _mm_and_ps (x, _mm_cmplt_ps (_mm_and_ps (x, absMask()), inf)));
    }
    scalar::copyFinite (out + i, in + i, n - i);
}

float peakMagnitude (const float* x, int n) noexcept
{
    __m128 peak = _mm_setzero_ps();
    int i = 0;
    // max (m, peak) answers peak when m is NaN, as the scalar form does.
    for (; i + 4 <= n; i += 4)
        peak = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (x + i), absMask()), peak);
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peak);
    float result = scalar::peakMagnitude (x + i, n - i);
    for (float v : lanes)
        result = v > result ? v : result;
    return result;
}

bool allFinite (const float* x, int n) noexcept
{
    __m128 acc = _mm_setzero_ps();
    const __m128 zero = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4)
        acc = _mm_add_ps (acc, _mm_mul_ps (_mm_loadu_ps (x + i), zero));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, acc);
    return lanes[0] == 0.0f && lanes[1] == 0.0f && lanes[2] == 0.0f && lanes[3] == 0.0f && scalar::allFinite (x + i, n - i);
}
#else
void mul (float* out, const float* a, const float* b, int n) noexcept { scalar::mul (out, a, b, n); }
void add (float* out, const float* a, const float* b, int n) noexcept { scalar::add (out, a, b, n); }
void mulAdd (float* out, const float* a, const float* x, const float* b, const float* y, int n) noexcept { scalar::mulAdd (out, a, x, b, y, n); }
void lerp (float* out, const float* a, const float* b, const float* w, int n) noexcept { scalar::lerp (out, a, b, w, n); }
void mean (float* out, const float* a, const float* b, int n) noexcept { scalar::mean (out, a, b, n); }
void midSide (float* left, float* right, const float* mid, const float* side, int n) noexcept { scalar::midSide (left, right, mid, side, n); }
void denormalGuard (float* x, int n) noexcept { scalar::denormalGuard (x, n); }
void copyFinite (float* out, const float* in, int n) noexcept { scalar::copyFinite (out, in, n); }
float peakMagnitude (const float* x, int n) noexcept { return scalar::peakMagnitude (x, n); }
bool allFinite (const float* x, int n) noexcept { return scalar::allFinite (x, n); }
#endif
}
