/*
 * Moves a value to its target in a straight line, clamped so that it ends exactly there; setTarget
 * fixes the step per sample once, and getSmoothedValueBlock carries the ramp on from where the
 * previous block left it.
 */
#include "processor/ValueSmoother.h"

#include <algorithm>

void ValueSmoother::setTarget (float value, bool jump) noexcept
{
    target = value;
    if (jump)
    {
        current = value;
        step = 0.0f;
    }
    else if (rate != 0.0f)
    {
        // At sampleRate 44100 and rate 100, a move from 0 to 1 gets a step of 1/441.
        step = (value - current) / (sampleRate / rate);
    }
}

void ValueSmoother::getSmoothedValueBlock (float* out, int n) noexcept
{
    if (rate == 0.0f || step == 0.0f)
    {
        std::fill (out, out + std::max (n, 0), current);
        return;
    }

    const bool rising = step > 0.0f;
    const int groups = n / 4;
    int i = 0;

    // Four values per group from the group's start; the compiler maps this onto one vector op.
    for (int g = 0; g < groups; ++g, i += 4)
    {
        const float c = current;
        float v[4] = { c + 1.0f * step, c + 2.0f * step, c + 3.0f * step, c + 4.0f * step };
        // Once the target is passed, the rest of the group holds it.
        for (int k = 0; k < 4; ++k)
            v[k] = rising ? std::min (v[k], target) : std::max (v[k], target);
        out[i] = v[0];
        out[i + 1] = v[1];
        out[i + 2] = v[2];
        out[i + 3] = v[3];
        current = v[3];
    }

    if (current == target)
        step = 0.0f;

    for (; i < n; ++i)
    {
        if (step != 0.0f)
        {
            current += step;
            if (rising ? current >= target : current <= target)
            {
                current = target;
                step = 0.0f;
            }
        }
        out[i] = current;
    }
}
