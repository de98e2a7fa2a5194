// Orders given as a person gives them: on the OpenGL device with the shipped level, the overhead
// camera over the kick-off, a real click on a team-A player found through the camera, a real
// click on the pitch for his run, the destination marker standing where the click was, and
// Space ending the turn so that he runs there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "Game/frontend/squad_rules.h"
#include "Game/game_screens.h"
#include "Game/match/match_camera.h"
#include "Game/match/match_input.h"
#include "Game/match/match_markers.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/squads.h"
#include "tests/support/driver.h"
#include "tests/support/level.h"

namespace {

class MatchInputE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        DriverOptions opts;
        opts.nullDevice = false;
        opts.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(m_Driver.Start(opts));
        ResetMatchSinks();
        g_bNetworkGame = 0;
        g_bIsHost = 0;
        g_iHumanPlayers = 2;   // both sides planned here: no computer opponent needed
        g_iGameMode = 0;
        g_bLoadOnStart = 0;
        g_bDebugFixedStep = 0;
        g_Options.m_bOverheadView = 1;
        CreateDefaultTeams();
        CopySquadToPitch(0, 0);
        CopySquadToPitch(1, 1);
        LoadMatchLevelLists();
    }
    void TearDown() override
    {
        g_Options.m_bOverheadView = 0;
        g_MatchScreenHooks = MatchScreenHooks{};
        ResetMatchSinks();
        g_bScene3D = 0;
        FreeAllModelInstances();
        FreeAllMorphFrames();
        ReleaseScene3D();
        FreeAllMeshes();
        m_Driver.Stop();
    }

    // A pitch point's pixel, away from the buttons down the right-hand side.
    static bool Pixel(const D3DXVECTOR3& p, int* x, int* y)
    {
        return WorldToScreen(p.x, 0.0f, p.z, x, y) && *x < 680 && *y > 100 && *y < 570;
    }

    GameDriver m_Driver;
};

TEST_F(MatchInputE2E, APlayerClickedAndSentOnARunThenTheTurnEndedWithSpace)
{
    SwitchScreen(SCREEN_MATCH);
    ASSERT_EQ(g_iScreen, SCREEN_MATCH);
    m_Driver.RunFrames(10, 1.0 / 30.0);
    ASSERT_EQ(g_iPhase, PHASE_A_PLANS);
    ASSERT_EQ(g_iSelectedPlayer, 9) << "the kick-off taker is selected";

    // A midfielder on screen, neither the kicker nor his mate.
    int player = -1, px = 0, py = 0;
    for (int p = 5; p <= 8 && player < 0; ++p)
        if (Pixel(PlayerPos(p), &px, &py))
            player = p;
    ASSERT_GE(player, 0) << "no midfielder in view of the overhead camera";
    m_Driver.MouseMove(px, py);
    m_Driver.RunFrame(1.0 / 30.0);
    EXPECT_TRUE(HandleMouseMove()) << "the hand cursor over a player who may be ordered";
    m_Driver.Click(px, py);
    m_Driver.RunFrame(1.0 / 30.0);
    ASSERT_EQ(g_iSelectedPlayer, player);
    const ModelInstance* sel = GetModelInstance(g_iSelectionMarkerModel);
    EXPECT_NEAR(sel->m_vPos.x, PlayerPos(player).x, 1e-3f);
    EXPECT_NEAR(sel->m_vPos.z, PlayerPos(player).z, 1e-3f);

    // His run: a real click on the pitch 8 m up field.
    const D3DXVECTOR3 from = PlayerPos(player);
    const D3DXVECTOR3 target(from.x + 8.0f, 0.0f, from.z + 3.0f);
    int tx = 0, ty = 0;
    ASSERT_TRUE(Pixel(target, &tx, &ty));
    m_Driver.Click(tx, ty);
    m_Driver.RunFrames(2, 1.0 / 30.0);
    const D3DXVECTOR3 dest = g_aPlayer[player].m_vDestination;
    EXPECT_NEAR(dest.x, target.x, 0.3f);
    EXPECT_NEAR(dest.z, target.z, 0.3f);
    EXPECT_EQ(g_iSelectedPlayer, player) << "overhead view: the selection stays";
    const ModelInstance* marker = GetModelInstance(g_aiDestMarkerModel[player % TEAM_SIZE]);
    EXPECT_TRUE(marker->m_bVisible);
    EXPECT_FLOAT_EQ(marker->m_vPos.x, dest.x);
    EXPECT_FLOAT_EQ(marker->m_vPos.z, dest.z);
    // The marker is seen where the click was.
    int mx = 0, my = 0;
    ASSERT_TRUE(WorldToScreen(marker->m_vPos.x, 0.0f, marker->m_vPos.z, &mx, &my));
    EXPECT_LE(std::abs(mx - tx), 1);
    EXPECT_LE(std::abs(my - ty), 1);
    EXPECT_TRUE(GetModelInstance(g_aiPathDotModel[player % TEAM_SIZE][0])->m_bVisible) << "his path shows";
    EXPECT_TRUE(m_Driver.SaveFramePng("match_input_e2e_1_run_ordered.png"));

    // Space ends team A's planning; he runs toward the marker and the markers go.
    m_Driver.Key(SDLK_SPACE);
    m_Driver.RunFrame(1.0 / 30.0);
    EXPECT_EQ(g_iPhase, PHASE_A_MOVES);
    EXPECT_FALSE(GetModelInstance(g_aiPathDotModel[player % TEAM_SIZE][0])->m_bVisible);
    int frames = 0;
    while (g_iPhase == PHASE_A_MOVES && frames < 600) {
        m_Driver.RunFrame(1.0 / 30.0);
        ++frames;
    }
    EXPECT_LT(frames, 600);
    EXPECT_EQ(g_iPhase, PHASE_B_PLANS);
    EXPECT_LT(PointDistanceXZ(PlayerPos(player), dest), PointDistanceXZ(from, dest) - 2.0f)
        << "he ran toward the click";
    EXPECT_TRUE(m_Driver.SaveFramePng("match_input_e2e_2_after_the_run.png"));
}

// The pointer at the right-hand edge scrolls the view every frame; when it goes on out of the
// window the scroll stops where it is, and however long a scroll runs the view never leaves the
// pitch's reach.
TEST_F(MatchInputE2E, TheEdgeScrollStopsWhenThePointerLeavesTheWindow)
{
    SwitchScreen(SCREEN_MATCH);
    ASSERT_EQ(g_iScreen, SCREEN_MATCH);
    m_Driver.RunFrames(10, 1.0 / 30.0);
    ASSERT_EQ(g_iPhase, PHASE_A_PLANS);
    m_Driver.MouseMove(799, 300);
    m_Driver.RunFrame(1.0 / 30.0);
    const D3DXVECTOR3 start = g_vLookAt;
    m_Driver.RunFrames(5, 1.0 / 30.0);
    EXPECT_GT(PointDistanceXZ(start, g_vLookAt), 1.0f) << "the view scrolls at the edge";

    m_Driver.PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    m_Driver.RunFrame(1.0 / 30.0);
    const D3DXVECTOR3 left = g_vLookAt;
    m_Driver.RunFrames(30, 1.0 / 30.0);
    EXPECT_EQ(g_vLookAt.x, left.x) << "no scroll once the pointer is out";
    EXPECT_EQ(g_vLookAt.z, left.z);

    // Back at the edge for a long while: the view stops at the pitch's reach.
    m_Driver.MouseMove(400, 2);
    m_Driver.RunFrames(300, 1.0 / 30.0);
    EXPECT_GE(g_vLookAt.z, PITCH_TOUCHLINE_LOW_Z - CAMERA_PITCH_MARGIN - 1e-3f);
    EXPECT_LE(g_vLookAt.z, PITCH_TOUCHLINE_HIGH_Z + CAMERA_PITCH_MARGIN + 1e-3f);
    EXPECT_GE(g_vLookAt.x, PITCH_GOAL_LINE_LOW_X - CAMERA_PITCH_MARGIN - 1e-3f);
    EXPECT_LE(g_vLookAt.x, PITCH_GOAL_LINE_HIGH_X + CAMERA_PITCH_MARGIN + 1e-3f);
    EXPECT_TRUE(m_Driver.SaveFramePng("match_input_e2e_3_scrolled_to_the_edge.png"));
}

// Two humans at one machine: Y and U step each side's kit round the list, never into the kit the
// other side wears.
TEST_F(MatchInputE2E, YAndUNeverPutBothTeamsInOneKit)
{
    ScanKitFiles();
    ASSERT_GE(g_iKitCount, 3);
    g_aiTeamKit[0] = 0;
    g_aiTeamKit[1] = 1;
    SwitchScreen(SCREEN_MATCH);
    ASSERT_EQ(g_iScreen, SCREEN_MATCH);
    m_Driver.RunFrames(5, 1.0 / 30.0);
    const SDL_Keycode keys[] = {SDLK_u, SDLK_y, SDLK_y, SDLK_u, SDLK_u, SDLK_y};
    for (int round = 0; round < 2 * g_iKitCount; ++round) {
        const SDL_Keycode key = keys[round % 6];
        const int team = key == SDLK_y ? 0 : 1;
        const int before = g_aiTeamKit[team];
        m_Driver.Key(key);
        m_Driver.RunFrame(1.0 / 30.0);
        EXPECT_NE(g_aiTeamKit[team], before) << "round " << round;
        EXPECT_NE(g_aiTeamKit[0], g_aiTeamKit[1]) << "round " << round;
    }
    EXPECT_TRUE(m_Driver.SaveFramePng("match_input_e2e_4_kits_changed.png"));
    g_aiTeamKit[0] = 0;
    g_aiTeamKit[1] = 1;
}

}  // namespace
