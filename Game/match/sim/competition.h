// The competition state the front end sets and the match, the saved game and the network read:
// cup and league progress, the league table, ability points, the edited side and the kit list.
// Plain globals over plain data, so the simulation and its tests can use them headless.
#pragma once

#include <cstdint>

constexpr int CUP_ROUNDS = 5;
constexpr int LEAGUE_TEAMS = 16;
constexpr int LEAGUE_ROUNDS = 30;
constexpr int LEAGUE_FIXTURES = 8;
constexpr int MAX_KITS = 50;
constexpr int KIT_NAME_SIZE = 260;     // file name without the folder, terminator included
constexpr int LEAGUE_TEAM_NAME_SIZE = 12;

// One row of the league table, written raw (48 bytes, little-endian) into the saved game.
// Row i always belongs to team i.
struct LeagueTableRow {
    int32_t m_iPosition;       // 0 top .. 15 bottom
    int32_t m_iPlayed;
    int32_t m_iWon;
    int32_t m_iDrawn;
    int32_t m_iLost;
    int32_t m_iGoalsFor;
    int32_t m_iGoalsAgainst;
    int32_t m_iPoints;         // 3 a win, 1 a draw
    int32_t m_iGoalDiff;
    char m_szTeamName[LEAGUE_TEAM_NAME_SIZE];
};
constexpr int LEAGUE_ROW_BYTES = 48;

extern uint8_t g_bCupReplay;          // the current cup round is a replay (not saved)
extern int32_t g_iCupRound;           // 0-4
extern int32_t g_iLeagueRound;        // 0-29 about to be played, 30 the season is over
extern int32_t g_iLeagueOpponent;     // the opponent's team index in the league
extern int32_t g_aiRoundFixtures[LEAGUE_FIXTURES][2];
extern int32_t g_aiRoundResults[LEAGUE_FIXTURES][2];
extern LeagueTableRow g_aLeagueTable[LEAGUE_TEAMS];

extern uint8_t g_bNoAbilitySwap;      // 1: lowering an attribute gives no points back
extern int32_t g_aiAbilityPoints[2];  // points left to spend per side
extern int32_t g_iEditTeam;           // side the squad editor edits (0 or 1)

extern int32_t g_aiTeamKit[2];        // each side's kit, an index into the kit list (0 and 1)
extern char g_aszKitFile[MAX_KITS][KIT_NAME_SIZE];
extern int32_t g_iKitCount;           // 0-50

// Whether the player's team is at home in a league round: the first half of the season alternates
// home and away from a home start, the second half mirrors it.
inline bool IsHomeRound(int round)
{
    const int half = LEAGUE_ROUNDS / 2;
    const int b = round < half ? round : round - half;
    const bool even = b % 2 == 0;
    return round < half ? even : !even;
}

// A kit index that names a listed kit (a bad index from a file or the peer never indexes the list).
inline bool IsValidKit(int32_t kit) { return kit >= 0 && kit < g_iKitCount && kit < MAX_KITS; }
// How many kits the list holds, as far as its table goes.
inline int KitListLength() { return g_iKitCount < 0 ? 0 : (g_iKitCount > MAX_KITS ? MAX_KITS : g_iKitCount); }
// The kit one step (+1 or -1) on from `kit` round the list, wrapping at both ends (an index past
// either end wraps as a step past it would), and one step further when that is `avoid`, the other
// side's kit, unless the list holds only one. With an empty list `kit` is given back.
int32_t StepKitIndex(int32_t kit, int step, int32_t avoid);
