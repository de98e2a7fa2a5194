// The league as rules: the schedule and the pairing of every round, home and away, the table's
// order, the points of a round, and the computer's results, both with scripted draws (each
// category of result) and over whole seasons from a seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "Game/frontend/league.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"

namespace {

// Checks the league rules against the module's global tables, with expected values worked out by
// hand. The fixture numbers the texts, seeds the generator, creates the teams and resets the
// table, so each test begins in the same state. A round has a fixed order: PairLeagueRound fills
// the fixtures, the player's score goes into g_aiScore, and SimulateOtherResults then fills the
// results and updates the table. Where exact results matter, Script replaces the generator with
// chosen draws.
class League : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every text says its own number, so each name shows where it came from.
        std::string file;
        for (int i = 0; i < 900; ++i)
            file += "t \"T" + std::to_string(i) + "\"\n";
        InitTextResources();
        LoadTextResourceFromMemory(file.data(), file.size(), "numbered");
        // With both flags off, draws come from the seeded generator and not from the shared table.
        // The season test repeats the order of seed, teams and table to get the same season again.
        g_bNetworkGame = 0;
        g_bSharedRandom = 0;
        SeedRandom(20261226);
        CreateDefaultTeams();
        ResetLeagueTable();
    }
    void TearDown() override
    {
        // Script leaves both flags set; without this a later test would still draw from the old
        // script.
        g_bNetworkGame = 0;
        g_bSharedRandom = 0;
        InitTextResources();
    }

    // The next draws of Random, each as (bound, result): they come from the shared table, the
    // way a network match reads it, so a test can say exactly what is drawn.
    void Script(const std::vector<std::pair<int, int>>& draws)
    {
        int i = 0;
        // Stores the smallest raw value that scales back to the wanted result, so the division
        // rounds up. For (100, 59) it is (59 * 32768 + 99) / 100 = 19334, and 19334 * 100 / 32768
        // gives 59; rounded down, 19333 would give 58.
        for (const auto& d : draws)
            g_aiSharedRandom[i++] = (d.second * 32768 + d.first - 1) / d.first;
        g_iSharedRandomPos = 0;
        g_bNetworkGame = 1;
        g_bSharedRandom = 1;
    }
    int DrawsUsed() const { return g_iSharedRandomPos; }

    // Plays a whole season: the player's scores from the generator, the rest simulated.
    void PlaySeason()
    {
        for (int round = 0; round < LEAGUE_ROUNDS; ++round) {
            ASSERT_EQ(PairLeagueRound(round), LEAGUE_FIXTURES);
            // The score has to be in place before the simulation, which takes it as the result of
            // fixture 0.
            g_aiScore[0] = RandomLocal(5);
            g_aiScore[1] = RandomLocal(4);
            SimulateOtherResults();
        }
    }
};

// Entry [j][k] is the round, counted from 1, in which teams j and k meet. The table must be
// symmetric, or two teams would disagree about when they play each other.
TEST_F(League, TheScheduleMeetsEveryPairOnceAHalfInFifteenRounds)
{
    for (int j = 0; j < LEAGUE_TEAMS; ++j) {
        EXPECT_EQ(RoundRobinTable[j][j], 0);
        for (int k = 0; k < LEAGUE_TEAMS; ++k) {
            EXPECT_EQ(RoundRobinTable[j][k], RoundRobinTable[k][j]) << j << "-" << k;
            if (j != k) {
                EXPECT_GE(RoundRobinTable[j][k], 1);
                EXPECT_LE(RoundRobinTable[j][k], 15);
            }
        }
    }
    // Every team has exactly one opponent in every round.
    for (int j = 0; j < LEAGUE_TEAMS; ++j)
        for (int r = 1; r <= 15; ++r) {
            int n = 0;
            for (int k = 0; k < LEAGUE_TEAMS; ++k)
                n += RoundRobinTable[j][k] == r;
            EXPECT_EQ(n, 1) << "team " << j << " round " << r;
        }
    // Team 0 meets team k in round k. LeagueOpponentOf agrees with this row but counts rounds from
    // 0, so round 0 gives team 1.
    for (int k = 1; k < LEAGUE_TEAMS; ++k)
        EXPECT_EQ(RoundRobinTable[0][k], k);
    EXPECT_EQ(RoundRobinTable[15][0], 15) << "team 15 meets team 0 in the last round of a half";
    // These entries fit twice the opponent's number modulo 15, with 0 written as 15: 8 gives 16,
    // so round 1; 1 gives 2; 2 gives 4; 0 gives 15.
    EXPECT_EQ(RoundRobinTable[15][8], 1);
    EXPECT_EQ(RoundRobinTable[15][1], 2);
    EXPECT_EQ(RoundRobinTable[15][2], 4);
}

TEST_F(League, EveryRoundPairsAllSixteenAndTheSeasonMeetsEveryPairTwice)
{
    // One set of pairs for each half. Fifteen rounds of eight fixtures make 120, which is every
    // pair of 16 teams once: 16 * 15 / 2.
    std::set<std::pair<int, int>> halves[2];
    for (int round = 0; round < LEAGUE_ROUNDS; ++round) {
        ASSERT_EQ(PairLeagueRound(round), LEAGUE_FIXTURES) << round;
        EXPECT_EQ(g_aiRoundFixtures[0][0], 0) << round;
        EXPECT_EQ(g_aiRoundFixtures[0][1], LeagueOpponentOf(round)) << round;
        bool seen[LEAGUE_TEAMS] = {};
        for (int f = 0; f < LEAGUE_FIXTURES; ++f) {
            const int a = g_aiRoundFixtures[f][0], b = g_aiRoundFixtures[f][1];
            // With the lower number first a pair has only one form. Otherwise 3-7 and 7-3 would
            // count as two pairs, and a repeat within a half could go unnoticed.
            EXPECT_LT(a, b) << "round " << round << " fixture " << f;
            EXPECT_FALSE(seen[a]);
            EXPECT_FALSE(seen[b]);
            seen[a] = seen[b] = true;
            EXPECT_TRUE(halves[round < 15 ? 0 : 1].insert({a, b}).second) << a << "-" << b << " twice in a half";
        }
    }
    EXPECT_EQ(halves[0].size(), 120u);
    EXPECT_EQ(halves[1], halves[0]);
    EXPECT_EQ(PairLeagueRound(30), 0) << "no round after the season";
    EXPECT_EQ(PairLeagueRound(-1), 0);
}

// The opponent is the round modulo 15, plus 1: round 14 gives 15 and round 15 starts again at 1.
// Outside the season, at 30 and -1, the answer is 0, the player's own number.
TEST_F(League, OpponentsAndHomeRounds)
{
    struct Case { int round, opponent; bool home; };
    const Case cases[] = {{0, 1, true},   {1, 2, false},  {14, 15, true}, {15, 1, false},
                          {16, 2, true},  {29, 15, false}, {30, 0, true},  {-1, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(LeagueOpponentOf(c.round), c.opponent) << c.round;
        // IsHomeRound is asked only about rounds of the season, so the home values of the cases 30
        // and -1 are not checked.
        if (c.round >= 0 && c.round < LEAGUE_ROUNDS) {
            EXPECT_EQ(IsHomeRound(c.round), c.home) << c.round;
        }
    }
    // Each pairing swaps home and away between its two meetings.
    for (int round = 0; round < 15; ++round)
        EXPECT_NE(IsHomeRound(round), IsHomeRound(round + 15)) << round;
}

TEST_F(League, ANewTableNamesEachRowAfterItsClub)
{
    EXPECT_STREQ(g_aLeagueTable[0].m_szTeamName, g_aszTeamName[0]);
    // Row 0 has the player's own team name; the others take consecutive texts, from T848 in row 1
    // to T862 in row 15.
    for (int i = 1; i < LEAGUE_TEAMS; ++i) {
        EXPECT_EQ(g_aLeagueTable[i].m_iPosition, i);
        EXPECT_EQ(g_aLeagueTable[i].m_iPlayed, 0);
        EXPECT_EQ(std::string(g_aLeagueTable[i].m_szTeamName), "T" + std::to_string(848 + i - 1)) << i;
    }
}

TEST_F(League, TheTableOrdersByPointsGoalDifferenceGoalsForThenTeam)
{
    struct Row { int won, drawn, lost, gf, ga; };
    // Teams 0-5 are the interesting ones; the rest have nothing and stay in team order below.
    const Row rows[6] = {
        {1, 1, 0, 3, 1},   // team 0: 4 points, +2, 3 for
        {1, 1, 0, 3, 1},   // team 1: the same in everything: below team 0
        {1, 1, 0, 4, 2},   // team 2: 4 points, +2, 4 for: above both
        {1, 1, 0, 2, 1},   // team 3: 4 points, +1
        {2, 0, 0, 2, 1},   // team 4: 6 points: top
        {0, 4, 0, 0, 0},   // team 5: 4 points, 0
    };
    for (int i = 0; i < 6; ++i) {
        LeagueTableRow& r = g_aLeagueTable[i];
        r.m_iWon = rows[i].won;
        r.m_iDrawn = rows[i].drawn;
        r.m_iLost = rows[i].lost;
        r.m_iGoalsFor = rows[i].gf;
        r.m_iGoalsAgainst = rows[i].ga;
        r.m_iPoints = 99;   // recomputed from the counts
        r.m_iPlayed = -7;
    }
    SortLeagueTable();
    const int expected[] = {4, 2, 0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Sorting writes the place into m_iPosition and leaves each row at its team's index. Fixtures
    // find their rows by that index, so moving the rows would mix up the teams.
    for (int place = 0; place < LEAGUE_TEAMS; ++place)
        EXPECT_EQ(g_aLeagueTable[expected[place]].m_iPosition, place) << "team " << expected[place];
    EXPECT_EQ(g_aLeagueTable[4].m_iPoints, 6);
    EXPECT_EQ(g_aLeagueTable[5].m_iPlayed, 4);
    EXPECT_EQ(g_aLeagueTable[2].m_iGoalDiff, 2);
}

TEST_F(League, ThePointsOfARound)
{
    struct Case { int round, difficulty, position, b; };
    // The sums fit 100 per step of difficulty, 10 per round, 50 per place above the last, 100 per
    // place better than 10 and another 100 per place better than 5. Place 0 in round 1 at
    // difficulty 5 gives 500 + 10 + 750 + 1000 + 500 = 2760.
    const Case cases[] = {{1, 5, 0, 2760}, {1, 5, 15, 510}, {1, 5, 4, 500 + 10 + 550 + 600 + 100},
                          {1, 5, 5, 500 + 10 + 500 + 500}, {1, 5, 9, 500 + 10 + 300 + 100},
                          {1, 5, 10, 510 + 250}, {29, 0, 15, 290}, {10, 10, 7, 1000 + 100 + 400 + 300}};
    for (const Case& c : cases)
        EXPECT_EQ(LeagueTeamBPoints(c.round, c.difficulty, c.position), c.b)
            << "round " << c.round << " difficulty " << c.difficulty << " place " << c.position;

    g_iKitCount = 12;
    int32_t points[2] = {17, 3};
    int32_t kit = 1;
    // The first round overwrites the old 17 and 3 with the even split of difficulty 5, and place 0
    // earns team B nothing extra yet.
    LeagueStartPoints(0, 5, 0, points, &kit);
    EXPECT_EQ(points[0], 500);
    EXPECT_EQ(points[1], 500);
    EXPECT_EQ(kit, 1) << "the first round keeps the kits";
    points[0] = 40;
    LeagueStartPoints(1, 5, 0, points, &kit);
    EXPECT_EQ(points[0], 50) << "team A keeps what it left and gets 10 more";
    EXPECT_EQ(points[1], 2760);
    EXPECT_EQ(kit, 2);
    kit = 11;
    LeagueStartPoints(3, 5, 0, points, &kit);
    EXPECT_EQ(kit, 0);
    g_iKitCount = 0;
}

TEST_F(League, TheComputersResultsByCategory)
{
    struct Case {
        const char* what;
        int posFirst, posSecond;
        std::vector<std::pair<int, int>> draws;
        int first, second;
        int used;
    };
    // The results fit these steps. The first draw decides the match below 25 plus 5 per place of
    // gap: a gap of 7 gives 60, so 59 still decides. The winner then gets the draw of 4 plus 1,
    // the loser the draw of 3, and a winner not ahead is raised to one goal more: draws 0 and 2
    // give 3:2. Failing that, a second draw below 25 is an upset. Failing both, a third draw sets
    // an equal score, 59 for no goals and 60 for one.
    const Case cases[] = {
        // A decisive result goes to the better-placed side.
        {"first placed higher wins", 2, 9, {{100, 59}, {4, 2}, {3, 1}}, 3, 1, 3},
        {"second placed higher wins", 9, 2, {{100, 0}, {4, 3}, {3, 0}}, 0, 4, 3},
        {"equal places: the second team wins", 5, 5, {{100, 24}, {4, 0}, {3, 0}}, 0, 1, 3},
        {"a winner's goals never at or below the loser's", 1, 3, {{100, 10}, {4, 0}, {3, 2}}, 3, 2, 3},
        {"fifteen places apart is always decisive", 0, 15, {{100, 99}, {4, 1}, {3, 0}}, 2, 0, 3},
        // Otherwise an upset 1:0 for the worse-placed side.
        {"upset for the first, placed lower", 8, 3, {{100, 50}, {100, 24}}, 1, 0, 2},
        {"upset at equal places goes to the first", 6, 6, {{100, 25}, {100, 0}}, 1, 0, 2},
        {"upset for the second, placed lower", 3, 8, {{100, 50}, {100, 10}}, 0, 1, 2},
        // Otherwise a draw of at most two goals each.
        {"goalless", 4, 6, {{100, 35}, {100, 25}, {100, 59}}, 0, 0, 3},
        {"one all", 4, 6, {{100, 35}, {100, 25}, {100, 60}}, 1, 1, 3},
        {"two all", 4, 6, {{100, 35}, {100, 99}, {100, 90}}, 2, 2, 3},
    };
    for (const Case& c : cases) {
        Script(c.draws);
        int32_t goals[2] = {-1, -1};
        SimulateFixture(c.posFirst, c.posSecond, goals);
        EXPECT_EQ(goals[0], c.first) << c.what;
        EXPECT_EQ(goals[1], c.second) << c.what;
        // The number of draws matters as much as the score: one more or less would shift every
        // later value read from the shared table.
        EXPECT_EQ(DrawsUsed(), c.used) << c.what;
    }
}

TEST_F(League, TheDecisiveShareGrowsWithTheGapBetweenPlaces)
{
    struct Case { int gap; double lo, hi; };
    // The expected shares are 25%, 75% and 100%. Over 4000 fixtures the standard deviation at 25%
    // or 75% is about 0.7 points, so 3 points either way leave ample room.
    const Case cases[] = {{0, 0.22, 0.28}, {10, 0.72, 0.78}, {15, 1.0, 1.0}};
    for (const Case& c : cases) {
        SeedRandom(7);
        int decisive = 0, most = 0;
        const int n = 4000;
        for (int i = 0; i < n; ++i) {
            int32_t g[2];
            SimulateFixture(0, c.gap, g);
            // A decisive result goes to the first team, placed higher; at equal places to the
            // second (an upset then goes to the first).
            if (c.gap == 0 ? g[1] > g[0] : g[0] > g[1])
                ++decisive;
            most = std::max(most, std::max(g[0], g[1]));
            if (g[0] == g[1]) {
                EXPECT_LE(g[0], 2);
            }
        }
        // The winner's draw gives at most 3 + 1 goals, and raising it above a loser's 2 gives only
        // 3.
        EXPECT_LE(most, 4);
        const double share = double(decisive) / n;
        EXPECT_GE(share, c.lo) << "gap " << c.gap;
        EXPECT_LE(share, c.hi) << "gap " << c.gap;
    }
}

TEST_F(League, TheRoundTakesThePlayersScoreAndUpdatesTheTable)
{
    ASSERT_EQ(PairLeagueRound(0), LEAGUE_FIXTURES);
    g_aiScore[0] = 3;
    g_aiScore[1] = 1;
    SimulateOtherResults();
    EXPECT_EQ(g_aiRoundResults[0][0], 3);
    EXPECT_EQ(g_aiRoundResults[0][1], 1);
    const LeagueTableRow& me = g_aLeagueTable[0];
    const LeagueTableRow& them = g_aLeagueTable[1];
    EXPECT_EQ(me.m_iWon, 1);
    EXPECT_EQ(me.m_iGoalsFor, 3);
    EXPECT_EQ(me.m_iGoalsAgainst, 1);
    EXPECT_EQ(me.m_iPoints, 3);
    EXPECT_EQ(them.m_iLost, 1);
    EXPECT_EQ(them.m_iGoalsFor, 1);
    for (int f = 1; f < LEAGUE_FIXTURES; ++f) {
        // After one round a row's totals are exactly its single result, so they can be compared
        // with g_aiRoundResults directly.
        const LeagueTableRow& h = g_aLeagueTable[g_aiRoundFixtures[f][0]];
        EXPECT_EQ(h.m_iPlayed, 1);
        EXPECT_EQ(h.m_iGoalsFor, g_aiRoundResults[f][0]);
        EXPECT_EQ(h.m_iGoalsAgainst, g_aiRoundResults[f][1]);
    }
}

TEST_F(League, AWholeSeasonKeepsTheTableConsistentAndRepeatsFromItsSeed)
{
    PlaySeason();
    LeagueTableRow first[LEAGUE_TEAMS];
    memcpy(first, g_aLeagueTable, sizeof first);
    int goalsFor = 0, goalsAgainst = 0, wins = 0, losses = 0;
    bool placeTaken[LEAGUE_TEAMS] = {};
    for (const LeagueTableRow& r : g_aLeagueTable) {
        EXPECT_EQ(r.m_iPlayed, 30);
        EXPECT_EQ(r.m_iWon + r.m_iDrawn + r.m_iLost, 30);
        EXPECT_EQ(r.m_iPoints, 3 * r.m_iWon + r.m_iDrawn);
        EXPECT_EQ(r.m_iGoalDiff, r.m_iGoalsFor - r.m_iGoalsAgainst);
        // These two checks must stop the test, because the place is used as an index into
        // placeTaken next.
        ASSERT_GE(r.m_iPosition, 0);
        ASSERT_LT(r.m_iPosition, LEAGUE_TEAMS);
        EXPECT_FALSE(placeTaken[r.m_iPosition]);
        placeTaken[r.m_iPosition] = true;
        goalsFor += r.m_iGoalsFor;
        goalsAgainst += r.m_iGoalsAgainst;
        wins += r.m_iWon;
        losses += r.m_iLost;
    }
    // A goal for one team is a goal against another, and a win is another team's loss, so the sums
    // over the table must agree.
    EXPECT_EQ(goalsFor, goalsAgainst);
    EXPECT_EQ(wins, losses);
    // Places follow the order of the rules.
    for (int i = 0; i < LEAGUE_TEAMS; ++i)
        for (int k = 0; k < LEAGUE_TEAMS; ++k) {
            const LeagueTableRow &a = g_aLeagueTable[i], &b = g_aLeagueTable[k];
            if (a.m_iPosition < b.m_iPosition) {
                EXPECT_GE(a.m_iPoints, b.m_iPoints);
                // The team number decides only when points, goal difference and goals for are all
                // level; the lower index then has the better place.
                if (a.m_iPoints == b.m_iPoints && a.m_iGoalDiff == b.m_iGoalDiff && a.m_iGoalsFor == b.m_iGoalsFor) {
                    EXPECT_LT(i, k);
                }
            }
        }

    // The first season has used up draws, so everything is set up again in SetUp's order before
    // the replay.
    SeedRandom(20261226);
    CreateDefaultTeams();
    ResetLeagueTable();
    PlaySeason();
    EXPECT_EQ(memcmp(first, g_aLeagueTable, sizeof first), 0) << "the same seed plays the same season";
}

TEST_F(League, ATableWithPlacesOutOfRangeIsPlacedAgainBeforeTheDraws)
{
    // 1000 lies outside the places 0 to 15. The gap between places feeds the draws, so the round
    // has to replace these values.
    for (LeagueTableRow& r : g_aLeagueTable)
        r.m_iPosition = 1000;
    PairLeagueRound(3);
    g_aiScore[0] = g_aiScore[1] = 0;
    SimulateOtherResults();
    for (const LeagueTableRow& r : g_aLeagueTable) {
        EXPECT_GE(r.m_iPosition, 0);
        EXPECT_LT(r.m_iPosition, LEAGUE_TEAMS);
    }
}

}  // namespace
