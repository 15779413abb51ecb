#include "dsp/BlockOps.h"

#include "dsp/DspMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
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

namespace
{
// The measuring loops eight samples at a time with GCC's vector types (two SSE halves in the
// plain build, one register in the others). The peak is a maximum of magnitudes that skips NaNs;
// a maximum does not depend on the order in which its values are compared, so any grouping gives
// the scalar loop's answer. Finiteness is read from the exponent bits, with no chain of additions.
using Float8 = float __attribute__ ((vector_size (32)));
using Int8 = int32_t __attribute__ ((vector_size (32)));
constexpr int32_t magnitudeBits = 0x7fffffff;
constexpr int32_t infinityBits = 0x7f800000;

// in's peak and finiteness, copying it to out unless out is null.
TAVRO_INLINE inline Measure measure (float* out, const float* in, int n) noexcept
{
    Float8 peak {};
    Int8 nonFinite {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        Int8 bits;
        std::memcpy (&bits, in + i, sizeof bits);
        if (out != nullptr)
            std::memcpy (out + i, &bits, sizeof bits);
        bits &= magnitudeBits;
        Float8 m;
        std::memcpy (&m, &bits, sizeof m);
        peak = m > peak ? m : peak; // a NaN magnitude compares false and is skipped
        nonFinite |= bits >= infinityBits;
    }
    if (out != nullptr)
        for (int k = i; k < n; ++k)
            out[k] = in[k];
    float lanes[8];
    int32_t flags[8];
    std::memcpy (lanes, &peak, sizeof lanes);
    std::memcpy (flags, &nonFinite, sizeof flags);
    float result = peakMagnitudeScalar (in + i, n - i);
    bool finite = allFiniteScalar (in + i, n - i);
    for (int k = 0; k < 8; ++k)
    {
        result = lanes[k] > result ? lanes[k] : result;
        finite = finite && flags[k] == 0;
    }
    return { result, finite };
}
}

TAVRO_VECTOR_CLONES float peakMagnitude (const float* x, int n) noexcept { return measure (nullptr, x, n).peak; }
TAVRO_VECTOR_CLONES bool allFinite (const float* x, int n) noexcept { return measure (nullptr, x, n).finite; }
TAVRO_VECTOR_CLONES Measure copyMeasuring (float* out, const float* in, int n) noexcept { return measure (out, in, n); }
}
