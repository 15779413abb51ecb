#include "editor/SpeakerAnimation.h"

#include "processor/AudioFXParameterDEF.h"

#include <algorithm>
#include <cmath>

namespace
{
// NaN counts as 0; then into lo .. hi.
float sane (float v, float lo, float hi) noexcept
{
    return std::isnan (v) ? std::clamp (0.0f, lo, hi) : std::clamp (v, lo, hi);
}

float unit (double v) noexcept
{
    return sane ((float) v, 0.0f, 1.0f);
}

// How far up its range the size shown for one side stands: the size setting plus the LFO's
// movement on that side.
float sideHeight (const SpeakerAnimation::Inputs& in, float displacement) noexcept
{
    const float lo = std::min (in.sizeMin, in.sizeMax);
    const float hi = std::max (in.sizeMin, in.sizeMax);
    const float size = sane (in.size, lo, hi);
    // Finite and 0 or more, so the root is defined and the sum cannot overflow into NaN.
    const float d = sane (displacement, 0.0f, 1.0e6f);
    const float x = 0.8f * size + 10.0f * std::sqrt (50.0f * d);
    return sane (toNormalised (in.sizeType, in.sizeMin, in.sizeMax, x), 0.0f, 1.0f);
}
} // namespace

SpeakerAnimation::Frame SpeakerAnimation::compute (const Inputs& in) noexcept
{
    Frame f;
    f.opacities.fill (1.0f);

    // Speakers 1 to 4: the dry pair on the inner arc, the wet pair on the outer one.
    const float pan = sane (in.pan, -1.0f, 1.0f);
    const float w = sane (in.width, 0.0f, 100.0f) * 0.01f;
    float left = std::clamp (pan - w, -1.0f, 1.0f);
    float right = std::clamp (pan + w, -1.0f, 1.0f);

    if (in.panDryBypass > 0.5f)
    {
        f.positions[0] = 0.0f;
        f.positions[1] = 1.0f;
    }
    else
    {
        f.positions[0] = unit (0.5 + 0.5 * (double) left);
        f.positions[1] = unit (0.5 + 0.5 * (double) right);
    }

    if (in.panWetInvert > 0.5f)
    {
        left = std::clamp (-pan - w, -1.0f, 1.0f);
        right = std::clamp (w - pan, -1.0f, 1.0f);
    }
    f.positions[2] = unit (0.5 + 0.24 * (double) left);
    f.positions[3] = unit (0.5 + 0.24 * (double) right);
    f.opacities[2] = f.opacities[3] = unit (0.25 + 0.75 * (double) sane (in.wetGain, 0.0f, 1.0f));

    // Speakers 5 to 16: three pairs around the second head, rising with size and the LFO.
    const float h = sideHeight (in, in.lfoLeft);
    const float g = sideHeight (in, in.lfoRight);
    for (int twin : { 4, 10 })
    {
        f.positions[(size_t) twin + 0] = unit (0.24f * h);
        f.positions[(size_t) twin + 1] = unit (0.24f * g);
        f.positions[(size_t) twin + 2] = unit (0.3 + (double) (0.1f * h));
        f.positions[(size_t) twin + 3] = unit (0.3 + (double) (0.1f * g));
        f.positions[(size_t) twin + 4] = unit (0.4 + (double) (0.05f * h));
        f.positions[(size_t) twin + 5] = unit (0.4 + (double) (0.05f * g));
    }

    // One set per side shows, the normal or the inverted-polarity one; the smaller pairs fade
    // with the feedback.
    const float a = 0.5f * sane (in.feedback, 0.0f, 1.0f);
    const float shown[3] = { 1.0f, std::sqrt (a), a };
    const bool inverted[2] = { in.phaseLeft > 0.5f, in.phaseRight > 0.5f };
    for (int side = 0; side < 2; ++side)
    {
        for (int k = 0; k < 3; ++k)
        {
            const auto normal = (size_t) (4 + side + 2 * k); // speakers 5, 7, 9 (left), 6, 8, 10 (right)
            f.opacities[normal] = inverted[side] ? 0.0f : shown[k];
            f.opacities[normal + 6] = inverted[side] ? shown[k] : 0.0f;
        }
    }
    return f;
}
