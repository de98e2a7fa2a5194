// The ways out of the squad editor: two humans on one machine (team B's pass and its kit), the
// network handshake on either machine (the notices delivered as the session would), the locked
// squad after sending, and a game saved in the middle of a match and loaded back by the match
// screen into the same state.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/app.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "Game/frontend/saved_games.h"
#include "Game/frontend/squad_editor.h"
#include "Game/frontend/squad_rules.h"
#include "Game/game_screens.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/multi/game_messages.h"
#include "Game/multi/net_game.h"
#include "Game/multi/net_session.h"
#include "tests/support/driver.h"
#include "tests/support/level.h"

namespace {

class SquadFlowE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        DriverOptions opts;
        opts.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(m_Driver.Start(opts));
        SeedRandom(91);
        g_iGameMode = 0;
        g_bNetworkGame = 0;
        g_bNetSessionOpen = 0;
        g_bIsHost = 0;
        g_iHumanPlayers = 1;
        g_bNoAbilitySwap = 0;
        CreateDefaultTeams();
        ScanKitFiles();
        g_aiTeamKit[0] = 0;
        g_aiTeamKit[1] = 1;
        g_aiAbilityPoints[0] = g_aiAbilityPoints[1] = 500;
        g_iEditTeam = 0;
        g_iSquadMarker = 0;
    }
    void TearDown() override
    {
        g_bNetworkGame = 0;
        g_bNetSessionOpen = 0;
        g_bIsHost = 0;
        g_MatchScreenHooks.pfnLoadGame = nullptr;
        ResetMatchSinks();
        g_bScene3D = 0;
        FreeAllModelInstances();
        FreeAllMorphFrames();
        ReleaseScene3D();
        FreeAllMeshes();
        m_Driver.Stop();
    }

    CSprite* Sprite(int i) { return g_App.m_apSprites[i]; }
    std::string Label(int i) { return Sprite(i) ? Sprite(i)->m_szText : ""; }
    void Open()
    {
        SwitchScreen(SCREEN_SQUAD);
        m_Driver.RunFrames(2);
    }
    // A click in the middle of the sprite; a sprite the hit test does not answer there is
    // clicked all the same (the test is of what the screen does with it).
    void ClickSprite(int sprite, bool bRight = false)
    {
        CSprite* s = Sprite(sprite);
        ASSERT_TRUE(s && s->IsLoaded()) << sprite;
        int x = (s->m_rcBounds.left + s->m_rcBounds.right) / 2, y = (s->m_rcBounds.top + s->m_rcBounds.bottom) / 2;
        if (bRight)
            m_Driver.RightClick(x, y);
        else
            m_Driver.Click(x, y);
        m_Driver.RunFrames(2);
    }
    void Notice(int code)
    {
        RaiseEventParam(WM_NETNOTIFY, code);
        m_Driver.RunFrames(1);
    }
    std::string Text(int id) { return GetTextStable(id); }

    GameDriver m_Driver;
};

TEST_F(SquadFlowE2E, TwoHumansEditBothSidesAndNeverShareAKit)
{
    g_iHumanPlayers = 2;
    g_aiTeamKit[0] = 2;
    Open();
    ClickSprite(SQUAD_CONTINUE);
    ASSERT_EQ(g_iScreen, SCREEN_SQUAD);
    EXPECT_EQ(g_iEditTeam, 1);
    EXPECT_EQ(Label(SQUAD_TEAM_NAME), std::string(g_aszTeamName[1]));
    // Team B steps over team A's kit.
    ClickSprite(SQUAD_KIT_NEXT);
    EXPECT_EQ(g_aiTeamKit[1], 3);
    ClickSprite(SQUAD_KIT_PREVIOUS);
    EXPECT_EQ(g_aiTeamKit[1], 1);
    const int pointsB = g_aiAbilityPoints[1];
    ClickSprite(SQUAD_VALUE_FIRST + 20 * 2 + 4);
    EXPECT_EQ(g_aiAbilityPoints[1], pointsB - 5);
    EXPECT_EQ(g_aiAbilityPoints[0], 500);
    // Team A chose team B's kit before B was edited: the match still starts in two kits.
    g_aiTeamKit[0] = 1;
    ClickSprite(SQUAD_CONTINUE);
    EXPECT_EQ(g_iScreen, SCREEN_LOADING);
    EXPECT_NE(g_aiTeamKit[0], g_aiTeamKit[1]);
    EXPECT_EQ(g_bLoadOnStart, 0);
}

TEST_F(SquadFlowE2E, OneHumanGetsTheComputersTeamAndTheLeagueName)
{
    g_iGameMode = 2;
    std::strcpy(g_aszTeamName[0], "Harriers");
    g_aLeagueTable[0].m_szTeamName[0] = 0;
    Open();
    EXPECT_FALSE(Sprite(SQUAD_MAIN_MENU)->m_bVisible) << "main menu only in a friendly";
    ClickSprite(SQUAD_CONTINUE);
    EXPECT_EQ(g_iScreen, SCREEN_LOADING);
    EXPECT_LE(g_aiAbilityPoints[1], 4) << "the computer spent its points";
    EXPECT_STREQ(g_aLeagueTable[0].m_szTeamName, "Harriers");
}

TEST_F(SquadFlowE2E, RightClicksDoNothingWithoutSwapping)
{
    g_bNoAbilitySwap = 1;
    Open();
    const int v = SQUAD_VALUE_FIRST + 20 * 2 + 6;
    ClickSprite(v, true);
    EXPECT_EQ(g_aiAbilityPoints[0], 500);
    ClickSprite(v);
    EXPECT_EQ(g_aiAbilityPoints[0], 495);
    ClickSprite(v, true);
    EXPECT_EQ(g_aiAbilityPoints[0], 495);
}

TEST_F(SquadFlowE2E, HostWaitsForTheGuestEvenAcrossTheTeamScreens)
{
    g_bNetworkGame = 1;
    g_bNetSessionOpen = 1;
    g_bIsHost = 1;
    g_iHumanPlayers = 2;
    Open();
    EXPECT_EQ(Label(SQUAD_CONTINUE), Text(216));
    EXPECT_FALSE(Sprite(SQUAD_CONTINUE)->m_bClickable);
    // The guest's ready notice comes while the host looks at the team files.
    ClickSprite(SQUAD_SAVE_TEAM);
    ASSERT_EQ(g_iScreen, SCREEN_SAVETEAM);
    Notice(NETNOTE_READY);
    ClickSprite(240);
    ASSERT_EQ(g_iScreen, SCREEN_SQUAD);
    EXPECT_EQ(Label(SQUAD_CONTINUE), Text(221));
    EXPECT_TRUE(Sprite(SQUAD_CONTINUE)->m_bClickable);
    ClickSprite(SQUAD_CONTINUE);
    EXPECT_EQ(g_iScreen, SCREEN_LOADING);
}

// The guest's squad and ready come over the session (a bare peer on loopback) while the host is
// on a team-file screen: back in the editor the host has the squad and may start.
TEST_F(SquadFlowE2E, TheGuestsSquadReachesAHostOnTheTeamScreens)
{
    struct Case {
        const char* what;
        int item, screen;
    };
    const Case cases[] = {
        {"saving a team", SQUAD_SAVE_TEAM, SCREEN_SAVETEAM},
        {"loading a team", SQUAD_LOAD_TEAM, SCREEN_LOADTEAM},
    };
    for (const Case& c : cases) {
        g_bNetworkGame = 1;
        g_bIsHost = 1;
        g_iHumanPlayers = 2;
        g_iEditTeam = 0;
        ASSERT_EQ(InitDirectPlay(), 0);
        ASSERT_EQ(g_pPeer->Host("Kestrane", "Host", 2, "127.0.0.1", 0, 0), knet::NET_OK);
        g_bNetSessionOpen = 1;
        knet::PeerConfig cfg;
        cfg.app = g_guidApplication;
        knet::Peer guest(cfg, [](const knet::Event&) {});
        ASSERT_EQ(guest.Connect("127.0.0.1", g_pPeer->SessionPort(), "Guest"), knet::NET_OK);
        // The guest's squad as his editor lays it out.
        std::strcpy(g_aszTeamName[1], "Visitors");
        g_iEditTeam = 1;
        std::vector<uint8_t> squad(MAX_GAME_MESSAGE), ready(MAX_GAME_MESSAGE);
        squad.resize(BuildGameMessage(GAME_MSGID_SQUAD, squad.data()));
        ready.resize(BuildGameMessage(GAME_MSGID_READY, ready.data()));
        g_iEditTeam = 0;
        std::strcpy(g_aszTeamName[1], "Old Name");
        Open();
        ClickSprite(c.item);
        ASSERT_EQ(g_iScreen, c.screen) << c.what;
        guest.SendTo(knet::PLAYER_ALL, squad.data(), squad.size(), true);
        guest.SendTo(knet::PLAYER_ALL, ready.data(), ready.size(), true);
        for (int i = 0; i < 5000 && !g_bPeerSquadReady; ++i) {
            m_Driver.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(g_bPeerSquadReady, 1) << c.what;
        ClickSprite(240);   // back
        ASSERT_EQ(g_iScreen, SCREEN_SQUAD) << c.what;
        EXPECT_STREQ(g_aszTeamName[1], "Visitors") << c.what;
        EXPECT_EQ(Label(SQUAD_CONTINUE), Text(221)) << c.what;
        EXPECT_TRUE(Sprite(SQUAD_CONTINUE)->m_bClickable) << c.what;
        StopMultiplayer();
    }
}

TEST_F(SquadFlowE2E, GuestSendsOnceThenWaitsLockedUntilTheHostIsReady)
{
    g_bNetworkGame = 1;
    g_bNetSessionOpen = 1;
    g_bIsHost = 0;
    g_iHumanPlayers = 2;
    g_iEditTeam = 1;
    Open();
    EXPECT_EQ(Label(SQUAD_CONTINUE), Text(214));
    ClickSprite(SQUAD_CONTINUE);
    ASSERT_EQ(g_iScreen, SCREEN_SQUAD);
    EXPECT_EQ(g_bSquadSent, 1);
    EXPECT_EQ(Label(SQUAD_CONTINUE), Text(217));
    EXPECT_FALSE(Sprite(SQUAD_CONTINUE)->m_bClickable);
    // What was sent is what plays: no more edits.
    const float v = g_aSquad[1][4].m_afAttribute[ATTR_CONTROL];
    ClickSprite(SQUAD_VALUE_FIRST + 20 * 2 + 4);
    EXPECT_EQ(g_aSquad[1][4].m_afAttribute[ATTR_CONTROL], v);
    EXPECT_EQ(g_aiAbilityPoints[1], 500);
    ClickSprite(SQUAD_LOAD_TEAM);
    EXPECT_EQ(g_iScreen, SCREEN_SQUAD);
    Notice(NETNOTE_READY);
    EXPECT_EQ(g_iScreen, SCREEN_LOADING);
    EXPECT_EQ(g_aiAbilityPoints[1], 500) << "no computer spending on the guest";
}

TEST_F(SquadFlowE2E, APartnerWhoLeavesDisablesContinue)
{
    g_bNetworkGame = 1;
    g_bNetSessionOpen = 1;
    g_bIsHost = 1;
    g_iHumanPlayers = 2;
    Open();
    Notice(NETNOTE_PLAYERGONE);
    EXPECT_EQ(Label(SQUAD_CONTINUE), Text(220));
    EXPECT_FALSE(Sprite(SQUAD_CONTINUE)->m_bClickable);
    EXPECT_EQ(Sprite(SQUAD_CONTINUE)->m_fY, 1.0f);
    EXPECT_EQ(g_bNetSessionOpen, 0);
    ClickSprite(SQUAD_MAIN_MENU);
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
}

TEST_F(SquadFlowE2E, AGameSavedMidMatchLoadsBackIntoTheSameState)
{
    std::filesystem::remove("saves/sav8.sav");
    LoadMatchLevelLists();
    g_iHumanPlayers = 2;
    CopySquadToPitch(0, 0);
    CopySquadToPitch(1, 1);
    SwitchScreen(SCREEN_MATCH);
    ASSERT_EQ(g_iScreen, SCREEN_MATCH);
    m_Driver.RunFrames(20, 1.0 / 30.0);
    // A score and a clock that a fresh match would not have.
    g_aiScore[0] = 2;
    g_aiScore[1] = 1;
    g_iClockMinutes = 31;
    g_aSquad[1][6].m_afAttribute[ATTR_CONTROL] = 85.0f;
    ASSERT_EQ(SaveGame(8), 1);
    std::vector<uint8_t> saved(SAVED_GAME_BYTES);
    PackEntitySnapshots();
    WriteSavedGame(saved.data());

    // Something else in the globals, then the slot through the match screen's builder.
    g_aiScore[0] = g_aiScore[1] = 0;
    g_iClockMinutes = 0;
    g_aSquad[1][6].m_afAttribute[ATTR_CONTROL] = 10.0f;
    g_iLoadSlot = 8;
    g_bLoadOnStart = 1;
    SwitchScreen(SCREEN_MATCH);
    EXPECT_EQ(g_bLoadOnStart, 0);
    EXPECT_EQ(g_aiScore[0], 2);
    EXPECT_EQ(g_aiScore[1], 1);
    EXPECT_EQ(g_iClockMinutes, 31);
    EXPECT_EQ(g_aSquad[1][6].m_afAttribute[ATTR_CONTROL], 85.0f);
    // The scene built again gave every model the number it had: the whole file comes back.
    // (The header is the file's too: the load read it.)
    std::vector<uint8_t> again(SAVED_GAME_BYTES);
    PackEntitySnapshots();
    WriteSavedGame(again.data());
    for (size_t i = 0; i < SAVED_GAME_BYTES; ++i)
        ASSERT_EQ(again[i], saved[i]) << "first difference at byte " << i;
    std::filesystem::remove("saves/sav8.sav");
}

TEST_F(SquadFlowE2E, TheLoadScreenPicksAGoodSlotAndRefusesADamagedOne)
{
    for (int slot : {6, 7})
        std::filesystem::remove("saves/sav" + std::to_string(slot) + ".sav");
    LoadMatchLevelLists();
    g_iHumanPlayers = 2;
    SwitchScreen(SCREEN_MATCH);
    m_Driver.RunFrames(5, 1.0 / 30.0);
    ASSERT_EQ(SaveGame(6), 1);
    ASSERT_EQ(SaveGame(7), 1);
    {
        // Slot 8 (7 here) damaged: a player stands at NaN.
        std::vector<uint8_t> b(SAVED_GAME_BYTES);
        FILE* f = std::fopen("saves/sav7.sav", "rb");
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fread(b.data(), 1, b.size(), f), b.size());
        std::fclose(f);
        const float nan = __builtin_nanf("");
        std::memcpy(&b[g_aSavedGameBlocks[53].m_uOffset + 300 * 3], &nan, 4);
        f = std::fopen("saves/sav7.sav", "wb");
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
    SwitchScreen(SCREEN_LOADGAME);
    m_Driver.RunFrames(2);
    ASSERT_EQ(g_iScreen, SCREEN_LOADGAME);
    EXPECT_EQ(g_abSlotUsed[6], 1);
    EXPECT_EQ(Label(SLOT_DESC_FIRST + 6).substr(0, Text(384).size()), Text(384));
    ClickSprite(SLOT_ITEM_FIRST + 7);
    EXPECT_EQ(g_iScreen, SCREEN_LOADGAME) << "a damaged file is not taken to the match";
    EXPECT_EQ(Label(SLOT_MESSAGE), Text(TEXT_GAME_NOT_LOADED));
    EXPECT_EQ(g_bLoadOnStart, 0);
    ClickSprite(SLOT_ITEM_FIRST + 6);
    EXPECT_EQ(g_iScreen, SCREEN_LOADING);
    EXPECT_EQ(g_iLoadSlot, 6);
    EXPECT_EQ(g_bLoadOnStart, 1);
    g_bLoadOnStart = 0;
    for (int slot : {6, 7})
        std::filesystem::remove("saves/sav" + std::to_string(slot) + ".sav");
}

TEST_F(SquadFlowE2E, BenchSwapsNeedASelectionAndKeepersSwapOnlyWithKeepers)
{
    Open();
    auto names = [] {
        std::vector<std::string> v;
        for (int s = 0; s < SQUAD_SIZE; ++s)
            v.push_back(g_aSquad[0][s].m_szName);
        return v;
    };
    ASSERT_EQ(g_aSquad[0][11].m_iRole, ROLE_GOALKEEPER) << "the bench's first man is the spare keeper";
    ASSERT_NE(g_aSquad[0][12].m_iRole, ROLE_GOALKEEPER);
    const std::vector<std::string> start = names();
    ClickSprite(SQUAD_MARKER_FIRST + 12);   // nobody selected
    EXPECT_EQ(names(), start);
    ClickSprite(SQUAD_MARKER_FIRST + 0);    // the keeper
    ClickSprite(SQUAD_MARKER_FIRST + 12);   // an outfield substitute: no
    EXPECT_EQ(names(), start);
    ClickSprite(SQUAD_MARKER_FIRST + 11);   // the spare keeper: yes
    EXPECT_EQ(names()[0], start[11]);
    EXPECT_EQ(names()[11], start[0]);
    EXPECT_EQ(g_aSquad[0][0].m_iRole, ROLE_GOALKEEPER);
}

TEST_F(SquadFlowE2E, AnEmptyKitListKeepsKitNought)
{
    SetKitList(nullptr, 0);
    g_aiTeamKit[0] = 7;
    Open();
    EXPECT_EQ(g_aiTeamKit[0], 0);
    ClickSprite(SQUAD_KIT_NEXT);
    EXPECT_EQ(g_aiTeamKit[0], 0);
    ClickSprite(SQUAD_KIT_PREVIOUS);
    EXPECT_EQ(g_aiTeamKit[0], 0);
    ScanKitFiles();
}

}  // namespace
