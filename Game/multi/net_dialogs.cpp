// The connect wizard's pages and the staging dialog on the dialog layer, drawn inside the game's
// window. Each page is a view over the wizard's or the stage's own state; the modal loop holds
// the frame loop while it runs and calls the pages' timers as their windows would.
#include "Game/multi/net_dialogs.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/netconnect/netconnect.h"
#include "Game/NetStage/netstage.h"
#include "platform/ui/ui.h"

namespace {

// The steady clock keeps the page timers even when the system time is changed while a dialog is
// open.
uint32_t NowMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A text field over a std::string.
bool Field(const char* id, std::string* text, size_t size, bool enabled = true)
{
    // UiTextField edits a char buffer, so the string is copied out and written back only on a
    // change. The size handed on is capped at the buffer's 512 bytes: 260 and 508 pass as they
    // are, a larger limit would become 512.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s", text->c_str());
    const bool changed = UiTextField(id, buf, size < sizeof buf ? size : sizeof buf, enabled);
    if (changed)
        *text = buf;
    return changed;
}

std::string Titled(const CNetConnect& w, const char* what) { return std::string(w.GetTitle()) + " - " + what; }

// A timer of a page: true once per period.
struct PageTimer {
    // With a period of 250, a call at 1000 is due and sets next to 1250, so calls up to 1249
    // return false. The next time counts from the late call, so missed periods are not made up.
    uint32_t period;
    // Zero makes the first call due at once.
    uint32_t next = 0;
    bool Due(uint32_t now)
    {
        if (now < next)
            return false;
        next = now + period;
        return true;
    }
};

int DrawConnections(CNetConnect& w)
{
    const std::string title = Titled(w, "Multiplayer Connect");
    UiBeginDialog(title.c_str(), 420.0f, 250.0f);
    UiText("Player Name:");
    Field("##name", &w.m_strNameEdit, 260);
    UiText("Connection Type:");
    bool chosen = false;   // a double click on a connection is OK
    UiListBox("##connections", w.m_aConnections, &w.m_iConnectionSel, 4, true, &chosen);
    UiButtonRow(2);
    if (UiButton("OK", true) || chosen)
        w.ConnectionsDlgOnOK();
    UiSameLine();
    if (UiButton("Cancel", false, true))
        w.ConnectionsDlgOnCancel();
    UiEndDialog();
    return w.m_bClosed ? 1 : 0;
}

int DrawSessions(CNetConnect& w, PageTimer& t1, PageTimer& t2)
{
    const uint32_t now = NowMs();
    if (t1.Due(now))
        w.SessionsDlgTimer1(g_pfnNetConnectClock());
    if (t2.Due(now))
        w.SessionsDlgTimer2();
    if (w.m_bClosed)
        return 1;
    const std::string title = Titled(w, "Multiplayer Games");
    UiBeginDialog(title.c_str(), 600.0f, 300.0f);
    // The TCP/IP connection asks where to look; nothing searches the whole local network.
    UiText("Host address (leave empty to search the local network):");
    Field("##address", &w.m_strSearchAddress, 128, !w.m_bSearching);
    bool searching = w.m_bSearching;
    if (UiCheckBox(searching ? "Searching..." : "Start Search", &searching))
        w.SessionsDlgToggleSearch(searching);
    UiText("Select Game To Join:");
    bool chosen = false;   // a double click on a game joins it
    UiListBox("##games", w.m_aGameLines, &w.m_iGameSel, 6, true, &chosen);
    UiButtonRow(3);
    if (UiButton("Join", false, false, w.m_bJoinEnabled) || (chosen && w.m_bJoinEnabled))
        w.SessionsDlgJoinGame();
    UiSameLine();
    if (UiButton("Create", false, false, w.m_bCreateEnabled))
        w.SessionsDlgCreateGame();
    UiSameLine();
    if (UiButton("Cancel"))
        w.SessionsDlgOnCancelButton();
    else if (UiEscapePressed())
        w.SessionsDlgOnClose();   // Esc, unlike Cancel, ends the whole attempt
    UiEndDialog();
    return w.m_bClosed ? 1 : 0;
}

int DrawCreate(CNetConnect& w)
{
    UiBeginDialog("Create Game", 320.0f, 120.0f);
    UiText("Game Name:");
    Field("##game", &w.m_strSessionEdit, 260);
    UiButtonRow(2);
    if (UiButton("OK", true))
        w.CreateSessionDlgOnOK();
    UiSameLine();
    if (UiButton("Cancel", false, true))
        w.CreateSessionDlgOnCancel();
    UiEndDialog();
    return w.m_bClosed ? 1 : 0;
}

int DrawLobbyWait(CNetConnect& w)
{
    // Polled on every frame, without a PageTimer.
    w.LobbyWaitDlgTimer();
    UiBeginDialog("Lobby Connection Status", 280.0f, 100.0f);
    UiText("Waiting for lobby connection...");
    UiButtonRow(1);
    if (UiButton("Cancel", true, true))
        w.LobbyWaitDlgOnCancel();
    UiEndDialog();
    return w.m_bClosed ? 1 : 0;
}

struct WizardView : INetConnectView {
    void RunPage(CNetConnect& w, NetConnectPage page) override
    {
        // The timers live as long as one RunPage call. They are passed by reference into each
        // frame, so a page opened again starts with both due.
        PageTimer t1{250}, t2{100};
        const int answer = UiRunModal([&]() -> int {
            switch (page) {
            case PAGE_CONNECTIONS: return DrawConnections(w);
            case PAGE_SESSIONS: return DrawSessions(w, t1, t2);
            case PAGE_CREATE: return DrawCreate(w);
            default: return DrawLobbyWait(w);
            }
        });
        // The loop can end without any button handler having run. The page's own cancel or close
        // handler is then called so the wizard still gets an answer; a page that has already
        // closed itself is left alone, or its result would be followed by a cancel.
        if (answer == UI_CLOSED && !w.m_bClosed) {
            // The window's close box (or no device to draw on): the attempt ends.
            switch (page) {
            case PAGE_CONNECTIONS: w.ConnectionsDlgOnCancel(); break;
            case PAGE_SESSIONS: w.SessionsDlgOnClose(); break;
            case PAGE_CREATE: w.CreateSessionDlgOnCancel(); break;
            default: w.LobbyWaitDlgOnCancel(); break;
            }
        }
    }
};

int DrawStage(CNetStage& s, const char* title)
{
    s.PumpEvents();
    if (s.Quitting())
        return 1;
    // Shown from the first: a guest who waits for his slot sees that he waits, and can leave.
    UiBeginDialog(title, 560.0f, 360.0f);
    UiBeginGroup("Players");
    UiText("Ready?");
    for (int slot = 0; slot < 2; ++slot) {
        CNetStage::SlotRow& row = s.m_aRows[slot];
        bool ready = row.bReady;
        const bool mine = slot == s.LocalSlot();
        char id[16];
        std::snprintf(id, sizeof id, "##ready%d", slot);
        if (UiCheckBox(id, &ready, mine && row.bReadyEnabled))
            s.OnReadyBox();
        UiSameLine(40.0f);
        if (slot == 1 && s.IsHost()) {
            if (UiButton(row.button.empty() ? "Open" : row.button.c_str()))
                s.OnSlotButton(1);
        } else {
            UiText(row.label);
        }
    }
    UiEndGroup();
    UiBeginGroup("Chat");
    UiLogList("##chat", s.m_aChat, 6);
    Field("##say", &s.m_strChatEdit, 508);
    if (UiButton("Send", true))   // Enter in the chat field sends too
        s.OnSend();
    UiEndGroup();
    UiText(s.m_strStatus);
    UiButtonRow(s.m_bStartVisible ? 2 : 1);
    if (s.m_bStartVisible) {
        if (UiButton("Start Game", false, false, s.m_bStartEnabled))
            s.OnStartGame();
        UiSameLine();
    }
    if (UiButton("Cancel"))
        s.OnCancelButton();
    else if (UiEscapePressed())
        s.OnClose();   // Esc, unlike Cancel, ends the whole attempt
    UiEndDialog();
    return s.Quitting() ? 1 : 0;
}

struct StageView : INetStageView {
    void RunStageDialog(CNetStage& s) override
    {
        char title[300];
        std::snprintf(title, sizeof title, "%s - Multiplayer Stage", "Quendrix: MultiMachine Setup");
        const int answer = UiRunModal([&]() -> int { return DrawStage(s, title); });
        // OnClose is kept for a loop that ended from outside; a stage already quitting has its
        // result.
        if (answer == UI_CLOSED && !s.Quitting())
            s.OnClose();
    }
};

// Both views are static and hold no state of their own. The accessors below hand out their
// addresses, so a caller must not delete them.
WizardView s_WizardView;
StageView s_StageView;

}  // namespace

INetConnectView* NetConnectDialogs() { return &s_WizardView; }
INetStageView* NetStageDialog() { return &s_StageView; }
