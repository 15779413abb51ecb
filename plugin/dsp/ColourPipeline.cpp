#include "dsp/ColourPipeline.h"

#include "dsp/DspMath.h"
#include "dsp/ParametricEQBand.h"
#include "dsp/ShelvingFilter.h"

#include <type_traits>
#include <utility>


namespace
{
// Each stage runs gap samples behind the one before it, so a lane's input was made gap steps
// earlier: with one step of distance the shared vectors would chain every step's latency.
constexpr int gap = 3;

template <typename F, int... slot>
TAVRO_INLINE inline void forEachSlot (std::integer_sequence<int, slot...>, F&& f)
{
    (f (std::integral_constant<int, slot> {}), ...);
}
}

TAVRO_VECTOR_CLONES
bool ColourPipeline::render (ShelvingFilter* const bass[2], ParametricEQBand* const body[2], ParametricEQBand* const presence[2],
                             ShelvingFilter* const brilliance[2], const float* const in[2], float* const out[2], int numSamples) noexcept
{
#if TAVRO_SSE2
    const int n = numSamples;
    if (n < 1)
        return false;
    // Shelf lanes: bass left, bass right, brilliance left, brilliance right; band lanes: body
    // left, body right, presence left, presence right.
    ShelvingFilter* const shelf[4] = { bass[0], bass[1], brilliance[0], brilliance[1] };
    ParametricEQBand* const band[4] = { body[0], body[1], presence[0], presence[1] };
    for (auto* f : shelf)
        if (! f->glidesResting() || ! (f->orderGlide.getCurrent() < 2.0f))
            return false;
    for (auto* b : band)
        if (! b->frequencyGlide.isResting() || ! b->gainGlide.isResting())
            return false;

    auto gatherS = [&shelf] (auto field) { return _mm_setr_ps (field (shelf[0]), field (shelf[1]), field (shelf[2]), field (shelf[3])); };
    auto gatherB = [&band] (auto field) { return _mm_setr_ps (field (band[0]), field (band[1]), field (band[2]), field (band[3])); };
    const __m128 N = gatherS ([] (ShelvingFilter* f) { return f->a0InverseGlide.getCurrent(); });
    const __m128 P = gatherS ([] (ShelvingFilter* f) { return f->a1Glide.getCurrent(); });
    const __m128 g = gatherS ([] (ShelvingFilter* f) { return f->warpedFrequencyGlide.getCurrent(); });
    const __m128 S = gatherS ([] (ShelvingFilter* f) { return f->sectionGainGlide.getCurrent(); });
    const __m128 o = gatherS ([] (ShelvingFilter* f) { return f->orderGlide.getCurrent(); });
    __m128 st0 = gatherS ([] (ShelvingFilter* f) { return f->sectionStates[0]; });
    __m128 st1 = gatherS ([] (ShelvingFilter* f) { return f->sectionStates[1]; });
    __m128 st2 = gatherS ([] (ShelvingFilter* f) { return f->sectionStates[2]; });
    __m128 st3 = gatherS ([] (ShelvingFilter* f) { return f->sectionStates[3]; });
    // All ones where the lane is a high shelf (type 0); any other type behaves as 1, as in the filter.
    const __m128 highShelf = _mm_castsi128_ps (_mm_cmpeq_epi32 (
        _mm_setr_epi32 (shelf[0]->params.type, shelf[1]->params.type, shelf[2]->params.type, shelf[3]->params.type), _mm_setzero_si128()));
    const __m128 one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f);
    // Order below 2: the output is (1 - (o - 1)) y1 + (o - 1) y2 with constant weights.
    const __m128 o1 = _mm_sub_ps (o, one);
    const __m128 w0 = _mm_sub_ps (one, o1);

    // Band coefficients from the resting glides, as each band's own resting loop forms them.
    const __m128 Bw = gatherB ([] (ParametricEQBand* b) { return b->bandwidthTerm; });
    const __m128 w = gatherB ([] (ParametricEQBand* b) { return b->frequencyGlide.getCurrent(); });
    const __m128 G = gatherB ([] (ParametricEQBand* b) { return b->gainGlide.getCurrent(); });
    const __m128 bg = DspMath::tanSeries (w);
    const __m128 gg = _mm_mul_ps (bg, bg), Bg = _mm_mul_ps (Bw, bg);
    const __m128 gg1 = _mm_add_ps (gg, one);
    const __m128 i0 = _mm_div_ps (one, _mm_add_ps (_mm_add_ps (Bg, gg), one));
    const __m128 k1 = _mm_mul_ps (two, _mm_sub_ps (gg1, two));
    const __m128 k2 = _mm_sub_ps (gg1, Bg);
    __m128 y1 = gatherB ([] (ParametricEQBand* b) { return b->bandHistory[0]; });
    __m128 y2 = gatherB ([] (ParametricEQBand* b) { return b->bandHistory[1]; });
    __m128 older = gatherB ([] (ParametricEQBand* b) { return b->inputHistory[b->historyIndex]; });
    __m128 newer = gatherB ([] (ParametricEQBand* b) { return b->inputHistory[b->historyIndex ^ 1]; });

    auto select = [] (__m128 mask, __m128 a, __m128 b) TAVRO_INLINE { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); };
    // A high shelf gives S high + low, a low shelf S low + high: both are highWeight high +
    // lowWeight low with the weights S and 1 or 1 and S. A product with 1 is exact and the sum's
    // order does not change it, so this is the filter's own value without a select per section.
    const __m128 highWeight = select (highShelf, S, one);
    const __m128 lowWeight = select (highShelf, one, S);
    auto section = [&] (__m128 u, __m128 s, __m128& v) TAVRO_INLINE
    {
        v = _mm_mul_ps (_mm_sub_ps (u, _mm_mul_ps (P, s)), N);
        const __m128 high = _mm_sub_ps (v, s);
        const __m128 lo = _mm_mul_ps (_mm_add_ps (v, s), g);
        return _mm_add_ps (_mm_mul_ps (highWeight, high), _mm_mul_ps (lowWeight, lo));
    };

    // At step j the shelf lanes run bass on sample j and brilliance on j - 3 gap, the band lanes
    // body on j - gap and presence on j - 2 gap; every input comes from step j - gap. Step j reads
    // and then replaces the outputs in slot j % gap, so the steps run in groups of gap with the
    // slots named in turn (registers, no copying).
    __m128 shelfOut[gap], bandOut[gap];
    for (int k = 0; k < gap; ++k)
        shelfOut[k] = bandOut[k] = _mm_setzero_ps();
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];

    // During the first and last 3 gap steps some lanes have no sample: those keep their state
    // (masked) and their results are dropped, so every filter runs exactly its n samples.
    auto step = [&] (int j, auto masked, __m128& shelfSlot, __m128& bandSlot) TAVRO_INLINE
    {
        if (decltype (masked)::value && j >= n + 3 * gap)
            return;
        const __m128 x = ! decltype (masked)::value || j < n ? _mm_unpacklo_ps (_mm_load_ss (inL + j), _mm_load_ss (inR + j))
                                                             : _mm_setzero_ps();
        const __m128 shelfIn = _mm_shuffle_ps (x, bandSlot, _MM_SHUFFLE (3, 2, 1, 0));
        const __m128 bandIn = _mm_movelh_ps (shelfSlot, bandSlot);

        __m128 v0, v1, v2;
        const __m128 a0 = section (shelfIn, st0, v0);
        const __m128 a1 = section (a0, st1, v1);
        const __m128 a2 = section (a1, st2, v2);
        const __m128 v3 = _mm_mul_ps (_mm_sub_ps (a2, _mm_mul_ps (P, st3)), N); // its output feeds only orders above 3
        const __m128 sOut = _mm_add_ps (_mm_mul_ps (w0, a0), _mm_mul_ps (o1, a1));

        const __m128 bv = _mm_sub_ps (_mm_sub_ps (_mm_mul_ps (_mm_sub_ps (bandIn, older), bg), _mm_mul_ps (k1, y1)), _mm_mul_ps (k2, y2));
        const __m128 y = _mm_mul_ps (bv, i0);
        const __m128 bOut = _mm_add_ps (bandIn, _mm_mul_ps (G, y));

        if constexpr (decltype (masked)::value)
        {
            auto live = [] (bool a, bool b) TAVRO_INLINE { return _mm_castsi128_ps (_mm_setr_epi32 (a ? -1 : 0, a ? -1 : 0, b ? -1 : 0, b ? -1 : 0)); };
            const __m128 shelfLive = live (j < n, j >= 3 * gap && j - 3 * gap < n);
            const __m128 bandLive = live (j >= gap && j - gap < n, j >= 2 * gap && j - 2 * gap < n);
            st0 = select (shelfLive, v0, st0);
            st1 = select (shelfLive, v1, st1);
            st2 = select (shelfLive, v2, st2);
            st3 = select (shelfLive, v3, st3);
            const __m128 newY2 = select (bandLive, y1, y2);
            y1 = select (bandLive, y, y1);
            y2 = newY2;
            const __m128 newOlder = select (bandLive, newer, older);
            newer = select (bandLive, bandIn, newer);
            older = newOlder;
        }
        else
        {
            st0 = v0; st1 = v1; st2 = v2; st3 = v3;
            y2 = y1;
            y1 = y;
            older = newer;
            newer = bandIn;
        }

        // Lanes 2 and 3: brilliance of sample j - 3 gap.
        if (! decltype (masked)::value || j >= 3 * gap)
        {
            outL[j - 3 * gap] = _mm_cvtss_f32 (_mm_shuffle_ps (sOut, sOut, _MM_SHUFFLE (2, 2, 2, 2)));
            outR[j - 3 * gap] = _mm_cvtss_f32 (_mm_shuffle_ps (sOut, sOut, _MM_SHUFFLE (3, 3, 3, 3)));
        }
        shelfSlot = sOut;
        bandSlot = bOut;
    };
    auto group = [&] (int j, auto masked) TAVRO_INLINE
    {
        forEachSlot (std::make_integer_sequence<int, gap> {}, [&] (auto slot) TAVRO_INLINE
                     { step (j + slot, masked, shelfOut[slot], bandOut[slot]); });
    };

    // Masked until every lane has a sample (step 3 gap), unmasked while all of a group's bass
    // samples exist, masked again to the end.
    int j = 0;
    for (; j < 3 * gap; j += gap)
        group (j, std::true_type {});
    for (; j + gap <= n; j += gap)
        group (j, std::false_type {});
    for (; j < n + 3 * gap; j += gap)
        group (j, std::true_type {});

    // Every lane has run n steps; store the states back as the filters' own loops leave them.
    alignas (16) float s[12][4];
    _mm_store_ps (s[0], st0); _mm_store_ps (s[1], st1); _mm_store_ps (s[2], st2); _mm_store_ps (s[3], st3);
    _mm_store_ps (s[4], y1); _mm_store_ps (s[5], y2); _mm_store_ps (s[6], older); _mm_store_ps (s[7], newer);
    _mm_store_ps (s[8], bg); _mm_store_ps (s[9], i0); _mm_store_ps (s[10], k1); _mm_store_ps (s[11], k2);
    for (int k = 0; k < 4; ++k)
    {
        for (int q = 0; q < 4; ++q)
            shelf[k]->sectionStates[q] = s[q][k];
        ParametricEQBand* b = band[k];
        b->bandHistory[0] = s[4][k];
        b->bandHistory[1] = s[5][k];
        if ((n & 1) != 0)
            b->historyIndex ^= 1;
        b->inputHistory[b->historyIndex] = s[6][k];
        b->inputHistory[b->historyIndex ^ 1] = s[7][k];
        b->warpedFrequency = s[8][k];
        b->a0Inverse = s[9][k];
        b->a1 = s[10][k];
        b->a2 = s[11][k];
    }
    return true;
#else
    (void) bass; (void) body; (void) presence; (void) brilliance; (void) in; (void) out; (void) numSamples;
    return false;
#endif
}
