// The squad editor (screen 16): the sixteen players of the edited side with their attribute
// columns, the side's name, kit and formation on the half-pitch map, the points left, and the
// way on to the match (a second pass for team B when two share the machine, or the exchange of
// squads in a network match).
#pragma once

#include <cstdint>

#include "Game/match/sim/squads.h"

// Sprites of the screen.
enum SquadItem {
    SQUAD_TITLE = 20,
    SQUAD_TEAM_CAPTION = 25,
    SQUAD_TEAM_NAME = 34,
    SQUAD_POINTS = 36,
    SQUAD_SAVE_TEAM = 193,
    SQUAD_LOAD_TEAM = 194,
    SQUAD_RATING = 195,
    SQUAD_KIT_PICTURE = 196,
    SQUAD_KIT_PREVIOUS = 197,
    SQUAD_KIT_NEXT = 198,
    SQUAD_CONTINUE = 199,
    SQUAD_MAIN_MENU = 200,
    SQUAD_SORT = 201,
    SQUAD_HEADING_FIRST = 202,   // 202-217
    SQUAD_ROW_FIRST = 221,       // 221-236
    SQUAD_NAME_FIRST = 241,      // 241-256
    SQUAD_POSITION_FIRST = 261,  // 261-276
    SQUAD_HELP_LINE = 700,
    SQUAD_MARKER_FIRST = 701,    // 701-711 starters, 712-716 the bench
    SQUAD_HIGHLIGHT_FIRST = 721, // 721-736
};

extern int32_t g_iSquadMarker;      // selected starter + 1, 0 none; kept across rebuilds
extern uint8_t g_bPeerSquadReady;   // host: the guest's ready notice has come
// This machine has sent its squad in a network match: editing is over until the match.
extern uint8_t g_bSquadSent;
// The partner left while this machine was on the team-file screens.
extern uint8_t g_bSquadPeerGone;
// Set by the team-file screens before they return here, so the network state is kept.
extern uint8_t g_bSquadReturning;

// The transfer area between the editor and the team files.
extern char g_szTeamFileName[TEAM_NAME_LEN];
extern SquadPlayer g_aTeamFileSquad[SQUAD_SIZE];
extern int32_t g_iTeamFileKit;

int ShowSquadScreen();
void OnSquadEvent(int message);
void RefreshSquadScreen();

// The notices a network match can send while the team-file screens are up: kept for the
// editor's return (the screens themselves have nothing to show for them).
void LatchSquadNotice(int notice);
