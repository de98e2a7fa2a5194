// Frame pacing: the swap's own retrace wait is trusted until it plainly does not wait; without
// it frames are held to the refresh, on average, without catching up after a long frame.
#include <gtest/gtest.h>

#include "platform/gfx/frame_pacer.h"

TEST(FramePacer, WithoutARetraceFramesAreHeldToTheRefresh)
{
    GfxFramePacer p;
    p.Configure(50, false);
    ASSERT_TRUE(p.Pacing());
    EXPECT_DOUBLE_EQ(p.AfterPresent(10.0), 0.02);
    // A frame drawn in 5 ms waits the rest of the interval.
    EXPECT_NEAR(p.AfterPresent(10.025), 0.015, 1e-9);
    // The deadlines keep whole intervals, so the average is the refresh rate.
    EXPECT_NEAR(p.AfterPresent(10.055), 0.005, 1e-9);
    // A long frame restarts the deadlines from now: no burst of quick frames afterwards.
    EXPECT_DOUBLE_EQ(p.AfterPresent(11.0), 0.0);
    EXPECT_NEAR(p.AfterPresent(11.001), 0.019, 1e-9);
}

TEST(FramePacer, UnknownRefreshIsSixty)
{
    GfxFramePacer p;
    p.Configure(0, false);
    EXPECT_DOUBLE_EQ(p.Interval(), 1.0 / 60.0);
}

TEST(FramePacer, ARetraceThatWaitsAddsNothingAndOneThatDoesNotIsDistrusted)
{
    GfxFramePacer p;
    p.Configure(60, true);
    double t = 0.0;
    for (int i = 0; i < 100; ++i, t += 1.0 / 60.0)
        ASSERT_EQ(p.AfterPresent(t), 0.0) << "frame " << i;
    // A few quick swaps are hiccups; a run of them means the driver ignores the request.
    int waited = -1;
    for (int i = 0; i < 20 && waited < 0; ++i) {
        t += 0.001;
        if (p.AfterPresent(t) > 0.0)
            waited = i;
    }
    EXPECT_GE(waited, 3);
    EXPECT_TRUE(p.Pacing());
}

TEST(FramePacer, TheSwitchTurnsPacingOff)
{
    ASSERT_TRUE(GfxFramePacing()) << "the game paces unless told otherwise";
    GfxSetFramePacing(false);
    EXPECT_FALSE(GfxFramePacing());
    GfxSetFramePacing(true);
}
