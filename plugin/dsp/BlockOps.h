#pragma once

// Element-wise block operations of the engine. Each is one plain loop of per-sample IEEE
// operations, built once per instruction set so that it runs as wide as the processor allows;
// the scalar forms are the same loops for checking. Both agree bit for bit; nothing here may be
// built with -ffast-math.
namespace BlockOps
{
// out = a * b
void mul (float* out, const float* a, const float* b, int n) noexcept;
// out = a + b
void add (float* out, const float* a, const float* b, int n) noexcept;
// out = a * x + b * y
void mulAdd (float* out, const float* a, const float* x, const float* b, const float* y, int n) noexcept;
// out = a * (1 - w) + b * w
void lerp (float* out, const float* a, const float* b, const float* w, int n) noexcept;
// out = (a + b) * 0.5
void mean (float* out, const float* a, const float* b, int n) noexcept;
// L, R = M + S, M - S with M = (L + R) * mid and S = (L - R) * side
void midSide (float* left, float* right, const float* mid, const float* side, int n) noexcept;
// Adds +1e-7 to even and -1e-7 to odd samples so silence never decays into denormals.
void denormalGuard (float* x, int n) noexcept;
// out = in with every non-finite sample replaced by 0.
void copyFinite (float* out, const float* in, int n) noexcept;
// Largest magnitude in the block; NaNs are ignored.
float peakMagnitude (const float* x, int n) noexcept;
// True when every sample is finite.
bool allFinite (const float* x, int n) noexcept;
void fill (float* out, float value, int n) noexcept;

// Whole stages in one pass, each the same operations per sample as the single steps in turn:
// out = (copyFinite (in), denormalGuard) * gain
void guardedInput (float* out, const float* in, const float* gain, int n) noexcept;
// midSide, then denormalGuard on both sides
void guardedMidSide (float* left, float* right, const float* mid, const float* side, int n) noexcept;
// out = in, answering what peakMagnitude and allFinite would of in
struct Measure { float peak; bool finite; };
Measure copyMeasuring (float* out, const float* in, int n) noexcept;
// out = (wet * wetGain + lerp (dry, direct, bypass) * dryGain) * level
void outputMix (float* out, const float* wet, const float* wetGain, const float* dry, const float* direct, const float* bypass,
                const float* dryGain, const float* level, int n) noexcept;

// The same operations in the plain build, for checking.
namespace scalar
{
void mul (float* out, const float* a, const float* b, int n) noexcept;
void add (float* out, const float* a, const float* b, int n) noexcept;
void mulAdd (float* out, const float* a, const float* x, const float* b, const float* y, int n) noexcept;
void lerp (float* out, const float* a, const float* b, const float* w, int n) noexcept;
void mean (float* out, const float* a, const float* b, int n) noexcept;
void midSide (float* left, float* right, const float* mid, const float* side, int n) noexcept;
void denormalGuard (float* x, int n) noexcept;
void copyFinite (float* out, const float* in, int n) noexcept;
float peakMagnitude (const float* x, int n) noexcept;
bool allFinite (const float* x, int n) noexcept;
}
}
