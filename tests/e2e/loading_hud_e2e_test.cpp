// From the loading screen to the match on the OpenGL device, as a player sees it: the picture and
// the growing progress line while the level loads one file a frame, then the match with the
// ticker, the info panel and the bench panel on the screen. The frames are saved as PNG pictures
// (loading_e2e_*.png in the data folder) and checked for what they must show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "Game/game_screens.h"
#include "Game/match/loading_screen.h"
#include "Game/match/match_hud.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/turn_cycle.h"
#include "tests/support/driver.h"
#include "tests/support/match_test.h"

// substitutions.h names the screen's items as match_screen.h does; the one function is enough.
void SetSubstitutionMode(bool bOn);

namespace {

struct Region {
    int x0, y0, x1, y1;
};

size_t Bright(const std::vector<uint8_t>& rgba, unsigned w, Region r)
{
    return BrightPixels(rgba, w, r.x0, r.y0, r.x1, r.y1, 215);
}
// Pixels of a region that are the panels' dark field.
double DarkFieldShare(const std::vector<uint8_t>& rgba, unsigned w, Region r)
{
    size_t n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            // dark and not the grass's green
            if (p[0] < 90 && p[1] < 90 && p[2] < 90 && p[1] < p[0] + 20) ++n;
        }
    return double(n) / double((r.x1 - r.x0) * (r.y1 - r.y0));
}
size_t Colours(const std::vector<uint8_t>& rgba)
{
    std::set<uint32_t> c;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        c.insert((uint32_t(rgba[i]) << 16) | (uint32_t(rgba[i + 1]) << 8) | rgba[i + 2]);
    return c.size();
}

class LoadingToMatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        DriverOptions opts;
        opts.nullDevice = false;
        opts.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(m_Driver.Start(opts));
        m_Debug.Start();
        PrepareTestFriendly();
        g_Options.m_iInfoPanelSize = 3;
        UseTestKits();
        FreeAllMeshes();
    }
    void TearDown() override
    {
        m_Debug.Check({"Unable to load", "not loaded", "Could not load", "does not fit its arguments", "Kits:"});
        ForgetTestKits();
        g_Options.m_iInfoPanelSize = 1;
        FreeMatchScene();
        m_Driver.Stop();
    }

    GameDriver m_Driver;
    DebugLineWatch m_Debug;
};

TEST_F(LoadingToMatch, TheLevelLoadsOnTheLoadingScreenAndTheMatchShowsItsTextsAndPanels)
{
    // The first loading screen of the run.
    g_fLoadingTime = 0.0f;
    g_fLoadingCountdown = LOADING_COUNTDOWN;
    SwitchScreen(SCREEN_LOADING);
    ASSERT_EQ(g_iScreen, SCREEN_LOADING);

    const double dt = 1.0 / 25.0;
    int frames = 0;
    while (g_App.m_iLoadUnitsTotal == 0 && frames < 100) {
        ASSERT_TRUE(m_Driver.RunFrame(dt));
        ++frames;
    }
    EXPECT_GE(frames, 49) << "the picture alone for the first 2 s";
    ASSERT_GT(g_App.m_iLoadUnitsTotal, 0);
    while (g_App.m_iLoadUnitsDone < g_App.m_iLoadUnitsTotal / 2 && frames < 1000) {
        ASSERT_TRUE(m_Driver.RunFrame(dt));
        ++frames;
    }
    ASSERT_EQ(g_iScreen, SCREEN_LOADING);
    ASSERT_TRUE(m_Driver.RunFrame(dt));   // the frame shows the progress written on the last one
    const std::vector<uint8_t> loading = SaveCheckedFrame(m_Driver, "loading_e2e_1_loading.png");
    EXPECT_GT(Colours(loading), 300u) << "the loading picture";
    EXPECT_GT(Bright(loading, 800, {15, 518, 790, 550}), 150u) << "the progress line with its full stops";
    const std::string progress = g_App.m_apSprites[ITEM_LOADING_PROGRESS]->m_szText;
    EXPECT_NE(progress.find("....."), std::string::npos) << progress;

    while (g_iScreen == SCREEN_LOADING && frames < 2000) {
        ASSERT_TRUE(m_Driver.RunFrame(dt));
        ++frames;
    }
    ASSERT_EQ(g_iScreen, SCREEN_MATCH) << "the loading screen never reached the match";
    EXPECT_EQ(g_bSceneComplete, 1);
    EXPECT_EQ(g_App.m_iLoadUnitsDone, g_App.m_iLoadUnitsTotal) << "every listed file loaded";
    EXPECT_EQ(GetMesh(FindMeshByName("textures\\rplayer.tga"))->m_bOwnTexture, 0) << "team A's kit";

    // Team A ends its turn: the kick-off is taken and reported on the ticker, which scrolls in.
    m_Driver.RunFrames(5, dt);
    EndTurn();
    ASSERT_EQ(g_iPhase, PHASE_A_MOVES);
    // About 3 s: the message has scrolled in, to the right of the panels.
    for (int f = 0; f < 75; ++f)
        ASSERT_TRUE(m_Driver.RunFrame(dt));
    int shown = -1;
    for (int i = 0; i < TICKER_SLOTS; ++i)
        if (g_abTickerBusy[i] && std::strcmp(g_App.m_apSprites[ITEM_TICKER_FIRST + i]->m_szText, GetText(475)) == 0)
            shown = i;
    ASSERT_GE(shown, 0) << "the kick-off message is on the ticker";
    EXPECT_LT(g_afTickerX[shown], 700.0f);
    EXPECT_GT(g_afTickerX[shown], 530.0f);

    // Substitution mode: the bench panel over the info panel's largest size.
    SetSubstitutionMode(true);
    ASSERT_TRUE(m_Driver.RunFrame(dt));
    ASSERT_TRUE(m_Driver.RunFrame(dt));
    const std::vector<uint8_t> match = SaveCheckedFrame(m_Driver, "loading_e2e_2_match_panels.png");
    const int tx = (int)g_afTickerX[shown];
    EXPECT_GT(Bright(match, 800, {tx, 583, 690, 600}), 30u) << "the ticker's text";
    EXPECT_GT(DarkFieldShare(match, 800, {20, 505, 500, 560}), 0.4) << "the info panel's field";
    EXPECT_GT(Bright(match, 800, {14, 505, 500, 560}), 150u) << "the info panel's values";
    EXPECT_GT(DarkFieldShare(match, 800, {20, 305, 500, 360}), 0.4) << "the bench panel's field";
    EXPECT_GT(Bright(match, 800, {14, 305, 500, 360}), 150u) << "the bench panel's values";
    EXPECT_GT(Bright(match, 800, {200, 8, 600, 36}), 40u) << "the score line";
}

}  // namespace
