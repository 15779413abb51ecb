#include "dsp/ColourPipeline.h"

#include "dsp/ChainFeedback.h"
#include "dsp/DspMath.h"
#include "dsp/ParametricEQBand.h"
#include "dsp/ShelvingFilter.h"

#include <type_traits>
#include <utility>


namespace
{
// The stages of a sample, each in its own step, so that a step's operations depend on earlier
// steps only and not on one another: the processor overlaps them instead of waiting along the
// chain of one sample through eleven filter steps. The shelf vectors hold the lanes bass left,
// bass right, brilliance left, brilliance right; one vector per shelf section. The band vector
// holds body left, body right, presence left, presence right.
//
// A stage runs gap steps after the stage it takes its input from; shelf sections 2 and 3, which
// feed no output while the order is below 2, follow one step apart. Sample s is in
//   bass section 0 at step s, section 1 and the bass order mix at s + gap, body at s + 2 gap,
//   presence at s + 3 gap, brilliance section 0 at s + 4 gap, section 1 and its mix at s + 5 gap;
//   bass sections 2 and 3 at s + gap + 1 and s + gap + 2, brilliance at s + 5 gap + 1 and + 2.
constexpr int gap = 2;
constexpr int bassStart[4] = { 0, gap, gap + 1, gap + 2 };
constexpr int brillianceStart[4] = { 4 * gap, 5 * gap, 5 * gap + 1, 5 * gap + 2 };
constexpr int bodyStart = 2 * gap;
constexpr int presenceStart = 3 * gap;
constexpr int outputStart = 5 * gap;
constexpr int lastStart = brillianceStart[3];

template <typename F, int... slot>
TAVRO_INLINE inline void forEachSlot (std::integer_sequence<int, slot...>, F&& f)
{
    (f (std::integral_constant<int, slot> {}), ...);
}
}

TAVRO_VECTOR_CLONES
bool ColourPipeline::render (ShelvingFilter* const bass[2], ParametricEQBand* const body[2], ParametricEQBand* const presence[2],
                             ShelvingFilter* const brilliance[2], const float* const in[2], float* const out[2], int numSamples,
                             ChainFeedback* feedback) noexcept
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
    const __m128 st0Start = gatherS ([] (ShelvingFilter* f) { return f->sectionStates[0]; });
    const __m128 st1Start = gatherS ([] (ShelvingFilter* f) { return f->sectionStates[1]; });
    const __m128 st2Start = gatherS ([] (ShelvingFilter* f) { return f->sectionStates[2]; });
    const __m128 st3Start = gatherS ([] (ShelvingFilter* f) { return f->sectionStates[3]; });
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
    const __m128 y1Start = gatherB ([] (ParametricEQBand* b) { return b->bandHistory[0]; });
    const __m128 y2Start = gatherB ([] (ParametricEQBand* b) { return b->bandHistory[1]; });
    const __m128 olderStart = gatherB ([] (ParametricEQBand* b) { return b->inputHistory[b->historyIndex]; });
    const __m128 newerStart = gatherB ([] (ParametricEQBand* b) { return b->inputHistory[b->historyIndex ^ 1]; });

    auto select = [] (__m128 mask, __m128 a, __m128 b) TAVRO_INLINE { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); };
    // A high shelf gives S high + low, a low shelf S low + high: both are highWeight high +
    // lowWeight low with the weights S and 1 or 1 and S. A product with 1 is exact and the sum's
    // order does not change it, so this is the filter's own value without a select per section.
    const __m128 highWeight = select (highShelf, S, one);
    const __m128 lowWeight = select (highShelf, one, S);
    auto section = [&] (__m128 u, __m128& s) TAVRO_INLINE
    {
        const __m128 v = _mm_mul_ps (_mm_sub_ps (u, _mm_mul_ps (P, s)), N);
        const __m128 high = _mm_sub_ps (v, s);
        const __m128 lo = _mm_mul_ps (_mm_add_ps (v, s), g);
        s = v;
        return _mm_add_ps (_mm_mul_ps (highWeight, high), _mm_mul_ps (lowWeight, lo));
    };

    __m128 st0 = st0Start, st1 = st1Start, st2 = st2Start, st3 = st3Start;
    __m128 y1 = y1Start, y2 = y2Start, older = olderStart, newer = newerStart;
    // What each stage produced gap steps ago (slot j % gap), and sections 1 and 2 a step ago.
    __m128 shelf0Out[gap], mixOut[gap], bandOut[gap];
    for (int k = 0; k < gap; ++k)
        shelf0Out[k] = mixOut[k] = bandOut[k] = _mm_setzero_ps();
    __m128 shelf1Out = _mm_setzero_ps(), shelf2Out = _mm_setzero_ps();
    // The feed's record as a local, so that its states stay in registers.
    const bool feeding = feedback != nullptr;
    ChainFeedback chainFeedback = feeding ? *feedback : ChainFeedback {};
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];

    // Near the block's ends some lanes of a stage have no sample to run: they run anyway on what
    // the stage before them left, and so that every filter runs exactly its n samples, a lane
    // group takes its starting state at the step of its first sample and its final state is kept
    // at the step of its last. In between, no step checks anything.
    const __m128 lowLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));
    const __m128 highLanes = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, -1, -1));
    __m128 st0End = st0Start, st1End = st1Start, st2End = st2Start, st3End = st3Start;
    __m128 y1End = y1Start, y2End = y2Start, olderEnd = olderStart, newerEnd = newerStart;
    auto atFirst = [&select] (int j, int start, __m128 lanes, __m128& state, __m128 initial) TAVRO_INLINE
    {
        if (j == start)
            state = select (lanes, initial, state);
    };
    auto atLast = [n, &select] (int j, int start, __m128 lanes, __m128 state, __m128& kept) TAVRO_INLINE
    {
        if (j == start + n - 1)
            kept = select (lanes, state, kept);
    };

    // edge: which checks a step makes, firstSamples (lanes that start, outputs that do not exist
    // yet) and lastSamples (lanes that end, inputs and outputs past the block); none in between.
    constexpr int firstSamples = 1, lastSamples = 2;
    auto step = [&] (int j, auto edge, __m128& shelf0Slot, __m128& mixSlot, __m128& bandSlot) TAVRO_INLINE
    {
        constexpr bool checkFirst = (decltype (edge)::value & firstSamples) != 0;
        constexpr bool checkLast = (decltype (edge)::value & lastSamples) != 0;
        if constexpr (checkFirst)
        {
            atFirst (j, brillianceStart[0], highLanes, st0, st0Start);
            atFirst (j, bassStart[1], lowLanes, st1, st1Start);
            atFirst (j, brillianceStart[1], highLanes, st1, st1Start);
            atFirst (j, bassStart[2], lowLanes, st2, st2Start);
            atFirst (j, brillianceStart[2], highLanes, st2, st2Start);
            atFirst (j, bassStart[3], lowLanes, st3, st3Start);
            atFirst (j, brillianceStart[3], highLanes, st3, st3Start);
            for (int start : { bodyStart, presenceStart })
            {
                const __m128 lanes = start == bodyStart ? lowLanes : highLanes;
                atFirst (j, start, lanes, y1, y1Start);
                atFirst (j, start, lanes, y2, y2Start);
                atFirst (j, start, lanes, older, olderStart);
                atFirst (j, start, lanes, newer, newerStart);
            }
        }
        if (feeding && (! checkLast || j < n))
            chainFeedback.feed (j);
        const __m128 x = ! checkLast || j < n ? _mm_unpacklo_ps (_mm_load_ss (inL + j), _mm_load_ss (inR + j)) : _mm_setzero_ps();
        const __m128 in0 = _mm_shuffle_ps (x, bandSlot, _MM_SHUFFLE (3, 2, 1, 0));
        const __m128 in1 = shelf0Slot;
        const __m128 bandIn = _mm_movelh_ps (mixSlot, bandSlot);

        const __m128 a0 = section (in0, st0);
        const __m128 a1 = section (in1, st1);
        const __m128 a2 = section (shelf1Out, st2);
        st3 = _mm_mul_ps (_mm_sub_ps (shelf2Out, _mm_mul_ps (P, st3)), N); // its output feeds only orders above 3
        // The order mix of the sample whose section 0 output is in1.
        const __m128 mix = _mm_add_ps (_mm_mul_ps (w0, in1), _mm_mul_ps (o1, a1));

        const __m128 bv = _mm_sub_ps (_mm_sub_ps (_mm_mul_ps (_mm_sub_ps (bandIn, older), bg), _mm_mul_ps (k1, y1)), _mm_mul_ps (k2, y2));
        const __m128 y = _mm_mul_ps (bv, i0);
        const __m128 bOut = _mm_add_ps (bandIn, _mm_mul_ps (G, y));
        y2 = y1;
        y1 = y;
        older = newer;
        newer = bandIn;

        if ((! checkFirst || j >= outputStart) && (! checkLast || j - outputStart < n))
        {
            outL[j - outputStart] = _mm_cvtss_f32 (_mm_shuffle_ps (mix, mix, _MM_SHUFFLE (2, 2, 2, 2)));
            outR[j - outputStart] = _mm_cvtss_f32 (_mm_shuffle_ps (mix, mix, _MM_SHUFFLE (3, 3, 3, 3)));
        }
        if constexpr (checkLast)
        {
            atLast (j, bassStart[0], lowLanes, st0, st0End);
            atLast (j, brillianceStart[0], highLanes, st0, st0End);
            atLast (j, bassStart[1], lowLanes, st1, st1End);
            atLast (j, brillianceStart[1], highLanes, st1, st1End);
            atLast (j, bassStart[2], lowLanes, st2, st2End);
            atLast (j, brillianceStart[2], highLanes, st2, st2End);
            atLast (j, bassStart[3], lowLanes, st3, st3End);
            atLast (j, brillianceStart[3], highLanes, st3, st3End);
            for (int start : { bodyStart, presenceStart })
            {
                const __m128 lanes = start == bodyStart ? lowLanes : highLanes;
                atLast (j, start, lanes, y1, y1End);
                atLast (j, start, lanes, y2, y2End);
                atLast (j, start, lanes, older, olderEnd);
                atLast (j, start, lanes, newer, newerEnd);
            }
        }
        shelf0Slot = a0;
        mixSlot = mix;
        bandSlot = bOut;
        shelf1Out = a1;
        shelf2Out = a2;
    };
    auto group = [&] (int j, auto edge) TAVRO_INLINE
    {
        forEachSlot (std::make_integer_sequence<int, gap> {}, [&] (auto slot) TAVRO_INLINE
                     { step (j + slot, edge, shelf0Out[slot], mixOut[slot], bandOut[slot]); });
    };

    // Edge steps until every lane group has started, plain steps while every group is between
    // its first and its last sample, edge steps again until the last group has run its last. In a
    // block longer than the first edge no lane ends there.
    const int steps = n + lastStart;
    int j = 0;
    if (n > lastStart + gap)
        for (; j <= lastStart; j += gap)
            group (j, std::integral_constant<int, firstSamples> {});
    else
        for (; j <= lastStart; j += gap)
            group (j, std::integral_constant<int, firstSamples | lastSamples> {});
    for (; j + gap <= n - 1; j += gap)
        group (j, std::integral_constant<int, 0> {});
    for (; j < steps; j += gap)
        group (j, std::integral_constant<int, lastSamples> {});
    if (feeding)
    {
        feedback->stateLeft = chainFeedback.stateLeft;
        feedback->stateRight = chainFeedback.stateRight;
    }
    st0 = st0End; st1 = st1End; st2 = st2End; st3 = st3End;
    y1 = y1End; y2 = y2End; older = olderEnd; newer = newerEnd;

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
