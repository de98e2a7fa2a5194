// What the network tests share: a bounded wait, the staging dialog's loop as a script plays it, and
// the way Esc closes each page of the connect wizard.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "common/netconnect/netconnect.h"
#include "Game/NetStage/netstage.h"

namespace nettest {

// Polls until pred holds; false when the limit passed first (a test never hangs).
template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs the stage's dialog loop: drains its events and gives the script a look at each pass, until
// the stage quits (bounded: then closed as the close box does).
struct LoopView : INetStageView {
    std::function<void(CNetStage&)> onPass;
    void RunStageDialog(CNetStage& s) override
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (!s.Quitting() && std::chrono::steady_clock::now() < end) {
            s.PumpEvents();
            if (onPass)
                onPass(s);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!s.Quitting())
            s.OnClose();
    }
};

// Closes a wizard page the way Esc does.
inline void CloseWizardPage(CNetConnect& w, NetConnectPage page)
{
    if (page == PAGE_CONNECTIONS)
        w.ConnectionsDlgOnCancel();
    else if (page == PAGE_SESSIONS)
        w.SessionsDlgOnClose();
    else if (page == PAGE_CREATE)
        w.CreateSessionDlgOnCancel();
    else
        w.LobbyWaitDlgOnCancel();
}

}  // namespace nettest
