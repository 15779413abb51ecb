/*
 * Runs samples through a second-order band-pass and adds its output y back to the input as x + G *
 * y, which boosts or cuts around one frequency. setParams turns the settings into targets for two
 * glides, and rendering steps those glides, rebuilds the coefficients and runs a recurrence over
 * two past inputs and two past outputs. Single-band calls end in renderStrided, while
 * renderInterleaved does the same arithmetic for four bands in SSE lanes. The histories persist
 * between calls, so a signal may be cut into blocks of different lengths.
 */
#include "dsp/ParametricEQBand.h"

#include "dsp/DspMath.h"

#include <cmath>


namespace
{
// The bandwidth term's base: 1.41421 ^ (1 / bandwidth).
constexpr float bandwidthBase = 1.41421f;
}

ParametricEQBand::ParametricEQBand() : piOverSampleRate (DspMath::pi / 44100.0f)
{
    const ParametricEQBandParamType initial;
    setParams (&initial);
    // The glides start at 0, so without these resets the first block would sweep up from there
    // instead of starting on the settings.
    frequencyGlide.reset();
    gainGlide.reset();
}

ParametricEQBand::~ParametricEQBand() = default;

void ParametricEQBand::changeSamplingFreq (float newSampleRate)
{
    // The frequency target already has this factor multiplied in, so a new rate takes effect with
    // the next setParams.
    piOverSampleRate = DspMath::pi / newSampleRate;
}

void ParametricEQBand::setParams (const ParametricEQBandParamType* newParams)
{
    params = *newParams;
    // A is the square root of the linear gain. At 6 dB and bandwidth 1, A is about 1.41, B about
    // 0.50, gainTerm about 0.995 and the gain target about 0.498. The band-pass peaks at 1 / B, so
    // the centre comes out at 1 + 0.498 / 0.50, about 2, which is 6 dB. At 0 dB gainTerm is 0 and
    // the input passes unchanged once the glide has settled.
    const float A = std::pow (DspMath::rootGainPerDecibel, params.gainDB);
    const float r = std::pow (bandwidthBase, 1.0f / params.bandwidth);
    const float B = (r * r - 1.0f) / (A * r);
    bandwidthTerm = B;
    gainTerm = A * A - 1.0f;
    const LinearInterpolatorParamType frequency { params.frequency * piOverSampleRate, LinearInterpolator::settingGlideTime };
    const LinearInterpolatorParamType gain { B * gainTerm, LinearInterpolator::settingGlideTime };
    frequencyGlide.setParams (&frequency);
    gainGlide.setParams (&gain);
}

void ParametricEQBand::getParams (ParametricEQBandParamType* out)
{
    *out = params;
}

void ParametricEQBand::renderSample (const float* input, float* output)
{
    renderStrided (input, output, 1, 1);
}

void ParametricEQBand::renderBlock (const float* input, float* output, int numSamples)
{
    renderStrided (input, output, numSamples, 1);
}

void ParametricEQBand::reset()
{
    bandHistory[0] = bandHistory[1] = 0.0f;
    frequencyGlide.reset();
    gainGlide.reset();
}

void ParametricEQBand::renderStrided (const float* input, float* output, int numSamples, int stride) noexcept
{
    const float B = bandwidthTerm;
    float y1 = bandHistory[0], y2 = bandHistory[1];

    if (frequencyGlide.isResting() && gainGlide.isResting())
    {
        // Resting glides give the same coefficients every sample: compute them once.
        const float g = DspMath::tanSeries (frequencyGlide.getCurrent());
        const float G = gainGlide.getCurrent();
        const float gg = g * g, Bg = B * g;
        const float i0 = 1.0f / (Bg + gg + 1.0f);
        const float c1 = 2.0f * ((gg + 1.0f) - 2.0f);
        const float c2 = (gg + 1.0f) - Bg;
        // historyIndex names the slot holding the input from two samples ago; the other slot holds
        // the previous input.
        float older = inputHistory[historyIndex], newer = inputHistory[historyIndex ^ 1];
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = input[i * stride];
            const float v = (x - older) * g - c1 * y1 - c2 * y2;
            const float y = v * i0;
            y2 = y1;
            y1 = y;
            older = newer;
            newer = x;
            output[i * stride] = x + G * y;
        }
        // An empty block leaves the coefficient fields as they were, as the per-sample branch
        // does.
        if (numSamples > 0)
        {
            warpedFrequency = g;
            a0Inverse = i0;
            a1 = c1;
            a2 = c2;
            // Keep the slot order a per-sample run would have left.
            if ((numSamples & 1) != 0)
                historyIndex ^= 1;
            inputHistory[historyIndex] = older;
            inputHistory[historyIndex ^ 1] = newer;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = input[i * stride];
            const float g = DspMath::tanSeries (frequencyGlide.next());
            warpedFrequency = g;
            const float gg = g * g, Bg = B * g;
            a0Inverse = 1.0f / (Bg + gg + 1.0f);
            a1 = 2.0f * ((gg + 1.0f) - 2.0f);
            a2 = (gg + 1.0f) - Bg;
            // The oldest input is read, then overwritten by the newest; flipping the index makes
            // the remaining slot the oldest for the next sample.
            const float x2 = inputHistory[historyIndex];
            inputHistory[historyIndex] = x;
            historyIndex ^= 1;
            const float v = (x - x2) * g - a1 * y1 - a2 * y2;
            const float y = v * a0Inverse;
            y2 = y1;
            y1 = y;
            const float G = gainGlide.next();
            output[i * stride] = x + G * y;
        }
    }
    bandHistory[0] = y1;
    bandHistory[1] = y2;
}

// Bands run one after another, each over every fourth float from its own start; the lane of a null
// band is not touched.
void ParametricEQBand::renderInterleavedScalar (ParametricEQBand* const bands[4], float* buffer, int numSamples) noexcept
{
    for (int k = 0; k < 4; ++k)
        if (bands[k] != nullptr)
            bands[k]->renderStrided (buffer + k, buffer + k, numSamples, 4);
}

TAVRO_VECTOR_CLONES
void ParametricEQBand::renderInterleaved (ParametricEQBand* const bands[4], float* buffer, int numSamples) noexcept
{
#if TAVRO_SSE2
    if (numSamples <= 0)
        return;
    ParametricEQBand* lane[4];
    // All four lane entries are dereferenced below without a null check, so they must be valid
    // once this returns true.
    if (! fillFilterLanes (bands, lane))
        return;
    bool resting = true;
    // One gliding lane puts all four on the gliding path. A resting lane keeps its values there:
    // its step is 0, so it stays on its target and recomputes the same coefficients.
    for (auto* b : lane)
        resting = resting && b->frequencyGlide.isResting() && b->gainGlide.isResting();
    auto gather = [&lane] (auto field) { return _mm_setr_ps (field (lane[0]), field (lane[1]), field (lane[2]), field (lane[3])); };
    const __m128 B = gather ([] (ParametricEQBand* b) { return b->bandwidthTerm; });
    __m128 y1 = gather ([] (ParametricEQBand* b) { return b->bandHistory[0]; });
    __m128 y2 = gather ([] (ParametricEQBand* b) { return b->bandHistory[1]; });
    // Each lane finds its slots through its own historyIndex, so the bands may differ in which
    // slot is older.
    __m128 older = gather ([] (ParametricEQBand* b) { return b->inputHistory[b->historyIndex]; });
    __m128 newer = gather ([] (ParametricEQBand* b) { return b->inputHistory[b->historyIndex ^ 1]; });
    __m128 wc = gather ([] (ParametricEQBand* b) { return b->frequencyGlide.current; });
    __m128 ws = gather ([] (ParametricEQBand* b) { return b->frequencyGlide.step; });
    const __m128 wt = gather ([] (ParametricEQBand* b) { return b->frequencyGlide.params.target; });
    __m128 Gc = gather ([] (ParametricEQBand* b) { return b->gainGlide.current; });
    __m128 Gs = gather ([] (ParametricEQBand* b) { return b->gainGlide.step; });
    const __m128 Gt = gather ([] (ParametricEQBand* b) { return b->gainGlide.params.target; });

    const __m128 one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f), zero = _mm_setzero_ps();

    // LinearInterpolator::next without branches: hit is all ones where the step passed the target.
    // With cur 0.9, step 0.25 and target 1 the sum 1.15 is above 1, so cur becomes 1 and step 0.
    auto glide = [&zero] (__m128& cur, __m128& step, __m128 target)
    {
        cur = _mm_add_ps (cur, step);
        const __m128 down = _mm_and_ps (_mm_cmplt_ps (step, zero), _mm_cmplt_ps (cur, target));
        const __m128 up = _mm_and_ps (_mm_cmpge_ps (step, zero), _mm_cmpgt_ps (cur, target));
        const __m128 hit = _mm_or_ps (down, up);
        cur = _mm_or_ps (_mm_and_ps (hit, target), _mm_andnot_ps (hit, cur));
        step = _mm_andnot_ps (hit, step);
        return cur;
    };
    // Sums are grouped as in renderStrided, (Bg + gg) + 1 and (gg + 1) - 2, since another grouping
    // could round differently.
    auto coefficients = [&] (__m128 w, __m128& g, __m128& i0, __m128& k1, __m128& k2)
    {
        g = DspMath::tanSeries (w);
        const __m128 gg = _mm_mul_ps (g, g), Bg = _mm_mul_ps (B, g);
        const __m128 gg1 = _mm_add_ps (gg, one);
        i0 = _mm_div_ps (one, _mm_add_ps (_mm_add_ps (Bg, gg), one));
        k1 = _mm_mul_ps (two, _mm_sub_ps (gg1, two));
        k2 = _mm_sub_ps (gg1, Bg);
    };

    __m128 g, i0, k1, k2, G = Gc;
    coefficients (wc, g, i0, k1, k2);
    for (int i = 0; i < numSamples; ++i)
    {
        if (! resting)
        {
            coefficients (glide (wc, ws, wt), g, i0, k1, k2);
            G = glide (Gc, Gs, Gt);
        }
        float* p = buffer + 4 * i;
        const __m128 x = _mm_loadu_ps (p);
        const __m128 v = _mm_sub_ps (_mm_sub_ps (_mm_mul_ps (_mm_sub_ps (x, older), g), _mm_mul_ps (k1, y1)), _mm_mul_ps (k2, y2));
        const __m128 y = _mm_mul_ps (v, i0);
        y2 = y1;
        y1 = y;
        older = newer;
        newer = x;
        _mm_storeu_ps (p, _mm_add_ps (x, _mm_mul_ps (G, y)));
    }

    // One row per variable and one column per band; the aligned stores need the 16-byte alignment.
    alignas (16) float s[11][4];
    _mm_store_ps (s[0], y1); _mm_store_ps (s[1], y2); _mm_store_ps (s[2], older); _mm_store_ps (s[3], newer);
    _mm_store_ps (s[4], wc); _mm_store_ps (s[5], ws); _mm_store_ps (s[6], Gc); _mm_store_ps (s[7], Gs);
    _mm_store_ps (s[8], g); _mm_store_ps (s[9], i0); _mm_store_ps (s[10], k1);
    alignas (16) float s2[4];
    _mm_store_ps (s2, k2);
    // Walks bands rather than lane, so a null entry gets nothing stored.
    for (int k = 0; k < 4; ++k)
    {
        ParametricEQBand* b = bands[k];
        if (b == nullptr)
            continue;
        b->bandHistory[0] = s[0][k];
        b->bandHistory[1] = s[1][k];
        if ((numSamples & 1) != 0)
            b->historyIndex ^= 1;
        b->inputHistory[b->historyIndex] = s[2][k];
        b->inputHistory[b->historyIndex ^ 1] = s[3][k];
        if (! resting)
        {
            b->frequencyGlide.current = s[4][k];
            b->frequencyGlide.step = s[5][k];
            b->gainGlide.current = s[6][k];
            b->gainGlide.step = s[7][k];
        }
        b->warpedFrequency = s[8][k];
        b->a0Inverse = s[9][k];
        b->a1 = s[10][k];
        b->a2 = s2[k];
    }
#else
    renderInterleavedScalar (bands, buffer, numSamples);
#endif
}
