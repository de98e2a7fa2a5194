// The game's side of a two-machine match: the session's life, the game messages by type and the
// notices they raise. The match, the set-up screens and the front end call these; while no session
// is open every send does nothing, so one-machine games never touch the network.
#pragma once

#include <cstdint>

// Game message types (the first int32 of every message).
enum GameMessageId {
    GAME_MSGID_SCORE = 1,
    GAME_MSGID_STUNTURNS = 2,
    GAME_MSGID_PLAYERORDERS = 3,
    GAME_MSGID_SPARE4 = 4,
    GAME_MSGID_ENDTURN = 5,
    GAME_MSGID_RANDOMTABLE = 6,
    GAME_MSGID_BALLSTATE = 7,
    GAME_MSGID_SETTINGS = 8,
    GAME_MSGID_READY = 9,
    GAME_MSGID_SPARE10 = 10,
    GAME_MSGID_TEAMNAMES = 11,
    GAME_MSGID_SQUAD = 12,
    GAME_MSGID_SPARE13 = 13,
    GAME_MSGID_TURNSYNC = 14,
    GAME_MSGID_SUBSTITUTION = 15,
    GAME_MSGID_CHAT = 16,
};

// WM_NETNOTIFY notice codes.
enum NetNotice {
    NETNOTE_ENDTURN = 6,
    NETNOTE_SPARE11 = 11,
    NETNOTE_READY = 12,
    NETNOTE_FULLSCREEN = 29000,
    NETNOTE_PLAYERGONE = 29001,
    NETNOTE_SPARE29002 = 29002,
    NETNOTE_TURNSYNC = 29003,
};

// Turn-sync codes.
enum TurnSyncCode { TURNSYNC_REQUEST = 1, TURNSYNC_ACCEPTED = 2, TURNSYNC_REFUSED = 3 };

// The chat of a network match: what is being typed, the line shown in match item 70 (a
// three-character prefix, then the text) and the received lines, newest first.
constexpr int CHAT_INPUT_SIZE = 37;
constexpr int CHAT_LINE_SIZE = 56;
constexpr int CHAT_HISTORY_LINES = 10;
constexpr int CHAT_PREFIX_LEN = 3;
extern char g_szChatInput[CHAT_INPUT_SIZE];
extern char g_szChatLine[CHAT_LINE_SIZE];
extern char g_aszChatHistory[CHAT_HISTORY_LINES][CHAT_INPUT_SIZE];

extern int32_t g_iMsgPlayer;          // player carried by the next STUNTURNS or PLAYERORDERS
extern int32_t g_iTurnSyncCode;       // code and argument of the next outgoing TURNSYNC
extern int32_t g_iTurnSyncArg;
extern int32_t g_iPeerTurnSyncCode;   // the last received TURNSYNC
extern int32_t g_iPeerTurnSyncArg;
extern int32_t g_iChatHistoryPos;     // 0-9

// The network set-up screen redraws its values when the peer's settings or names arrive.
extern void (*g_pfnRefreshNetSetup)();

// StartMultiplayer left full screen for the dialogs; the set-up screen goes back on the notice.
extern uint8_t g_bLeftFullscreen;
// Posts NETNOTE_FULLSCREEN when StartMultiplayer left full screen.
void RequestFullscreenRestore();

// The dialogs the session's start shows (the dialog layer fills them; without them no session opens).
struct INetConnectView;
struct INetStageView;
extern INetConnectView* g_pNetConnectView;
extern INetStageView* g_pNetStageView;

// Where hosting listens and searching asks; 0 lets the system pick a free port for hosting (two
// games on one machine in the tests). The peer tells which it took.
extern uint16_t g_wNetSessionPort;
extern uint16_t g_wNetEnumPort;

// Opens the session (connect wizard, staging area); true when connected. Only the network set-up
// screen calls it.
bool StartMultiplayer();
// Closes the session and clears g_bNetSessionOpen and g_bNetworkGame.
void StopMultiplayer();
// Builds message `type` from the current game state and sends it to the other player. Nothing is
// sent while no session is open.
bool SendGameMessage(int type);
// g_iMsgPlayer := player, then SendGameMessage (types 2 and 3).
void SendPlayerGameMessage(int type, int player);
// Chat history: the line just shown goes to the top; scrolling moves through it.
void PushChatLine();
void ScrollChatHistory(bool bForward);
