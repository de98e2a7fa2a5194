// The two squads of 16 (slots 0-10 start, 0 the keeper; 11-15 the bench), their statistics, the
// default teams and club names, and the copy of the starters onto the pitch.
//
// Saved games, saved teams and the squad message carry whole squads; match_io.h holds their
// explicit serializers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Game/match/sim/match_records.h"

constexpr int SQUAD_SIZE = 16;
constexpr int SQUAD_STARTERS = 11;
constexpr int SQUAD_FIRST_BENCH = 11;
constexpr int SQUAD_LAST_BENCH = 15;
constexpr int SQUAD_NAME_LEN = 28;
constexpr int TEAM_NAME_LEN = 12;      // 11 characters and the terminator

struct PlayerStats {
    int32_t m_iTacklesWon;
    int32_t m_iTacklesFailed;
    int32_t m_iDispossessed;
    int32_t m_iTacklesEvaded;
    int32_t m_iFoulsCommitted;
    int32_t m_iFoulsSuffered;
    int32_t m_aiPasses[3];       // up to 10 m, over 10 up to 30 m, beyond 30 m
    int32_t m_aiGoodPasses[3];
    int32_t m_iShots;
    int32_t m_iGoals;
    float m_fPossession;         // seconds with the ball
};

struct SquadPlayer {
    float m_afAttribute[ATTR_COUNT];
    int32_t m_iRole;
    int32_t m_iWide;
    int32_t m_iSide;
    float m_fFormationX;
    float m_fFormationZ;
    char m_szName[SQUAD_NAME_LEN];
    int32_t m_iAppearances;
    PlayerStats m_Season;
    PlayerStats m_Match;
    uint8_t m_abReserved[40];    // never used; stored and sent as found
};

constexpr size_t PLAYER_STATS_BYTES = 60;
constexpr size_t SQUAD_PLAYER_BYTES = 288;
static_assert(sizeof(PlayerStats) == PLAYER_STATS_BYTES);
static_assert(sizeof(SquadPlayer) == SQUAD_PLAYER_BYTES);
static_assert(offsetof(SquadPlayer, m_szName) == 96);
static_assert(offsetof(SquadPlayer, m_Season) == 128);
static_assert(offsetof(SquadPlayer, m_Match) == 188);
static_assert(offsetof(SquadPlayer, m_abReserved) == 248);

extern SquadPlayer g_aSquad[2][SQUAD_SIZE];
extern char g_aszTeamName[2][TEAM_NAME_LEN];

// 4-4-2, indexed by starter slot; entries 11-21 repeat 0-10 with x mirrored to 118 - x.
extern float g_afDefaultFormationX[22];
extern float g_afDefaultFormationZ[22];
extern int32_t g_aiDefaultRole[22];
extern int32_t g_aiDefaultWide[22];
extern int32_t g_aiDefaultSide[22];

// Language texts of the default and club names.
constexpr int TEXT_TEAM_A_DEFAULT = 558;
constexpr int TEXT_TEAM_B_DEFAULT = 559;
constexpr int TEXT_CLUB_PLAYERS_FIRST = 560;
constexpr int TEXT_CLUB_PLAYERS_OTHER = 832;
constexpr int TEXT_CLUB_TEAM_FIRST = 848;
constexpr int TEXT_CLUB_TEAM_OTHER = 865;

void CreateDefaultTeams();                  // draws Random(9) five times per team, slot order
void ResetTeamToDefaults(int team);         // names, appearances and statistics stay
void SetClubPlayerNames(int team, int club);
void SetClubTeamName(int team, int club);
void CopySquadToPitch(int side, int team);  // starters of squad `team` onto players side*11+0..10
void ComputeDerivedRatings(int player);     // set piece, resistance, curve of a match player
void AccumulateSeasonStats();               // at full time: match counters into the season

// The pieces of the defaults, for the squad editor and the computer's squads.
int ClubPlayerNamesFirstText(int club);
int ClubTeamNameText(int club);
void SetBaseAttributes(SquadPlayer* pPlayer);   // the base column
void ApplyRoleAdjustments(SquadPlayer* pPlayer); // the role columns, by m_iRole and m_iWide
void ClearPlayerStats(PlayerStats* pStats);
// A formation place a file may hold: on the pitch (0-120 along it, 0-85 across), a number.
bool IsFormationPlaceOnPitch(float x, float z);

// The statistics block of a match player (team from GetPlayerTeam, slot from GetSquadSlot), or
// nullptr when his squad slot is out of range, so a damaged record never writes past the table.
PlayerStats* GetMatchStats(int player);

// Bounded copy that always terminates: at most cap - 1 bytes of src.
void CopyName(char* dst, size_t cap, const char* src);
