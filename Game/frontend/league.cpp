/*
 * Runs a league season: who meets whom, the results of matches not played by hand, the table and
 * the points each match starts with. A table row's index is the team's number and never changes;
 * only m_iPosition says where it stands. PairLeagueRound must fill the fixtures before
 * SimulateOtherResults, which takes the played score, draws the rest, adds them all and sorts.
 * Rounds count from 0 in the calls but from 1 in the schedule.
 */
#include "Game/frontend/league.h"

#include <cstring>

#include "engine/core/random.h"
#include "Game/frontend/match_options.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"

namespace {

// The circle schedule: teams 0-14 meet in round ((j + k - 1) mod 15) + 1, and team 15 meets
// team m in round ((2m - 1) mod 15) + 1. The modulo is the mathematical one: team 15 meets
// team 0 in round 15, not in a round 0 that does not exist.
constexpr int Mod15(int v) { return ((v % 15) + 15) % 15; }

// The result is the same with j and k exchanged. A team against itself gives 0, which no real
// round uses, so the pairing search cannot match it. Teams 13 and 14 give 26 mod 15 = 11, so round
// 12.
constexpr int ScheduleRound(int j, int k)
{
    if (j == k)
        return 0;
    if (j < 15 && k < 15)
        return Mod15(j + k - 1) + 1;
    // Among teams 0-14 the formula would pair one team with itself in each round; team 15 takes
    // exactly that place. For team 8, 2 x 8 - 1 = 15 leaves 0, so round 1.
    const int m = j == 15 ? k : j;
    return Mod15(2 * m - 1) + 1;
}

struct Schedule {
    int32_t v[LEAGUE_TEAMS][LEAGUE_TEAMS];
};

constexpr Schedule MakeSchedule()
{
    Schedule s{};
    for (int j = 0; j < LEAGUE_TEAMS; ++j)
        for (int k = 0; k < LEAGUE_TEAMS; ++k)
            s.v[j][k] = ScheduleRound(j, k);
    return s;
}

constexpr Schedule kSchedule = MakeSchedule();
// Checks the three kinds of case at compile time: the negative remainder, the wrap at 15 and a
// plain value.
static_assert(kSchedule.v[0][15] == 15 && kSchedule.v[15][8] == 1 && kSchedule.v[15][1] == 2);

bool IsLeagueTeam(int team) { return team >= 0 && team < LEAGUE_TEAMS; }

// Whether row a is placed above row b.
bool RanksAbove(const LeagueTableRow& a, const LeagueTableRow& b)
{
    // Points decide, then goal difference, then goals scored. Rows equal in all three give false
    // both ways round, which the sort needs to keep their order.
    if (a.m_iPoints != b.m_iPoints)
        return a.m_iPoints > b.m_iPoints;
    if (a.m_iGoalDiff != b.m_iGoalDiff)
        return a.m_iGoalDiff > b.m_iGoalDiff;
    return a.m_iGoalsFor > b.m_iGoalsFor;
}

}  // namespace

// The columns are written out one by one, so a change of LEAGUE_TEAMS needs this list and the rows
// below changed too.
#define ROW(j) kSchedule.v[j][0], kSchedule.v[j][1], kSchedule.v[j][2], kSchedule.v[j][3], kSchedule.v[j][4], \
               kSchedule.v[j][5], kSchedule.v[j][6], kSchedule.v[j][7], kSchedule.v[j][8], kSchedule.v[j][9], \
               kSchedule.v[j][10], kSchedule.v[j][11], kSchedule.v[j][12], kSchedule.v[j][13], kSchedule.v[j][14], \
               kSchedule.v[j][15]
const int32_t RoundRobinTable[LEAGUE_TEAMS][LEAGUE_TEAMS] = {
    {ROW(0)}, {ROW(1)}, {ROW(2)},   {ROW(3)},   {ROW(4)},   {ROW(5)},   {ROW(6)},   {ROW(7)},
    {ROW(8)}, {ROW(9)}, {ROW(10)}, {ROW(11)}, {ROW(12)}, {ROW(13)}, {ROW(14)}, {ROW(15)},
};
#undef ROW

// Gives team 0's opponent without a search, and has to agree with row 0 of the schedule, where
// team k is met in round k. Rounds 0 and 15 both give team 1, round 29 gives team 15; 0 means no
// such round.
int LeagueOpponentOf(int round)
{
    if (round >= 0 && round < LEAGUE_HALF_ROUNDS)
        return round + 1;
    if (round >= LEAGUE_HALF_ROUNDS && round < LEAGUE_ROUNDS)
        return round - 14;
    return 0;
}

void ResetLeagueTable()
{
    for (int i = 0; i < LEAGUE_TEAMS; ++i) {
        LeagueTableRow& row = g_aLeagueTable[i];
        memset(&row, 0, sizeof row);
        row.m_iPosition = i;
        if (i == 0) {
            CopyName(row.m_szTeamName, sizeof row.m_szTeamName, g_aszTeamName[0]);
        } else {
            // Team 1's name serves as a working buffer here. It ends up holding the club of the
            // last row, so an opponent's name must be set after this call.
            SetClubTeamName(1, LeagueRowClubName(i));
            CopyName(row.m_szTeamName, sizeof row.m_szTeamName, g_aszTeamName[1]);
        }
    }
}

void SortLeagueTable()
{
    int order[LEAGUE_TEAMS];
    for (int i = 0; i < LEAGUE_TEAMS; ++i) {
        LeagueTableRow& row = g_aLeagueTable[i];
        // Played, difference and points are always derived from the counts, so adding a result
        // need not touch them. Five wins, two draws and a defeat make 8 played and 17 points.
        row.m_iPlayed = row.m_iWon + row.m_iDrawn + row.m_iLost;
        row.m_iGoalDiff = row.m_iGoalsFor - row.m_iGoalsAgainst;
        row.m_iPoints = 3 * row.m_iWon + row.m_iDrawn;
        order[i] = i;
    }
    // A bubble sort swaps only when the second is strictly better, so equal teams keep team
    // order.
    for (int pass = 0; pass < LEAGUE_TEAMS; ++pass)
        for (int i = 0; i + 1 < LEAGUE_TEAMS; ++i)
            if (RanksAbove(g_aLeagueTable[order[i + 1]], g_aLeagueTable[order[i]])) {
                int t = order[i];
                order[i] = order[i + 1];
                order[i + 1] = t;
            }
    // Turns the order round: if order[3] is 7, team 7 gets place 3. Places count from 0.
    for (int place = 0; place < LEAGUE_TEAMS; ++place)
        g_aLeagueTable[order[place]].m_iPosition = place;
}

void AddLeagueResult(int teamA, int teamB, int goalsA, int goalsB)
{
    // A cleared fixture reads as team 0 against team 0, so this test also keeps unfilled entries
    // out of the table.
    if (!IsLeagueTeam(teamA) || !IsLeagueTeam(teamB) || teamA == teamB)
        return;
    LeagueTableRow& a = g_aLeagueTable[teamA];
    LeagueTableRow& b = g_aLeagueTable[teamB];
    if (goalsA > goalsB) {
        ++a.m_iWon;
        ++b.m_iLost;
    } else if (goalsA < goalsB) {
        ++a.m_iLost;
        ++b.m_iWon;
    } else {
        ++a.m_iDrawn;
        ++b.m_iDrawn;
    }
    a.m_iGoalsFor += goalsA;
    a.m_iGoalsAgainst += goalsB;
    b.m_iGoalsFor += goalsB;
    b.m_iGoalsAgainst += goalsA;
}

int PairLeagueRound(int round)
{
    memset(g_aiRoundFixtures, 0, sizeof g_aiRoundFixtures);
    memset(g_aiRoundResults, 0, sizeof g_aiRoundResults);
    if (round < 0 || round >= LEAGUE_ROUNDS)
        return 0;
    // The second half repeats the first half's pairings: rounds 0 and 15 both look for schedule
    // round 1.
    const int r = (round < LEAGUE_HALF_ROUNDS ? round : round - LEAGUE_HALF_ROUNDS) + 1;
    bool paired[LEAGUE_TEAMS] = {};
    int count = 0;
    for (int team = 0; team < LEAGUE_TEAMS && count < LEAGUE_FIXTURES; ++team) {
        if (paired[team])
            continue;
        for (int other = team + 1; other < LEAGUE_TEAMS; ++other)
            if (!paired[other] && RoundRobinTable[team][other] == r) {
                // The search starts with team 0, so its match is always fixture 0, where
                // SimulateOtherResults puts the played score. The lower team number comes first in
                // both halves.
                g_aiRoundFixtures[count][0] = team;
                g_aiRoundFixtures[count][1] = other;
                paired[team] = paired[other] = true;
                ++count;
                break;
            }
    }
    return count;
}

void SimulateFixture(int posFirst, int posSecond, int32_t aiGoals[2])
{
    const int d = posFirst - posSecond;
    const int spread = d < 0 ? -d : d;
    aiGoals[0] = aiGoals[1] = 0;
    // The limit grows with the distance in the table: 25 at equal places, 30 for neighbours, 100
    // between places 0 and 15.
    if (Random(100) < 25 + 5 * spread) {
        // The better-placed side wins; at equal places the second team does.
        int w = Random(4) + 1;
        int l = Random(3);
        // The two draws are independent, so the winner's goals are raised when needed: 1 and 2
        // become 3:2.
        if (w <= l)
            w = l + 1;
        aiGoals[d < 0 ? 0 : 1] = w;
        aiGoals[d < 0 ? 1 : 0] = l;
    } else if (Random(100) < 25) {
        // An upset: 1:0 to the worse-placed side.
        aiGoals[d >= 0 ? 0 : 1] = 1;
    } else {
        // Below 60 gives 0:0, 60 to 89 gives 1:1, and from 90 on 2:2.
        int r = Random(100);
        int g = r < 60 ? 0 : r < 90 ? 1 : 2;
        aiGoals[0] = aiGoals[1] = g;
    }
}

void SimulateOtherResults()
{
    // The places the draws compare are those the round started with; sorting first makes them
    // so even when a loaded game brought places that do not fit its counts.
    SortLeagueTable();
    // Expects g_aiScore to hold team 0's goals first, matching the order of fixture 0. Each call
    // adds the whole round to the table, so it belongs once after each match.
    g_aiRoundResults[0][0] = g_aiScore[0];
    g_aiRoundResults[0][1] = g_aiScore[1];
    for (int f = 1; f < LEAGUE_FIXTURES; ++f) {
        const int h = g_aiRoundFixtures[f][0], a = g_aiRoundFixtures[f][1];
        if (!IsLeagueTeam(h) || !IsLeagueTeam(a))
            continue;
        SimulateFixture(g_aLeagueTable[h].m_iPosition, g_aLeagueTable[a].m_iPosition, g_aiRoundResults[f]);
    }
    for (int f = 0; f < LEAGUE_FIXTURES; ++f)
        AddLeagueResult(g_aiRoundFixtures[f][0], g_aiRoundFixtures[f][1], g_aiRoundResults[f][0],
                        g_aiRoundResults[f][1]);
    SortLeagueTable();
}

int LeagueTeamBPoints(int round, int difficulty, int opponentPosition)
{
    const int p = opponentPosition < 0 ? 0 : opponentPosition > 15 ? 15 : opponentPosition;
    // The three bands add up for clubs near the top. Difficulty 3, round 4 and place 2 give 300 +
    // 40 + 650 = 990, then 800 and 300 more, 2090 in all; place 12 gets just 490.
    int points = 100 * difficulty + 10 * round + 50 * (15 - p);
    if (p < 10)
        points += 100 * (10 - p);
    if (p < 5)
        points += 100 * (5 - p);
    return points;
}

void LeagueStartPoints(int round, int difficulty, int opponentPosition, int32_t aiPoints[2], int32_t* piKitB)
{
    if (round <= 0) {
        SplitAbilityPoints(difficulty, aiPoints);
        return;
    }
    // Team A keeps its unspent points and gains 10, while team B's are set anew, so nothing
    // carries over from the previous opponent.
    aiPoints[0] += 10;
    aiPoints[1] = LeagueTeamBPoints(round, difficulty, opponentPosition);
    if (piKitB)
        *piKitB = NextKit(*piKitB);
}
