// The league: sixteen teams (the player's team 0 and fifteen computer clubs) over thirty rounds,
// every pair meeting once in each half of the season. The rules here are plain functions over
// the competition globals, apart from the screens (18, 27) that use them, so they can be tested
// without a screen: the schedule, the pairing of a round, the table and its order, the
// simulated results of the computer's matches and the ability points of a round.
#pragma once

#include <cstdint>

#include "Game/match/sim/competition.h"

constexpr int LEAGUE_HALF_ROUNDS = 15;

// The round (1-15) in which teams j and k meet in the first half; 0 on the diagonal.
extern const int32_t RoundRobinTable[LEAGUE_TEAMS][LEAGUE_TEAMS];

// The player's side is at home in round n (even rounds); each pairing swaps home and away
// between its two meetings.
// The player's opponent in a round: round + 1 in the first half, round - 14 in the second; 0
// (no opponent) once the season is over or for a round outside the season.
int LeagueOpponentOf(int round);
// The clubs behind a table row k (1-15): the player names of club k and the name of club k - 1.
inline int LeagueRowClubPlayers(int row) { return row; }
inline int LeagueRowClubName(int row) { return row - 1; }

// Every row in its own place with nothing played; row 0 named after team A, row k after club
// k - 1 (looked up through team B's name, which is left holding the last club).
void ResetLeagueTable();
// Played, points and goal difference from the counts, then every row's place: more points
// first, then the better goal difference, then more goals for, then the lower team index.
void SortLeagueTable();
// One result into the table (a bad team index changes nothing).
void AddLeagueResult(int teamA, int teamB, int goalsA, int goalsB);

// The round's eight fixtures in g_aiRoundFixtures: the lowest team not yet paired against its
// opponent of that round, so fixture 0 is the player's and each fixture's first team has the
// lower index. Returns the number of fixtures paired (8 for a round of the season, else 0).
int PairLeagueRound(int round);

// The result the computer gives a fixture between teams placed posFirst and posSecond
// (0 top), drawn with Random in a fixed order.
void SimulateFixture(int posFirst, int posSecond, int32_t aiGoals[2]);
// Fixture 0 takes the match's score (g_aiScore: team A's goals first); fixtures 1-7 are
// simulated; all eight go into the table, which is sorted again.
void SimulateOtherResults();

// The points when a league match is started from the round screen. Round 0 shares 1000 points
// by difficulty; a later round adds 10 to team A's unspent points, gives team B
// 100 d + 10 round + 50 (15 - p) (+ 100 (10 - p) when p < 10, + 100 (5 - p) when p < 5) with
// p the opponent's place, and moves team B to the next kit.
int LeagueTeamBPoints(int round, int difficulty, int opponentPosition);
void LeagueStartPoints(int round, int difficulty, int opponentPosition, int32_t aiPoints[2], int32_t* piKitB);
