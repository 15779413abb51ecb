#include "gui/FramePacer.h"

#include <cmath>

void FramePacer::setDisplayRate (double framesPerSecond) noexcept
{
    // A display that reports a rate outside this range reports nonsense (VNC sessions say 0).
    const bool plausible = std::isfinite (framesPerSecond) && framesPerSecond >= 20.0 && framesPerSecond <= 1000.0;
    const double newRate = plausible ? framesPerSecond : defaultRate;

    if (newRate != rate)
    {
        rate = newRate;
        started = false; // the slots start again at the next frame
    }
}

bool FramePacer::tryStartFrame (double nowMs) noexcept
{
    const double period = 1000.0 / rate;

    if (! started || ! std::isfinite (nowMs) || nowMs < origin)
    {
        started = true;
        origin = std::isfinite (nowMs) ? nowMs : 0.0;
        lastSlot = 0;
        return true;
    }

    const auto slot = (int64_t) std::floor ((nowMs - origin) / period);

    if (slot <= lastSlot)
        return false;

    lastSlot = slot;
    return true;
}
