// The match as a player first sees it, on the OpenGL device: the level loaded the way the loading
// screen loads it, screen 12 built by the game's own screen table, frames run on the test's clock,
// orders given to team A and the turn ended, and a few turns played. Frames are saved as PNG
// pictures (match_e2e_*.png in the data folder) for a person to look at; the test checks what a
// picture can be checked for without a person: the heads-up items, a busy frame with the pitch in
// it, and the match moving through its phases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/support/level.h"
#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/format.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "Game/game_screens.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/turn_cycle.h"
#include "platform/win/debug.h"
#include "tests/support/driver.h"
#include "tests/support/match_test.h"

namespace {

struct FrameStats {
    size_t colours = 0;
    double greenShare = 0;   // pixels clearly green
    double clearShare = 0;   // pixels exactly the clear colour (nothing drawn there)
};

FrameStats Analyse(const std::vector<uint8_t>& rgba)
{
    std::set<uint32_t> colours;
    size_t green = 0, clear = 0;
    const uint32_t c = g_dwClearColour;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        uint8_t r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        colours.insert((uint32_t(r) << 16) | (uint32_t(g) << 8) | b);
        if (g > r + 20 && g > b + 20) ++green;
        if (r == ((c >> 16) & 0xFF) && g == ((c >> 8) & 0xFF) && b == (c & 0xFF)) ++clear;
    }
    const double pixels = double(rgba.size() / 4);
    return {colours.size(), green / pixels, clear / pixels};
}

class MatchView : public ::testing::Test {
protected:
    void SetUp() override
    {
        DriverOptions opts;
        opts.nullDevice = false;
        opts.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(m_Driver.Start(opts));
        m_Debug.Start();
        PrepareTestFriendly();   // both sides planned here, so no computer opponent is needed
        LoadMatchLevelLists();
    }
    void TearDown() override
    {
        // Nothing of the match failed to load, ran out of models, or had a text that did not
        // fit its arguments.
        m_Debug.Check({"Unable to load", "not loaded", "Max Models", "does not fit its arguments"});
        FreeMatchScene();
        m_Driver.Stop();
    }

    // Saves the current frame and checks that it shows a scene, not a cleared screen.
    FrameStats Shot(const char* name)
    {
        std::vector<uint8_t> rgba = SaveCheckedFrame(m_Driver, name);
        m_Last = rgba;
        m_uWidth = 800;
        FrameStats s = Analyse(rgba);
        EXPECT_GT(s.colours, 200u) << name;
        EXPECT_GT(s.greenShare, 0.25) << name;
        EXPECT_LT(s.clearShare, 0.5) << name << ": most of the frame is the clear colour";
        return s;
    }

    // Runs frames until the phase changes (at most `limit` frames); the frames it took.
    int RunUntilPhaseLeaves(int phase, int limit)
    {
        int frames = 0;
        while (g_iPhase == phase && frames < limit) {
            EXPECT_TRUE(m_Driver.RunFrame(1.0 / 30.0));
            ++frames;
        }
        return frames;
    }

    CSprite* Sprite(int i) { return g_App.m_apSprites[i]; }

    GameDriver m_Driver;
    DebugLineWatch m_Debug;
    std::vector<uint8_t> m_Last;
    unsigned m_uWidth = 0;
};

TEST_F(MatchView, KickOffOrdersMovementAndSeveralTurnsAsAPlayerSeesThem)
{
    ASSERT_GT(g_nMeshCount, 40) << "the level lists did not load";
    ASSERT_GE(FindMeshByName("xdata\\player.x"), 0);
    ASSERT_GE(FindMeshByName("textures\\slogo.tga"), 0);

    SwitchScreen(SCREEN_MATCH);
    ASSERT_EQ(g_iScreen, SCREEN_MATCH);
    ASSERT_EQ(g_iPhase, PHASE_A_PLANS);
    ASSERT_EQ(g_iMatchState, STATE_OPEN_PLAY);
    m_Driver.RunFrames(10, 1.0 / 30.0);

    // The scene: the 22 players, each with his number marker, and the ball.
    int players = 0, numbers = 0;
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        ModelInstance* m = GetModelInstance(g_aPlayer[i].m_iModel);
        if (m && m->m_bInUse && m->m_bVisible) ++players;
        ModelInstance* n = GetModelInstance(g_aPlayer[i].m_iNumberModel);
        if (n && n->m_bInUse && n->m_bVisible) ++numbers;
    }
    EXPECT_EQ(players, 22);
    EXPECT_EQ(numbers, 20) << "every outfield player shows his number; the goalkeepers do not";
    ModelInstance* ball = GetModelInstance(g_Ball.m_iModel);
    ASSERT_TRUE(ball && ball->m_bInUse);
    EXPECT_EQ(ball->m_bVisible, 1);
    EXPECT_GT(g_App.m_iObjectsDrawn, 20);
    EXPECT_NE(g_ahVertexShaders[3], 0) << "the players' morph shader exists on the GL device";

    // The heads-up items are loaded, shown and say what they should.
    // GetText fills one buffer, so each text the table needs is copied out first.
    struct Item { int sprite; const char* text; };
    char phaseLine[100], endTurn[100], options[100];
    FormatText(phaseLine, sizeof(phaseLine), GetText(436), g_aszTeamName[0]);
    std::snprintf(endTurn, sizeof(endTurn), "%s", GetText(444));
    std::snprintf(options, sizeof(options), "%s", GetText(410));
    const Item shown[] = {
        {ITEM_TEAM_A_NAME, g_aszTeamName[0]}, {ITEM_TEAM_B_NAME, g_aszTeamName[1]},
        {ITEM_TEAM_A_SCORE, "0"},             {ITEM_TEAM_B_SCORE, "0"},
        {ITEM_CLOCK, nullptr},                {ITEM_PHASE_LINE, phaseLine},
        {ITEM_PLAYER_LINE, nullptr},          {ITEM_END_TURN_CAPTION, endTurn},
        {ITEM_OPTIONS_CAPTION, options}, {ITEM_LOGO, nullptr},
        {ITEM_END_TURN_PICTURE, nullptr},     {ITEM_OPTIONS_PICTURE, nullptr},
    };
    for (const Item& it : shown) {
        SCOPED_TRACE("sprite " + std::to_string(it.sprite));
        CSprite* s = Sprite(it.sprite);
        ASSERT_TRUE(s && s->IsLoaded());
        EXPECT_EQ(s->m_bVisible, 1);
        if (it.text) {
            EXPECT_STREQ(s->m_szText, it.text);
        }
    }
    // The pictures have their textures (a missing file leaves a sprite without one).
    for (int pic : {ITEM_END_TURN_PICTURE, ITEM_PASS_PICTURE, ITEM_OPTIONS_PICTURE}) {
        SCOPED_TRACE("picture " + std::to_string(pic));
        EXPECT_NE(Sprite(pic)->m_pTexture, nullptr);
    }
    // The logo draws the level's own loaded picture.
    EXPECT_TRUE(Sprite(ITEM_LOGO)->m_bFromMemory);
    EXPECT_NE(Sprite(ITEM_LOGO)->m_pMeshEntry, nullptr);
    EXPECT_GT(std::strlen(Sprite(ITEM_PLAYER_LINE)->m_szText), 3u) << "the selected player's line is filled";
    for (int hidden : {ITEM_CHAT_LINE, ITEM_CHAT_PROMPT, ITEM_CHAT_ENTRY, ITEM_PEER_LEFT,
                       ITEM_SUB_BUTTON_PICTURE, ITEM_SUB_BUTTON_CAPTION})
        EXPECT_EQ(Sprite(hidden)->m_bVisible, 0) << hidden;

    Shot("match_e2e_1_kickoff.png");
    // The score line and the end-turn caption are drawn over the scene (white glyphs).
    EXPECT_GT(BrightPixels(m_Last, m_uWidth, 200, 8, 600, 36), 40u) << "score line not drawn";
    EXPECT_GT(BrightPixels(m_Last, m_uWidth, 690, 560, 800, 590), 20u) << "end-turn caption not drawn";

    // Team A plans: its outfield players move up (the kick-off itself is the kicker's, so no
    // kick can be ordered for him while it is pending).
    int accepted = 0;
    D3DXVECTOR3 before[9];
    for (int p = 1; p <= 8; ++p) {
        const D3DXVECTOR3 at = GetModelInstance(g_aPlayer[p].m_iModel)->m_vPos;
        before[p] = at;
        if (OrderMove(p, at.x + 6.0f, at.z + (p % 2 ? 3.0f : -3.0f))) ++accepted;
    }
    EXPECT_GE(accepted, 6);
    EXPECT_FALSE(OrderMove(9, 50.0f, 42.0f)) << "the kick-off taker stays on the spot";
    m_Driver.RunFrames(3, 1.0 / 30.0);
    Shot("match_e2e_2_orders.png");

    EndTurn();
    EXPECT_EQ(g_iPhase, PHASE_A_MOVES);
    m_Driver.RunFrames(15, 1.0 / 30.0);
    if (g_iPhase == PHASE_A_MOVES) {
        char movesLine[100];
        FormatText(movesLine, sizeof(movesLine), GetText(437), g_aszTeamName[0]);
        EXPECT_STREQ(Sprite(ITEM_PHASE_LINE)->m_szText, movesLine);
    }
    Shot("match_e2e_3_movement.png");
    const int framesMoving = RunUntilPhaseLeaves(PHASE_A_MOVES, 600);
    EXPECT_LT(framesMoving, 600) << "team A's movement phase never ended";
    EXPECT_EQ(g_iPhase, PHASE_B_PLANS);
    int moved = 0;
    for (int p = 1; p <= 8; ++p) {
        const D3DXVECTOR3 now = GetModelInstance(g_aPlayer[p].m_iModel)->m_vPos;
        if (std::fabs(now.x - before[p].x) > 1.0f) ++moved;
    }
    EXPECT_GE(moved, 6) << "team A's players ran toward their orders";

    // A few whole turns: each side ends its planning, each movement phase runs out. In team A's
    // next planning phase the kick-off taker passes back toward his own half.
    std::set<int> phasesSeen;
    const std::string clockBefore = Sprite(ITEM_CLOCK)->m_szText;
    const D3DXVECTOR3 ballAtKickOff = GetModelInstance(g_Ball.m_iModel)->m_vPos;
    bool passOrdered = false;
    for (int turn = 0; turn < 3; ++turn) {
        for (int side = 0; side < 2; ++side) {
            const int plans = g_iPhase;
            if (plans != PHASE_A_PLANS && plans != PHASE_B_PLANS) break;
            phasesSeen.insert(plans);
            m_Driver.RunFrames(2, 1.0 / 30.0);
            const bool passNow = !passOrdered && plans == PHASE_A_PLANS && g_iBallOwner >= 1 && g_iBallOwner <= TEAM_SIZE;
            if (passNow) {
                passOrdered = OrderKick(g_iBallOwner - 1, 51.0f, 44.0f, 0.0f, 0.0f, 0.0f);
                EXPECT_TRUE(passOrdered) << "the ball owner takes a pass order once the kick-off is taken";
                m_Driver.RunFrames(2, 1.0 / 30.0);
                Shot("match_e2e_4_pass_planned.png");
            }
            EndTurn();
            phasesSeen.insert(g_iPhase);
            const int moving = g_iPhase;
            if (passNow) {
                m_Driver.RunFrames(12, 1.0 / 30.0);
                Shot("match_e2e_5_pass_moving.png");
            }
            EXPECT_LT(RunUntilPhaseLeaves(moving, 600), 600) << "phase " << moving << " never ended";
        }
    }
    EXPECT_EQ(phasesSeen.size(), 4u) << "all four phases of a turn were seen";
    EXPECT_TRUE(g_iMatchState == STATE_OPEN_PLAY || g_iMatchState == STATE_THROW_IN ||
                g_iMatchState == STATE_GOAL_KICK || g_iMatchState == STATE_CORNER ||
                g_iMatchState == STATE_OFFSIDE || g_iMatchState == STATE_FOUL ||
                g_iMatchState == STATE_GOAL || g_iMatchState == STATE_WALK_BACK);
    EXPECT_TRUE(passOrdered);
    EXPECT_NE(clockBefore, Sprite(ITEM_CLOCK)->m_szText) << "whole turns move the match clock on";
    const D3DXVECTOR3 ballNow = GetModelInstance(g_Ball.m_iModel)->m_vPos;
    EXPECT_GT(std::fabs(ballNow.x - ballAtKickOff.x) + std::fabs(ballNow.z - ballAtKickOff.z), 2.0f)
        << "the pass moved the ball";
    m_Driver.RunFrames(3, 1.0 / 30.0);
    Shot("match_e2e_6_later.png");
    EXPECT_EQ(g_iScreen, SCREEN_MATCH);
}

// The overhead camera option: the same kick-off seen from above the centre spot.
TEST_F(MatchView, OverheadKickOffView)
{
    g_Options.m_bOverheadView = 1;
    SwitchScreen(SCREEN_MATCH);
    ASSERT_EQ(g_iScreen, SCREEN_MATCH);
    m_Driver.RunFrames(10, 1.0 / 30.0);
    FrameStats s = Shot("match_e2e_7_overhead.png");
    EXPECT_GT(s.greenShare, 0.4);
    EXPECT_GT(g_App.m_iObjectsDrawn, 40) << "from above most of the players are in view";

    // Team A's midfield runs toward the halfway line; mid-run the runners use the run animation.
    for (int p = 5; p <= 8; ++p) {
        const D3DXVECTOR3 at = GetModelInstance(g_aPlayer[p].m_iModel)->m_vPos;
        OrderMove(p, at.x + 10.0f, at.z);
    }
    EndTurn();
    ASSERT_EQ(g_iPhase, PHASE_A_MOVES);
    m_Driver.RunFrames(12, 1.0 / 30.0);
    int running = 0;
    for (int p = 5; p <= 8; ++p)
        if (GetModelInstance(g_aPlayer[p].m_iModel)->m_iMorphSlot == ANIM_RUN) ++running;
    EXPECT_GE(running, 3);
    Shot("match_e2e_8_overhead_running.png");
}

}  // namespace

namespace {

// Leaving the match (as Esc does, for the main menu) frees its scene and heads-up items; a second
// match built afterwards gets the same model numbers (saved games rely on them) and looks the same.
TEST_F(MatchView, LeavingAndStartingAgainGivesTheSameScene)
{
    SwitchScreen(SCREEN_MATCH);
    m_Driver.RunFrames(5, 1.0 / 30.0);
    const int firstPlayerModel = g_aPlayer[0].m_iModel;
    const int ballModel = g_Ball.m_iModel;
    const FrameStats first = Shot("match_e2e_9_first_match.png");

    SwitchScreen(SCREEN_MAINMENU);
    m_Driver.RunFrames(3, 1.0 / 30.0);
    EXPECT_NE(g_pfnUpdateHandler, &OnMatchScreenFrame);
    EXPECT_EQ(g_bScene3D, 0);
    int live = 0;
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i)
        if (GetModelInstance(i)->m_bInUse) ++live;
    EXPECT_EQ(live, 0) << "the match's models are freed with the screen";
    for (int item : {ITEM_TEAM_A_NAME, ITEM_CLOCK, ITEM_LOGO, ITEM_END_TURN_PICTURE})
        EXPECT_FALSE(Sprite(item) && Sprite(item)->IsLoaded()) << item;

    CreateDefaultTeams();
    CopySquadToPitch(0, 0);
    CopySquadToPitch(1, 1);
    SwitchScreen(SCREEN_MATCH);
    ASSERT_EQ(g_iScreen, SCREEN_MATCH);
    m_Driver.RunFrames(5, 1.0 / 30.0);
    EXPECT_EQ(g_aPlayer[0].m_iModel, firstPlayerModel);
    EXPECT_EQ(g_Ball.m_iModel, ballModel);
    EXPECT_EQ(g_iPhase, PHASE_A_PLANS);
    const FrameStats again = Shot("match_e2e_10_second_match.png");
    EXPECT_GT(again.colours, first.colours / 2);
    EXPECT_NE(g_ahVertexShaders[3], 0);
}

}  // namespace
