// The loading screen: the first wait of a run, one file a frame with the load counters, the
// count-down, a later load that switches as soon as it is done, the network handshake, and
// level lists that are missing or name nothing.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app.h"
#include "engine/core/mesh.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "Game/match/loading_screen.h"
#include "Game/match/match_hud.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_state.h"
#include "Game/multi/net_game.h"
#include "tests/unit/matchhud/hud_fixture.h"

namespace {

TEST(LoadingProgress, PercentAndFullStops)
{
    struct Case { int done, total, percent; };
    const Case cases[] = {
        {989, 1000, 98}, {99, 100, 100}, {100, 100, 100}, {0, 0, 100}, {3, 0, 100},
        {0, -4, 100},    {1, 3, 33},     {5, 50, 10},     {0, 240, 0}, {1, 99, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadingProgress(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

class LoadingScreen : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        std::strcpy(g_aszKitFile[0], "kitbbpb.tga");
        std::strcpy(g_aszKitFile[1], "kitwwpw.tga");
        g_iKitCount = 2;
        g_iLoadingBusy = 0;
        FreeAllMeshes();
    }
    void TearDown() override
    {
        if (!m_sOldDir.empty()) {
            EXPECT_EQ(chdir(m_sOldDir.c_str()), 0);
            std::error_code ec;
            std::filesystem::remove_all(m_sTempDir, ec);
        }
        HudTest::TearDown();
    }
    // A frame of the given length at the speed scale the framework would set for it.
    void LoadFrame(float dt)
    {
        g_fSpeedScale = dt / 0.04f;
        Frame(dt);
    }
    // Frames until the load pass has ended (at most `limit`); the frames it took.
    int LoadToTheEnd(float dt, int limit = 2000)
    {
        int frames = 0;
        do {
            LoadFrame(dt);
            ++frames;
        } while (g_iLoadingBusy > 0 && g_iScreen == SCREEN_LOADING && frames < limit);
        return frames;
    }
    // A data folder of its own whose level lists hold what the case says (null: no file).
    void UseLevelLists(const char* mesh, const char* tex)
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        if (m_sOldDir.empty())
            m_sOldDir = cwd;
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / ("kestrane_loading_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "level");
        m_sTempDir = dir.string();
        if (mesh)
            std::ofstream(dir / "level" / "e_mesh.txt", std::ios::binary) << mesh;
        if (tex)
            std::ofstream(dir / "level" / "e_tex.txt", std::ios::binary) << tex;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }

    std::string m_sOldDir;
    std::string m_sTempDir;
};

// The first loading screen of a run: the picture for 2 s, then one file a frame (the files,
// then their device copies, then the kits), then the count-down of 20 frames at 25 a second.
TEST_F(LoadingScreen, FirstLoadWaitsLoadsOneFileAFrameAndCountsDown)
{
    g_fLoadingTime = 0.0f;
    g_fLoadingCountdown = LOADING_COUNTDOWN;
    SwitchScreen(SCREEN_LOADING);
    ASSERT_EQ(g_iScreen, SCREEN_LOADING);
    EXPECT_TRUE(Sprite(0) && Sprite(0)->IsLoaded()) << "the loading picture";
    EXPECT_EQ(Text(ITEM_LOADING_PROGRESS), GetText(12));
    EXPECT_EQ(Text(ITEM_LOADING_STATUS), GetText(13));
    EXPECT_EQ(Sprite(ITEM_LOADING_PROGRESS)->m_bClickable, 0);
    EXPECT_EQ(g_App.m_apCursorSprites[0]->m_bVisible, 0) << "the cursor hides while loading";
    EXPECT_EQ(g_pfnUpdateHandler, &StartLevelLoad);

    for (int f = 0; f < 7; ++f)
        LoadFrame(0.25f);
    EXPECT_EQ(g_nMeshCount, 0) << "nothing loads in the first 2 s of a run";
    EXPECT_EQ(g_iLoadingBusy, 0);

    LoadFrame(0.25f);
    ASSERT_EQ(g_pfnUpdateHandler, &UpdateLoadingProgress);
    ASSERT_EQ(g_iLoadingBusy, 1);
    const int total = g_App.m_iLoadUnitsTotal;
    ASSERT_GT(total, 80);
    EXPECT_EQ(total % 2, 0) << "two units a name";
    EXPECT_EQ(g_nMeshCount, 1) << "the first file goes on the frame the load starts";
    EXPECT_EQ(g_App.m_iLoadUnitsDone, 1);
    EXPECT_EQ(g_App.m_iLoadListsLeft, 2);

    // Files, one a frame, each a unit; the progress line follows.
    int frames = 1;
    while (g_nMeshCount < total / 2 && frames < 1000) {
        const int before = g_nMeshCount;
        LoadFrame(0.04f);
        ++frames;
        ASSERT_EQ(g_nMeshCount, before + 1) << "one file a frame";
        ASSERT_EQ(g_App.m_iLoadUnitsDone, g_nMeshCount);
        if (g_nMeshCount == total / 4) {
            char line[256];
            FormatLoadingProgress(line, sizeof(line), LoadingProgress(g_nMeshCount, total));
            EXPECT_EQ(Text(ITEM_LOADING_PROGRESS), line);
        }
    }
    EXPECT_EQ(g_nMeshCount, total / 2) << "every listed file loaded";
    EXPECT_EQ(g_App.m_bLoadComplete, 0);

    // The device copies, one a frame; then the two kits; then complete.
    while (g_App.m_iLoadUnitsDone < total && frames < 2000) {
        const int before = g_App.m_iLoadUnitsDone;
        LoadFrame(0.04f);
        ++frames;
        ASSERT_EQ(g_App.m_iLoadUnitsDone, before + 1);
    }
    EXPECT_EQ(g_App.m_iLoadListsLeft, 0);
    EXPECT_EQ(g_App.m_bLoadComplete, 0) << "the kits are still to come";
    LoadFrame(0.04f);
    LoadFrame(0.04f);
    EXPECT_EQ(GetMesh(FindMeshByName("textures\\rplayer.tga"))->m_bOwnTexture, 0) << "team A's kit is on";
    EXPECT_EQ(GetMesh(FindMeshByName("textures\\yplayer.tga"))->m_bOwnTexture, 0) << "team B's kit is on";
    EXPECT_EQ(g_iLoadingBusy, 1);
    LoadFrame(0.04f);   // the pass ends; the count-down's first step
    EXPECT_EQ(g_iLoadingBusy, 0);
    EXPECT_EQ(g_App.m_bLoadComplete, 1);
    char full[256];
    FormatLoadingProgress(full, sizeof(full), 100);
    EXPECT_EQ(Text(ITEM_LOADING_PROGRESS), full);
    EXPECT_EQ(g_App.m_apCursorSprites[0]->m_bVisible, 1);
    EXPECT_FLOAT_EQ(g_fLoadingCountdown, 9.5f);

    for (int f = 2; f < 20; ++f)
        LoadFrame(0.04f);
    EXPECT_EQ(g_iScreen, SCREEN_LOADING) << "19 steps of the count-down";
    LoadFrame(0.04f);
    EXPECT_EQ(g_iScreen, SCREEN_MATCH);
    EXPECT_EQ(g_bLoadingDone, 1);
    EXPECT_EQ(g_bSceneComplete, 1) << "the match found its models";
}

// Later loading screens of a run start at once and switch as soon as the pass is done.
TEST_F(LoadingScreen, LaterLoadSwitchesWhenTheLoadEnds)
{
    g_fLoadingTime = LOADING_FIRST_WAIT;
    g_fLoadingCountdown = 0.0f;
    SwitchScreen(SCREEN_LOADING);
    LoadFrame(0.02f);
    EXPECT_EQ(g_nMeshCount, 1) << "loading starts on the first frame";
    const int frames = LoadToTheEnd(0.02f);
    EXPECT_LT(frames, 2000);
    EXPECT_EQ(g_iScreen, SCREEN_MATCH) << "the frame that ends the pass enters the match";
    EXPECT_EQ(g_App.m_iLoadUnitsDone, g_App.m_iLoadUnitsTotal);
}

// A loading screen left in the middle of its load (the program closing, a test) does not hold
// up the next one.
TEST_F(LoadingScreen, AnAbandonedLoadDoesNotHoldUpTheNext)
{
    g_fLoadingTime = LOADING_FIRST_WAIT;
    g_fLoadingCountdown = 0.0f;
    SwitchScreen(SCREEN_LOADING);
    for (int f = 0; f < 10; ++f)
        LoadFrame(0.02f);
    ASSERT_EQ(g_iLoadingBusy, 1);
    SwitchScreen(SCREEN_MAINMENU);
    SwitchScreen(SCREEN_LOADING);
    LoadToTheEnd(0.02f);
    EXPECT_EQ(g_iScreen, SCREEN_MATCH);
    EXPECT_EQ(g_App.m_iLoadUnitsDone, g_App.m_iLoadUnitsTotal);
}

// Kits that are not both listed: the level's own shirts, and the pass still ends.
TEST_F(LoadingScreen, BadKitsLeaveTheLevelsShirts)
{
    g_fLoadingTime = LOADING_FIRST_WAIT;
    g_fLoadingCountdown = 0.0f;
    g_aiTeamKit[1] = 7;
    SwitchScreen(SCREEN_LOADING);
    LoadToTheEnd(0.02f);
    EXPECT_EQ(g_iScreen, SCREEN_MATCH);
    EXPECT_EQ(GetMesh(FindMeshByName("textures\\rplayer.tga"))->m_bOwnTexture, 1);
    EXPECT_EQ(GetMesh(FindMeshByName("textures\\yplayer.tga"))->m_bOwnTexture, 1);
}

// A list that is missing, empty or names nothing (LF-only lines): the error on the screen,
// nothing loaded, the main menu after a moment.
TEST_F(LoadingScreen, MissingOrEmptyLevelListShowsTheErrorAndGoesToTheMainMenu)
{
    struct Case { const char* mesh; const char* tex; };
    const Case cases[] = {
        {nullptr, "textures\\a.tga\r\n"}, {"xdata\\a.x\r\n", nullptr}, {"", "textures\\a.tga\r\n"},
        {"xdata\\a.x\r\n", "textures\\a.tga\ntextures\\b.tga\n"}, {nullptr, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        UseLevelLists(c.mesh, c.tex);
        g_fLoadingTime = LOADING_FIRST_WAIT;
        g_fLoadingCountdown = 0.0f;
        SwitchScreen(SCREEN_LOADING);
        LoadFrame(0.1f);
        EXPECT_EQ(g_iLoadingBusy, 0);
        EXPECT_EQ(g_nMeshCount, 0) << "nothing is loaded";
        EXPECT_EQ(Text(ITEM_LOADING_STATUS), GetText(LOADING_ERROR_TEXT));
        EXPECT_TRUE(Visible(ITEM_LOADING_STATUS));
        EXPECT_FLOAT_EQ(X(ITEM_LOADING_STATUS) + GetSpriteWidth(ITEM_LOADING_STATUS) / 2.0f, 400.0f);
        for (int f = 0; f < 28; ++f)
            LoadFrame(0.1f);
        EXPECT_EQ(g_iScreen, SCREEN_LOADING) << "the error stays for a moment";
        LoadFrame(0.25f);
        EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
    }
}

// The host waits for the guest's ready, then counts down and enters.
TEST_F(LoadingScreen, NetworkHostWaitsForTheGuest)
{
    g_bNetworkGame = 1;
    g_bNetSessionOpen = 1;
    g_bIsHost = 1;
    g_fLoadingTime = LOADING_FIRST_WAIT;
    g_fLoadingCountdown = 0.0f;
    SwitchScreen(SCREEN_LOADING);
    LoadToTheEnd(0.02f);
    for (int f = 0; f < 50; ++f)
        LoadFrame(0.02f);
    EXPECT_EQ(g_iScreen, SCREEN_LOADING) << "no ready from the guest yet";
    EXPECT_EQ(g_bPeerLoaded, 0);
    RaiseEventParam(WM_NETNOTIFY, NETNOTE_READY);
    EXPECT_EQ(g_bPeerLoaded, 1);
    EXPECT_EQ(g_iScreen, SCREEN_LOADING) << "the host enters on its own frame";
    LoadFrame(0.02f);
    EXPECT_EQ(g_iScreen, SCREEN_MATCH);
}

// The guest sends its ready once loaded and enters on the first host ready after its load; a
// ready while it is still loading changes nothing.
TEST_F(LoadingScreen, NetworkGuestEntersOnTheHostsReadyAfterItsLoad)
{
    g_bNetworkGame = 1;
    g_bNetSessionOpen = 1;
    g_bIsHost = 0;
    g_fLoadingTime = LOADING_FIRST_WAIT;
    g_fLoadingCountdown = 0.0f;
    SwitchScreen(SCREEN_LOADING);
    RaiseEventParam(WM_NETNOTIFY, NETNOTE_READY);   // before its load began
    EXPECT_EQ(g_iScreen, SCREEN_LOADING);
    LoadFrame(0.02f);
    RaiseEventParam(WM_NETNOTIFY, NETNOTE_READY);   // while loading
    EXPECT_EQ(g_iScreen, SCREEN_LOADING);
    LoadToTheEnd(0.02f);
    EXPECT_EQ(g_bPeerLoaded, 1) << "its own ready has gone";
    for (int f = 0; f < 20; ++f)
        LoadFrame(0.02f);
    EXPECT_EQ(g_iScreen, SCREEN_LOADING) << "the guest does not count down";
    RaiseEventParam(WM_NETNOTIFY, NETNOTE_READY);
    EXPECT_EQ(g_iScreen, SCREEN_MATCH);
}

// The other player leaving during loading: said on the screen, and the match goes on locally.
TEST_F(LoadingScreen, PlayerGoneMakesItALocalMatch)
{
    g_bNetworkGame = 1;
    g_bNetSessionOpen = 1;
    g_bIsHost = 1;
    g_fLoadingTime = LOADING_FIRST_WAIT;
    g_fLoadingCountdown = 0.0f;
    SwitchScreen(SCREEN_LOADING);
    LoadFrame(0.02f);
    RaiseEventParam(WM_NETNOTIFY, NETNOTE_PLAYERGONE);
    EXPECT_EQ(Text(ITEM_LOADING_STATUS), GetText(14));
    EXPECT_FLOAT_EQ(X(ITEM_LOADING_STATUS) + GetSpriteWidth(ITEM_LOADING_STATUS) / 2.0f, 400.0f);
    EXPECT_EQ(g_bNetworkGame, 0);
    EXPECT_EQ(g_bNetSessionOpen, 0);
    RaiseEventParam(WM_KEYDOWN, 0);   // anything else is not the screen's business
    LoadToTheEnd(0.02f);
    EXPECT_EQ(g_iScreen, SCREEN_MATCH);
}

}  // namespace
