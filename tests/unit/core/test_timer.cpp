// The application timer against a clock the test moves by hand.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/timer.h"

namespace {

double g_dClock = 0.0;
double FakeClock() { return g_dClock; }

class Timer : public ::testing::Test {
protected:
    void SetUp() override {
        g_dClock = 0.0;
        SetTimerClockForTests(FakeClock);
    }
    void TearDown() override { SetTimerClockForTests(nullptr); }
};

// Each step: move the clock to t, send the command, expect the result.
struct Step {
    double t;
    int cmd;
    float expect;
};

void RunSteps(std::initializer_list<Step> steps) {
    int i = 0;
    for (const Step& s : steps) {
        g_dClock = s.t;
        EXPECT_NEAR(AppTimer(s.cmd), s.expect, 1e-5) << "step " << i << " (command " << s.cmd << " at " << s.t << ")";
        ++i;
    }
}

TEST_F(Timer, ElapsedTimeSkipsThePause) {
    RunSteps({{10.0, TIMER_START, 0}, {10.5, TIMER_GETELAPSEDTIME, 0.5f}, {11.0, TIMER_STOP, 0},
         {12.0, TIMER_GETELAPSEDTIME, 0}, {13.0, TIMER_GETELAPSEDTIME, 0}, {20.0, TIMER_START, 0},
         {20.25, TIMER_GETELAPSEDTIME, 0.25f}});
}

TEST_F(Timer, AppTimeExcludesStoppedTime) {
    RunSteps({{5.0, TIMER_START, 0}, {7.0, TIMER_GETAPPTIME, 2.0f}, {7.0, TIMER_STOP, 0},
         {9.0, TIMER_GETAPPTIME, 2.0f}, {10.0, TIMER_START, 0}, {11.0, TIMER_GETAPPTIME, 3.0f},
         {11.0, TIMER_GETABSOLUTETIME, 11.0f}});
}

TEST_F(Timer, StopsWhileStoppedAndAbsoluteTimeAlwaysReadsTheClock) {
    // A stop at clock 0 is a real stop (no sentinel value).
    RunSteps({{0.0, TIMER_START, 0}, {0.0, TIMER_STOP, 0}, {4.0, TIMER_GETELAPSEDTIME, 0},
         {4.0, TIMER_GETABSOLUTETIME, 4.0f}, {4.0, TIMER_STOP, 0}, {5.0, TIMER_GETAPPTIME, 0},
         {6.0, TIMER_START, 0}, {6.5, TIMER_GETAPPTIME, 0.5f}});
}

TEST_F(Timer, AdvanceStepsAStoppedTimer) {
    RunSteps({{1.0, TIMER_START, 0}, {2.0, TIMER_STOP, 0}, {2.0, TIMER_ADVANCE, 0},
         {3.0, TIMER_GETELAPSEDTIME, 0.1f}, {3.0, TIMER_GETELAPSEDTIME, 0}});
    EXPECT_TRUE(IsAppTimerStopped());
    // Running: nothing to step, and the timer does not turn stopped.
    RunSteps({{4.0, TIMER_START, 0}, {4.0, TIMER_ADVANCE, 0}, {4.5, TIMER_GETELAPSEDTIME, 0.5f}});
    EXPECT_FALSE(IsAppTimerStopped());
}

TEST_F(Timer, ResetAndStartOfARunningTimer) {
    RunSteps({{2.0, TIMER_START, 0}, {3.0, TIMER_RESET, 0}, {4.0, TIMER_GETAPPTIME, 1.0f},
         {5.0, TIMER_START, 0}, {6.0, TIMER_GETAPPTIME, 3.0f}, {6.0, TIMER_GETELAPSEDTIME, 1.0f}});
}

TEST_F(Timer, UnknownCommand) {
    RunSteps({{1.0, 7, -1.0f}, {1.0, -1, -1.0f}});
}

TEST_F(Timer, PrecisionOfLongRuns) {
    // After a day, a 1 ms frame still measures as 1 ms.
    RunSteps({{0.0, TIMER_START, 0}, {86400.0, TIMER_GETELAPSEDTIME, 86400.0f}, {86400.001, TIMER_GETELAPSEDTIME, 0.001f}});
}

TEST(TimerRealClock, MovesForward) {
    SetTimerClockForTests(nullptr);
    AppTimer(TIMER_START);
    AppTimer(TIMER_GETELAPSEDTIME);
    float a = AppTimer(TIMER_GETABSOLUTETIME);
    // The clock must go on: read it until it has (bounded by the wall clock, never timed).
    float b = a;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (b <= a && std::chrono::steady_clock::now() < giveUp)
        b = AppTimer(TIMER_GETABSOLUTETIME);
    EXPECT_GT(b, a);
    EXPECT_GT(AppTimer(TIMER_GETELAPSEDTIME), 0.0f);
    EXPECT_GT(AppTimer(TIMER_GETAPPTIME), 0.0f);
}

}  // namespace
