// Keeps the frame loop from drawing faster than the display can show. Where the display waits
// for the vertical retrace the swap itself sets the pace and nothing is added; where it does not
// (no retrace on offer, or a driver that accepts the request and ignores it, which shows as
// swaps coming well inside one refresh) frames are held to the refresh rate, or 60 a second
// when it is unknown. The frame step still uses the measured time.
#pragma once

class GfxFramePacer {
public:
    // refreshHz <= 0 means unknown (60). vsync: the display took the request to wait.
    void Configure(int refreshHz, bool vsync);
    // Called right after each present with the clock in seconds; returns how long to wait
    // before the next frame may start (0 for none).
    double AfterPresent(double now);
    bool Pacing() const { return !m_bVsync; }
    double Interval() const { return m_dInterval; }

private:
    double m_dInterval = 1.0 / 60.0;
    bool m_bVsync = false;
    bool m_bStarted = false;
    double m_dLast = 0.0;      // the previous present
    double m_dDeadline = 0.0;  // when the next frame may start while pacing
    int m_iQuickSwaps = 0;     // swaps in a row that came well inside one refresh
};

// Tests and benchmarks run unthrottled; the game always paces.
void GfxSetFramePacing(bool on);
bool GfxFramePacing();
