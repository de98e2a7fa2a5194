/*
 * Builds the hub menu and turns clicks on it into changes of screen. ShowMainMenu closes an open
 * network session, sets the sounds and lays out the labels; OnMainMenuEvent then receives the
 * mouse messages. The two share s_Hover, which outlives the screen and is therefore cleared at
 * each showing.
 */
#include "Game/frontend/main_menu.h"

#include "engine/app.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "engine/sound.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/menu_hover.h"
#include "Game/match/sim/match_frame.h"
#include "Game/multi/net_game.h"

namespace {
MenuHover s_Hover;
}

int ShowMainMenu()
{
    // Coming back here is how a network game ends.
    if (g_bNetSessionOpen)
        StopMultiplayer();
    StopSound(SND_CROWD);
    PlaySound(SND_WHISTLEL, false);
    PlayMusic(SND_MUSIC3, true);

    SetEventHandler(OnMainMenuEvent);
    LoadBackground(0, "interface\\start.jpg");
    UseGreenText();
    SetLabel(MAINMENU_PLAY, 119.0f, 297.0f, 0, GetText(359), 0);
    SetLabel(MAINMENU_OPTIONS, 440.0f, 297.0f, 0, GetText(360), 0);
    SetLabel(MAINMENU_LOAD, 312.0f, 297.0f, 0, GetText(361), 0);
    SetLabel(MAINMENU_QUIT, 668.0f, 297.0f, 0, GetText(362), 0);
    // The second heading in the small font, so the two lines 20 pixels apart do not touch.
    SetLabel(MAINMENU_HEADING, 400.0f, 10.0f, 0, GetText(363), 1);
    MakeUnclickable(MAINMENU_HEADING);
    SetLabel(MAINMENU_SUBHEADING, 400.0f, 30.0f, 1, GetText(364), 1);
    MakeUnclickable(MAINMENU_SUBHEADING);
    ForgetHover(&s_Hover);
    g_bInMatch = 0;
    return 0;
}

void OnMainMenuEvent(int message)
{
    const int hit = MenuItemUnderMouse();
    switch (message) {
    case WM_MOUSEMOVE:
        // The headings, 75 and 76, lie outside the range, and so does MENU_ITEM_NONE (2000), so
        // moving onto any of them takes the hover colours away.
        TrackHover(&s_Hover, hit, hit >= MAINMENU_PLAY && hit <= MAINMENU_QUIT);
        break;
    case WM_LBUTTONDOWN:
        if (hit == MAINMENU_PLAY) {
            // Play from this menu is local, so the network flag is cleared before the mode is
            // chosen.
            g_bNetworkGame = 0;
            SwitchScreen(SCREEN_GAMEMODE);
            PlaySound(SND_CHEER, false);
        } else if (hit == MAINMENU_OPTIONS) {
            // Of the ways out handled here, only the options stop the menu music.
            StopSound(SND_MUSIC3);
            SwitchScreen(SCREEN_OPTIONS);
        } else if (hit == MAINMENU_LOAD) {
            SwitchScreen(SCREEN_LOADGAME);
        }
        break;
    case WM_LBUTTONUP:
        // Quitting asks first, on the release.
        if (hit == MAINMENU_QUIT)
            ShowConfirmBox(CONFIRM_QUIT);
        break;
    default:
        break;
    }
}
