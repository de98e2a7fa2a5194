// The session's life and the game's sends. Until the connect wizard and the staging area are in,
// no session opens from the game's own screens, and every send with nobody to hear it does nothing.
#include "Game/multi/net_game.h"

#include "Game/multi/game_messages.h"
#include "Game/multi/net_session.h"

#include "engine/app.h"
#include "engine/core/random.h"
#include "engine/interface_items.h"

#include <algorithm>
#include <cstring>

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

bool StartMultiplayer() { return false; }

void StopMultiplayer()
{
    ReleaseDirectPlay();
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
    if (size == 0)
        return true;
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
    for (int i = CHAT_HISTORY_LINES - 1; i > 0; --i)
        std::memcpy(g_aszChatHistory[i], g_aszChatHistory[i - 1], CHAT_INPUT_SIZE);
    std::memset(g_aszChatHistory[0], 0, CHAT_INPUT_SIZE);
    const size_t len = std::strlen(g_szChatLine);
    if (len > CHAT_PREFIX_LEN)
        std::memcpy(g_aszChatHistory[0], g_szChatLine + CHAT_PREFIX_LEN,
                    std::min<size_t>(len - CHAT_PREFIX_LEN, CHAT_INPUT_SIZE - 1));
    g_iChatHistoryPos = 0;
}

void ScrollChatHistory(bool bForward)
{
    const int target = g_iChatHistoryPos + (bForward ? 1 : -1);
    if (target < 0 || target >= CHAT_HISTORY_LINES || g_aszChatHistory[target][0] == 0)
        return;
    for (int i = static_cast<int>(std::strlen(g_szChatLine)); i < CHAT_PREFIX_LEN; ++i)
        g_szChatLine[i] = ' ';
    std::memset(g_szChatLine + CHAT_PREFIX_LEN, 0, CHAT_LINE_SIZE - CHAT_PREFIX_LEN);
    std::memcpy(g_szChatLine + CHAT_PREFIX_LEN, g_aszChatHistory[target], CHAT_INPUT_SIZE - 1);
    SetLabelText(ITEM_CHAT_LINE_SPRITE, g_szChatLine);
    g_iChatHistoryPos = target;
}
