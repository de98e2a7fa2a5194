// The cup as rules: where a result leads (next round, replay, out, the cup won), the points and
// the kit when a round starts, and the round table.
#include <gtest/gtest.h>

#include "engine/screens.h"
#include "Game/frontend/cup.h"
#include "Game/match/sim/competition.h"

namespace {

TEST(Cup, AResultLeadsToTheNextRoundAReplayOrTheMainMenu)
{
    struct Case { int round, a, b; CupVerdict verdict; int screen, nextRound, replay; };
    const Case cases[] = {
        {0, 2, 1, CUP_WON_ROUND, SCREEN_CUPROUND, 1, 0},
        {3, 1, 0, CUP_WON_ROUND, SCREEN_CUPROUND, 4, 0},
        {4, 3, 2, CUP_WON_CUP, SCREEN_MAINMENU, 4, 0},
        {0, 0, 1, CUP_OUT, SCREEN_MAINMENU, 0, 0},
        {4, 1, 4, CUP_OUT, SCREEN_MAINMENU, 4, 0},
        {2, 1, 1, CUP_REPLAY, SCREEN_CUPROUND, 2, 1},
        {2, 0, 0, CUP_REPLAY, SCREEN_CUPROUND, 2, 1},
        {4, 2, 2, CUP_REPLAY, SCREEN_CUPROUND, 4, 1},
        // A round from a damaged saved game is taken as the nearest real one.
        {9, 1, 0, CUP_WON_CUP, SCREEN_MAINMENU, 4, 0},
        {-2, 1, 0, CUP_WON_ROUND, SCREEN_CUPROUND, 1, 0},
    };
    for (const Case& c : cases) {
        CupOutcome o = CupAfterResult(c.round, c.a, c.b);
        EXPECT_EQ(o.verdict, c.verdict) << "round " << c.round << " " << c.a << ":" << c.b;
        EXPECT_EQ(o.screen, c.screen) << "round " << c.round << " " << c.a << ":" << c.b;
        EXPECT_EQ(o.iRound, c.nextRound) << "round " << c.round << " " << c.a << ":" << c.b;
        EXPECT_EQ(o.bReplay, c.replay) << "round " << c.round << " " << c.a << ":" << c.b;
    }
}

TEST(Cup, ReplaysRepeatUntilTheRoundIsDecided)
{
    int round = 2;
    for (int draw = 0; draw < 3; ++draw) {
        CupOutcome o = CupAfterResult(round, 1, 1);
        EXPECT_EQ(o.iRound, 2);
        EXPECT_EQ(o.bReplay, 1);
        round = o.iRound;
    }
    CupOutcome o = CupAfterResult(round, 2, 1);
    EXPECT_EQ(o.iRound, 3);
    EXPECT_EQ(o.bReplay, 0);
}

TEST(Cup, PointsAndKitWhenARoundStarts)
{
    struct Case { int round; bool replay; int difficulty; int32_t a0, b0, kit0; int32_t a, b, kit; int kits; };
    const Case cases[] = {
        // The first round shares 1000 points by difficulty, whatever was left before.
        {0, false, 5, 37, 12, 1, 500, 500, 1, 12},
        {0, false, 0, 0, 0, 1, 1000, 0, 1, 12},
        {0, false, 10, 0, 0, 1, 0, 1000, 1, 12},
        // Later rounds add to what is left and dress the opponent in the next kit.
        {1, false, 5, 20, 0, 1, 120, 250, 2, 12},
        {3, false, 5, 0, 40, 4, 100, 790, 5, 12},
        {4, false, 5, 5, 5, 11, 105, 1005, 0, 12},
        {2, false, 5, 5, 5, 1, 105, 505, 0, 0},
        // A replay changes neither the points nor the kit.
        {2, true, 5, 33, 44, 3, 33, 44, 3, 12},
        {0, true, 5, 33, 44, 3, 33, 44, 3, 12},
    };
    const int saved = g_iKitCount;
    for (const Case& c : cases) {
        g_iKitCount = c.kits;
        int32_t points[2] = {c.a0, c.b0};
        int32_t kit = c.kit0;
        CupStartPoints(c.round, c.replay, c.difficulty, points, &kit);
        EXPECT_EQ(points[0], c.a) << "round " << c.round << (c.replay ? " replay" : "");
        EXPECT_EQ(points[1], c.b) << "round " << c.round << (c.replay ? " replay" : "");
        EXPECT_EQ(kit, c.kit) << "round " << c.round << (c.replay ? " replay" : "");
    }
    g_iKitCount = saved;
}

TEST(Cup, EachRoundHasItsTextsAndClub)
{
    struct Case { int round, title, opponent, roundLine, winLine, club; };
    const Case cases[] = {{0, 125, 126, 334, 343, 1}, {1, 117, 118, 330, 340, 2}, {2, 119, 120, 331, 341, 3},
                          {3, 121, 122, 332, 342, 4}, {4, 123, 124, 333, 344, 5}, {5, 123, 124, 333, 344, 5},
                          {-1, 125, 126, 334, 343, 1}};
    for (const Case& c : cases) {
        const CupRound& r = GetCupRound(c.round);
        EXPECT_EQ(r.iTitleText, c.title) << c.round;
        EXPECT_EQ(r.iOpponentText, c.opponent) << c.round;
        EXPECT_EQ(r.iRoundLineText, c.roundLine) << c.round;
        EXPECT_EQ(r.iWinLineText, c.winLine) << c.round;
        EXPECT_EQ(r.iClub, c.club) << c.round;
    }
}

}  // namespace
