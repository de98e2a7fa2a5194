// The application timer: float seconds from a monotonic clock, with stop and start around
// pauses (and while the window is minimised, through the same commands), so paused time never
// enters a frame step.
#pragma once

enum TimerCommand {
    TIMER_RESET = 0,            // base := now, last := now
    TIMER_START = 1,            // leave the stopped state; the stopped time is cut out
    TIMER_STOP = 2,             // freeze "now"
    TIMER_ADVANCE = 3,          // move the frozen "now" on by 0.1 s (single step; stopped only)
    TIMER_GETABSOLUTETIME = 4,  // the clock, even while stopped
    TIMER_GETAPPTIME = 5,       // now - base
    TIMER_GETELAPSEDTIME = 6,   // now - the previous reading of this command
};

// Returns 0 for the commands without a result and -1 for an unknown command.
float AppTimer(int iCommand);

// The clock in seconds. Tests and the end-to-end driver substitute their own; nullptr restores
// the real one (steady_clock, counted from the first use in this process). Setting a clock
// also puts the timer back to its state before its first use.
typedef double (*TimerClockFn)();
void SetTimerClockForTests(TimerClockFn pfnClock);
bool IsAppTimerStopped();
