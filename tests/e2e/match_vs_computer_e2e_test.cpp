// A whole match against the computer, played as a person plays it on the OpenGL device: from the
// loading screen to full time with three-minute halves. Players are picked with real clicks found
// through the camera, a run is ordered, a pass is aimed with lob and swerve by dragging, shots are
// taken at goal, turns are ended with Space and once with the end-turn button, a substitute comes
// on through the substitution button and the bench panel, and the camera keys are pressed. The
// computer plans team B. Frames at the kick-off, in a movement phase and at full time are saved
// (match_cpu_e2e_*.png in the data folder) and checked for the markers, the ticker and the score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "Game/game_screens.h"
#include "Game/match/loading_screen.h"
#include "Game/match/match_camera.h"
#include "Game/match/match_hud.h"
#include "Game/match/match_input.h"
#include "Game/match/match_markers.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/turn_cycle.h"
#include "tests/support/driver.h"
#include "tests/support/match_test.h"

namespace {

constexpr double DT = 1.0 / 25.0;
constexpr double MOVE_DT = 1.0 / 10.0;   // the turns watched go by at ten frames a second
constexpr int TEXT_KICK_OFF_TICKER = 475;

struct Pixel {
    int x = 0, y = 0;
};

// Pixels of a box that are not the grass: the markers and the players stand out of the green.
size_t OffGrass(const std::vector<uint8_t>& rgba, Pixel c, int half)
{
    size_t n = 0;
    for (int y = c.y - half; y <= c.y + half; ++y)
        for (int x = c.x - half; x <= c.x + half; ++x) {
            if (x < 0 || y < 0 || x >= 800 || y >= 600)
                continue;
            const uint8_t* p = &rgba[(size_t(y) * 800 + x) * 4];
            if (!(p[1] > p[0] + 15 && p[1] > p[2] + 15))
                ++n;
        }
    return n;
}

bool SpriteShows(int item)
{
    const CSprite* s = GetItemSprite(item);
    return s && s->IsLoaded() && s->m_bVisible;
}

class MatchVsComputer : public ::testing::Test {
protected:
    void SetUp() override
    {
        DriverOptions opts;
        opts.nullDevice = false;
        opts.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(m_Driver.Start(opts));
        m_Debug.Start();
        // One match every run: the generator from a fixed seed instead of the start-up time.
        SeedRandom(9);
        PrepareTestFriendly();
        g_iHumanPlayers = 1;   // team B is the computer's
        // Our side passes and shoots well (as the squad editor can make it): enough curve for a
        // swerve from the drag.
        for (int k = 0; k < SQUAD_SIZE; ++k)
            for (int a = ATTR_PASS_SHORT; a <= ATTR_SHOT_LONG; ++a)
                g_aSquad[TEAM_A][k].m_afAttribute[a] = 85.0f;
        CopySquadToPitch(0, 0);
        g_iMinutesPerHalf = 3;
        g_Options.m_bOverheadView = 1;   // as a first start has it
        g_Options.m_iInfoPanelSize = 1;
        UseTestKits();
        FreeAllMeshes();
    }
    void TearDown() override
    {
        m_Debug.Check({"Unable to load", "not loaded", "Could not load", "Max Models", "does not fit its arguments"});
        ForgetTestKits();
        g_iMinutesPerHalf = MINUTES_PER_HALF_DEFAULT;
        FreeMatchScene();
        m_Driver.Stop();
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(m_Driver.RunFrame(DT));
    }
    // Team A may be given orders: its planning phase, no walk back, the end-turn button up.
    static bool TeamAPlans()
    {
        return g_iPhase == PHASE_A_PLANS && g_iMatchState != STATE_WALK_BACK && g_iMatchState != STATE_FULL_TIME &&
               !g_bGoalPause && PlansNow() && SpriteShows(ITEM_END_TURN_CAPTION);
    }
    // Frames until team A plans again or the match is over.
    void UntilTeamAPlans()
    {
        for (int f = 0; f < 3000 && !TeamAPlans() && g_iMatchState != STATE_FULL_TIME; ++f)
            ASSERT_TRUE(m_Driver.RunFrame(MOVE_DT));
    }
    // Frames until the camera has eased to its targets.
    void SettleCamera()
    {
        for (int f = 0; f < 100; ++f) {
            const D3DXVECTOR3 eye = g_vEye;
            ASSERT_TRUE(m_Driver.RunFrame(MOVE_DT));
            if (std::fabs(eye.x - g_vEye.x) + std::fabs(eye.y - g_vEye.y) + std::fabs(eye.z - g_vEye.z) < 1e-3f)
                return;
        }
    }

    // A pitch point as seen now, away from the buttons down the right, the texts at the top and
    // the info panel.
    static bool OnScreen(const D3DXVECTOR3& p, Pixel* px)
    {
        return WorldToScreen(p.x, 0.0f, p.z, &px->x, &px->y) && px->x > 10 && px->x < 690 && px->y > 70 &&
               px->y < 575 && !(px->x < 150 && px->y > 455);
    }
    void ClickAt(Pixel p)
    {
        m_Driver.MouseMove(p.x, p.y);
        ASSERT_TRUE(m_Driver.RunFrame(DT));
        m_Driver.Click(p.x, p.y);
        ASSERT_TRUE(m_Driver.RunFrame(DT));
    }
    // A click on a player, seen where he stands; false when he is off the screen.
    bool ClickPlayer(int player)
    {
        Pixel px;
        if (!OnScreen(PlayerPos(player), &px))
            return false;
        ClickAt(px);
        return true;
    }
    // A click on a heads-up item, in the middle of its bounds.
    void ClickItem(int item)
    {
        const CSprite* s = GetItemSprite(item);
        ASSERT_TRUE(s && s->IsLoaded() && s->m_bClickable) << "item " << item;
        ClickAt({int(s->m_rcBounds.left + s->m_rcBounds.right) / 2, int(s->m_rcBounds.top + s->m_rcBounds.bottom) / 2});
    }
    // The camera looks at the selected player (Enter) and eases there.
    void FocusSelected()
    {
        m_Driver.Key(SDLK_RETURN);
        SettleCamera();
    }

    // The arrow key that puts the eye behind team A's attack, then the keypad's full stop held
    // down to zoom out over the pitch.
    // Reversed: from in front of the attack, looking back at our goal.
    void LookFromOwnHalf(bool bReversed = false)
    {
        m_Driver.Key(SideAttacksLowX(TEAM_A) != bReversed ? SDLK_RIGHT : SDLK_LEFT);
        SettleCamera();
        for (int k = 0; k < 32; ++k)
            m_Driver.KeyDown(SDLK_KP_PERIOD, KMOD_NUM, k > 0);
        m_Driver.KeyUp(SDLK_KP_PERIOD, KMOD_NUM);
        Frames(1);
    }

    // The number key of a team-A player: G the goalkeeper, 2-9 the next eight, 0 and 1 the forwards.
    static SDL_Keycode KeyOf(int p)
    {
        return p == 0 ? SDLK_g : p == 9 ? SDLK_0 : p == 10 ? SDLK_1 : SDL_Keycode(SDLK_1 + p);
    }
    // The player picked by his key, and the camera brought over him.
    void SelectByKey(int p)
    {
        m_Driver.Key(KeyOf(p));
        Frames(1);
        LookFromOwnHalf();
    }
    // He is selected (a click on him when he is not) and sent to the pitch point with a click.
    bool SendTo(int p, const D3DXVECTOR3& to)
    {
        Pixel px;
        if (g_iSelectedPlayer != p && !ClickPlayer(p))
            return false;
        if (g_iSelectedPlayer != p || g_bAimMode || !OnScreen(to, &px))
            return false;
        ClickAt(px);
        return PointDistanceXZ(g_aPlayer[p].m_vDestination, to) < 0.5f;
    }

    static int TeamAOwner()
    {
        const int p = g_iBallOwner - 1;
        return (p >= 0 && p < TEAM_SIZE) ? p : -1;
    }
    static float GoalX() { return SideAttacksLowX(TEAM_A) ? 3.4f : 115.6f; }
    static float Toward() { return SideAttacksLowX(TEAM_A) ? -1.0f : 1.0f; }

    // The owner is clicked (selected), clicked again (aim mode), the mouse goes to the aim and
    // is pressed there, dragged by (dx, dy) and let go.
    bool AimedKick(int owner, const D3DXVECTOR3& aim, int dx, int dy)
    {
        if (g_iSelectedPlayer != owner && (!ClickPlayer(owner) || g_iSelectedPlayer != owner))
            return false;
        if (!g_bAimMode && (!ClickPlayer(owner) || !g_bAimMode))
            return false;
        Pixel a;
        if (!OnScreen(aim, &a))
            return false;
        m_Driver.MouseMove(a.x, a.y);
        m_Driver.RunFrame(DT);
        m_Driver.MouseButton(a.x, a.y, SDL_BUTTON_LEFT, true);
        m_Driver.RunFrame(DT);
        for (int k = 1; k <= 4; ++k) {
            m_Driver.MouseMove(a.x + dx * k / 4, a.y + dy * k / 4);
            m_Driver.RunFrame(DT);
        }
        m_Driver.MouseButton(a.x + dx, a.y + dy, SDL_BUTTON_LEFT, false);
        m_Driver.RunFrame(DT);
        return g_bKickOrdered != 0;
    }

    GameDriver m_Driver;
    DebugLineWatch m_Debug;
};

TEST_F(MatchVsComputer, APersonPlaysAMatchAgainstTheComputerFromTheLoadingScreenToFullTime)
{
    g_fLoadingTime = 0.0f;
    g_fLoadingCountdown = LOADING_COUNTDOWN;
    SwitchScreen(SCREEN_LOADING);
    ASSERT_EQ(g_iScreen, SCREEN_LOADING);
    for (int f = 0; f < 2000 && g_iScreen == SCREEN_LOADING; ++f)
        ASSERT_TRUE(m_Driver.RunFrame(DT));
    ASSERT_EQ(g_iScreen, SCREEN_MATCH);
    ASSERT_EQ(g_iHumanPlayers, 1);
    UntilTeamAPlans();
    ASSERT_TRUE(TeamAPlans());
    EXPECT_EQ(g_iSelectedPlayer, 9) << "the kick-off taker is selected";

    // ---- The camera keys -------------------------------------------------------------------
    auto eyeMoves = [&](SDL_Keycode key, const char* what) {
        const D3DXVECTOR3 eye = g_vEye, at = g_vLookAt;
        m_Driver.Key(key, KMOD_NUM);
        Frames(3);
        const float moved = std::fabs(eye.x - g_vEye.x) + std::fabs(eye.y - g_vEye.y) + std::fabs(eye.z - g_vEye.z) +
                            std::fabs(at.x - g_vLookAt.x) + std::fabs(at.y - g_vLookAt.y) + std::fabs(at.z - g_vLookAt.z);
        EXPECT_GT(moved, 0.01f) << what;
    };
    eyeMoves(SDLK_KP_8, "keypad 8 pans");
    eyeMoves(SDLK_KP_4, "keypad 4 pans");
    eyeMoves(SDLK_KP_7, "keypad 7 turns the eye");
    eyeMoves(SDLK_KP_9, "keypad 9 turns the eye back");
    eyeMoves(SDLK_KP_PERIOD, "keypad . zooms out");
    eyeMoves(SDLK_KP_0, "keypad 0 zooms in");
    eyeMoves(SDLK_KP_PLUS, "keypad + raises the eye");
    eyeMoves(SDLK_KP_MULTIPLY, "keypad * turns the look");
    eyeMoves(SDLK_UP, "the arrows go round the selected player");
    m_Driver.Key(SDLK_5);
    Frames(2);
    EXPECT_EQ(g_iSelectedPlayer, 4) << "number 5 picks the fifth player";
    SettleCamera();
    m_Driver.Key(SDLK_BACKSPACE);   // to the ball
    SettleCamera();
    EXPECT_LT(std::fabs(g_vLookAt.x - BallPos().x) + std::fabs(g_vLookAt.z - BallPos().z), 0.01f)
        << "Backspace looks at the ball";
    // S: the view behind the play, the eye at once above and behind the look-at point; S again
    // back to the overhead view.
    m_Driver.Key(SDLK_s);
    Frames(1);
    EXPECT_EQ(g_Options.m_bOverheadView, 0);
    m_Driver.Key(SDLK_s);
    Frames(1);
    ASSERT_EQ(g_Options.m_bOverheadView, 1);
    m_Driver.Key(SDLK_0);   // the kick-off taker again
    Frames(1);
    ASSERT_EQ(g_iSelectedPlayer, 9);
    // The view for the match: from behind team A's attack, zoomed out; Enter keeps it.
    LookFromOwnHalf();
    FocusSelected();
    EXPECT_LT(std::fabs(g_vLookAt.x - PlayerPos(9).x) + std::fabs(g_vLookAt.z - PlayerPos(9).z), 0.01f)
        << "Enter looks at the selected player";

    // ---- Kick-off: a midfielder picked with a click and sent on a run ------------------------
    int mid = -1;
    for (int p = 5; p <= 8 && mid < 0; ++p) {
        Pixel px;
        if (OnScreen(PlayerPos(p), &px))
            mid = p;
    }
    ASSERT_GE(mid, 0) << "no midfielder in view";
    ASSERT_TRUE(ClickPlayer(mid));
    ASSERT_EQ(g_iSelectedPlayer, mid);
    const D3DXVECTOR3 from = PlayerPos(mid);
    const D3DXVECTOR3 runTo(from.x + 8.0f * Toward(), 0.0f, from.z + 3.0f);
    Pixel runPx;
    ASSERT_TRUE(OnScreen(runTo, &runPx));
    ClickAt(runPx);
    Frames(2);
    EXPECT_NEAR(g_aPlayer[mid].m_vDestination.x, runTo.x, 0.3f);
    EXPECT_NEAR(g_aPlayer[mid].m_vDestination.z, runTo.z, 0.3f);
    m_Driver.MouseMove(700, 300);   // the cursor off the pitch for the picture
    Frames(2);
    {
        const std::vector<uint8_t> kickOff = SaveCheckedFrame(m_Driver, "match_cpu_e2e_1_kick_off.png");
        Pixel sel, dest;
        ASSERT_TRUE(WorldToScreen(PlayerPos(mid).x, 0.0f, PlayerPos(mid).z, &sel.x, &sel.y));
        ASSERT_TRUE(WorldToScreen(runTo.x, 0.0f, runTo.z, &dest.x, &dest.y));
        EXPECT_GT(OffGrass(kickOff, sel, 6), 20u) << "the selection marker under the midfielder";
        EXPECT_GT(OffGrass(kickOff, dest, 5), 20u) << "the destination marker where the click was";
        EXPECT_STREQ(GetItemSprite(ITEM_TEAM_A_SCORE)->m_szText, "0");
    }

    // Space ends the turn; in the movement the ticker reports the kick-off.
    m_Driver.Key(SDLK_SPACE);
    Frames(1);
    ASSERT_EQ(g_iPhase, PHASE_A_MOVES);
    Frames(12);
    ASSERT_EQ(g_iPhase, PHASE_A_MOVES);
    {
        const std::vector<uint8_t> moving = SaveCheckedFrame(m_Driver, "match_cpu_e2e_2_movement.png");
        // The selection marker goes with the midfielder as he runs.
        Pixel sel;
        ASSERT_TRUE(WorldToScreen(PlayerPos(g_iSelectedPlayer).x, 0.0f, PlayerPos(g_iSelectedPlayer).z, &sel.x, &sel.y));
        EXPECT_GT(OffGrass(moving, sel, 6), 20u) << "the selection marker under the running player";
        int shown = -1;
        for (int i = 0; i < TICKER_SLOTS; ++i)
            if (g_abTickerBusy[i] &&
                std::strcmp(GetItemSprite(ITEM_TICKER_FIRST + i)->m_szText, GetText(TEXT_KICK_OFF_TICKER)) == 0)
                shown = i;
        ASSERT_GE(shown, 0) << "the kick-off on the ticker";
        // The message scrolls in from the right: its first letters are on the screen.
        const int tx = (int)g_afTickerX[shown];
        ASSERT_LT(tx, 790);
        EXPECT_GT(BrightPixels(moving, 800, tx, 583, std::min(tx + 60, 800), 600, 215), 10u) << "the ticker's text";
    }

    // The computer plans team B: its orders change team B's destinations.
    for (int f = 0; f < 200 && g_iPhase != PHASE_B_PLANS; ++f)
        ASSERT_TRUE(m_Driver.RunFrame(DT));
    ASSERT_EQ(g_iPhase, PHASE_B_PLANS);
    D3DXVECTOR3 before[TEAM_SIZE];
    for (int i = 0; i < TEAM_SIZE; ++i)
        before[i] = g_aPlayer[TEAM_SIZE + i].m_vDestination;
    m_Driver.Key(SDLK_SPACE);   // does nothing while the computer plans
    for (int f = 0; f < 100 && g_iPhase == PHASE_B_PLANS; ++f)
        ASSERT_TRUE(m_Driver.RunFrame(DT));
    ASSERT_EQ(g_iPhase, PHASE_B_MOVES);
    int changed = 0;
    for (int i = 0; i < TEAM_SIZE; ++i)
        if (PointDistanceXZ(before[i], g_aPlayer[TEAM_SIZE + i].m_vDestination) > 0.1f)
            ++changed;
    EXPECT_GE(changed, 3) << "the computer sent team B's players";

    // ---- The rest of the match: a pass, the end-turn button, a substitution, shots ----------
    bool passed = false, buttonUsed = false, substituted = false, goalSeen = false;
    int shots = 0, turns = 0, half = g_iHalf;
    while (g_iMatchState != STATE_FULL_TIME && turns < 200) {
        UntilTeamAPlans();
        if (g_iMatchState == STATE_FULL_TIME)
            break;
        ++turns;
        if (!goalSeen && g_aiScore[TEAM_A] + g_aiScore[TEAM_B] > 0) {
            // The first goal of the match, either side's: the score line says it at once.
            goalSeen = true;
            const std::vector<uint8_t> goal = SaveCheckedFrame(m_Driver, "match_cpu_e2e_goal.png");
            EXPECT_EQ(std::string(GetItemSprite(ITEM_TEAM_A_SCORE)->m_szText), std::to_string(g_aiScore[TEAM_A]));
            EXPECT_EQ(std::string(GetItemSprite(ITEM_TEAM_B_SCORE)->m_szText), std::to_string(g_aiScore[TEAM_B]));
            EXPECT_GT(BrightPixels(goal, 800, 200, 8, 600, 36, 215), 40u) << "the score line";
        }
        if (g_iHalf != half) {   // the ends changed: the view from behind the attack again
            half = g_iHalf;
            LookFromOwnHalf();
        }
        if (!substituted && SpriteShows(ITEM_SUB_BUTTON_CAPTION)) {   // a stoppage
            // An outfield player in view, not the ball's owner, off for the first substitute on
            // the bench.
            bool picked = false;
            for (int p = 1; p < TEAM_SIZE && !picked; ++p)
                picked = p != TeamAOwner() && ClickPlayer(p) && g_iSelectedPlayer == p;
            ASSERT_TRUE(picked);
            const int off = g_iSelectedPlayer;
            const int slotBefore = g_aPlayer[off].m_iSquadSlot;
            ClickItem(ITEM_SUB_BUTTON_CAPTION);
            ASSERT_TRUE(InSubstitutionMode());
            Frames(2);
            ClickItem(ITEM_BENCH_NEXT_SLOT);
            ClickItem(ITEM_BENCH_SUBSTITUTE);
            EXPECT_FALSE(InSubstitutionMode());
            EXPECT_NE(g_aPlayer[off].m_iSquadSlot, slotBefore) << "the substitute came on";
            substituted = true;
        }
        if (TeamAOwner() < 0 && g_iBallOwner == 0) {
            // A loose ball (or ours to restart): the nearest of ours runs to it.
            float d = 0.0f;
            int chaser = -1;
            FindNearestPlayerIn(BallPos(), &d, &chaser, 0, TEAM_SIZE);
            Pixel px;
            if (chaser >= 0 && !OnScreen(PlayerPos(chaser), &px))
                SelectByKey(chaser);
            if (chaser >= 0)
                SendTo(chaser, D3DXVECTOR3(BallPos().x, 0.0f, BallPos().z));
        }
        const int owner = TeamAOwner();
        if (owner >= 0 && !g_bKickOffPending) {
            Pixel px;
            if (!OnScreen(PlayerPos(owner), &px))
                SelectByKey(owner);
            const D3DXVECTOR3 pos = PlayerPos(owner);
            const D3DXVECTOR3 goal(GoalX(), 0.0f, PITCH_CENTRE_Z);
            if (!passed) {
                // A defender 8 to 30 m away, with lob (drag up) and swerve (drag sideways).
                int mate = -1;
                for (int p = 1; p < TEAM_SIZE && mate < 0; ++p) {
                    const float d = PointDistanceXZ(PlayerPos(p), pos);
                    if (p != owner && d > 8.0f && d < 30.0f && OnScreen(PlayerPos(p), &px))
                        mate = p;
                }
                if (mate >= 0 && AimedKick(owner, PlayerPos(mate), 30, -40)) {
                    EXPECT_GT(g_Ball.m_vCurve.y, 0.0f) << "lob from the upward drag";
                    EXPECT_GT(std::fabs(g_Ball.m_vCurve.x) + std::fabs(g_Ball.m_vCurve.z), 0.0f)
                        << "swerve from the sideways drag";
                    EXPECT_EQ(g_aPlayer[owner].m_iPendingAction, ANIM_PASS);
                    passed = true;
                }
            } else if (g_iMatchState != STATE_OPEN_PLAY) {
                // A restart is taken with a pass to the team-mate furthest up the pitch.
                int mate = -1;
                float best = -1e9f;
                for (int p = 1; p < TEAM_SIZE; ++p) {
                    const float d = PointDistanceXZ(PlayerPos(p), pos);
                    const float ahead = (PlayerPos(p).x - pos.x) * Toward();
                    if (p != owner && d > 6.0f && d < 35.0f && ahead > best && OnScreen(PlayerPos(p), &px)) {
                        best = ahead;
                        mate = p;
                    }
                }
                if (mate >= 0)
                    AimedKick(owner, PlayerPos(mate), 0, -20);
            } else if (g_aiScore[TEAM_A] == 0 && PointDistanceXZ(pos, goal) < 30.0f) {
                if (AimedKick(owner, goal, 0, 0)) {
                    EXPECT_EQ(g_aPlayer[owner].m_iPendingAction, ANIM_SHOOT);
                    ++shots;
                }
            } else if (g_aiScore[TEAM_A] == 0) {
                // He runs with the ball toward goal.
                SendTo(owner, D3DXVECTOR3(pos.x + 7.0f * Toward(), 0.0f, pos.z + (PITCH_CENTRE_Z - pos.z) * 0.3f));
            }
            if (g_bAimMode)
                ClickItem(ITEM_PASS_BUTTON_CAPTION);   // an unfinished aim is dropped
            ASSERT_FALSE(g_bAimMode);
        }
        if (!TeamAPlans())
            continue;
        if (!buttonUsed && passed) {
            ClickItem(ITEM_END_TURN_CAPTION);
            buttonUsed = true;
        } else {
            m_Driver.Key(SDLK_SPACE);
        }
        Frames(1);
        EXPECT_NE(g_iPhase, PHASE_A_PLANS) << "the turn ended";
    }
    ASSERT_EQ(g_iMatchState, STATE_FULL_TIME);
    EXPECT_TRUE(passed);
    EXPECT_TRUE(buttonUsed);
    EXPECT_TRUE(substituted) << "no stoppage in team A's planning for the substitution";
    std::printf("turns %d, our shots %d, full time %d-%d\n", turns, shots, g_aiScore[TEAM_A], g_aiScore[TEAM_B]);
    Frames(10);
    const std::vector<uint8_t> fullTime = SaveCheckedFrame(m_Driver, "match_cpu_e2e_3_full_time.png");
    EXPECT_EQ(g_iHalf, 3);
    // The score line shows the goals as they stand.
    EXPECT_EQ(std::string(GetItemSprite(ITEM_TEAM_A_SCORE)->m_szText), std::to_string(g_aiScore[TEAM_A]));
    EXPECT_EQ(std::string(GetItemSprite(ITEM_TEAM_B_SCORE)->m_szText), std::to_string(g_aiScore[TEAM_B]));
    EXPECT_GT(BrightPixels(fullTime, 800, 200, 8, 600, 36, 215), 40u) << "the score line";
    EXPECT_TRUE(SpriteShows(ITEM_BANNER)) << "the full-time banner";
    EXPECT_NE(GetItemSprite(ITEM_BANNER)->m_szText[0], 0);
}

}  // namespace
