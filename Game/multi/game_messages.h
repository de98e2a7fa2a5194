// The game messages of a two-machine match (types 1 to 16): built from the current state in
// their exact byte layouts, and on arrival decoded, checked against what the sender may say on
// the screen and in the phase the receiver is in, and only then applied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Game/match/sim/squads.h"
#include "platform/d3dx/d3dx_math.h"

constexpr size_t MAX_GAME_MESSAGE = 4632;   // GAME_MSGID_SQUAD

// Exact size of a message type; 0 for a type that has no message (4, or outside 1-16).
size_t GameMessageSize(int type);

// Lays out message `type` from the current state into out (at least MAX_GAME_MESSAGE bytes);
// the size written, 0 when the type has no message.
size_t BuildGameMessage(int type, uint8_t* out);

// One received message, decoded field by field.
struct GameMessage {
    int32_t type = 0;
    int32_t player = 0;                 // 2, 3, 15 (the player taken off)
    int32_t value = 0;                  // 2 stun turns, 14 code, 15 bench slot, 12 team
    int32_t arg = 0;                    // 14 argument
    int32_t goals[2] = {};              // 1
    int32_t lastScoringTeam = 0;        // 1
    D3DXVECTOR3 pos{}, rot{};           // 3 the player's model, 7 the ball's model
    D3DXVECTOR3 destination{}, facing{};
    float destHeading = 0, reserved = 0, arrowHeading = 0;
    int32_t pendingAction = 0, orderKind = 0;
    D3DXVECTOR3 aim{}, curve{}, origin{}, track{};   // 7
    float ballHeading = 0;
    int32_t drag[4] = {};
    int32_t aimGoal = 0;
    uint8_t kickOrdered = 0;
    int32_t random[50] = {};            // 6
    int32_t difficulty = 0, minutesPerHalf = 0;      // 8
    uint8_t noAbilitySwap = 0;
    char names[2][TEAM_NAME_LEN] = {};  // 11
    SquadPlayer squad[SQUAD_SIZE] = {}; // 12
    char squadName[TEAM_NAME_LEN] = {};
    int32_t kit = 0;
    char chat[37] = {};                 // 16
};

// What the receiving machine is doing, for the checks that depend on it.
struct NetReceiveContext {
    bool bIsHost = false;
    int screen = 0;                     // the current screen number
    int phase = 0;                      // g_iPhase
    bool bSettingsLocked = false;       // START MATCH has been given
    bool bTurnSyncPending = false;      // this machine asked to end the turn and awaits the answer
    int kitCount = 0;
};

// Decodes and checks a message's own fields (exact size, indexes, enumerations, finite floats,
// terminated strings without control codes, random entries 0-32767). On failure *pWhy says why.
bool DecodeGameMessage(const uint8_t* data, size_t size, GameMessage* pOut, const char** pWhy);
// Whether the peer may send this message now: the screen and phase it belongs to, its own side
// only, answers only when asked.
bool AcceptGameMessage(const GameMessage& msg, const NetReceiveContext& ctx, const char** pWhy);
// Applies an accepted message; the notice it raises (0 for none).
int ApplyGameMessage(const GameMessage& msg);

// The whole receive path for one arrived message: decode, accept, apply. The notice to post, 0
// when it raises none or was dropped (reported in the debug output).
int ReceiveGameMessage(const uint8_t* data, size_t size, const NetReceiveContext& ctx);
