// No session layer yet: sending does nothing and a session never opens.
#include "Game/multi/net_game.h"

#include "engine/app.h"
#include "engine/core/random.h"

int32_t g_iMsgPlayer = 0;
int32_t g_iTurnSyncCode = 0;
int32_t g_iTurnSyncArg = 0;
int32_t g_iPeerTurnSyncCode = 0;
int32_t g_iPeerTurnSyncArg = 0;
int32_t g_iChatHistoryPos = 0;

bool StartMultiplayer() { return false; }

void StopMultiplayer()
{
    g_bNetSessionOpen = 0;
    g_bNetworkGame = 0;
}

bool SendGameMessage(int) { return true; }

void SendPlayerGameMessage(int type, int player)
{
    g_iMsgPlayer = player;
    SendGameMessage(type);
}

void PushChatLine() {}
void ScrollChatHistory(bool) {}
