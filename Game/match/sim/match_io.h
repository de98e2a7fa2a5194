// Explicit little-endian (de)serializers of the match and squad records, for saved games, saved
// teams and game messages. Never a raw struct copy: every field is written at its offset, and
// the reserved areas travel byte for byte so a record read and written back is unchanged.
//
// Readers take untrusted bytes. Each checks the size, every field that is later used as an
// index or a count, that every float is finite and within a sane range, and that names are
// terminated; only a record that passes reaches the output. A refused record leaves the output
// untouched and puts a message in the debug output (and in g_szMatchIoError).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Game/match/sim/match_records.h"
#include "engine/core/bytes.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/competition.h"

constexpr size_t MATCH_PLAYERS_BYTES = MATCH_PLAYER_BYTES * MATCH_PLAYERS;   // 5720
constexpr size_t SQUAD_TEAM_BYTES = SQUAD_PLAYER_BYTES * SQUAD_SIZE;         // 4608
constexpr size_t SQUAD_TABLE_BYTES = SQUAD_TEAM_BYTES * 2;                   // 9216
constexpr size_t TEAM_NAMES_BYTES = TEAM_NAME_LEN * 2;                       // 24

constexpr int MODEL_POOL_SIZE = 2500;
// Coordinates and other floats beyond this are taken as damage (the pitch is 120 by 85).
constexpr float MATCH_IO_FLOAT_LIMIT = 100000.0f;

extern char g_szMatchIoError[160];   // why the last reader refused, "" after a success

// Field offsets (bytes) of the stored layouts, for the tests and for messages that carry parts
// of a record.
namespace MatchPlayerOfs {
constexpr size_t Model = 0, NumberModel = 4, NumberSlot = 8, Destination = 12, DestHeading = 24,
                 Facing = 28, Reserved = 40, Reach = 44, BodyHeight = 48, Attribute = 52,
                 Stamina = 128, PendingAction = 132, OrderKind = 136, StunTurns = 140,
                 Contacts = 144, ContactFrames = 148, SideStepCode = 152, WaitTurns = 156,
                 Role = 160, Wide = 164, Side = 168, FormationX = 172, FormationZ = 176,
                 Offside = 180, Name = 181, SquadSlot = 196, Reserved200 = 200,
                 Reserved204 = 204, Reserved205 = 205, StaminaCap = 208, Reserved212 = 212;
}
namespace MatchBallOfs {
constexpr size_t Model = 0, MarkerModel = 4, Aim = 8, Curve = 20, Destination = 32, Origin = 44,
                 Track = 56, BallHeading = 68, PickupRadius = 72, DragStartX = 76,
                 DragStartY = 80, DragEndX = 84, DragEndY = 88;
}
namespace PlayerStatsOfs {
constexpr size_t TacklesWon = 0, TacklesFailed = 4, Dispossessed = 8, TacklesEvaded = 12,
                 FoulsCommitted = 16, FoulsSuffered = 20, Passes = 24, GoodPasses = 36,
                 Shots = 48, Goals = 52, Possession = 56;
}
namespace LeagueTableRowOfs {
constexpr size_t Position = 0, Played = 4, Won = 8, Drawn = 12, Lost = 16, GoalsFor = 20,
                 GoalsAgainst = 24, Points = 28, GoalDiff = 32, TeamName = 36;
}
namespace SquadPlayerOfs {
constexpr size_t Attribute = 0, Role = 76, Wide = 80, Side = 84, FormationX = 88,
                 FormationZ = 92, Name = 96, Appearances = 124, Season = 128, Match = 188,
                 Reserved = 248;
}

// Writers: exactly the record's bytes.
void WriteMatchPlayer(const MatchPlayer& rec, uint8_t* out);     // 260
void WriteMatchBall(const MatchBall& rec, uint8_t* out);         // 92
void WritePlayerStats(const PlayerStats& rec, uint8_t* out);     // 60
void WriteSquadPlayer(const SquadPlayer& rec, uint8_t* out);     // 288

// Decoders: the bytes into a record, no checks (the readers below check).
void DecodeMatchPlayer(const uint8_t* in, MatchPlayer* pOut);
void DecodeMatchBall(const uint8_t* in, MatchBall* pOut);
void DecodePlayerStats(const uint8_t* in, PlayerStats* pOut);
void DecodeSquadPlayer(const uint8_t* in, SquadPlayer* pOut);

// Checks. A name that fills its field without a terminator is refused too.
bool ValidateMatchPlayer(const MatchPlayer& rec);
bool ValidateMatchBall(const MatchBall& rec);
bool ValidatePlayerStats(const PlayerStats& rec);
bool ValidateSquadPlayer(const SquadPlayer& rec);

// Readers of one record: size must be exactly the record's.
bool ReadMatchPlayer(const uint8_t* data, size_t size, MatchPlayer* pOut);
bool ReadMatchBall(const uint8_t* data, size_t size, MatchBall* pOut);
bool ReadPlayerStats(const uint8_t* data, size_t size, PlayerStats* pOut);
bool ReadSquadPlayer(const uint8_t* data, size_t size, SquadPlayer* pOut);

// Whole tables, all or nothing: g_aPlayer (5720 bytes), g_Ball, one team's squad (4608),
// both squads (9216), the team names (24; each must be terminated within its 12 bytes).
void WriteAllMatchPlayers(uint8_t* out);
bool ReadAllMatchPlayers(const uint8_t* data, size_t size);
void WriteBall(uint8_t* out);
bool ReadBall(const uint8_t* data, size_t size);
void WriteSquadTeam(int team, uint8_t* out);
bool ReadSquadTeam(int team, const uint8_t* data, size_t size);
void WriteSquadTable(uint8_t* out);
bool ReadSquadTable(const uint8_t* data, size_t size);
void WriteTeamNames(uint8_t* out);
bool ReadTeamNames(const uint8_t* data, size_t size);

// One league table row (48 bytes): the position 0-15, counters within reason, the name
// terminated within its 12 bytes.
void WriteLeagueTableRow(const LeagueTableRow& rec, uint8_t* out);
void DecodeLeagueTableRow(const uint8_t* in, LeagueTableRow* pOut);
bool ValidateLeagueTableRow(const LeagueTableRow& rec);
