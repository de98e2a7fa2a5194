// The session's life (the connect wizard, then the staging area) and the game's sends; a send with
// nobody to hear it does nothing.
#include "Game/multi/net_game.h"

#include "common/netconnect/net_trace.h"
#include "common/netconnect/netconnect.h"
#include "Game/NetStage/netstage.h"
#include "Game/match/sim/match_state.h"
#include "Game/multi/game_messages.h"
#include "Game/multi/net_session.h"

#include "engine/app.h"
#include "engine/core/random.h"
#include "engine/interface_items.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win/debug.h"

namespace {
constexpr int ITEM_CHAT_LINE_SPRITE = 70;
}

int32_t g_iMsgPlayer = 0;
int32_t g_iTurnSyncCode = 0;
int32_t g_iTurnSyncArg = 0;
int32_t g_iPeerTurnSyncCode = 0;
int32_t g_iPeerTurnSyncArg = 0;
int32_t g_iChatHistoryPos = 0;
char g_szChatInput[CHAT_INPUT_SIZE] = {};
char g_szChatLine[CHAT_LINE_SIZE] = {};
char g_aszChatHistory[CHAT_HISTORY_LINES][CHAT_INPUT_SIZE] = {};
void (*g_pfnRefreshNetSetup)() = nullptr;

uint8_t g_bLeftFullscreen = 0;

void RequestFullscreenRestore()
{
    if (g_bLeftFullscreen && g_pfnPostNetNotice)
        g_pfnPostNetNotice(NETNOTE_FULLSCREEN);
}

uint16_t g_wNetSessionPort = knet::DEFAULT_SESSION_PORT;
uint16_t g_wNetEnumPort = knet::DEFAULT_ENUM_PORT;

INetConnectView* g_pNetConnectView = nullptr;
INetStageView* g_pNetStageView = nullptr;

namespace {

constexpr const char* SETUP_TITLE = "Quendrix: MultiMachine Setup";
char s_szPlayerName[260] = "Player";
char s_szSessionName[260] = "Kestrane";
char s_szProviderName[260] = "DirectPlay8 TCP/IP Service Provider";


void StageEvent(const knet::Event& ev)
{
    if (g_pNetStage)
        g_pNetStage->OnNetMessage(ev);
}

void WizardEvent(const knet::Event& ev)
{
    if (g_pNetConnect)
        g_pNetConnect->OnPeerMessage(ev);
}

// InitDirectPlay deletes the previous peer and makes a new one, so the wizard has to be given the
// new pointer each time. The stage gets it from AttachPeer, before each run of the wizard.
HRESULT InitSession()
{
    const int hr = InitDirectPlay();
    if (hr != 0)
        return E_FAIL;
    if (g_pNetConnect)
        g_pNetConnect->Init(g_pPeer);
    return S_OK;
}

}  // namespace

bool StartMultiplayer()
{
    // The dialogs are drawn inside the game's own frame, so full screen is never left for them.
    g_bLeftFullscreen = 0;
    if (!g_pNetConnectView || !g_pNetStageView) {
        DebugPrintf("StartMultiplayer: no dialogs to connect with\n");
        return false;
    }
    delete g_pNetConnect;
    delete g_pNetStage;
    g_pNetConnect = new CNetConnect(SETUP_TITLE, g_guidApplication);
    g_pNetStage = new CNetStage(SETUP_TITLE);
    g_pNetConnect->SetView(g_pNetConnectView);
    g_pNetStage->SetView(g_pNetStageView);
    // Both hooks are in place before InitSession creates the peer, so they cover its events from
    // the start.
    g_pfnWizardNetEvent = WizardEvent;
    g_pfnStageNetEvent = StageEvent;
    if (FAILED(InitSession())) {
        NET_TRACE_ERR("InitDirectPlay", E_FAIL);
        return false;
    }
    // No lobby launches a program here (g_bLobbyLaunched stays 0).
    g_pNetConnect->SetPorts(g_wNetSessionPort, g_wNetEnumPort);
    g_pNetConnect->SetMaxPlayers(2);
    g_pNetConnect->SetPlayerName(s_szPlayerName);
    g_pNetConnect->SetSessionName(s_szSessionName);
    g_pNetConnect->SetPreferredProvider(s_szProviderName);
    g_bIsHost = 0;
    // Step 0 is the wizard, step 1 the staging area, and 2 means connected. Success adds one and
    // CONNECT_RESULT_BACK takes one off, so wizard, stage, back, wizard, stage runs through 0, 1,
    // 0, 1 and ends at 2.
    int step = 0;
    bool bStartAtList = false;
    while (step != 2) {
        HRESULT result;
        if (step == 0) {
            // Attached before the wizard connects, so the stage sees every player from the first;
            // what it learns then (slots, the host's role, a result) holds into its run.
            g_pNetStage->AttachPeer(g_pPeer);
            result = g_pNetConnect->DoConnectWizard(bStartAtList);
            g_bIsHost = g_pNetConnect->IsHost() ? 1 : 0;
            bStartAtList = true;
        } else {
            result = g_pNetStage->RunStage(g_pNetConnect->GetPlayerName(), g_bIsHost != 0);
        }
        if (FAILED(result)) {
            NET_TRACE_ERR("DoConnectWizard", result);
            return false;
        }
        if (result == CONNECT_RESULT_QUIT)
            return false;
        if (result == CONNECT_RESULT_BACK) {
            // Going back from the wizard itself stays at step 0 and runs it again. Either way the
            // old session is dropped: InitSession replaces the peer, and the next pass attaches
            // the stage to the new one.
            step = step > 0 ? step - 1 : 0;
            if (FAILED(InitSession())) {
                NET_TRACE_ERR("InitDirectPlay", E_FAIL);
                return false;
            }
            continue;
        }
        ++step;
    }
    // Only a completed connection gets here, so quitting or failing keeps the earlier names. These
    // copies are what the next StartMultiplayer offers; each is cut to 259 characters and
    // terminated.
    std::snprintf(s_szPlayerName, sizeof s_szPlayerName, "%s", g_pNetConnect->GetPlayerName());
    std::snprintf(s_szSessionName, sizeof s_szSessionName, "%s", g_pNetConnect->GetSessionName());
    std::snprintf(s_szProviderName, sizeof s_szProviderName, "%s", g_pNetConnect->GetPreferredProvider());
    return true;
}

void StopMultiplayer()
{
    if (g_pNetConnect)
        g_pNetConnect->ReleaseAddresses();
    // The peer closes while the hooks and both objects still exist, because closing can still
    // deliver events to them through OnDirectPlayMessage.
    ReleaseDirectPlay();
    g_pfnWizardNetEvent = nullptr;
    g_pfnStageNetEvent = nullptr;
    delete g_pNetConnect;
    g_pNetConnect = nullptr;
    delete g_pNetStage;
    g_pNetStage = nullptr;
    // Emptied only after the peer has closed: the DestroyPlayer events of closing put player-gone
    // items into the inbox, and one left there would raise NETNOTE_PLAYERGONE at a later pump.
    ClearNetInbox();
    g_bNetSettingsLocked = 0;
    g_bTurnSyncPending = 0;
    g_bNetSessionOpen = 0;
    g_bNetworkGame = 0;
}

bool SendGameMessage(int type)
{
    // Alone in the session (or in none) nothing leaves; every sender carries on as if it had.
    if (!g_pPeer || g_lNumPlayers.load() < 2)
        return true;
    uint8_t buf[MAX_GAME_MESSAGE];
    const size_t size = BuildGameMessage(type, buf);
    // Nothing was built for this type, so nothing is sent. The result is true on every path, so a
    // caller can't tell from it whether a message left.
    if (size == 0)
        return true;
    // Only our own request waits for an answer; sending TURNSYNC_ACCEPTED or TURNSYNC_REFUSED
    // leaves the flag alone. PumpNetInbox clears it when the peer's answer has been applied.
    if (type == GAME_MSGID_TURNSYNC && g_iTurnSyncCode == TURNSYNC_REQUEST)
        g_bTurnSyncPending = 1;
    g_pPeer->SendTo(knet::PLAYER_ALL, buf, size, true);
    return true;
}

void SendPlayerGameMessage(int type, int player)
{
    g_iMsgPlayer = player;
    SendGameMessage(type);
}

void PushChatLine()
{
    // Runs from the oldest row down, row 9 taking row 8 and finally row 1 taking row 0, so each
    // row is copied before it is overwritten. The tenth line drops out.
    for (int i = CHAT_HISTORY_LINES - 1; i > 0; --i)
        std::memcpy(g_aszChatHistory[i], g_aszChatHistory[i - 1], CHAT_INPUT_SIZE);
    std::memset(g_aszChatHistory[0], 0, CHAT_INPUT_SIZE);
    const size_t len = std::strlen(g_szChatLine);
    // A prefix followed by "hello" has length 8, so 5 bytes are copied. The shown line can hold 52
    // characters after the prefix but a row keeps 36, its last byte staying 0. A line with no text
    // after the prefix leaves an empty top row.
    if (len > CHAT_PREFIX_LEN)
        std::memcpy(g_aszChatHistory[0], g_szChatLine + CHAT_PREFIX_LEN,
                    std::min<size_t>(len - CHAT_PREFIX_LEN, CHAT_INPUT_SIZE - 1));
    g_iChatHistoryPos = 0;
}

void ScrollChatHistory(bool bForward)
{
    // Backward from row 0 gives -1 and forward from row 9 gives 10. Both, like a row that is still
    // empty, leave the shown line and the position as they were.
    const int target = g_iChatHistoryPos + (bForward ? 1 : -1);
    if (target < 0 || target >= CHAT_HISTORY_LINES || g_aszChatHistory[target][0] == 0)
        return;
    // The text is written at the fixed offset 3, so a shorter string is padded up to there;
    // otherwise its terminator would stand before the text and hide it.
    for (int i = static_cast<int>(std::strlen(g_szChatLine)); i < CHAT_PREFIX_LEN; ++i)
        g_szChatLine[i] = ' ';
    // All 53 bytes behind the prefix are cleared and at most 36 filled, so nothing of a longer
    // line remains and the string stays terminated.
    std::memset(g_szChatLine + CHAT_PREFIX_LEN, 0, CHAT_LINE_SIZE - CHAT_PREFIX_LEN);
    std::memcpy(g_szChatLine + CHAT_PREFIX_LEN, g_aszChatHistory[target], CHAT_INPUT_SIZE - 1);
    SetLabelText(ITEM_CHAT_LINE_SPRITE, g_szChatLine);
    g_iChatHistoryPos = target;
}
