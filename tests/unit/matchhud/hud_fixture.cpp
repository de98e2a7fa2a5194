/*
 * Starts the real application through the driver for each test and puts the shared match globals
 * in a known state, then resets them and stops the driver; BuildMatch and Frame rely on that
 * start.
 */
#include "tests/unit/matchhud/hud_fixture.h"

#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "Game/game_screens.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/squads.h"
#include "tests/support/level.h"
#include "tests/support/match_test.h"

void HudTest::SetUp()
{
    DriverOptions o;
    o.registerScreens = RegisterGameScreens;
    ASSERT_TRUE(m_Driver.Start(o));
    PrepareTestFriendly();
    g_bNetSessionOpen = 0;
    g_iLeagueRound = 0;
    g_Options.m_iInfoPanelSize = 3;
    g_Options.m_bShowType31 = 1;
    g_iKitCount = 0;
    g_aiTeamKit[0] = 0;
    g_aiTeamKit[1] = 1;
}

// These globals outlive the fixture object, so network flags or hooks set by one test would
// otherwise reach the next.
void HudTest::TearDown()
{
    g_bNetworkGame = 0;
    g_bNetSessionOpen = 0;
    g_bIsHost = 0;
    g_bSharedRandom = 0;
    g_iGameMode = 0;
    g_iKitCount = 0;
    g_MatchScreenHooks = MatchScreenHooks{};
    ResetMatchSinks();
    m_Driver.Stop();
}

// List kits before calling this, since entering the match puts them on.
void HudTest::BuildMatch()
{
    LoadMatchLevelLists();
    SwitchScreen(SCREEN_MATCH);
    ASSERT_EQ(g_iScreen, SCREEN_MATCH);
}

// The handler is looked up on each call, so after a screen switch the next frame runs the new
// screen's handler.
void HudTest::Frame(float dt)
{
    g_App.m_fFrameTime = dt;
    if (g_pfnUpdateHandler)
        g_pfnUpdateHandler(dt);
}

float HudTest::X(int i)
{
    float x = 0, y = 0;
    GetSpritePos(i, &x, &y);
    return x;
}
