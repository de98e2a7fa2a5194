// Screen 15: an exhibition match between two machines. The builder opens the session (the
// connect wizard and the staging area); then both machines show the same settings, either player
// may change them and each change reaches the other machine at once; the guest says it is ready,
// the host starts, and both go on to the squad editor. Its texts are the program's own, in English.
#include "Game/frontend/net_setup_screen.h"

#include <cstdio>

#include "engine/app.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "engine/text_entry.h"
#include "Game/frontend/squad_rules.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/squads.h"
#include "Game/multi/net_game.h"
#include "Game/multi/net_session.h"
#include "platform/win/wintypes.h"

namespace {

// The handlers below test these numbers as ranges: presses count from ITEM_SWAP to ITEM_RETURN, so
// a new button has to lie within 31 to 200, while the title and most captions stay below 31.
enum NetSetupItem {
    ITEM_BACKGROUND = 0,
    ITEM_TITLE = 20,
    ITEM_SWAP_CAPTION = 21,
    ITEM_DIFFICULTY_CAPTION = 23,
    ITEM_HOME_CAPTION = 25,
    ITEM_AWAY_CAPTION = 26,
    ITEM_SWAP = 31,
    ITEM_DIFFICULTY = 32,
    ITEM_HOME_NAME = 34,
    ITEM_AWAY_NAME = 35,
    ITEM_GONE = 39,
    ITEM_MINUTES_CAPTION = 42,
    ITEM_MINUTES = 43,
    ITEM_START = 120,
    ITEM_RETURN = 200,
};

constexpr int ALIGN_LEFT = 0;
constexpr int ALIGN_CENTRE = 1;
constexpr int ALIGN_RIGHT = 32;
// Lies above ITEM_RETURN, so a press with this value fails the range test and IsHoverItem refuses
// it.
constexpr int NO_ITEM = 2000;

// The item now drawn in its hover colours, or NO_ITEM. It outlives the screen, so
// ShowNetSetupScreen resets it.
int s_iHoverItem = NO_ITEM;

bool IsHoverItem(int item)
{
    return (item >= ITEM_SWAP && item <= ITEM_AWAY_NAME) || item == ITEM_MINUTES || item == ITEM_START ||
           item == ITEM_RETURN;
}

// Used on both sides: by the host until the guest is ready, and by the guest once it has said so.
// On the host the ready note turns the label back into a button.
void ShowAwaiting()
{
    SetLabelText(ITEM_START, "AWAITING OTHER PLAYER");
    CentreLabelAt(ITEM_START, 400.0f);
    MakeUnclickable(ITEM_START);
}

// Divides 1000 points between the teams from the shared difficulty: 3 gives team 0 700 and team 1
// 300, 5 gives 500 each. Both machines compute it for themselves on leaving, so they must hold the
// same g_iDifficulty by then.
void SplitAbilityPoints()
{
    g_aiAbilityPoints[0] = (10 - g_iDifficulty) * 100;
    g_aiAbilityPoints[1] = 1000 - g_aiAbilityPoints[0];
}

void LeaveFullscreenBack()
{
    // The flag is cleared with the toggle, so a second call does not switch the window mode again.
    // With no app the flag stays set.
    if (g_bLeftFullscreen && GameAppExists()) {
        g_App.ToggleWindowMode();
        g_bLeftFullscreen = 0;
    }
}

}  // namespace

void RefreshNetSetupScreen()
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", g_iMinutesPerHalf);
    SetLabelText(ITEM_MINUTES, text);
    // The flag is stored the other way round from the caption, which asks whether swapping is
    // allowed.
    SetLabelText(ITEM_SWAP, g_bNoAbilitySwap ? "Off" : "On");
    char name[TEAM_NAME_LEN];
    std::snprintf(name, sizeof name, "%s", g_aszTeamName[0]);
    SetLabelText(ITEM_HOME_NAME, name);
    std::snprintf(name, sizeof name, "%s", g_aszTeamName[1]);
    SetLabelText(ITEM_AWAY_NAME, name);
    // The difficulty is stored as the host sees it and the guest sees the rest of 10: a stored 3
    // reads 3 on the host and 7 on the guest.
    std::snprintf(text, sizeof text, "%d", g_bIsHost ? g_iDifficulty : 10 - g_iDifficulty);
    SetLabelText(ITEM_DIFFICULTY, text);
}

void OnNetSetupEvent(int message)
{
    switch (message) {
    case WM_MOUSEMOVE: {
        const int item = GameAppExists() ? g_App.HitTestSprites() : NO_ITEM;
        // Nothing to repaint while the mouse stays on the same item.
        if (item == s_iHoverItem)
            return;
        if (s_iHoverItem != NO_ITEM)
            HoverOff(s_iHoverItem);
        s_iHoverItem = NO_ITEM;
        if (IsHoverItem(item)) {
            HoverOn(item);
            s_iHoverItem = item;
        }
        return;
    }
    case WM_LBUTTONDOWN: {
        // While a name is being typed, presses are ignored, so no setting changes and no second
        // entry starts.
        if (g_bTextInputActive)
            return;
        const int item = GameAppExists() ? g_App.HitTestSprites() : NO_ITEM;
        if (item < ITEM_SWAP || item > ITEM_RETURN)
            return;
        switch (item) {
        case ITEM_SWAP:
            if (g_bNetSettingsLocked)
                break;
            // The value changes before the message goes out, because the call is given only the
            // message's number and not the new setting.
            g_bNoAbilitySwap = g_bNoAbilitySwap ? 0 : 1;
            SendGameMessage(GAME_MSGID_SETTINGS);
            break;
        case ITEM_DIFFICULTY:
            if (g_bNetSettingsLocked)
                break;
            // Runs 0 to 10 and back to 0. On the guest the shown number falls instead: a stored 3
            // becoming 4 reads 7, then 6.
            g_iDifficulty = g_iDifficulty >= 10 ? 0 : g_iDifficulty + 1;
            SendGameMessage(GAME_MSGID_SETTINGS);
            break;
        case ITEM_MINUTES:
            if (g_bNetSettingsLocked)
                break;
            // Runs 3 to 45 and wraps, so the first press on the default of 45 gives 3.
            g_iMinutesPerHalf = g_iMinutesPerHalf >= 45 ? 3 : g_iMinutesPerHalf + 1;
            SendGameMessage(GAME_MSGID_SETTINGS);
            break;
        case ITEM_HOME_NAME:
        case ITEM_AWAY_NAME: {
            if (g_bNetSettingsLocked)
                break;
            const int team = item == ITEM_HOME_NAME ? 0 : 1;
            g_iTextInputSprite = item;
            // The entry opens at the place of the name's own label and leaves one byte of the
            // buffer for the terminator. The other machine hears of the name at WM_TEXTINPUTDONE.
            BeginTextInput(420.0f, item == ITEM_HOME_NAME ? 70.0f : 100.0f, 0, g_aszTeamName[team],
                           TEAM_NAME_LEN - 1, g_aszTeamName[team]);
            break;
        }
        case ITEM_START:
            if (!g_bNetSessionOpen || g_bNetSettingsLocked)
                break;
            // The guest's press only reports that it is ready. It stays here, its settings still
            // open, until the host's own ready message arrives.
            if (!g_bIsHost) {
                ShowAwaiting();
                SendGameMessage(GAME_MSGID_READY);
                break;
            }
            // The host's start: its settings and names go over, and nobody changes them again.
            SendGameMessage(GAME_MSGID_SETTINGS);
            SendGameMessage(GAME_MSGID_TEAMNAMES);
            // Sent after the settings and names, because the guest leaves for the squad editor on
            // this message with the values it holds at that moment.
            SendGameMessage(GAME_MSGID_READY);
            g_bNetSettingsLocked = 1;
            // The host edits team 0 and the guest team 1, matching the order of the ability
            // points.
            g_iEditTeam = 0;
            SplitAbilityPoints();
            SwitchScreen(SCREEN_SQUAD);
            return;
        case ITEM_RETURN:
            SwitchScreen(SCREEN_MAINMENU);
            return;
        default:
            break;
        }
        // Cases that stay on this screen end here, even when the lock refused the change. Those
        // that switch screens return earlier, so no values are written after the switch.
        RefreshNetSetupScreen();
        return;
    }
    case WM_TEXTINPUTDONE:
        SendGameMessage(GAME_MSGID_TEAMNAMES);
        return;
    case WM_NETNOTIFY:
        switch (g_iEventParam) {
        case NETNOTE_FULLSCREEN:
            if (g_bLeftFullscreen) {
                LeaveFullscreenBack();
                g_bSpritesNeedRefresh = 1;
            }
            return;
        // Without a partner there is no match to start, so the start button goes and the session
        // is closed. Return stays as the way out.
        case NETNOTE_PLAYERGONE:
            ShowStatic(ITEM_GONE);
            HideSprite(ITEM_START);
            if (g_bNetSessionOpen)
                StopMultiplayer();
            return;
        // The same note means two things: to the host that the guest is ready, to the guest that
        // the host has started.
        case NETNOTE_READY:
            if (g_bIsHost && g_bNetSessionOpen) {
                SetLabelText(ITEM_START, "START MATCH");
                CentreLabelAt(ITEM_START, 400.0f);
                ShowButton(ITEM_START);
                return;
            }
            if (g_bIsHost || !g_bNetSessionOpen)
                return;
            // The guest follows the host's start, with the host's settings and names.
            g_bNetSettingsLocked = 1;
            g_iEditTeam = 1;
            SplitAbilityPoints();
            SwitchScreen(SCREEN_SQUAD);
            return;
        default:
            return;
        }
    default:
        return;
    }
}

int ShowNetSetupScreen()
{
    // A session left from an earlier visit is closed before a new one is opened.
    if (g_bNetSessionOpen)
        StopMultiplayer();
    g_bNetSettingsLocked = 0;
    // When no session comes about, what was begun is stopped, the window mode is put back and the
    // main menu follows, before any label is made.
    if (!StartMultiplayer()) {
        g_bNetSessionOpen = 0;
        StopMultiplayer();
        LeaveFullscreenBack();
        SwitchScreen(SCREEN_MAINMENU);
        return 0;
    }
    g_bNetSessionOpen = 1;

    CreateDefaultTeams();
    g_iMinutesPerHalf = 45;
    s_iHoverItem = NO_ITEM;
    SetEventHandler(OnNetSetupEvent);
    LoadBackground(ITEM_BACKGROUND, "interface\\plain.jpg");
    SetTextColours(255, 255, 255, 0, 0, 0);
    SetLabel(ITEM_TITLE, 400.0f, 30.0f, 0, "SET EXHIBITION MATCH DETAILS", ALIGN_CENTRE);
    SetLabel(ITEM_HOME_CAPTION, 400.0f, 70.0f, 0, "Home Team:", ALIGN_RIGHT);
    SetLabel(ITEM_AWAY_CAPTION, 400.0f, 100.0f, 0, "Away Team:", ALIGN_RIGHT);
    SetLabel(ITEM_DIFFICULTY_CAPTION, 400.0f, 130.0f, 0, "Difficulty Level:", ALIGN_RIGHT);
    SetLabel(ITEM_MINUTES_CAPTION, 400.0f, 160.0f, 0, "Minutes per Half:", ALIGN_RIGHT);
    SetLabel(ITEM_SWAP_CAPTION, 400.0f, 190.0f, 0, "Allow Ability Swapping:", ALIGN_RIGHT);
    for (int item : {ITEM_TITLE, ITEM_HOME_CAPTION, ITEM_AWAY_CAPTION, ITEM_DIFFICULTY_CAPTION, ITEM_MINUTES_CAPTION,
                     ITEM_SWAP_CAPTION})
        MakeUnclickable(item);
    UseGreenText();
    // The colons only hold the places of the values. RefreshNetSetupScreen at the end writes the
    // real ones.
    SetLabel(ITEM_HOME_NAME, 420.0f, 70.0f, 0, ":", ALIGN_LEFT);
    SetLabel(ITEM_AWAY_NAME, 420.0f, 100.0f, 0, ":", ALIGN_LEFT);
    SetLabel(ITEM_DIFFICULTY, 420.0f, 130.0f, 0, ":", ALIGN_LEFT);
    SetLabel(ITEM_MINUTES, 420.0f, 160.0f, 0, ":", ALIGN_LEFT);
    SetLabel(ITEM_SWAP, 420.0f, 190.0f, 0, ":", ALIGN_LEFT);
    SetLabel(ITEM_START, 400.0f, 230.0f, 0, "START MATCH", ALIGN_CENTRE);
    SetLabel(ITEM_RETURN, 707.0f, 567.0f, 0, "Return", ALIGN_CENTRE);
    ScanKitFiles();
    g_bInMatch = 0;
    // The host has to wait for the guest, while the guest keeps a pressable START MATCH that
    // serves as its ready button.
    if (g_bIsHost)
        ShowAwaiting();
    // Made now and hidden, so that the player-gone note only has to show it.
    SetLabel(ITEM_GONE, 400.0f, 540.0f, 0, "OTHER PLAYER IS NO LONGER CONNECTED", ALIGN_CENTRE);
    HideSprite(ITEM_GONE);
    RefreshNetSetupScreen();
    g_iHumanPlayers = 2;
    return 0;
}
