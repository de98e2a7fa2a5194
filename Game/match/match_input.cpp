// Mouse and keys on the match screen. Everything that changes the game asks the turn cycle
// whether this machine plans now; the camera keys and the selection keys work at any time.
#include "Game/match/match_input.h"

#include <cstring>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/options.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "engine/cursors.h"
#include "engine/framework.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "engine/text_entry.h"
#include "Game/match/match_camera.h"
#include "Game/match/match_markers.h"
#include "Game/match/match_pieces.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/turn_cycle.h"
#include "Game/multi/net_game.h"
#include "platform/win/wintypes.h"

// Turns the window's messages into orders, selection changes, camera moves and network replies.
// OnMatchEvent is the way in: it deals with the notices and with what a finished chat entry leaves
// behind, then passes keys to OnNetworkKey and OnKey, and gives mouse buttons an order's meaning
// only while this machine plans. A press and its later moves and release are joined by shared
// flags (g_bFacingDrag, g_bRightFacingDrag, g_bPowerDrag) and by the aim kept in g_Ball. Picking
// comes before ordering: the handlers read g_vPickPoint, so PickPitchPoint has to run first.
// InstallMatchInputSinks connects all this to the simulation and clears the input state.
uint8_t g_bRightFacingDrag = 0;
// The item now drawn as hovered, so that OnMouseMove acts only when the mouse reaches a different
// one.
int32_t g_iHoverItem = SPRITE_NONE;
uint8_t g_bChatEntry = 0;

static void SendOrdersOf(int player) { SendPlayerGameMessage(GAME_MSGID_PLAYERORDERS, player); }
// Player orders, chat and turn-sync replies leave through these two pointers, so assigning another
// function redirects them. They are called without a null test and must stay set.
void (*g_pfnSendPlayerOrders)(int player) = SendOrdersOf;
bool (*g_pfnSendMatchGameMessage)(int type) = SendGameMessage;

namespace {

constexpr float EYE_MIN_HEIGHT = 3.0f;
constexpr int CLOCK_SKIP_TURNS = 60;

// The event that ended the chat entry (Enter, Esc or a click) reaches the handler right after
// the entry's own end notice; it belongs to the entry, not to the match.
bool s_bSwallowEndingEvent = false;
// Press and release arrive as two messages: when the press that ended the entry is dropped, this
// drops its release too, which would otherwise reach HandleMouseOrder alone.
bool s_bSwallowButtonUp = false;

bool IsPlayer(int p) { return p >= 0 && p < MATCH_PLAYERS; }
// g_iBallOwner is one-based: owner 5 is player index 4. The range test is needed as well, because
// for p = -1 the comparison alone would hold whenever the owner is 0.
bool OwnsBall(int p) { return IsPlayer(p) && g_iBallOwner == p + 1; }

bool ItemClickable(int sprite)
{
    const CSprite* s = GetItemSprite(sprite);
    return s && s->IsLoaded() && s->m_bClickable;
}

// The ball owner's ordered kick is taken back.
bool KickOrderedBySelected() { return g_bKickOrdered && OwnsBall(g_iSelectedPlayer); }

// In a network match the turn is not ended on the spot. SendEndTurn is called instead, and
// OnNetNotice handles the notices that come from the other side.
void EndTurnHere()
{
    if (IsNetworkMatch())
        SendEndTurn();
    else
        EndTurn();
}

// ---- Keys -------------------------------------------------------------------------------------

void PickPlayerByKey(int vk)
{
    const int p = PlayerForKey(vk);
    if (!IsPlayer(p))
        return;
    if (g_Options.m_bCameraBehindPlayer == 0)
        CameraNearPlayer(p);
    else
        CameraFocus(p);
    // CameraFocus does not change the selection, so it is set here for both branches. Step 0 then
    // makes SelectPlayer keep this player and only bring the markers and the camera option up to
    // date.
    g_iSelectedPlayer = p;
    SelectPlayer(0);
}

// The flag goes up because OnChatDone ignores the end of any entry that finds it down. The buffer
// is emptied before BeginTextInput receives it, so the previous message does not come back.
void OpenChatEntry()
{
    g_bChatEntry = 1;
    g_szChatInput[0] = 0;
    g_iTextInputSprite = ITEM_CHAT_ENTRY;
    float x = 0.0f, y = 0.0f;
    GetSpritePos(ITEM_CHAT_ENTRY, &x, &y);
    // In the field's own font and place: in the large font a full line ran off the screen.
    BeginTextInput(x, y, CHAT_FONT, g_szChatInput, CHAT_MAX_CHARS, g_szChatInput);
}

void DebugKey(int vk)
{
    switch (vk) {
    case VK_F4:   // full time at once
        EnterFullTime();
        break;
    case VK_F6:
        // The state is tested before each turn, so the skip stops early once a turn has led out of
        // open play.
        for (int i = 0; i < CLOCK_SKIP_TURNS && g_iMatchState == STATE_OPEN_PLAY; ++i)
            AdvanceClockTurn();
        break;
    case VK_F8:
        g_iDebugTackle = (g_iDebugTackle + 1) % 3;
        g_iDebugAccuracy = (g_iDebugAccuracy + 1) % 3;
        DebugInt(GetText(418), g_iDebugTackle);
        DebugInt(GetText(419), g_iDebugAccuracy);
        break;
    case VK_F9: {   // the ball to the selected player
        if (!IsPlayer(g_iSelectedPlayer))
            break;
        // Owner and last touch take the one-based number. After PutBallAtFeet the height and roll
        // are set by hand, then the destination becomes the ball's own position and the curve
        // zero, so that no earlier flight is left to continue.
        g_iBallOwner = g_iLastTouch = g_iSelectedPlayer + 1;
        PutBallAtFeet(g_iSelectedPlayer);
        ModelInstance* b = GetModelInstance(g_Ball.m_iModel);
        b->m_vPos.y = BALL_REST_HEIGHT;
        b->m_vRot.z = 0.0f;
        MarkModelMoved(b);
        g_Ball.m_vDestination = b->m_vPos;
        g_Ball.m_vCurve = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        break;
    }
    case VK_F11:
        if (IsPlayer(g_iSelectedPlayer)) {
            float& s = g_aPlayer[g_iSelectedPlayer].m_fStamina;
            // Stops at zero: 25 goes to 15, 5 and then 0, never below.
            s = s > 10.0f ? s - 10.0f : 0.0f;
        }
        break;
    case VK_F12:
        g_bDebugFixedStep = g_bDebugFixedStep ? 0 : 1;
        DebugInt(GetText(420), g_bDebugFixedStep);
        break;
    default:
        break;
    }
}

// These keys move the real camera, not its targets. An unknown key returns early, so
// CameraKeepPlayerMove runs only after a key that has a camera action.
void Keypad(int vk)
{
    switch (vk) {
    case VK_NUMPAD0: CameraZoom(true); break;
    case VK_DECIMAL: CameraZoom(false); break;
    case VK_NUMPAD8: CameraPan(8); break;
    case VK_NUMPAD2: CameraPan(2); break;
    case VK_NUMPAD4: CameraPan(4); break;
    case VK_NUMPAD6: CameraPan(6); break;
    case VK_NUMPAD7: CameraRotateEye(false); break;
    case VK_NUMPAD9: CameraRotateEye(true); break;
    case VK_MULTIPLY: CameraRotateLookAt(true); break;
    case VK_DIVIDE: CameraRotateLookAt(false); break;
    case VK_NUMPAD1:
    case VK_SUBTRACT:
        // The height is tested before the step: from 3.5 the eye still goes down to 2.5, and from
        // there no further.
        if (g_vEye.y > EYE_MIN_HEIGHT)
            g_vEye.y -= 1.0f;
        break;
    case VK_NUMPAD3:
    case VK_ADD:
        g_vEye.y += 1.0f;
        break;
    default:
        return;   // keypad 5 does nothing
    }
    CameraKeepPlayerMove();   // the camera stays where the key put it, near the pitch
}

// The ranges are tested in turn and each one returns. The digits of the main row pick players,
// while those of the keypad have codes of their own and move the camera.
void OnKey(int vk)
{
    if ((vk >= '0' && vk <= '9') || vk == 'G') {
        PickPlayerByKey(vk);
        return;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) {
        Keypad(vk);
        return;
    }
    // The whole range F4 to F12 ends here, with debug mode on or off. F7 does not get this far,
    // since OnNetworkKey takes it first.
    if (vk >= VK_F4 && vk <= VK_F12) {
        if (g_bDebugMode)
            DebugKey(vk);
        return;
    }
    switch (vk) {
    case VK_BACK: CameraFocus(CAMERA_TARGET_BALL); break;
    case VK_RETURN: CameraFocus(g_iSelectedPlayer); break;
    case VK_ESCAPE: SwitchScreen(SCREEN_MAINMENU); break;
    case VK_SPACE:
        // Only this machine's own planning, with the end-turn caption up (never while the
        // computer plans, in aim mode, the other machine's phase or a movement phase).
        if (PlansNow() && ItemClickable(ITEM_END_TURN_CAPTION) && !InSubstitutionMode() &&
            g_iMatchState != STATE_WALK_BACK)
            EndTurnHere();
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        CameraAroundPlayer(g_iSelectedPlayer, vk);
        break;
    case 'B':
        g_bBallMarkerShown = g_bBallMarkerShown ? 0 : 1;
        ShowBallMarker(g_bBallMarkerShown);
        ForceViewRefresh();
        break;
    case 'C':
        g_Options.m_bShowType31 = g_Options.m_bShowType31 ? 0 : 1;
        MATCH_SINK(pfnApplyOptionalObjects);
        break;
    case 'D': g_Options.m_bFollowBall = g_Options.m_bFollowBall ? 0 : 1; break;
    case 'F':
        g_Options.m_bCameraToSelected = g_Options.m_bCameraToSelected ? 0 : 1;
        // Keys F and T keep two options in step: turning on the camera that goes to the selected
        // player also turns on the behind-player option, and T, on turning that one off, turns the
        // first off with it.
        if (g_Options.m_bCameraToSelected)
            g_Options.m_bCameraBehindPlayer = 1;
        break;
    case 'I': {
        const int size = g_Options.m_iInfoPanelSize;
        // Runs 0, 1, 2, 3 and back to 0, where the panel is hidden. A stored size outside that
        // range also goes to 0.
        g_Options.m_iInfoPanelSize = (size >= 0 && size < 3) ? size + 1 : 0;
        SinkShowInfoPanel(g_Options.m_iInfoPanelSize);
        break;
    }
    case 'M': SelectPlayer(-1); break;
    case 'N': SelectPlayer(+1); break;
    case 'P':
        // MayAim is asked only for entering aim mode. Once in it, g_bAimMode alone is enough, so
        // the player can get out even if the conditions for aiming no longer hold.
        if (ItemClickable(ITEM_PASS_BUTTON_CAPTION) && !g_bKickOffPending && (g_bAimMode || MayAim()))
            ToggleAimMode();
        break;
    case 'S':
        g_Options.m_bOverheadView = g_Options.m_bOverheadView ? 0 : 1;
        // Comes after the toggle because CameraResetView reads the new value: it places the eye
        // only when the overhead view is now off.
        CameraResetView();
        SinkShowPhaseText();
        break;
    case 'T':
        g_Options.m_bCameraBehindPlayer = g_Options.m_bCameraBehindPlayer ? 0 : 1;
        if (g_Options.m_bCameraBehindPlayer == 0)
            g_Options.m_bCameraToSelected = 0;
        break;
    case 'U':
        if (g_MatchScreenHooks.pfnCycleKit)
            g_MatchScreenHooks.pfnCycleKit(TEAM_B, +1);
        break;
    case 'Y':
        if (g_MatchScreenHooks.pfnCycleKit)
            g_MatchScreenHooks.pfnCycleKit(TEAM_A, +1);
        break;
    default:
        break;
    }
}

// F7 and the chat history keys belong to the network match.
bool OnNetworkKey(int vk)
{
    // The result tells whether the key is used up. Outside a network match these three keys are
    // still taken and do nothing, so they never reach OnKey.
    if (vk != VK_F7 && vk != VK_OEM_4 && vk != VK_OEM_6)
        return false;
    if (!IsNetworkMatch())
        return true;
    if (vk == VK_F7) {
        if (g_bChatEntry)
            g_bChatEntry = 0;
        else
            OpenChatEntry();
    } else {
        ScrollChatHistory(vk == VK_OEM_6);
    }
    return true;
}

// ---- Hover and cursor -------------------------------------------------------------------------

void UnhoverOld()
{
    // HoverOff gets only an index inside the sprite table. The hover index itself is not changed
    // here; each caller stores the new one straight after.
    if (g_iHoverItem < 0 || g_iHoverItem >= MAX_SPRITES)
        return;
    if (g_iHoverItem >= ITEM_BENCH_PREV_SLOT && g_iHoverItem <= ITEM_BENCH_NEXT_PLAYER)
        SetTextColours(0, 0, 0, 255, 255, 255);
    HoverOff(g_iHoverItem);
}

// HandleMouseMove is called only with no item under the mouse, so an aim or a facing drag pauses
// while the mouse crosses a button. An item outside both ranges leaves hover and cursor as they
// are, but edge scrolling is checked in every case.
void OnMouseMove()
{
    const int b = GameAppExists() ? g_App.HitTestSprites() : SPRITE_NONE;
    if (b >= ITEM_END_TURN_CAPTION && b <= ITEM_SUB_BUTTON_CAPTION) {
        if (b != g_iHoverItem) {
            UnhoverOld();
            SetTextColours(255, 255, 255, 0, 0, 0);
            HoverOn(b);
            g_iHoverItem = b;
        }
    } else if (InSubstitutionMode() && b >= ITEM_BENCH_PREV_SLOT && b <= ITEM_BENCH_NEXT_PLAYER) {
        if (b != g_iHoverItem) {
            UnhoverOld();
            SetHoverColours(127, 127, 0, 0, 0, 0);
            HoverOn(b);
            SetTextColours(255, 255, 255, 0, 0, 0);
            g_iHoverItem = b;
        }
    } else if (b == SPRITE_NONE) {
        UnhoverOld();
        g_iHoverItem = SPRITE_NONE;
        SetTextColours(255, 255, 255, 0, 0, 0);
        if (HandleMouseMove())
            ShowHandCursor();
        else
            ShowArrowCursor();
    }
    DetectEdgeScroll();
}

// ---- Buttons ----------------------------------------------------------------------------------

void OnItemDown(int b)
{
    switch (b) {
    case ITEM_END_TURN_CAPTION:
    case ITEM_END_TURN_PICTURE:
        // The end-turn item stays without effect while a substitution is being made.
        if (!InSubstitutionMode())
            EndTurnHere();
        break;
    case ITEM_PASS_BUTTON_CAPTION:
    case ITEM_PASS_PICTURE:
        if (!g_bKickOffPending && (g_bAimMode || MayAim()))
            ToggleAimMode();
        break;
    case ITEM_OPTIONS_CAPTION:
    case ITEM_OPTIONS_PICTURE:
        // The pause menu is the front end's; without it there is nothing to open (an overlay
        // with no screen of its own would hold the match for ever).
        if (GetScreenBuilder(SCREEN_PAUSE))
            OpenPopup(SCREEN_PAUSE);
        break;
    default:
        OnSubstitutionItem(b);
        break;
    }
}

void EndFacingDrags()
{
    g_bFacingDrag = 0;
    g_bRightFacingDrag = 0;
    g_bPowerDrag = 0;
}

// One press does one thing at most: an ordered kick is taken back and the other orders stay, or,
// with no kick ordered, the player's orders are cleared. A new facing begins only if the press was
// on the selected player himself.
void OnRightDown()
{
    const int sel = g_iSelectedPlayer;
    if (!IsPlayer(sel) || !IsControllable(sel))
        return;
    if (KickOrderedBySelected()) {
        CancelKick();   // the right button takes the kick back
        return;
    }
    MatchPlayer& pl = g_aPlayer[sel];
    if (g_Options.m_bOverheadView) {
        pl.m_vDestination = PlayerPos(sel);   // he stops
        ShowDestinationMarker(sel);
    }
    ClearOrders(sel);
    // The order of the tests matters: PlayerUnderMouse picks the ground point that OrderFacing is
    // then given.
    if (PlayerUnderMouse() == sel && OrderFacing(sel, g_vPickPoint.x, g_vPickPoint.z)) {
        g_bFacingDrag = 1;
        g_bRightFacingDrag = 1;
    }
}

void OnRightUp()
{
    // Only a drag begun by the right button ends here; a facing drag of the left button goes on
    // until its own release.
    if (g_bRightFacingDrag) {
        g_bRightFacingDrag = 0;
        g_bFacingDrag = 0;
    }
    if (!g_Options.m_bOverheadView)
        SelectPlayer(+1);
}

// ---- Network notices ---------------------------------------------------------------------------

// The other machine left: this one plays on with both sides, so the turn buttons of the
// current planning phase come back.
void PlayOnAlone()
{
    // In a movement phase there are no turn buttons to bring back. The pass button is missing from
    // the list below because RefreshSelectedMarkers decides whether it shows.
    if (!IsPlanningPhase())
        return;
    for (int item : {ITEM_END_TURN_CAPTION, ITEM_END_TURN_PICTURE, ITEM_OPTIONS_CAPTION, ITEM_OPTIONS_PICTURE})
        SinkShowButton(item);
    RefreshSelectedMarkers();
}

void OnNetNotice(int code)
{
    switch (code) {
    case NETNOTE_PLAYERGONE:
        SinkHideSprite(ITEM_CHAT_LINE);
        SinkShowStatic(ITEM_PEER_LEFT);
        // With no session open, only the texts change; the session is not stopped again and the
        // buttons are left alone.
        if (g_bNetSessionOpen) {
            StopMultiplayer();
            PlayOnAlone();
        }
        break;
    case NETNOTE_ENDTURN:
        EndTurn();
        break;
    case NETNOTE_TURNSYNC:
        switch (g_iPeerTurnSyncCode) {
        case TURNSYNC_REQUEST:
            // The other machine's wish to end the turn is refused while a popup or a substitution
            // is open here, or outside a planning phase. The answer is stored before the send,
            // since the send is given nothing but the message type.
            g_iTurnSyncCode = (IsPlanningPhase() && !g_bPopupOpen && !InSubstitutionMode()) ? TURNSYNC_ACCEPTED
                                                                                           : TURNSYNC_REFUSED;
            g_pfnSendMatchGameMessage(GAME_MSGID_TURNSYNC);
            break;
        case TURNSYNC_REFUSED:
            SinkShowMatchMessage(EVENT_PEER_BUSY, 0, 0);
            break;
        case TURNSYNC_ACCEPTED:
            // An unfinished aim would make the end of the turn refuse here while the other
            // machine goes on: the aim is dropped first.
            if (g_bAimMode && PlansNow()) {
                g_bPowerDrag = 0;
                ToggleAimMode();
            }
            OnEndTurnReceived();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void OnChatDone()
{
    // A text entry that F7 did not open is none of the match's business.
    if (!g_bChatEntry)
        return;
    g_bChatEntry = 0;
    // Forces an end on the text before its first character is read, whatever the entry left in the
    // last place.
    g_szChatInput[CHAT_INPUT_SIZE - 1] = 0;
    // A cancelled or empty entry has nothing to say.
    if (g_szChatInput[0])
        g_pfnSendMatchGameMessage(GAME_MSGID_CHAT);
    // Set after a cancelled or empty entry too, because the key or click that ended it still
    // follows.
    s_bSwallowEndingEvent = true;
}

}  // namespace

// ---- Queries -----------------------------------------------------------------------------------

int PlayerForKey(int vk)
{
    // The keys follow the shirt numbers: G is number 1 (index 0), 2 to 9 are themselves, 0 stands
    // for 10 (index 9) and 1 for 11 (index 10). Key 5, for example, gives '5' - '1' = 4.
    int p;
    if (vk == 'G')
        p = 0;
    else if (vk == '0')
        p = 9;
    else if (vk == '1')
        p = 10;
    else if (vk >= '2' && vk <= '9')
        p = vk - '1';
    else
        return -1;
    // With two people at one machine the keys mean team B outside team A's planning phase: key 5
    // gives 4 + 11 = 15, team B's number 5.
    if (g_iHumanPlayers == 2 && g_iPhase != PHASE_A_PLANS)
        p += TEAM_SIZE;
    return p;
}

int PlayerAtPickPoint()
{
    // Works on the point already in g_vPickPoint, so the caller must have picked successfully just
    // before. PlayerUnderMouse does both steps.
    int first;
    if (g_iPhase == PHASE_A_PLANS)
        first = 0;
    else if (g_iPhase == PHASE_B_PLANS)
        first = TEAM_SIZE;
    else
        return -1;
    // Only the side that plans: an opponent standing nearer never hides the player behind him.
    float dist = 0.0f;
    int idx = PLAYER_NONE;
    FindNearestPlayerIn(g_vPickPoint, &dist, &idx, first, first + TEAM_SIZE);
    // A player exactly at PICK_RADIUS is not hit, and neither is one who cannot be given orders
    // now.
    if (!IsPlayer(idx) || !(dist < PICK_RADIUS) || !IsControllable(idx))
        return -1;
    return idx;
}

int PlayerUnderMouse() { return PickPitchPoint() ? PlayerAtPickPoint() : -1; }

bool MayAim()
{
    return PlansNow() && !g_bKickOffPending && IsPlayer(g_iSelectedPlayer) && IsControllable(g_iSelectedPlayer) &&
           OwnsBall(g_iSelectedPlayer);
}

// ---- Selection ---------------------------------------------------------------------------------

void SelectPlayer(int step)
{
    // Steps of +1 and -1 move the selection; any other value, such as 0, keeps it and only
    // refreshes markers and camera. An invalid selection becomes player 0 first.
    if (!IsPlayer(g_iSelectedPlayer))
        g_iSelectedPlayer = 0;
    if (step == 1 || step == -1) {
        if (g_Options.m_bOverheadView) {
            const int first = g_iSelectedPlayer < TEAM_SIZE ? 0 : TEAM_SIZE;
            // Wraps inside the player's own team. Adding TEAM_SIZE keeps the left side of % from
            // going negative: from index 0 back gives (0 - 1 + 11) % 11 = 10, and from 21 forward
            // k is 0, which is player 11.
            const int k = (g_iSelectedPlayer - first + step + TEAM_SIZE) % TEAM_SIZE;
            g_iSelectedPlayer = first + k;
        } else {
            int c = (g_iPickCursor >= 0 && g_iPickCursor < TEAM_SIZE) ? g_iPickCursor : 0;
            c = (c + step + TEAM_SIZE) % TEAM_SIZE;
            // The cursor moves on even when its slot names no player. The selection then stays,
            // and the next step goes past the empty slot.
            g_iPickCursor = c;
            if (IsPlayer(g_aiPickOrder[c]))
                g_iSelectedPlayer = g_aiPickOrder[c];
        }
    }
    ShowSelectionMarker(g_iSelectedPlayer);
    if (g_Options.m_bCameraToSelected && CanCameraFollow())
        CameraFocus(g_iSelectedPlayer);
    RefreshSelectedMarkers();
}

void RefreshSelectedMarkers()
{
    const int sel = g_iSelectedPlayer;
    if (IsPlayer(sel)) {
        const D3DXVECTOR3& pos = PlayerPos(sel);
        const D3DXVECTOR3& dest = g_aPlayer[sel].m_vDestination;
        // Only the ground position counts: a destination that differs just in height shows no
        // destination marker.
        if (dest.x != pos.x || dest.z != pos.z) {
            ShowDestinationMarker(sel);
        } else {
            // The teams share one set of markers, one for each place in a team: players 4 and 15
            // both use marker 4.
            const int marker = g_aiDestMarkerModel[sel % TEAM_SIZE];
            if (IsModelIndex(marker))
                SetModelVisible(marker, 0);
            UpdatePathMarkers(0);
        }
    }
    ForceViewRefresh();
    // The pass button only in this machine's own planning phase, and not for the kick-off (its
    // pass is played for the taker).
    const bool bPass = OwnsBall(sel) && PlansNow() && IsControllable(sel) && !g_bKickOffPending;
    SinkShowButtonPair(ITEM_PASS_BUTTON_CAPTION, bPass ? 1 : 0);
    SinkShowPhaseText();
}

// ---- Orders from the mouse -------------------------------------------------------------------

bool HandleMouseOrder(int message)
{
    // True means that the selected player's orders should go to the other machine; it is also
    // returned for clicks that only change the selection or do nothing.
    if (!PlansNow())
        return false;
    const int sel = g_iSelectedPlayer;
    if (message == WM_LBUTTONDOWN) {
        if (!PickPitchPoint())
            return false;   // no ground under the mouse: nothing changes
        if (g_bAimMode) {
            // The press fixes the aim on the ground and starts a drag of zero length, with start
            // and end both at the mouse. Origin and track begin at the ball and an earlier curve
            // is dropped.
            g_Ball.m_vAim.x = g_vPickPoint.x;
            g_Ball.m_vAim.z = g_vPickPoint.z;
            g_Ball.m_vCurve = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            g_Ball.m_vOrigin = BallPos();
            g_Ball.m_vTrack = BallPos();
            g_Ball.m_iDragEndX = g_Ball.m_iDragStartX = g_iMouseX;
            g_Ball.m_iDragEndY = g_Ball.m_iDragStartY = g_iMouseY;
            g_bPowerDrag = 1;
            ShowAimMarker();
            return true;
        }
        const int under = PlayerAtPickPoint();
        if (under >= 0) {
            if (under == sel && OwnsBall(sel)) {
                if (!g_bKickOffPending && MayAim())
                    ToggleAimMode();
                return true;
            }
            if (under == sel) {
                // Read before OrderJump, which may change the destination. The facing drag starts
                // only with a newly planned jump, not with a click on a player who already had
                // one.
                const bool bJumpPlanned = g_aPlayer[sel].m_vDestination.y > 0.0f;
                if (OrderJump(sel, g_vPickPoint.x, g_vPickPoint.z) && !bJumpPlanned)
                    g_bFacingDrag = 1;
            }
            g_iSelectedPlayer = under;
            ShowSelectionMarker(under);
            if (g_Options.m_bCameraToSelected && CanCameraFollow())
                CameraFocus(under);
            RefreshSelectedMarkers();
            return true;
        }
        if (!IsPlayer(sel))
            return false;
        // Owner and receiver are one-based, hence sel + 1.
        if (g_bKickOffPending && (sel + 1 == g_iBallOwner || sel + 1 == g_iKickOffReceiver))
            return true;   // the kick-off pair stays on the spot
        // Must be asked before OrderMove: afterwards the kick may already be gone, and the
        // selection would move on as after a plain move.
        const bool bTakeBack = KickOrderedBySelected();
        // A stunned player keeps his orders; an ordered kick of the owner is taken back.
        OrderMove(sel, g_vPickPoint.x, g_vPickPoint.z);
        if (bTakeBack)
            return true;   // the selection stays
        if (!g_Options.m_bOverheadView)
            SelectPlayer(+1);
        return true;
    }

    if (message != WM_LBUTTONUP)
        return false;
    if (g_bAimMode) {
        const int under = PlayerUnderMouse();
        if (under == sel && OwnsBall(sel)) {
            g_bPowerDrag = 0;   // released on the kicker: nothing is ordered
            // Start and end are made equal, so nothing remains of the drag's length.
            g_Ball.m_iDragStartX = g_Ball.m_iDragEndX;
            g_Ball.m_iDragStartY = g_Ball.m_iDragEndY;
            return true;
        }
        if (g_bPowerDrag && IsPlayer(sel)) {
            // The old orders go first, then the drag's end is brought to the place of release, so
            // the kick is prepared from there and not from the last mouse move.
            ClearOrders(sel);
            g_Ball.m_iDragEndX = g_iMouseX;
            ClampCurveDrag();
            g_Ball.m_iDragEndY = g_iMouseY;
            ShowAimMarker();
            OrderPreparedKick(sel);
            if (!g_Options.m_bOverheadView)
                SelectPlayer(+1);
        }
    }
    if (g_bFacingDrag && IsPlayer(sel)) {
        // Outside aim mode the release picks no new point; this is the last one picked, which
        // HandleMouseMove kept up to date during the drag.
        g_aPlayer[sel].m_vFacing.x = g_vPickPoint.x;
        g_aPlayer[sel].m_vFacing.z = g_vPickPoint.z;
        ShowFacingOrder(sel);
        g_bFacingDrag = 0;
    }
    return true;
}

bool HandleMouseMove()
{
    const int sel = g_iSelectedPlayer;
    if (g_bAimMode && PlansNow()) {
        if (PickPitchPoint()) {
            // While the button is held the aim stays fixed and only the drag's end follows the
            // mouse. Before the press the aim itself follows, and the phase line is renewed for
            // the goal it points at.
            if (g_bPowerDrag) {
                g_Ball.m_iDragEndX = g_iMouseX;
                ClampCurveDrag();
                g_Ball.m_iDragEndY = g_iMouseY;
            } else {
                g_Ball.m_vAim.x = g_vPickPoint.x;
                g_Ball.m_vAim.z = g_vPickPoint.z;
                g_iAimGoal = GetGoalAtPoint(g_Ball.m_vAim);
                SinkShowPhaseText();
            }
            ShowAimMarker();
        }
        return false;
    }
    if (g_bFacingDrag && PlansNow() && IsPlayer(sel)) {
        if (PickPitchPoint()) {
            g_aPlayer[sel].m_vFacing.x = g_vPickPoint.x;
            g_aPlayer[sel].m_vFacing.z = g_vPickPoint.z;
            ShowFacingOrder(sel);
        }
        return false;
    }
    // True asks OnMouseMove for the hand cursor; during an aim or a facing drag the answer is
    // false.
    return PlayerUnderMouse() >= 0;
}

// ---- The handler -------------------------------------------------------------------------------

void OnMatchEvent(int message)
{
    if (message == (int)WM_TEXTINPUTDONE) {
        OnChatDone();
        return;
    }
    // Stands before the text-entry test below, so the other machine's notices are handled while a
    // chat line is being typed.
    if (message == (int)WM_NETNOTIFY) {
        OnNetNotice(g_iEventParam);
        return;
    }
    if (message == (int)WM_MOUSELEAVE) {
        g_iEdgeScroll = 0;   // no moves come from outside the window: the scroll would never stop
        return;
    }
    if (s_bSwallowEndingEvent && (message == (int)WM_KEYDOWN || message == (int)WM_LBUTTONDOWN)) {
        // The flag lasts for one key or click. Any key but Enter and Esc clears it and then works
        // as usual.
        s_bSwallowEndingEvent = false;
        if (message == (int)WM_LBUTTONDOWN) {
            s_bSwallowButtonUp = true;   // the click that ended the entry is no order
            return;
        }
        if (g_iEventParam == VK_RETURN || g_iEventParam == VK_ESCAPE)
            return;   // Esc does not also leave the match, Enter does not also move the camera
    }
    if (s_bSwallowButtonUp && message == (int)WM_LBUTTONUP) {
        s_bSwallowButtonUp = false;
        return;
    }
    if (g_bTextInputActive)
        return;   // the entry owns keys and mouse
    switch (message) {
    case WM_KEYDOWN:
        if (!OnNetworkKey(g_iEventParam))
            OnKey(g_iEventParam);
        return;
    case WM_MOUSEMOVE:
        OnMouseMove();
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        break;
    default:
        return;
    }

    // Buttons: only this machine's own planning phase gives orders (against the computer team
    // A's, over the network the planning machine's, two humans here both planning phases).
    if (g_iMatchState == STATE_WALK_BACK || !PlansNow()) {
        // A drag can outlast the phase it began in. The release still ends it, so it does not
        // carry on in the next planning phase.
        if (message == (int)WM_LBUTTONUP || message == (int)WM_RBUTTONUP)
            EndFacingDrags();
        return;
    }
    // Kept now because the handlers below may select the next player: if player 3 gets a move
    // order and the selection goes on, it is still player 3 whose orders are sent.
    const int ordered = g_iSelectedPlayer;
    bool bSend = false;
    const int b = GameAppExists() ? g_App.HitTestSprites() : SPRITE_NONE;
    switch (message) {
    case WM_LBUTTONDOWN:
        if (b != SPRITE_NONE)
            OnItemDown(b);
        else
            bSend = HandleMouseOrder(WM_LBUTTONDOWN);
        break;
    case WM_LBUTTONUP:
        // Not tested against the item under the mouse, unlike the press, so a drag let go over a
        // button is finished too.
        bSend = HandleMouseOrder(WM_LBUTTONUP);
        break;
    case WM_RBUTTONDOWN:
        OnRightDown();
        bSend = true;
        break;
    case WM_RBUTTONUP:
        OnRightUp();
        bSend = true;
        break;
    default:
        break;
    }
    // The other machine gets the orders of the player who was selected when the event came.
    if (bSend && IsNetworkMatch() && PlansNow() && IsPlayer(ordered))
        g_pfnSendPlayerOrders(ordered);
}

void InstallMatchInputSinks()
{
    // A handler put there before the screen is built (a test's) is kept.
    if (!g_MatchScreenHooks.pfnOnMatchEvent)
        g_MatchScreenHooks.pfnOnMatchEvent = OnMatchEvent;
    // Unlike the event handler above, these sinks are overwritten each time.
    g_MatchSinks.pfnSelectPlayer = SelectPlayer;
    g_MatchSinks.pfnRefreshSelectedMarkers = RefreshSelectedMarkers;
    g_MatchSinks.pfnShowDestinationMarker = ShowDestinationMarker;
    g_MatchSinks.pfnShowSelectionMarker = ShowSelectionMarker;
    g_MatchSinks.pfnShowAimMarker = ShowAimMarker;
    g_MatchSinks.pfnHideAimMarker = HideAimMarker;
    g_MatchSinks.pfnPlaceNumberMarker = PlaceNumberMarker;
    g_MatchSinks.pfnPlaceAllNumberMarkers = PlaceAllNumberMarkers;
    g_MatchSinks.pfnPlaceBallMarker = PlaceBallMarkerShown;
    g_MatchSinks.pfnShowBallMarker = ShowBallMarker;
    g_MatchSinks.pfnUpdatePassPreview = UpdatePassPreview;
    g_MatchSinks.pfnUpdatePathMarkers = UpdatePathMarkers;
    g_MatchSinks.pfnForceViewRefresh = ForceViewRefresh;
    g_MatchSinks.pfnApplyEdgeScroll = ApplyEdgeScroll;
    g_MatchSinks.pfnCameraStep = CameraStep;
    g_MatchSinks.pfnCameraFocus = CameraFocus;
    g_MatchSinks.pfnCameraKickOffTargets = CameraKickOffTargets;
    g_MatchSinks.pfnSpinSkyDome = SpinSkyDome;
    // Clears hover, chat, drag and swallow flags, so nothing half-finished in an earlier match
    // acts on the first events of this one.
    g_iHoverItem = SPRITE_NONE;
    g_bChatEntry = 0;
    g_bRightFacingDrag = 0;
    g_iEdgeScroll = 0;
    s_bSwallowEndingEvent = false;
    s_bSwallowButtonUp = false;
}
