#pragma once

// What the DSP building blocks share: the one test for vector instructions, the series they use
// in place of tan, the four-point interpolation of the delay lines, decibel factors, and the
// marker that builds a hot routine once per instruction set and picks one at run time.
//
// The formulas are templates over the sample type, so the scalar paths (float) and the vector
// paths (__m128 and wider, with GCC's vector operators) run the very same operations in the same
// order and agree bit for bit. Nothing here may be built with -ffast-math or fused multiply-adds.

#include <juce_core/juce_core.h>

#if defined(__SSE2__)
 #include <emmintrin.h>
 #define TAVRO_SSE2 1
#else
 #define TAVRO_SSE2 0
#endif

// A routine marked so is built for plain x86-64, for AVX2 (x86-64-v3) and for AVX-512
// (x86-64-v4); the loader picks the widest that the processor has. The builds differ only in
// instruction encoding, register count and how wide the compiler's own loops run: the same IEEE
// operations on the same values (fused multiply-adds stay off), so every build gives the same bits.
// Sanitizer builds keep one build: their run-time is not up yet when the loader picks.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && defined(__linux__) \
    && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(TAVRO_NO_CLONES)
 #define TAVRO_VECTOR_CLONES __attribute__ ((target_clones ("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#else
 #define TAVRO_VECTOR_CLONES
#endif

// For the small lambdas of a hot loop, which the compiler would otherwise be free to call.
#if defined(__GNUC__)
 #define TAVRO_INLINE __attribute__ ((always_inline))
#else
 #define TAVRO_INLINE
#endif

namespace DspMath
{
constexpr float pi = juce::MathConstants<float>::pi;

// Denormals flushed for the guard's scope, as juce::ScopedNoDenormals does, but the control
// register is written only where the flags are not set already: the processor sets them around
// every block, and writing that register costs more than reading it.
class DenormalsOff
{
public:
#if TAVRO_SSE2
    DenormalsOff() noexcept : saved (_mm_getcsr())
    {
        if ((saved & flushFlags) != flushFlags)
            _mm_setcsr (saved | flushFlags);
    }
    ~DenormalsOff() noexcept
    {
        if ((saved & flushFlags) != flushFlags)
            _mm_setcsr (saved);
    }

private:
    static constexpr unsigned int flushFlags = 0x8040; // flush to zero, denormals are zero
    const unsigned int saved;
#else
private:
    juce::ScopedNoDenormals noDenormals;
#endif
    JUCE_DECLARE_NON_COPYABLE (DenormalsOff)
};

// The linear gain of one decibel, 10^(1/20), and its square root, 10^(1/40).
constexpr float gainPerDecibel = 1.1220185f;
constexpr float rootGainPerDecibel = 1.05925f;

// The two templates below are always inlined, so with a wide vector type they take the
// instruction set of the routine they are inlined into.
// tan(w) to the fifth power of its series: no transcendental call per sample.
template <typename V>
TAVRO_INLINE inline V tanSeries (V w) noexcept
{
    const V w2 = w * w;
    return w + (w2 * w) * ((1.0f / 3.0f) + (2.0f / 15.0f) * w2);
}

// Third-order four-point (Catmull-Rom) interpolation between x0 and x1 at fraction f, with xm1
// the point before x0 and x2 the point after x1.
template <typename V>
TAVRO_INLINE inline V fourPoint (V xm1, V x0, V x1, V x2, V f) noexcept
{
    const V c = (x1 - xm1) * 0.5f;
    const V v = x0 - x1;
    const V w = c + v;
    const V a = w + v + (x2 - x0) * 0.5f;
    return ((a * (f - 1.0f) - w) * f + c) * f + x0;
}
}
