// The match screen on the real application object: what switching to screen 12 builds, the
// frame callback's fixed steps and pause, and the simulation's sinks reaching the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/format.h"
#include "engine/core/mesh.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "engine/sound.h"
#include "Game/game_screens.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/turn_cycle.h"
#include "platform/audio/null_backend.h"
#include "tests/support/driver.h"

namespace {

// A box-shaped mesh slot under the name the scene looks up.
void AddBoxMesh(const char* name, D3DXVECTOR3 lo, D3DXVECTOR3 hi)
{
    CMesh* m = g_apMeshes[g_nMeshCount++];
    m->SetName(name);
    MeshVertex v[8];
    for (int c = 0; c < 8; ++c)
        v[c] = MeshVertex(D3DXVECTOR3((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z),
                          D3DXVECTOR3(0, 1, 0), 0, 0);
    m->SetOwnGeometry(v, 8, nullptr, 0);
}

// What the loading screen would have loaded: every model and texture name of the match scene.
void RegisterMatchMeshes()
{
    const D3DXVECTOR3 z(0, 0, 0);
    AddBoxMesh("xdata\\player.x", D3DXVECTOR3(-10, 0, -10), D3DXVECTOR3(10, 61, 10));
    for (const char* n : {"xdata\\number.x", "xdata\\arrowup.x", "xdata\\arrow.x", "xdata\\arrowd.x",
                          "xdata\\squarecf.x", "xdata\\arrowh.x", "xdata\\skydome.x"})
        AddBoxMesh(n, D3DXVECTOR3(-1, 0, -1), D3DXVECTOR3(1, 1, 1));
    AddBoxMesh("xdata\\ball.x", D3DXVECTOR3(-4.9f, -4.9f, -4.9f), D3DXVECTOR3(4.9f, 4.9f, 4.9f));
    AddBoxMesh("xdata\\goalbox.x", D3DXVECTOR3(-2.04f, 0, -3.67f), D3DXVECTOR3(0, 2.56f, 3.67f));
    AddBoxMesh("xdata\\postl.x", D3DXVECTOR3(-0.06f, 0, -3.79f), D3DXVECTOR3(0.06f, 2.56f, -3.67f));
    AddBoxMesh("xdata\\postr.x", D3DXVECTOR3(-0.06f, 0, 3.67f), D3DXVECTOR3(0.06f, 2.56f, 3.79f));
    AddBoxMesh("xdata\\crossbar.x", D3DXVECTOR3(-0.06f, 2.44f, -3.67f), D3DXVECTOR3(0.06f, 2.56f, 3.67f));
    for (const char* n : {"textures\\goaly.tga", "textures\\rplayer.tga", "textures\\yplayer.tga",
                          "textures\\markeru.tga", "textures\\ball.tga", "textures\\marker.tga",
                          "textures\\markerx.tga", "textures\\markerxr.tga", "textures\\markerm.tga",
                          "textures\\markermp.tga", "textures\\markermq.tga", "textures\\markermr.tga",
                          "textures\\shadow.tga", "textures\\slogo.tga"})
        AddBoxMesh(n, z, z);
    for (int j = 0; j < 16; ++j) {
        char n[32];
        std::snprintf(n, sizeof(n), "textures\\no%c.tga", 'a' + j);
        AddBoxMesh(n, z, z);
    }
}

class MatchScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        DriverOptions o;
        o.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(m_Driver.Start(o));
        // Sound through a recording backend, the shipped files loaded into it.
        auto backend = std::make_unique<NullAudioBackend>();
        m_pAudio = backend.get();
        InitSoundWithBackend(std::move(backend));
        LoadSounds();
        g_Options.m_bMusic = 1;
        g_Options.m_bSoundFx = 1;
        RegisterMatchMeshes();
        ResetMatchSinks();
        g_bNetworkGame = 0;
        g_bIsHost = 0;
        g_iHumanPlayers = 2;
        g_iGameMode = 0;
        g_bLoadOnStart = 0;
        g_bDebugFixedStep = 0;
        CreateDefaultTeams();
        CopySquadToPitch(0, 0);
        CopySquadToPitch(1, 1);
    }
    void TearDown() override
    {
        g_bNetworkGame = 0;
        g_bIsHost = 0;
        g_bSharedRandom = 0;
        g_bDebugFixedStep = 0;
        g_pfnSendSharedRandomTable = nullptr;
        g_MatchScreenHooks = MatchScreenHooks{};
        ResetMatchSinks();
        m_Driver.Stop();
    }

    CSprite* Sprite(int i) { return g_App.m_apSprites[i]; }
    bool Played(int sound) const
    {
        for (const auto& c : m_pAudio->m_calls)
            if (c.op == NullAudioBackend::Op::Play && c.segment == g_apSoundSegments[sound])
                return true;
        return false;
    }
    // One call of the screen's frame with the framework's frame time set as a frame would.
    void Frame(float dt)
    {
        g_App.m_fFrameTime = dt;
        g_pfnUpdateHandler(dt);
    }

    GameDriver m_Driver;
    NullAudioBackend* m_pAudio = nullptr;
};

struct ItemCase {
    int sprite;
    int textId;       // -1: no text to compare; -2: a single space
    float x, y;       // the label's left edge (x < 0: not compared)
    bool visible, clickable;
};

TEST_F(MatchScreen, SwitchingToScreenTwelveBuildsTheHeadsUpItems)
{
    ASSERT_EQ(GetScreenBuilder(SCREEN_MATCH), &ShowMatchScreen);
    SwitchScreen(SCREEN_MATCH);
    EXPECT_EQ(g_iScreen, SCREEN_MATCH);
    EXPECT_EQ(g_pfnUpdateHandler, &OnMatchScreenFrame);
    EXPECT_EQ(g_pfnEventHandler, &OnMatchScreenEvent);
    EXPECT_EQ(g_bInMatch, 1);
    EXPECT_EQ(g_bMatchRunning, 1);
    EXPECT_EQ(g_bScene3D, 1);
    EXPECT_EQ(g_bSceneComplete, 1);
    EXPECT_EQ(g_bSharedRandom, 0);

    const ItemCase cases[] = {
        {11, 405, 340, 10, true, false},  {21, 406, 400, 10, true, false},
        {20, -1, 450, 10, true, false},   {31, 407, 691, 58, true, false},
        {34, -1, -1, 67, true, false},    {37, -2, 400, 89, true, false},
        {46, -2, 400, 89, true, false},   {100, 444, -1, 564, true, true},
        {102, 410, 711, 504, true, true},
        {1003, 411, 687, 384, false, false}, {70, 412, 3, -2, false, false},
        {72, 413, 3, 564, false, false},  {71, -2, 59, 564, false, false},
        {50, 415, -1, 1, false, false},   {1000, -1, 700, 529, true, true},
        {1002, -1, 700, 469, true, true},
        {1004, -1, 700, 349, false, false},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE("sprite " + std::to_string(c.sprite));
        CSprite* s = Sprite(c.sprite);
        ASSERT_TRUE(s && s->IsLoaded());
        EXPECT_EQ(s->m_bVisible, c.visible ? 1 : 0);
        EXPECT_EQ(s->m_bClickable, c.clickable ? 1 : 0);
        if (c.textId >= 0) {
            EXPECT_STREQ(s->m_szText, GetText(c.textId));
        } else if (c.textId == -2) {
            EXPECT_STREQ(s->m_szText, " ");
        }
        float x = 0, y = 0;
        GetSpritePos(c.sprite, &x, &y);
        if (c.x >= 0) {
            EXPECT_FLOAT_EQ(x, c.x);
        }
        EXPECT_FLOAT_EQ(y, c.y);
    }
    // Team A's name ends at 330; the names are the squads'.
    float x = 0, y = 0;
    GetSpritePos(10, &x, &y);
    EXPECT_FLOAT_EQ(x + GetSpriteWidth(10), 330.0f);
    EXPECT_STREQ(Sprite(10)->m_szText, g_aszTeamName[0]);
    EXPECT_STREQ(Sprite(20)->m_szText, g_aszTeamName[1]);
    // The end-turn caption is the phase text's, right-aligned at 799.
    GetSpritePos(100, &x, &y);
    EXPECT_FLOAT_EQ(x + GetSpriteWidth(100), 799.0f);
    // The phase line: team A plans the first kick-off of a friendly.
    char line[100];
    FormatText(line, sizeof(line), GetText(436), g_aszTeamName[0]);
    EXPECT_STREQ(Sprite(32)->m_szText, line);
    // The pass button is made with its caption (the kick-off set-up decides whether it shows).
    EXPECT_STREQ(Sprite(101)->m_szText, GetText(409));
    GetSpritePos(101, &x, &y);
    EXPECT_FLOAT_EQ(x, 721.0f);
    EXPECT_FLOAT_EQ(y, 444.0f);
    GetSpritePos(1001, &x, &y);
    EXPECT_FLOAT_EQ(x, 700.0f);
    EXPECT_FLOAT_EQ(y, 409.0f);
    // The logo borrows the level's loaded picture and stays out of the hit test.
    EXPECT_EQ(Sprite(23)->m_bClickable, 0);
    EXPECT_TRUE(Sprite(23)->m_bFromMemory);
    // The chat line starts with the prefix of text 414.
    EXPECT_EQ(std::strncmp(g_szChatLine, GetText(414), 3), 0);
    // The crowd loops; the music of the menus is stopped.
    EXPECT_TRUE(Played(SND_CROWD));
    EXPECT_TRUE(IsSoundPlaying(SND_CROWD));
}

// The scene's opening view: the pitch colour, the far plane, and the eye by the camera option.
TEST_F(MatchScreen, TheSceneOpensOnTheCentreSpot)
{
    for (int overhead = 0; overhead < 2; ++overhead) {
        SCOPED_TRACE(overhead);
        g_Options.m_bOverheadView = (uint8_t)overhead;
        SwitchScreen(SCREEN_MATCH);
        EXPECT_EQ(g_dwClearColour, 0xFF519557u);
        EXPECT_FLOAT_EQ(g_fFarPlane, 2000.0f);
        EXPECT_FLOAT_EQ(g_fDrawDistance, 2000.0f);
        EXPECT_FLOAT_EQ(g_fFieldOfView, 0.78539816f);
        EXPECT_FLOAT_EQ(g_vLookAt.x, 59.47f);
        EXPECT_FLOAT_EQ(g_vLookAt.z, 42.08f);
        const D3DXVECTOR3 off = overhead ? D3DXVECTOR3(0, 31, -31) : D3DXVECTOR3(-13, 2.7f, 0);
        EXPECT_NEAR(g_vEye.x - g_vLookAt.x, off.x, 1e-4f);
        EXPECT_NEAR(g_vEye.y - g_vLookAt.y, off.y, 1e-4f);
        EXPECT_NEAR(g_vEye.z - g_vLookAt.z, off.z, 1e-4f);
        EXPECT_EQ(g_Options.m_bCameraToSelected, overhead ? 0 : 1);
        EXPECT_EQ(g_Options.m_bFollowBall, 1);
    }
    g_Options.m_bOverheadView = 0;
}

TEST_F(MatchScreen, NetworkGuestSeesTheChatButNotThePlanningButtons)
{
    g_bNetworkGame = 1;
    g_bIsHost = 0;
    int sent = 0;
    static int* s_pSent;
    s_pSent = &sent;
    g_pfnSendSharedRandomTable = [](const int32_t*, int) { ++*s_pSent; };
    SwitchScreen(SCREEN_MATCH);
    for (int item : {70, 71, 72}) {
        EXPECT_EQ(Sprite(item)->m_bVisible, 1) << item;
        EXPECT_EQ(Sprite(item)->m_bClickable, 0) << item;
    }
    EXPECT_EQ(Sprite(100)->m_bVisible, 0);
    EXPECT_EQ(Sprite(102)->m_bVisible, 0);
    EXPECT_EQ(Sprite(1000)->m_bClickable, 0);
    EXPECT_EQ(Sprite(1002)->m_bClickable, 0);
    EXPECT_EQ(Sprite(101)->m_bVisible, 0) << "no pass button on the guest in team A's planning";
    EXPECT_EQ(Sprite(1001)->m_bVisible, 0);
    EXPECT_EQ(g_bSharedRandom, 1);
    EXPECT_EQ(sent, 0) << "only the host fills the shared table";

    g_bIsHost = 1;
    SwitchScreen(SCREEN_MATCH);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(g_iSharedRandomPos, 0);
    EXPECT_EQ(Sprite(100)->m_bVisible, 1);
    EXPECT_EQ(Sprite(1000)->m_bClickable, 1);
}

// The frame callback in a network movement phase: frames shorter than a step carry, a long
// frame runs one step and drops the rest; outside it every frame runs its own time.
TEST_F(MatchScreen, NetworkMovementPhaseRunsFixedStepsWithTheCarry)
{
    SwitchScreen(SCREEN_MATCH);
    struct Case {
        bool network;
        int phase;
        bool debug;
        float frames[4];
        float timerGain[4];   // g_fPhaseTimer after each frame minus before (phase 1 counts it)
    };
    const float S = NET_STEP;
    const Case cases[] = {
        {true, PHASE_A_MOVES, false, {0.01f, 0.01f, 0.01f, 0.01f}, {0, 0, 0, S}},
        {true, PHASE_B_MOVES, false, {0.1f, 0.01f, 0.02f, 0.02f}, {S, 0, 0, S}},
        {true, PHASE_A_MOVES, false, {0.02f, 0.02f, 0.02f, 0.02f}, {0, S, 0, S}},
        {false, PHASE_A_MOVES, false, {0.01f, 0.1f, 0.02f, 0.005f}, {0.01f, 0.1f, 0.02f, 0.005f}},
        {true, PHASE_A_MOVES, true, {0.04f, 0.01f, 0.03f, 0.1f}, {0.05f, 0, 0.05f, 0.05f}},
        {false, PHASE_A_MOVES, true, {0.01f, 0.2f, 0.01f, 0.01f}, {0.05f, 0.05f, 0.05f, 0.05f}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n++));
        g_bNetworkGame = c.network ? 1 : 0;
        g_bDebugFixedStep = c.debug ? 1 : 0;
        g_iPhase = c.phase;
        g_iMatchState = STATE_OPEN_PLAY;
        g_bGoalPause = 0;
        g_bKickOrdered = 0;
        g_fPhaseTimer = 0.0f;
        g_fNetStepCarry = 0.0f;
        for (int f = 0; f < 4; ++f) {
            float before = g_fPhaseTimer;
            Frame(c.frames[f]);
            EXPECT_NEAR(g_fPhaseTimer - before, c.timerGain[f], 1e-6f) << "frame " << f;
            if (c.timerGain[f] > 0.0f) {
                EXPECT_FLOAT_EQ(g_App.m_fFrameTime, c.timerGain[f]) << "the framework's frame time is the step";
            } else {
                EXPECT_FLOAT_EQ(g_App.m_fFrameTime, c.frames[f]) << "a carried frame leaves it alone";
            }
        }
    }
}

// A planning phase of a network match is not stepped: its frames run their own time (the
// computer's planning timer of phase 2 shows it).
TEST_F(MatchScreen, NetworkPlanningPhaseRunsEveryFrame)
{
    g_iHumanPlayers = 1;
    SwitchScreen(SCREEN_MATCH);
    g_bNetworkGame = 1;
    g_iPhase = PHASE_B_PLANS;
    g_fPhaseTimer = 0.0f;
    Frame(0.01f);
    EXPECT_NEAR(g_fPhaseTimer, 0.01f, 1e-6f);
    EXPECT_FLOAT_EQ(g_fNetStepCarry, 0.0f);
}

TEST_F(MatchScreen, PausedMatchDoesNotMove)
{
    SwitchScreen(SCREEN_MATCH);
    // A goal pause, a walk back and the full-time wait all stand still while an overlay is open.
    for (int state : {STATE_GOAL, STATE_WALK_BACK, STATE_FULL_TIME}) {
        SCOPED_TRACE(state);
        g_iMatchState = state;
        g_bGoalPause = state == STATE_GOAL;
        g_iPhase = PHASE_B_MOVES;
        g_fPhaseTimer = 1.0f;
        g_bMatchRunning = 0;
        for (int f = 0; f < 200; ++f)
            Frame(0.05f);
        EXPECT_FLOAT_EQ(g_fPhaseTimer, 1.0f);
        EXPECT_EQ(g_iMatchState, state);
        EXPECT_EQ(g_iScreen, SCREEN_MATCH);
        g_bMatchRunning = 1;
        Frame(0.05f);
        EXPECT_GT(g_fPhaseTimer, 1.0f);
    }
}

TEST_F(MatchScreen, TheHandlerRunsOnTheGamesOwnFrames)
{
    SwitchScreen(SCREEN_MATCH);
    g_iPhase = PHASE_A_MOVES;
    g_fPhaseTimer = 0.0f;
    ASSERT_TRUE(m_Driver.RunFrame(0.02));
    EXPECT_NEAR(g_fPhaseTimer, 0.02f, 1e-4f);
    EXPECT_NEAR(g_fMatchFrameTime, 0.02f, 1e-4f);
}

// Team A ends its planning as the input would; its second of movement runs on the game's own
// frames and team B plans next, with the buttons and phase line set for it.
TEST_F(MatchScreen, AMovementPhaseRunsOnTheGameLoopAndHandsOverToTeamB)
{
    SwitchScreen(SCREEN_MATCH);
    ASSERT_EQ(g_iPhase, PHASE_A_PLANS);
    EndTurn();
    ASSERT_EQ(g_iPhase, PHASE_A_MOVES);
    EXPECT_EQ(Sprite(ITEM_END_TURN_CAPTION)->m_bVisible, 0);
    EXPECT_EQ(Sprite(ITEM_END_TURN_PICTURE)->m_bClickable, 0);
    int frames = 0;
    while (g_iPhase == PHASE_A_MOVES && frames < 600) {
        ASSERT_TRUE(m_Driver.RunFrame(1.0 / 60.0));
        ++frames;
    }
    EXPECT_EQ(g_iPhase, PHASE_B_PLANS);
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 200) << "the kick-off pass may add overtime, not seconds of it";
    char line[100];
    FormatText(line, sizeof(line), GetText(434), g_aszTeamName[1]);
    EXPECT_STREQ(Sprite(ITEM_PHASE_LINE)->m_szText, line);
    EXPECT_EQ(Sprite(ITEM_END_TURN_CAPTION)->m_bVisible, 1);
    EXPECT_EQ(Sprite(ITEM_END_TURN_PICTURE)->m_bClickable, 1);
}

TEST_F(MatchScreen, GoalReachesTheSpeakersTheBannerAndTheScore)
{
    SwitchScreen(SCREEN_MATCH);
    // The kick-off whistle has ended (an effect still playing is not started again).
    StopSound(SND_WHISTLEL);
    m_pAudio->m_calls.clear();
    ScoreGoal(1);
    EXPECT_TRUE(Played(SND_WHISTLEL));
    EXPECT_TRUE(Played(SND_CHEER));
    EXPECT_EQ(g_iMatchState, STATE_GOAL);
    EXPECT_STREQ(Sprite(ITEM_BANNER)->m_szText, GetText(446));
    EXPECT_EQ(Sprite(ITEM_BANNER)->m_bVisible, 1);
    float x = 0, y = 0;
    GetSpritePos(ITEM_BANNER, &x, &y);
    EXPECT_FLOAT_EQ(x + GetSpriteWidth(ITEM_BANNER) / 2.0f, 400.0f) << "centred on 400";
    EXPECT_STREQ(Sprite(ITEM_TEAM_A_SCORE)->m_szText, "1");
    EXPECT_STREQ(Sprite(ITEM_TEAM_B_SCORE)->m_szText, "0");

    // The pause ends after 3.1 s: the walk back to the kick-off, with its banner.
    for (int f = 0; f < 40 && g_iMatchState == STATE_GOAL; ++f)
        Frame(0.1f);
    EXPECT_EQ(g_iMatchState, STATE_WALK_BACK);
    EXPECT_STREQ(Sprite(ITEM_BANNER)->m_szText, GetText(457));
}

TEST_F(MatchScreen, RestartBannersNameTheRightTeam)
{
    SwitchScreen(SCREEN_MATCH);
    struct Case { int state, team, penalty, text, nameTeam; };
    const Case cases[] = {
        {STATE_THROW_IN, 0, 0, 447, 0}, {STATE_THROW_IN, 1, 0, 448, 1},
        {STATE_GOAL_KICK, 1, 0, 450, 1}, {STATE_CORNER, 0, 0, 460, 0},
        {STATE_OFFSIDE, 0, 0, 451, 1},  {STATE_OFFSIDE, 1, 0, 452, 0},
        {STATE_FOUL, 0, 213, 453, 0},   {STATE_FOUL, 1, 0, 456, 0},
        {5, 1, 0, 461, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_iMatchState = c.state;
        g_iRestartTeam = c.team;
        g_iPenaltySpot = c.penalty;
        g_MatchSinks.pfnShowStateBanner();
        char want[256];
        FormatText(want, sizeof(want), GetText(c.text), g_aszTeamName[c.nameTeam]);
        EXPECT_STREQ(Sprite(ITEM_BANNER)->m_szText, want);
    }
    g_iPenaltySpot = 0;
}

TEST_F(MatchScreen, FullTimeLeavesForTheResultScreenOfTheGameMode)
{
    const int want[] = {SCREEN_FRIENDLYRESULT, SCREEN_CUPRESULT, SCREEN_LEAGUERESULT};
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        g_iGameMode = mode;
        SwitchScreen(SCREEN_MATCH);
        g_iMatchState = STATE_FULL_TIME;
        g_bGoalPause = 0;
        g_fPhaseTimer = 0.0f;
        for (int f = 0; f < 50; ++f)
            Frame(0.1f);
        EXPECT_EQ(g_iScreen, SCREEN_MATCH) << "5.0 s is not yet past the wait";
        Frame(0.2f);
        EXPECT_EQ(g_iScreen, want[mode]);
        EXPECT_EQ(g_bMatchRunning, 0);
    }
    g_iGameMode = 0;
}

TEST_F(MatchScreen, EventsGoToTheInputHandler)
{
    static int s_iLast = 0;
    g_MatchScreenHooks.pfnOnMatchEvent = [](int m) { s_iLast = m; };
    SwitchScreen(SCREEN_MATCH);
    RaiseEvent(WM_KEYDOWN);
    EXPECT_EQ(s_iLast, WM_KEYDOWN);
    g_MatchScreenHooks.pfnOnMatchEvent = nullptr;
    RaiseEvent(WM_KEYUP);   // no input handler: nothing happens
    EXPECT_EQ(s_iLast, WM_KEYDOWN);
}

// A piece of the screen that brings its own sink gets it used from the first call on.
TEST_F(MatchScreen, SinksInstalledByTheScreensPiecesWinOverTheEngines)
{
    static int s_iBanners = 0;
    s_iBanners = 0;
    g_MatchScreenHooks.pfnInstallSinks = [] { g_MatchSinks.pfnShowStateBanner = [] { ++s_iBanners; }; };
    SwitchScreen(SCREEN_MATCH);
    EXPECT_GT(s_iBanners, 0) << "the first kick-off shows its banner through the piece's sink";
    EXPECT_STREQ(Sprite(ITEM_BANNER)->m_szText, " ");
    EXPECT_EQ(g_MatchSinks.pfnPlaySound != nullptr, true) << "the engine's others stay";
}

TEST_F(MatchScreen, LoadingASavedGameKeepsItsScoreAndChecksTheSlot)
{
    static int s_iLoaded = -1;
    g_MatchScreenHooks.pfnLoadGame = [](int slot) {
        s_iLoaded = slot;
        g_aiScore[0] = 2;
        g_aiScore[1] = 3;
        return true;
    };
    g_MatchSinks = MatchSinks{};
    g_bLoadOnStart = 1;
    g_iLoadSlot = 4;
    SwitchScreen(SCREEN_MATCH);
    EXPECT_EQ(s_iLoaded, 4);
    EXPECT_EQ(g_bLoadOnStart, 0);
    EXPECT_STREQ(Sprite(ITEM_TEAM_A_SCORE)->m_szText, "2");
    EXPECT_STREQ(Sprite(ITEM_TEAM_B_SCORE)->m_szText, "3");

    s_iLoaded = -1;
    g_bLoadOnStart = 1;
    g_iLoadSlot = 12;   // not a slot: nothing is loaded, a fresh match starts
    SwitchScreen(SCREEN_MATCH);
    EXPECT_EQ(s_iLoaded, -1);
    EXPECT_EQ(g_bLoadOnStart, 0);
    EXPECT_STREQ(Sprite(ITEM_TEAM_A_SCORE)->m_szText, "0");
}

}  // namespace
