// The match's texts: the phase line and the selected player's line, the score line (swapped away
// in the league), the clock, the state banner and the ticker (once per kind per phase, queued,
// scrolled and freed).
#include <cstring>
#include <string>

#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "Game/match/match_hud.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/match_input.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/substitutions.h"
#include "Game/match/sim/turn_cycle.h"
#include "tests/unit/matchhud/hud_fixture.h"

namespace {

class MatchTexts : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        BuildMatch();
    }
    std::string Name(int p)
    {
        char buf[16];
        return MatchPlayerName(p, buf);
    }
    int BusySlots()
    {
        int n = 0;
        for (uint8_t b : g_abTickerBusy)
            n += b;
        return n;
    }
    float Right(int sprite) { return X(sprite) + (float)GetSpriteWidth(sprite); }
};

TEST_F(MatchTexts, PhaseLineNamesThePlanningOrMovingSide)
{
    struct Case { int phase, humans, text, team; };
    const Case cases[] = {
        {PHASE_A_PLANS, 1, 436, 0}, {PHASE_A_MOVES, 1, 437, 0}, {PHASE_B_PLANS, 1, 433, 1},
        {PHASE_B_PLANS, 2, 434, 1}, {PHASE_B_MOVES, 2, 435, 1}, {PHASE_A_PLANS, 2, 436, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_iPhase = c.phase;
        g_iHumanPlayers = c.humans;
        g_MatchSinks.pfnShowPhaseText();
        EXPECT_EQ(Text(ITEM_PHASE_LINE), Formatted(c.text, g_aszTeamName[c.team]));
        EXPECT_FLOAT_EQ(X(ITEM_PHASE_LINE) + GetSpriteWidth(ITEM_PHASE_LINE) / 2.0f, 400.0f);
        EXPECT_EQ(Text(ITEM_END_TURN_CAPTION), GetText(444));
        EXPECT_FLOAT_EQ(Right(ITEM_END_TURN_CAPTION), 799.0f);
    }
}

TEST_F(MatchTexts, PlayerLineGivesTheShirtNumberAndWhatHeIsDoing)
{
    struct Case { int player; bool aim; int aimGoal; bool owner; int text, number, tail; };
    const Case cases[] = {
        {15, false, 0, false, 439, 5, 443},  // team B: player - 10
        {3, false, 0, true, 438, 4, 442},    // team A: player + 1, on the ball
        {3, true, 1, true, 438, 4, 440},     // aiming at a goal
        {20, true, 0, true, 439, 10, 441},   // aiming a pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        g_iSelectedPlayer = c.player;
        g_bAimMode = c.aim ? 1 : 0;
        g_iAimGoal = c.aimGoal;
        g_iBallOwner = c.owner ? c.player + 1 : 0;
        g_MatchSinks.pfnShowPhaseText();
        const std::string tail = GetText(c.tail);
        EXPECT_EQ(Text(ITEM_PLAYER_LINE), Formatted(c.text, c.number, Name(c.player).c_str()) + tail);
    }
    g_bAimMode = 0;
}

// Bring on: the selected player's line names the man who came on, not the one who went off.
TEST_F(MatchTexts, ThePlayerLineNamesTheSubstituteBroughtOn)
{
    g_iPhase = PHASE_A_PLANS;
    g_iSelectedPlayer = 4;
    g_iBallOwner = 0;
    g_MatchSinks.pfnShowPhaseText();
    const std::string off = Name(4);
    const std::string tail = GetText(443);   // no ball
    ASSERT_EQ(Text(ITEM_PLAYER_LINE), Formatted(438, 5, off.c_str()) + tail);
    OnSubstitutionItem(ITEM_SUB_BUTTON_CAPTION);
    ASSERT_TRUE(InSubstitutionMode());
    OnSubstitutionItem(ITEM_BENCH_SUBSTITUTE);
    EXPECT_FALSE(InSubstitutionMode());
    const std::string on = Name(4);
    ASSERT_NE(on, off);
    EXPECT_EQ(Text(ITEM_PLAYER_LINE), Formatted(438, 5, on.c_str()) + tail);
    // The other machine's substitution of one of its men leaves the line on ours.
    const uint8_t host = g_bIsHost;
    g_bIsHost = 1;
    ASSERT_TRUE(ApplyReceivedSubstitution(15, NextFreeBenchSlot(TEAM_B, SQUAD_FIRST_BENCH)));
    g_bIsHost = host;
    EXPECT_EQ(g_iSelectedPlayer, 4);
    EXPECT_EQ(Text(ITEM_PLAYER_LINE), Formatted(438, 5, on.c_str()) + tail);
}

TEST_F(MatchTexts, ScoreLineSwapsSidesInALeagueMatchPlayedAway)
{
    g_aiScore[0] = 2;
    g_aiScore[1] = 1;
    struct Case { int mode, round; bool away; };
    const Case cases[] = {
        {0, 1, false}, {1, 1, false}, {2, 0, false}, {2, 1, true}, {2, 14, false},
        {2, 15, true}, {2, 16, false}, {2, 29, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.round));
        g_iGameMode = c.mode;
        g_iLeagueRound = c.round;
        EXPECT_EQ(IsLeagueAwayMatch(), c.away);
        g_MatchSinks.pfnShowScore();
        const int left = c.away ? 1 : 0;
        EXPECT_EQ(Text(ITEM_TEAM_A_SCORE), std::to_string(g_aiScore[left]));
        EXPECT_EQ(Text(ITEM_TEAM_B_SCORE), std::to_string(g_aiScore[1 - left]));
        EXPECT_EQ(Text(ITEM_TEAM_A_NAME), g_aszTeamName[left]);
        EXPECT_EQ(Text(ITEM_TEAM_B_NAME), g_aszTeamName[1 - left]);
        EXPECT_FLOAT_EQ(Right(ITEM_TEAM_A_NAME), 330.0f);
    }
}

TEST_F(MatchTexts, ClockShowsMinutesAndSeconds)
{
    EXPECT_EQ(Text(ITEM_CLOCK), GetText(407));
    AdvanceClockSeconds(65);
    EXPECT_EQ(Text(ITEM_CLOCK), "01:05");
    AdvanceClockSeconds(12 * 60 - 30);
    EXPECT_EQ(Text(ITEM_CLOCK), "12:35");
}

// The kick-off banner, and the state banners with the side they name.
TEST_F(MatchTexts, BannerFollowsTheStateAndTheAwardedSide)
{
    EXPECT_TRUE(Visible(ITEM_BANNER));
    EXPECT_EQ(Text(ITEM_BANNER), GetText(445)) << "the first kick-off is pending";
    EXPECT_EQ(g_abTickerEventShown[EVENT_KICK_OFF_DUE], 1);

    struct Case { int state, team, penalty, text, nameTeam; };
    const Case cases[] = {
        {STATE_GOAL, 0, 0, 446, -1},     {STATE_GOAL_KICK, 0, 0, 449, 0}, {STATE_CORNER, 1, 0, 461, 1},
        {STATE_WALK_BACK, 0, 0, 457, -1}, {STATE_FULL_TIME, 1, 0, 459, -1}, {STATE_FOUL, 1, 213, 454, 1},
        {STATE_FOUL, 0, 0, 455, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_iMatchState = c.state;
        g_iRestartTeam = c.team;
        g_iPenaltySpot = c.penalty;
        ShowStateBanner();
        const std::string want =
            c.nameTeam < 0 ? std::string(GetText(c.text)) : Formatted(c.text, g_aszTeamName[c.nameTeam]);
        EXPECT_EQ(Text(ITEM_BANNER), want);
        EXPECT_TRUE(Visible(ITEM_BANNER));
        EXPECT_FLOAT_EQ(X(ITEM_BANNER) + GetSpriteWidth(ITEM_BANNER) / 2.0f, 400.0f);
    }
    g_iPenaltySpot = 0;
    // Open play without a kick-off pending hides it.
    g_iMatchState = STATE_OPEN_PLAY;
    g_bKickOffPending = 0;
    ShowStateBanner();
    EXPECT_FALSE(Visible(ITEM_BANNER));
}

// Every kind of message once per phase, worded by its text with the player labels.
TEST_F(MatchTexts, TickerShowsEachKindOnceAPhaseWithItsText)
{
    const int a = 15, b = 3;
    const std::string la = Formatted(465, 5, Name(a).c_str());
    const std::string lb = Formatted(467, 4, Name(b).c_str());
    struct Case { int event, text, labels; };
    const Case cases[] = {
        {8, 470, 1},  {9, 471, 2},  {11, 476, 0}, {12, 472, 1}, {13, 473, 1}, {14, 477, 0},
        {15, 478, 1}, {16, 475, 0}, {17, 474, 0}, {18, 482, 1}, {19, 480, 1}, {20, 481, 1},
        {21, 479, 2}, {22, 483, 1}, {23, 484, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        ClearMessageFlags();
        std::memset(g_abTickerBusy, 0, sizeof(g_abTickerBusy));
        g_MatchSinks.pfnShowMatchMessage(c.event, a, b);
        g_MatchSinks.pfnShowMatchMessage(c.event, a, b);
        ASSERT_EQ(BusySlots(), 1) << "a second event of the kind in the phase is not reported";
        std::string want = c.labels == 2   ? Formatted(c.text, la.c_str(), lb.c_str())
                           : c.labels == 1 ? Formatted(c.text, la.c_str())
                                           : std::string(GetText(c.text));
        EXPECT_EQ(Text(ITEM_TICKER_FIRST), want);
        EXPECT_TRUE(Visible(ITEM_TICKER_FIRST));
        EXPECT_FLOAT_EQ(g_afTickerX[0], 800.0f);
        EXPECT_FLOAT_EQ(X(ITEM_TICKER_FIRST), 800.0f) << "placed on the ticker line at once";
    }
    // Events without a text, and numbers that are no event, show nothing.
    ClearMessageFlags();
    std::memset(g_abTickerBusy, 0, sizeof(g_abTickerBusy));
    for (int e : {0, 1, 10, 24, -1, 1000})
        g_MatchSinks.pfnShowMatchMessage(e, 0, 0);
    EXPECT_EQ(BusySlots(), 0);
    EXPECT_EQ(g_abTickerEventShown[1], 1) << "an event without a text still sets its flag";
}

// Two tackles in one movement phase: one message; the next phase reports the next.
TEST_F(MatchTexts, TheNextPhaseReportsTheNextTackle)
{
    std::memset(g_abTickerBusy, 0, sizeof(g_abTickerBusy));
    auto tackles = [&] {
        int n = 0;
        for (int i = 0; i < TICKER_SLOTS; ++i)
            if (g_abTickerBusy[i] && Text(ITEM_TICKER_FIRST + i).find(Name(14)) != std::string::npos)
                ++n;
        return n;
    };
    g_iPhase = PHASE_A_PLANS;
    g_MatchSinks.pfnShowMatchMessage(EVENT_TACKLE, 2, 14);
    g_MatchSinks.pfnShowMatchMessage(EVENT_TACKLE, 4, 14);
    EXPECT_EQ(tackles(), 1);
    AdvancePhase(false);   // every change of phase clears the flags
    g_MatchSinks.pfnShowMatchMessage(EVENT_TACKLE, 4, 14);
    EXPECT_EQ(tackles(), 2);
}

TEST_F(MatchTexts, AwayLabelsUseTheTextsOneLower)
{
    g_iGameMode = 2;
    g_iLeagueRound = 3;
    ClearMessageFlags();
    std::memset(g_abTickerBusy, 0, sizeof(g_abTickerBusy));
    g_MatchSinks.pfnShowMatchMessage(EVENT_FOUL, 12, 1);
    const std::string la = Formatted(464, 2, Name(12).c_str());
    const std::string lb = Formatted(466, 2, Name(1).c_str());
    EXPECT_EQ(Text(ITEM_TICKER_FIRST), Formatted(471, la.c_str(), lb.c_str()));
    char label[64];
    FormatPlayerLabel(label, sizeof(label), 7, false);
    EXPECT_EQ(std::string(label), Formatted(462, 8, Name(7).c_str()));
    FormatPlayerLabel(label, sizeof(label), 22, false);
    EXPECT_STREQ(label, "") << "no player, no label";
}

// Messages raised in one frame queue 10 pixels apart; with all ten slots busy slot 0 is taken
// over; a slot is freed only once its text has left the screen.
TEST_F(MatchTexts, TickerQueuesScrollsAndFreesItsSlots)
{
    ClearMessageFlags();
    std::memset(g_abTickerBusy, 0, sizeof(g_abTickerBusy));
    const int events[] = {8, 9, 12, 13, 15, 18, 19, 20, 21, 22, 23};
    float expectX = 800.0f;
    for (int i = 0; i < TICKER_SLOTS; ++i) {
        SCOPED_TRACE(i);
        g_MatchSinks.pfnShowMatchMessage(events[i], 2, 13);
        ASSERT_EQ(g_abTickerBusy[i], 1);
        EXPECT_FLOAT_EQ(g_afTickerX[i], expectX);
        expectX = g_afTickerX[i] + GetSpriteWidth(ITEM_TICKER_FIRST + i) + 10.0f;
    }
    // The eleventh: slot 0 again, behind the others (its own old place does not count).
    g_MatchSinks.pfnShowMatchMessage(events[10], 2, 13);
    EXPECT_EQ(Text(ITEM_TICKER_FIRST), Formatted(484, Formatted(463, 3, Name(2).c_str()).c_str()));
    EXPECT_FLOAT_EQ(g_afTickerX[0], expectX);

    // Scrolling: 60 pixels a second on the match's frame time, along y 583.
    std::memset(g_abTickerBusy, 0, sizeof(g_abTickerBusy));
    ClearMessageFlags();
    g_MatchSinks.pfnShowMatchMessage(EVENT_SHOT, 9, 0);
    const float w = (float)GetSpriteWidth(ITEM_TICKER_FIRST);
    ASSERT_GT(w, 20.0f);
    g_fMatchFrameTime = 0.5f;
    ScrollMessages();
    EXPECT_FLOAT_EQ(g_afTickerX[0], 770.0f);
    float x = 0, y = 0;
    GetSpritePos(ITEM_TICKER_FIRST, &x, &y);
    EXPECT_FLOAT_EQ(x, 770.0f);
    EXPECT_FLOAT_EQ(y, 583.0f);
    // Still busy while any of it shows; freed on the first frame after it has gone.
    g_afTickerX[0] = -w + 1.0f;
    ScrollMessages();
    EXPECT_EQ(g_abTickerBusy[0], 1);
    EXPECT_FLOAT_EQ(g_afTickerX[0], -w - 29.0f);
    ScrollMessages();
    EXPECT_EQ(g_abTickerBusy[0], 0);
}

// The match frame scrolls the ticker: the kick-off's message moves left as the frames run.
TEST_F(MatchTexts, MatchFramesScrollTheTicker)
{
    std::memset(g_abTickerBusy, 0, sizeof(g_abTickerBusy));
    ClearMessageFlags();
    g_MatchSinks.pfnShowMatchMessage(EVENT_KICK_OFF, 0, 0);
    for (int f = 0; f < 10; ++f)
        Frame(0.1f);
    EXPECT_NEAR(g_afTickerX[0], 740.0f, 0.01f);
}

}  // namespace
