#pragma once

#include <cstdint>

// Frame pacing where the driver does not wait for the display (software GL, virtual X servers,
// many VMs): time is cut into slots of one display refresh, and at most one frame starts in a
// slot. A frame that finds its slot taken waits for the next one. Message thread.
class FramePacer
{
public:
    // Used when the display does not say its rate.
    static constexpr double defaultRate = 60.0;

    // The display's refresh rate; one outside a plausible range (0 or unknown included) paces
    // at defaultRate.
    void setDisplayRate (double framesPerSecond) noexcept;
    double getRate() const noexcept { return rate; }

    // Whether a frame may start at nowMs (a steady clock in milliseconds); when it may, the
    // slot is taken.
    bool tryStartFrame (double nowMs) noexcept;

private:
    double rate = defaultRate;
    bool started = false;
    double origin = 0.0;
    int64_t lastSlot = 0;
};
