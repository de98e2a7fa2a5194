/*
 * Joins the match simulation to the game messages. The simulation calls its sinks, and the
 * functions here put the arguments into the globals where needed and send by type. In the other
 * direction, the hold test decides when arrived messages must wait in the inbox.
 */
#include "Game/multi/net_match.h"

#include "engine/core/random.h"
#include "engine/screens.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/substitutions.h"
#include "Game/multi/net_game.h"

namespace {

void SendTurnSync(int code, int arg)
{
    g_iTurnSyncCode = code;
    g_iTurnSyncArg = arg;
    SendGameMessage(GAME_MSGID_TURNSYNC);
}

void SendBallState() { SendGameMessage(GAME_MSGID_BALLSTATE); }
void SendEndTurn() { SendGameMessage(GAME_MSGID_ENDTURN); }
void SendStunTurns(int player) { SendPlayerGameMessage(GAME_MSGID_STUNTURNS, player); }

void SendSubstitution(int player, int benchSlot)
{
    // The message is built from the current state, so the selection is borrowed for the send and
    // then put back.
    const int32_t savedPlayer = g_iSelectedPlayer;
    const int32_t savedSlot = g_iBenchSlot;
    g_iSelectedPlayer = player;
    g_iBenchSlot = benchSlot;
    SendGameMessage(GAME_MSGID_SUBSTITUTION);
    g_iSelectedPlayer = savedPlayer;
    g_iBenchSlot = savedSlot;
}

void SendRandomTable(const int32_t*, int) { SendGameMessage(GAME_MSGID_RANDOMTABLE); }


}  // namespace

void InstallNetMatchSinks()
{
    g_MatchSinks.pfnSendTurnSync = SendTurnSync;
    g_MatchSinks.pfnSendBallState = SendBallState;
    g_MatchSinks.pfnSendEndTurn = SendEndTurn;
    g_MatchSinks.pfnSendStunTurns = SendStunTurns;
    g_MatchSinks.pfnSendSubstitution = SendSubstitution;
}

void InstallNetRandomTableSend() { g_pfnSendSharedRandomTable = SendRandomTable; }

// The type is ignored: everything waits or nothing does, which keeps the order of arrival. A popup
// holds messages even at full time.
bool HoldNetMessageForMatch(int)
{
    if (g_iScreen != SCREEN_MATCH)
        return false;
    if (g_bPopupOpen)
        return true;
    // Full time only counts down to the result screen: the chat still arrives.
    return MatchFrameIsTimed() && g_iMatchState != STATE_FULL_TIME;
}
