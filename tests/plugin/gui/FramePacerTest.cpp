// Frame pacing: at most one frame per display refresh, whatever the rate at which frames are
// asked for.
#include "gui/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Frames started when asked every stepMs for one second.
int framesInOneSecond (FramePacer& pacer, double stepMs)
{
    int frames = 0;
    for (double t = 1000.0; t < 2000.0; t += stepMs)
        frames += pacer.tryStartFrame (t) ? 1 : 0;
    return frames;
}
} // namespace

TEST (FramePacer, AtMostOneFramePerRefresh)
{
    const struct
    {
        double displayRate, stepMs;
        int least, most;
    } cases[] = {
        { 60.0, 16.0, 60, 61 },  // the GUI's tick, a little faster than the display: one tick in 25 waits
        { 60.0, 1.0, 60, 61 },   // asked all the time
        { 60.0, 50.0, 20, 20 },  // asked less often than the display refreshes: every time
        { 30.0, 16.0, 30, 31 },  // a slow display: every other tick
        { 144.0, 16.0, 63, 63 }, // a fast display: every tick
        { 0.0, 1.0, 60, 61 },    // no rate known: 60
        { std::numeric_limits<double>::quiet_NaN(), 1.0, 60, 61 },
        { -50.0, 1.0, 60, 61 },
        { 1.0e9, 1.0, 60, 61 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("display " + std::to_string (c.displayRate) + " Hz, asked every " + std::to_string (c.stepMs) + " ms");
        FramePacer pacer;
        pacer.setDisplayRate (c.displayRate);
        const auto frames = framesInOneSecond (pacer, c.stepMs);
        EXPECT_GE (frames, c.least);
        EXPECT_LE (frames, c.most);
    }
}

TEST (FramePacer, AFrameRefusedStartsInTheNextRefresh)
{
    FramePacer pacer; // 60 Hz
    EXPECT_TRUE (pacer.tryStartFrame (1000.0));
    EXPECT_FALSE (pacer.tryStartFrame (1010.0));
    EXPECT_FALSE (pacer.tryStartFrame (1016.0));
    EXPECT_TRUE (pacer.tryStartFrame (1017.0));
    // A long pause: the next frame starts at once, and only one in its refresh.
    EXPECT_TRUE (pacer.tryStartFrame (60005.0));
    EXPECT_FALSE (pacer.tryStartFrame (60008.0));
    // A clock that went back starts the slots again instead of refusing frames for as long.
    EXPECT_TRUE (pacer.tryStartFrame (500.0));
    EXPECT_FALSE (pacer.tryStartFrame (505.0));
    // A new rate too.
    pacer.setDisplayRate (75.0);
    EXPECT_EQ (pacer.getRate(), 75.0);
    EXPECT_TRUE (pacer.tryStartFrame (506.0));
}
