// The application timer on a monotonic clock. Times are doubles (seconds since the clock's own
// start) until the result, so long runs keep their precision.
#include "engine/core/timer.h"

#include <chrono>

namespace {

double RealClock() {
    // Counted from the first use, so the absolute time stays small and precise as a float.
    static const auto s_Start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_Start).count();
}

TimerClockFn s_pfnClock = RealClock;
double s_dBase = 0.0;
double s_dLast = 0.0;
double s_dStopTime = 0.0;
bool s_bStopped = false;  // its own flag: a clock may well read 0 at a real stop
bool s_bEverSet = false;  // reset, started or stopped at least once

}  // namespace

void SetTimerClockForTests(TimerClockFn pfnClock) {
    s_pfnClock = pfnClock ? pfnClock : RealClock;
    s_dBase = s_dLast = s_dStopTime = 0.0;
    s_bStopped = false;
    s_bEverSet = false;
}

bool IsAppTimerStopped() { return s_bStopped; }

float AppTimer(int iCommand) {
    double dClock = s_pfnClock();
    double dNow = s_bStopped ? s_dStopTime : dClock;
    switch (iCommand) {
        case TIMER_RESET:
            s_bEverSet = true;
            s_dBase = dNow;
            s_dLast = dNow;
            return 0.0f;
        case TIMER_START:
            // The stopped stretch is cut out of the application time. Starting a timer that
            // runs changes nothing but the elapsed-time mark.
            if (s_bStopped) s_dBase += dClock - s_dStopTime;
            else if (!s_bEverSet) s_dBase = dClock;
            s_bEverSet = true;
            s_bStopped = false;
            s_dStopTime = 0.0;
            s_dLast = dClock;
            return 0.0f;
        case TIMER_STOP:
            s_bEverSet = true;
            s_dStopTime = dNow;
            s_dLast = dNow;
            s_bStopped = true;
            return 0.0f;
        case TIMER_ADVANCE:
            // A single step of a stopped timer; a running one has nothing to step.
            if (s_bStopped) s_dStopTime += 0.1;
            return 0.0f;
        case TIMER_GETABSOLUTETIME:
            return static_cast<float>(dClock);
        case TIMER_GETAPPTIME:
            return static_cast<float>(dNow - s_dBase);
        case TIMER_GETELAPSEDTIME: {
            double dElapsed = dNow - s_dLast;
            s_dLast = dNow;
            return static_cast<float>(dElapsed);
        }
        default:
            return -1.0f;
    }
}
