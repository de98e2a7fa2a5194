#include "platform/gfx/frame_pacer.h"

namespace {
bool g_bFramePacing = true;
// A retrace wait that never waits shows within a few frames; a single quick swap is a hiccup.
constexpr int kQuickSwapsToDistrust = 8;
}  // namespace

void GfxSetFramePacing(bool on) { g_bFramePacing = on; }
bool GfxFramePacing() { return g_bFramePacing; }

void GfxFramePacer::Configure(int refreshHz, bool vsync)
{
    m_dInterval = 1.0 / (refreshHz > 0 ? refreshHz : 60);
    m_bVsync = vsync;
    m_bStarted = false;
    m_iQuickSwaps = 0;
}

double GfxFramePacer::AfterPresent(double now)
{
    if (!m_bStarted) {
        m_bStarted = true;
        m_dLast = now;
        m_dDeadline = now + m_dInterval;
        return m_bVsync ? 0.0 : m_dInterval;
    }
    double since = now - m_dLast;
    m_dLast = now;
    if (m_bVsync) {
        m_iQuickSwaps = since < m_dInterval * 0.5 ? m_iQuickSwaps + 1 : 0;
        if (m_iQuickSwaps < kQuickSwapsToDistrust)
            return 0.0;
        m_bVsync = false;
        m_dDeadline = now;
    }
    // The deadlines advance by whole intervals so the average is the refresh rate; after a long
    // frame they restart from now instead of letting frames run fast to catch up.
    m_dDeadline += m_dInterval;
    if (m_dDeadline < now)
        m_dDeadline = now;
    return m_dDeadline - now;
}
