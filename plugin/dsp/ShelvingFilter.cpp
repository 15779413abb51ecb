/*
 * Sends the input through four first-order shelving sections in series and blends the outputs of
 * two neighbouring ones, so the order, and with it the slope, can be fractional. setParams derives
 * the section coefficients and gain and hands them to five glides; rendering steps the glides,
 * updates four section states and mixes by order. renderStrided handles one filter, while
 * renderInterleaved loads four into ShelfLanes, picks a shelfLoop variant and stores the results
 * back. Both paths repeat the same arithmetic in the same order, so a change to one has to be made
 * in the other.
 */
#include "dsp/ShelvingFilter.h"

#include "dsp/DspMath.h"

#include <cmath>


namespace
{
// y[k] is the signal after k + 1 sections. Order 2.5 falls in the second range and gives half of
// y[1] plus half of y[2]; order 2 gives y[1] alone. The weights stay between 0 and 1 only for
// orders 1 to 4; outside that range the nearest pair is extrapolated.
inline float mixOrder (float o, const float y[4]) noexcept
{
    if (o < 2.0f)
        return (1.0f - (o - 1.0f)) * y[0] + (o - 1.0f) * y[1];
    if (o < 3.0f)
        return (1.0f - (o - 2.0f)) * y[1] + (o - 2.0f) * y[2];
    return (1.0f - (o - 3.0f)) * y[2] + (o - 3.0f) * y[3];
}
}

#if TAVRO_SSE2
namespace
{
// The lanes' state on its way into and out of shelfLoop. The endings c, s and t mark a glide's
// current value, step and target. renderInterleaved fills the struct by position, so the order of
// the members matters.
struct ShelfLanes
{
    __m128 Nc, Ns, Nt, Pc, Ps, Pt, gc, gs, gt, Sc, Ss, St, oc, os, ot;
    __m128 st[4];
    __m128 highShelf;
};

// LinearInterpolator::next on four lanes: where the sum passes the target, the mask swaps in the
// target and clears the step, so that lane rests from then on.
inline void glideStep (__m128& cur, __m128& step, __m128 target) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    cur = _mm_add_ps (cur, step);
    const __m128 down = _mm_and_ps (_mm_cmplt_ps (step, zero), _mm_cmplt_ps (cur, target));
    const __m128 up = _mm_and_ps (_mm_cmpge_ps (step, zero), _mm_cmpgt_ps (cur, target));
    const __m128 hit = _mm_or_ps (down, up);
    cur = _mm_or_ps (_mm_and_ps (hit, target), _mm_andnot_ps (hit, cur));
    step = _mm_andnot_ps (hit, step);
}

// Each mask lane must be all ones or all zeros, as the SSE comparisons yield; the blend is
// bitwise, and a partial mask would mix the bits of a and b.
inline __m128 selectPs (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

// typeMode: 0 mixed lanes, 1 all high shelves, 2 all low shelves. firstOrder: the glides rest
// and every lane's order is below 2.
template <bool gliding, int typeMode, bool firstOrder>
void shelfLoop (ShelfLanes& q, float* buffer, int numSamples) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f), three = _mm_set1_ps (3.0f);
    __m128 Nc = q.Nc, Ns = q.Ns, Pc = q.Pc, Ps = q.Ps, gc = q.gc, gs = q.gs, Sc = q.Sc, Ss = q.Ss, oc = q.oc, os = q.os;
    __m128 st0 = q.st[0], st1 = q.st[1], st2 = q.st[2], st3 = q.st[3];
    const __m128 highShelf = q.highShelf;
    // For resting first-order lanes the order weights are constants.
    const __m128 o1c = _mm_sub_ps (oc, one);
    const __m128 w0c = _mm_sub_ps (one, o1c);

    // One section with state s. With settled coefficients, a 0 Hz input comes out whole in lo and
    // as 0 in high; at half the sample rate it is the reverse. Scaling high by Sc therefore
    // changes the top and leaves the bottom at gain 1, and scaling lo does the opposite.
    auto section = [&] (__m128 u, __m128& s)
    {
        const __m128 v = _mm_mul_ps (_mm_sub_ps (u, _mm_mul_ps (Pc, s)), Nc);
        const __m128 high = _mm_sub_ps (v, s);
        const __m128 lo = _mm_mul_ps (_mm_add_ps (v, s), gc);
        s = v;
        // type 0: S*high + low; type 1: S*low + high; any other type behaves as 1 like the scalar path.
        if constexpr (typeMode == 1)
            return _mm_add_ps (_mm_mul_ps (Sc, high), lo);
        else if constexpr (typeMode == 2)
            return _mm_add_ps (_mm_mul_ps (Sc, lo), high);
        else
            return selectPs (highShelf, _mm_add_ps (_mm_mul_ps (Sc, high), lo), _mm_add_ps (_mm_mul_ps (Sc, lo), high));
    };

    for (int i = 0; i < numSamples; ++i)
    {
        if constexpr (gliding)
        {
            glideStep (Nc, Ns, q.Nt);
            glideStep (Pc, Ps, q.Pt);
            glideStep (gc, gs, q.gt);
            glideStep (Sc, Ss, q.St);
            glideStep (oc, os, q.ot);
        }
        float* p = buffer + 4 * i;
        const __m128 y0 = section (_mm_loadu_ps (p), st0);
        const __m128 y1 = section (y0, st1);
        const __m128 y2 = section (y1, st2);
        if constexpr (firstOrder)
        {
            // The fourth section's state still has to advance, since a later block may raise the
            // order and would start from it. With order 1, o1c is 0 and w0c is 1, so the output is
            // y0.
            st3 = _mm_mul_ps (_mm_sub_ps (y2, _mm_mul_ps (Pc, st3)), Nc);
            _mm_storeu_ps (p, _mm_add_ps (_mm_mul_ps (w0c, y0), _mm_mul_ps (o1c, y1)));
        }
        else
        {
            const __m128 y3 = section (y2, st3);
            const __m128 o1 = _mm_sub_ps (oc, one), o2 = _mm_sub_ps (oc, two), o3 = _mm_sub_ps (oc, three);
            const __m128 m12 = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, o1), y0), _mm_mul_ps (o1, y1));
            const __m128 m23 = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, o2), y1), _mm_mul_ps (o2, y2));
            const __m128 m34 = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, o3), y2), _mm_mul_ps (o3, y3));
            // All three mixes are computed and the masks keep one. below2 decides first, because
            // an order under 2 is under 3 as well.
            const __m128 below2 = _mm_cmplt_ps (oc, two), below3 = _mm_cmplt_ps (oc, three);
            _mm_storeu_ps (p, selectPs (below2, m12, selectPs (below3, m23, m34)));
        }
    }
    q.Nc = Nc; q.Ns = Ns; q.Pc = Pc; q.Ps = Ps; q.gc = gc; q.gs = gs; q.Sc = Sc; q.Ss = Ss; q.oc = oc; q.os = os;
    q.st[0] = st0; q.st[1] = st1; q.st[2] = st2; q.st[3] = st3;
}
}
#endif

ShelvingFilter::ShelvingFilter() : piOverSampleRate (DspMath::pi / 44100.0f)
{
    const ShelvingFilterParamType initial;
    setParams (&initial);
    reset();
}

ShelvingFilter::~ShelvingFilter() = default;

void ShelvingFilter::changeSamplingFreq (float newSampleRate)
{
    // Applies from the next setParams, which computes the coefficient targets with it.
    piOverSampleRate = DspMath::pi / newSampleRate;
}

void ShelvingFilter::setParams (const ShelvingFilterParamType* newParams)
{
    params = *newParams;
    const float g = DspMath::tanSeries (params.frequency * piOverSampleRate);
    // Splits the decibels evenly over the sections: 12 dB at order 2 gives 6 dB each, S about 2,
    // and two sections in series multiply to about 4. The order is a divisor here, so it must not
    // be 0.
    const float S = std::pow (DspMath::gainPerDecibel, params.gainDB / params.order);
    constexpr float t = LinearInterpolator::settingGlideTime;
    // Each coefficient glides by itself, so no tangent series or division runs per sample. On the
    // way the first glide is not exactly 1 / (g + 1); the two agree again on their targets.
    const LinearInterpolatorParamType n { 1.0f / (g + 1.0f), t };
    const LinearInterpolatorParamType p { g - 1.0f, t };
    const LinearInterpolatorParamType wf { g, t };
    const LinearInterpolatorParamType s { S, t };
    const LinearInterpolatorParamType o { params.order, t };
    a0InverseGlide.setParams (&n);
    a1Glide.setParams (&p);
    warpedFrequencyGlide.setParams (&wf);
    sectionGainGlide.setParams (&s);
    orderGlide.setParams (&o);
}

void ShelvingFilter::getParams (ShelvingFilterParamType* out)
{
    *out = params;
}

void ShelvingFilter::renderSample (const float* input, float* output)
{
    renderStrided (input, output, 1, 1, params.type);
}

void ShelvingFilter::renderBlock (const float* input, float* output, int numSamples)
{
    renderStrided (input, output, numSamples, 1, params.type);
}

void ShelvingFilter::reset()
{
    for (float& s : sectionStates)
        s = 0.0f;
    a0InverseGlide.reset();
    a1Glide.reset();
    warpedFrequencyGlide.reset();
    sectionGainGlide.reset();
    orderGlide.reset();
}

void ShelvingFilter::renderStrided (const float* input, float* output, int numSamples, int stride, int32_t type) noexcept
{
    // Checked once per call. Glides that land midway are still stepped, and next() then returns
    // their target unchanged.
    const bool resting = glidesResting();
    float N = a0InverseGlide.getCurrent(), P = a1Glide.getCurrent(), g = warpedFrequencyGlide.getCurrent();
    float S = sectionGainGlide.getCurrent(), o = orderGlide.getCurrent();
    float st[4] = { sectionStates[0], sectionStates[1], sectionStates[2], sectionStates[3] };
    for (int i = 0; i < numSamples; ++i)
    {
        if (! resting)
        {
            N = a0InverseGlide.next();
            P = a1Glide.next();
            g = warpedFrequencyGlide.next();
            S = sectionGainGlide.next();
            o = orderGlide.next();
        }
        float u = input[i * stride];
        float y[4];
        // All four sections run whatever the order, so their states are up to date when the order
        // glides up.
        for (int k = 0; k < 4; ++k)
        {
            const float s = st[k];
            const float v = (u - P * s) * N;
            const float high = v - s;
            const float low = (v + s) * g;
            st[k] = v;
            // Any type other than 0 is a low shelf; the mask in renderInterleaved splits the types
            // the same way.
            y[k] = type == 0 ? S * high + low : S * low + high;
            u = y[k];
        }
        output[i * stride] = mixOrder (o, y);
    }
    for (int k = 0; k < 4; ++k)
        sectionStates[k] = st[k];
}

void ShelvingFilter::renderInterleavedScalar (ShelvingFilter* const filters[4], float* buffer, int numSamples) noexcept
{
    for (int k = 0; k < 4; ++k)
        if (filters[k] != nullptr)
            filters[k]->renderStrided (buffer + k, buffer + k, numSamples, 4, filters[k]->params.type);
}

TAVRO_VECTOR_CLONES
void ShelvingFilter::renderInterleaved (ShelvingFilter* const filters[4], float* buffer, int numSamples) noexcept
{
#if TAVRO_SSE2
    if (numSamples <= 0)
        return;
    ShelvingFilter* lane[4];
    // On false nothing is rendered; on true all four entries are read below without a null check.
    if (! fillFilterLanes (filters, lane))
        return;
    bool resting = true;
    for (auto* f : lane)
        resting = resting && f->glidesResting();
    auto gather = [&lane] (auto field) { return _mm_setr_ps (field (lane[0]), field (lane[1]), field (lane[2]), field (lane[3])); };
    __m128 Nc = gather ([] (ShelvingFilter* f) { return f->a0InverseGlide.current; });
    __m128 Ns = gather ([] (ShelvingFilter* f) { return f->a0InverseGlide.step; });
    const __m128 Nt = gather ([] (ShelvingFilter* f) { return f->a0InverseGlide.params.target; });
    __m128 Pc = gather ([] (ShelvingFilter* f) { return f->a1Glide.current; });
    __m128 Ps = gather ([] (ShelvingFilter* f) { return f->a1Glide.step; });
    const __m128 Pt = gather ([] (ShelvingFilter* f) { return f->a1Glide.params.target; });
    __m128 gc = gather ([] (ShelvingFilter* f) { return f->warpedFrequencyGlide.current; });
    __m128 gs = gather ([] (ShelvingFilter* f) { return f->warpedFrequencyGlide.step; });
    const __m128 gt = gather ([] (ShelvingFilter* f) { return f->warpedFrequencyGlide.params.target; });
    __m128 Sc = gather ([] (ShelvingFilter* f) { return f->sectionGainGlide.current; });
    __m128 Ss = gather ([] (ShelvingFilter* f) { return f->sectionGainGlide.step; });
    const __m128 St = gather ([] (ShelvingFilter* f) { return f->sectionGainGlide.params.target; });
    __m128 oc = gather ([] (ShelvingFilter* f) { return f->orderGlide.current; });
    __m128 os = gather ([] (ShelvingFilter* f) { return f->orderGlide.step; });
    const __m128 ot = gather ([] (ShelvingFilter* f) { return f->orderGlide.params.target; });
    __m128 st[4];
    for (int k = 0; k < 4; ++k)
        st[k] = _mm_setr_ps (lane[0]->sectionStates[k], lane[1]->sectionStates[k], lane[2]->sectionStates[k], lane[3]->sectionStates[k]);
    // All ones where the lane is a high shelf (type 0).
    const __m128 highShelf = _mm_castsi128_ps (_mm_cmpeq_epi32 (
        _mm_setr_epi32 (lane[0]->params.type, lane[1]->params.type, lane[2]->params.type, lane[3]->params.type), _mm_setzero_si128()));

    // Settled glides, one shelf type in every lane and the engine's order 1 are the usual case:
    // that loop leaves out the glide steps, the type select and the other order mixes. The last
    // section's output only feeds the order mixes above 3, so with order below 2 only its state is
    // kept. Each variant does the same IEEE operations on every value it keeps.
    const int highLanes = _mm_movemask_ps (highShelf);
    // The mask has one bit per lane, so 15 means four high shelves and 0 means none. High shelves
    // in lanes 0 and 2 only give 5, which selects the mixed loop.
    const int typeMode = highLanes == 15 ? 1 : (highLanes == 0 ? 2 : 0);
    // A gliding order could cross 2 within the block, so the constant order weights are allowed
    // only at rest.
    const bool firstOrder = resting && _mm_movemask_ps (_mm_cmplt_ps (oc, _mm_set1_ps (2.0f))) == 15;
    ShelfLanes q { Nc, Ns, Nt, Pc, Ps, Pt, gc, gs, gt, Sc, Ss, St, oc, os, ot, { st[0], st[1], st[2], st[3] }, highShelf };
    if (! resting)
    {
        if (typeMode == 1) shelfLoop<true, 1, false> (q, buffer, numSamples);
        else if (typeMode == 2) shelfLoop<true, 2, false> (q, buffer, numSamples);
        else shelfLoop<true, 0, false> (q, buffer, numSamples);
    }
    else if (firstOrder)
    {
        if (typeMode == 1) shelfLoop<false, 1, true> (q, buffer, numSamples);
        else if (typeMode == 2) shelfLoop<false, 2, true> (q, buffer, numSamples);
        else shelfLoop<false, 0, true> (q, buffer, numSamples);
    }
    else
    {
        if (typeMode == 1) shelfLoop<false, 1, false> (q, buffer, numSamples);
        else if (typeMode == 2) shelfLoop<false, 2, false> (q, buffer, numSamples);
        else shelfLoop<false, 0, false> (q, buffer, numSamples);
    }
    Nc = q.Nc; Ns = q.Ns; Pc = q.Pc; Ps = q.Ps; gc = q.gc; gs = q.gs; Sc = q.Sc; Ss = q.Ss; oc = q.oc; os = q.os;
    for (int k = 0; k < 4; ++k)
        st[k] = q.st[k];

    // Rows 0 to 9 hold the current value and step of each glide in turn, rows 10 to 13 the four
    // section states; the columns are the lanes.
    alignas (16) float s[14][4];
    _mm_store_ps (s[0], Nc); _mm_store_ps (s[1], Ns); _mm_store_ps (s[2], Pc); _mm_store_ps (s[3], Ps);
    _mm_store_ps (s[4], gc); _mm_store_ps (s[5], gs); _mm_store_ps (s[6], Sc); _mm_store_ps (s[7], Ss);
    _mm_store_ps (s[8], oc); _mm_store_ps (s[9], os);
    for (int k = 0; k < 4; ++k)
        _mm_store_ps (s[10 + k], st[k]);
    for (int k = 0; k < 4; ++k)
    {
        ShelvingFilter* f = filters[k];
        if (f == nullptr)
            continue;
        // Resting glides did not move, so their fields are left alone; the section states change
        // with the signal and are stored either way.
        if (! resting)
        {
            f->a0InverseGlide.current = s[0][k]; f->a0InverseGlide.step = s[1][k];
            f->a1Glide.current = s[2][k]; f->a1Glide.step = s[3][k];
            f->warpedFrequencyGlide.current = s[4][k]; f->warpedFrequencyGlide.step = s[5][k];
            f->sectionGainGlide.current = s[6][k]; f->sectionGainGlide.step = s[7][k];
            f->orderGlide.current = s[8][k]; f->orderGlide.step = s[9][k];
        }
        for (int j = 0; j < 4; ++j)
            f->sectionStates[j] = s[10 + j][k];
    }
#else
    renderInterleavedScalar (filters, buffer, numSamples);
#endif
}
