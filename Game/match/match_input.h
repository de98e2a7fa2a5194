// The match screen's event handler: keys and mouse turned into camera moves, selections and
// orders, the network notices of a two-machine match and the chat entry. Also the selection of
// the player being given orders and the markers that follow it.
#pragma once

#include <cstdint>

extern uint8_t g_bRightFacingDrag;   // the facing drag was started with the right button
extern int32_t g_iHoverItem;         // the button last coloured as hovered (2000 none)
extern uint8_t g_bChatEntry;         // the chat entry is open

// Network sends of the input, through the game's session (tests put recorders here).
extern void (*g_pfnSendPlayerOrders)(int player);   // GAME_MSGID_PLAYERORDERS for that player
extern bool (*g_pfnSendMatchGameMessage)(int type);

constexpr int CHAT_MAX_CHARS = 36;
constexpr float PICK_RADIUS = 0.5f;   // a click this near a player's feet is on him

void OnMatchEvent(int message);
bool HandleMouseOrder(int message);
bool HandleMouseMove();
void SelectPlayer(int step);
void RefreshSelectedMarkers();

// The player under the mouse who may be ordered now (the planning side only, nearest to the
// picked point within PICK_RADIUS), or -1; picks the ground point first.
int PlayerUnderMouse();
// The same for the point already picked (g_vPickPoint).
int PlayerAtPickPoint();
// The player a number key (or G) stands for: team A's, or team B's when two humans play here
// and team A is not planning.
int PlayerForKey(int vk);
// The substitution mode and its items (the substitution button, the bench panel's arrows and
// buttons); the previous unused bench slot of a team, 11 wrapping to 15.
bool InSubstitutionMode();
void OnSubstitutionItem(int item);
int PreviousFreeBenchSlot(int team, int slot);

// Aim mode may be entered: this machine plans now, no kick-off is pending and the selected
// player, of the planning side, owns the ball.
bool MayAim();
