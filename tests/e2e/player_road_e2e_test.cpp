// The whole road as a player walks it, on the OpenGL device, from the program's start with real
// clicks and keys: the title, the main menu, a friendly of three minutes a half set up and played
// to full time against the computer, the result and the statistics, and back to the main menu; a
// game saved from the pause menu in the middle of a match and loaded back from the main menu into
// the same state; and quitting, which asks first. Whatever the computer does with team B, the
// tests only ask what a person sees and does. Each screen is saved as road_e2e_*.png in the
// temporary folder and checked for content.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/model_instance.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/main_menu.h"
#include "Game/frontend/options_screens.h"
#include "Game/frontend/pause_menu.h"
#include "Game/frontend/save_slots.h"
#include "Game/frontend/squad_editor.h"
#include "Game/game_screens.h"
#include "Game/match/match_input.h"
#include "Game/match/match_markers.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/computer_opponent.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/turn_cycle.h"
#include "tests/support/data_folder.h"
#include "tests/support/driver.h"
#include "tests/support/frame_shot.h"
#include "tests/support/match_test.h"

namespace {

using Shot = FrameShot;

bool White(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
bool Green(int r, int g, int b) { return g > 150 && r < 110 && b < 110; }
bool Black(int r, int g, int b) { return r < 40 && g < 40 && b < 40; }
bool Lit(int r, int g, int b) { return r + g + b > 90; }

class PlayerRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pFolder = std::make_unique<PrivateDataFolder>("road");
        ASSERT_FALSE(m_pFolder->Path().empty());
        DriverOptions o;
        o.nullDevice = false;
        o.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(m_Driver.Start(o));
        m_Debug.Start();
        // What an earlier test in this program may have left; a fresh start has these.
        g_bNetworkGame = 0;
        g_bLoadOnStart = 0;
        g_iHumanPlayers = 1;
        g_iDifficulty = 5;
        g_bNoAbilitySwap = 0;
    }
    void TearDown() override
    {
        m_Debug.Check({"Unable to load", "not loaded", "Could not load", "does not fit its arguments"});
        FreeMatchScene();
        m_Driver.Stop();
        m_pFolder.reset();
    }

    CSprite* Sprite(int n) { return g_App.m_apSprites[n]; }
    bool Shown(int n) { return Sprite(n) && Sprite(n)->IsLoaded() && Sprite(n)->m_bVisible; }
    std::string Text(int n) { return Shown(n) ? Sprite(n)->m_szText : std::string("<not shown>"); }

    int ItemAt(int x, int y) { return SpriteAtPoint(x, y); }
    // The middle of an item's part on the screen.
    void Middle(int n, int* x, int* y)
    {
        const RECT& r = Sprite(n)->m_rcBounds;
        *x = (std::max<int>(r.left, 0) + std::min<int>(r.right, 800)) / 2;
        *y = (std::max<int>(r.top, 0) + std::min<int>(r.bottom, 600)) / 2;
    }
    // Clicks an item where a person sees it: the mouse there must find that item.
    void ClickItem(int n)
    {
        ASSERT_TRUE(Shown(n)) << "item " << n << " on screen " << g_iScreen;
        int x = 0, y = 0;
        Middle(n, &x, &y);
        ASSERT_EQ(ItemAt(x, y), n) << "the mouse at the middle of item " << n << " finds another";
        m_Driver.Click(x, y);
        m_Driver.RunFrame(1.0 / 30.0);
    }

    Shot Screenshot(const char* name, bool runFrame = true)
    {
        if (runFrame)
            m_Driver.RunFrame(1.0 / 30.0);
        Shot s;
        EXPECT_TRUE(m_Driver.ReadFrame(&s.rgba, &s.w, &s.h));
        EXPECT_EQ(s.w, 800u);
        EXPECT_EQ(s.h, 600u);
        const std::string file = (std::filesystem::temp_directory_path() / (std::string("road_e2e_") + name + ".png")).string();
        EXPECT_TRUE(m_Driver.SaveFramePng(file)) << file;
        return s;
    }
    // Pixels of an item's rectangle that pass the test.
    template <class F>
    size_t InItem(const Shot& s, int n, F test)
    {
        if (!Shown(n)) return 0;
        const RECT& r = Sprite(n)->m_rcBounds;
        return s.Count(r.left, r.top, r.right, r.bottom, test);
    }
    // A label drawn in its colour over its black shadow.
    template <class F>
    size_t Ink(const Shot& s, int n, F test)
    {
        return std::min(InItem(s, n, test), InItem(s, n, Black));
    }

    void ThroughTitleToMainMenu()
    {
        ASSERT_EQ(g_iScreen, SCREEN_TITLE);
        m_Driver.RunFrames(200, 1.0 / 30.0);   // the blocks have fallen into place
        Shot logo = Screenshot("01_title_logo");
        EXPECT_TRUE(logo.Opaque()) << "the picture is what the window shows";
        EXPECT_GT(logo.Count(0, 0, 800, 600, Lit), 8000u) << "the logo's blocks";
        m_Driver.Click(400, 300);
        m_Driver.RunFrames(60, 1.0 / 30.0);
        ASSERT_EQ(g_iScreen, SCREEN_TITLE);
        Shot picture = Screenshot("02_title_picture");
        EXPECT_GT(picture.Colours(), 200u);
        m_Driver.Click(400, 300);
        m_Driver.RunFrame(1.0 / 30.0);
        ASSERT_EQ(g_iScreen, SCREEN_MAINMENU);
        m_Driver.RunFrames(150, 1.0 / 30.0);   // the menu's picture fades in
        Shot menu = Screenshot("03_main_menu");
        EXPECT_GT(menu.Colours(), 200u);
        for (int item : {(int)MAINMENU_PLAY, (int)MAINMENU_OPTIONS, (int)MAINMENU_LOAD, (int)MAINMENU_QUIT})
            EXPECT_GT(Ink(menu, item, Green), 30u) << "menu item " << item;
    }

    // The title skipped with two clicks, as an impatient player does.
    void QuicklyToMainMenu() { ASSERT_TRUE(SkipTitleToMainMenu(m_Driver)); }

    // Runs the match on until team A plans again (the computer, or nobody, plans team B).
    void UntilTeamAPlans()
    {
        for (int f = 0; f < 2000 && !(PlanningHere() && Sprite(ITEM_END_TURN_CAPTION)->m_bClickable); ++f)
            m_Driver.RunFrame(1.0 / 10.0);
        ASSERT_TRUE(PlanningHere());
    }

    // Main menu to the first frames of the match, through the friendly set-up (three minutes a
    // half), the squad editor and the loading screen.
    void IntoAFriendly(bool shots)
    {
        ClickItem(MAINMENU_PLAY);
        ASSERT_EQ(g_iScreen, SCREEN_GAMEMODE);
        if (shots) {
            Shot modes = Screenshot("04_game_modes");
            for (int item : {130, 131, 132, 200})
                EXPECT_GT(Ink(modes, item, Green), 30u) << "entry " << item;
        }
        ClickItem(130);
        ASSERT_EQ(g_iScreen, SCREEN_FRIENDLY);
        ASSERT_EQ(g_iMinutesPerHalf, 45);
        ClickItem(30);   // 45 wraps to 3
        ASSERT_EQ(g_iMinutesPerHalf, 3);
        EXPECT_EQ(Text(30), "3");
        if (shots) {
            Shot setup = Screenshot("05_friendly");
            for (int caption : {22, 23, 24, 25, 26, 27})
                EXPECT_GT(Ink(setup, caption, White), 30u) << "caption " << caption;
            EXPECT_GT(Ink(setup, 30, Green), 5u);
        }
        ClickItem(199);
        ASSERT_EQ(g_iScreen, SCREEN_SQUAD);
        m_Driver.RunFrames(3, 1.0 / 30.0);
        if (shots) {
            Shot squad = Screenshot("06_squad");
            EXPECT_GT(squad.Colours(), 100u);
            EXPECT_GT(Ink(squad, SQUAD_CONTINUE, Green), 10u);
        }
        ClickItem(SQUAD_CONTINUE);
        ASSERT_EQ(g_iScreen, SCREEN_LOADING);
        int frames = 0;
        bool shotTaken = !shots;
        while (g_iScreen == SCREEN_LOADING && frames < 2000) {
            ASSERT_TRUE(m_Driver.RunFrame(1.0 / 25.0));
            ++frames;
            if (!shotTaken && g_App.m_iLoadUnitsTotal > 0 && g_App.m_iLoadUnitsDone * 2 > g_App.m_iLoadUnitsTotal) {
                Shot loading = Screenshot("07_loading", false);
                EXPECT_GT(loading.Colours(), 300u) << "the loading picture";
                shotTaken = true;
            }
        }
        ASSERT_EQ(g_iScreen, SCREEN_MATCH) << "the loading screen never reached the match";
        m_Driver.RunFrames(5, 1.0 / 30.0);
        ASSERT_EQ(g_iPhase, PHASE_A_PLANS);
    }

    // A pitch point's pixel, in the 3D view away from the buttons and the score line.
    static bool Pixel(const D3DXVECTOR3& p, int* x, int* y)
    {
        return WorldToScreen(p.x, 0.0f, p.z, x, y) && *x > 10 && *x < 680 && *y > 110 && *y < 560;
    }
    // A team-A player seen on the screen, other than `not`, nearest to `near` first; -1 if none.
    static int VisibleTeamAPlayer(int notPlayer, int* x, int* y)
    {
        for (int p = 1; p < TEAM_SIZE; ++p)
            if (p != notPlayer && Pixel(PlayerPos(p), x, y))
                return p;
        return -1;
    }

    static bool PlanningHere()
    {
        return g_iPhase == PHASE_A_PLANS && PlansNow() && g_iMatchState != STATE_WALK_BACK && g_iMatchState != STATE_FULL_TIME;
    }

    std::unique_ptr<PrivateDataFolder> m_pFolder;
    GameDriver m_Driver;
    DebugLineWatch m_Debug;
};

TEST_F(PlayerRoad, AFriendlyFromTheTitleToFullTimeAndBackToTheMainMenu)
{
    ThroughTitleToMainMenu();
    IntoAFriendly(true);

    // Kick-off: the team names, the score, the end-turn button, the selection ring at the taker's
    // feet, and a player drawn (no grass) where each of team A's players in view stands.
    Shot kickOff = Screenshot("08_kick_off");
    EXPECT_EQ(Text(ITEM_TEAM_A_NAME), std::string(g_aszTeamName[0]));
    EXPECT_EQ(Text(ITEM_TEAM_B_NAME), std::string(g_aszTeamName[1]));
    EXPECT_EQ(Text(ITEM_TEAM_A_SCORE), "0");
    EXPECT_EQ(Text(ITEM_TEAM_B_SCORE), "0");
    EXPECT_GT(Ink(kickOff, ITEM_TEAM_A_NAME, White), 20u);
    EXPECT_GT(Ink(kickOff, ITEM_END_TURN_CAPTION, White), 10u);
    EXPECT_GT(Ink(kickOff, ITEM_PHASE_LINE, White), 10u);
    EXPECT_EQ(Text(ITEM_BANNER), GetTextStable(445)) << "the kick-off banner";
    const auto notGrass = [](int r, int g, int b) { return !(g > r + 15 && g > b + 15); };
    int playersSeen = 0;
    for (int p = 0; p < TEAM_SIZE; ++p) {
        int x = 0, y = 0;
        const D3DXVECTOR3& at = PlayerPos(p);
        if (!WorldToScreen(at.x, 0.9f, at.z, &x, &y) || x < 10 || y < 110 || x > 680 || y > 560)
            continue;
        ++playersSeen;
        EXPECT_GT(kickOff.Count(x - 4, y - 6, x + 5, y + 7, notGrass), 4u) << "player " << p << " at " << x << "," << y;
    }
    EXPECT_GT(playersSeen, 3) << "team A's players in view at the kick-off";
    {
        const ModelInstance* ring = GetModelInstance(g_iSelectionMarkerModel);
        int x = 0, y = 0;
        ASSERT_TRUE(ring && ring->m_bVisible);
        ASSERT_TRUE(WorldToScreen(ring->m_vPos.x, 0.0f, ring->m_vPos.z, &x, &y));
        const auto yellow = [](int r, int g, int b) { return r > 170 && g > 170 && b < 110; };
        EXPECT_GT(kickOff.Count(x - 15, y - 10, x + 16, y + 11, yellow), 5u) << "the selection ring at " << x << "," << y;
    }

    bool moveGiven = false, passGiven = false, buttonUsed = false, movementShot = false, fullTimeShot = false;
    int turnsEnded = 0;
    int frames = 0;
    const double dt = 1.0 / 10.0;
    while (g_iScreen == SCREEN_MATCH && frames < 20000) {
        if (PlanningHere() && Shown(ITEM_END_TURN_CAPTION) && Sprite(ITEM_END_TURN_CAPTION)->m_bClickable) {
            // One run order: a player clicked, then the pitch 6 m up field.
            if (!moveGiven && !g_bKickOffPending) {
                int px = 0, py = 0, tx = 0, ty = 0;
                for (int p = 1; p < TEAM_SIZE && !moveGiven; ++p) {
                    if (p == g_iSelectedPlayer || p + 1 == g_iBallOwner || !Pixel(PlayerPos(p), &px, &py))
                        continue;
                    const D3DXVECTOR3 from = PlayerPos(p);
                    const D3DXVECTOR3 to(from.x + (g_aiGoalTeam[2] == 0 ? 6.0f : -6.0f), 0.0f, from.z + 2.0f);
                    if (!Pixel(to, &tx, &ty))
                        continue;
                    m_Driver.Click(px, py);
                    m_Driver.RunFrame(1.0 / 30.0);
                    ASSERT_EQ(g_iSelectedPlayer, p) << "the click selects the player under it";
                    m_Driver.Click(tx, ty);
                    m_Driver.RunFrame(1.0 / 30.0);
                    EXPECT_NEAR(g_aPlayer[p].m_vDestination.x, to.x, 0.5f);
                    EXPECT_NEAR(g_aPlayer[p].m_vDestination.z, to.z, 0.5f);
                    moveGiven = true;
                    // The destination marker stands where the click was, drawn on the grass.
                    Shot ordered = Screenshot("09_run_ordered");
                    const ModelInstance* marker = GetModelInstance(g_aiDestMarkerModel[p]);
                    int mx = 0, my = 0;
                    ASSERT_TRUE(marker && marker->m_bVisible);
                    ASSERT_TRUE(WorldToScreen(marker->m_vPos.x, 0.0f, marker->m_vPos.z, &mx, &my));
                    EXPECT_LE(std::abs(mx - tx) + std::abs(my - ty), 2);
                    const auto light = [](int r, int g, int b) { return r > 150 && b > 150 && g > 150; };
                    EXPECT_GT(ordered.Count(mx - 12, my - 8, mx + 13, my + 9, light), 3u) << "the marker at " << mx << "," << my;
                }
            }
            // One pass: the ball's owner clicked (selected, then into aim mode), then a mate.
            const int owner = g_iBallOwner - 1;
            if (!passGiven && !g_bKickOffPending && owner >= 0 && owner < TEAM_SIZE) {
                int ox = 0, oy = 0, mx = 0, my = 0;
                const int mate = VisibleTeamAPlayer(owner, &mx, &my);
                if (mate >= 0 && Pixel(PlayerPos(owner), &ox, &oy)) {
                    for (int i = 0; i < 2 && !g_bAimMode; ++i) {
                        m_Driver.Click(ox, oy);
                        m_Driver.RunFrame(1.0 / 30.0);
                    }
                    EXPECT_EQ(g_bAimMode, 1) << "a click on the selected owner aims";
                    if (g_bAimMode && Pixel(PlayerPos(mate), &mx, &my)) {
                        m_Driver.Click(mx, my);
                        m_Driver.RunFrame(1.0 / 30.0);
                        EXPECT_EQ(g_bKickOrdered, 1) << "the pass is ordered";
                        passGiven = true;
                        Screenshot("10_pass_ordered");
                    }
                }
            }
            // A restart of ours (a goal kick, a throw-in, a corner, a free kick) waits for us to
            // take it: the computer's own planning takes it for us, as a player would.
            if (g_iMatchState != STATE_OPEN_PLAY && g_iMatchState != STATE_GOAL && g_iRestartTeam == TEAM_A)
                PlanComputerTurnFor(AiSideOf(TEAM_A));
            // The turn ends: once with the button, then with Space.
            const int turnBefore = g_iPhase;
            if (!buttonUsed) {
                ClickItem(ITEM_END_TURN_PICTURE);
                buttonUsed = true;
            } else {
                m_Driver.Key(SDLK_SPACE);
                m_Driver.RunFrame(dt);
            }
            EXPECT_NE(g_iPhase, turnBefore) << "ending the turn moves the match on; state " << g_iMatchState << " aim " << (int)g_bAimMode << " sub " << InSubstitutionMode() << " popup " << (int)g_bPopupOpen << " turns " << turnsEnded;
            ++turnsEnded;
            ++frames;
            continue;
        }
        if (!movementShot && turnsEnded == 3 && g_iPhase == PHASE_A_MOVES && g_fPhaseTimer > 0.4f) {
            Shot moving = Screenshot("11_movement", false);
            EXPECT_GT(moving.Colours(), 500u);
            EXPECT_GT(Ink(moving, ITEM_CLOCK, White), 5u) << "the clock";
            movementShot = true;
        }
        if (!fullTimeShot && g_iMatchState == STATE_FULL_TIME) {
            Shot full = Screenshot("12_full_time", false);
            EXPECT_GT(full.Colours(), 500u);
            EXPECT_EQ(Text(ITEM_BANNER), GetTextStable(459)) << "the full-time banner";
            EXPECT_GT(Ink(full, ITEM_BANNER, White), 20u);
            EXPECT_FALSE(Shown(ITEM_END_TURN_CAPTION)) << "no turn to end after the final whistle";
            EXPECT_FALSE(Sprite(ITEM_END_TURN_PICTURE)->m_bClickable);
            EXPECT_FALSE(Shown(ITEM_PASS_BUTTON_CAPTION));
            EXPECT_EQ(Text(ITEM_PHASE_LINE), " ") << "nobody plans after the final whistle";
            EXPECT_EQ(Text(ITEM_TEAM_A_SCORE), std::to_string(g_aiScore[0]));
            EXPECT_EQ(Text(ITEM_TEAM_B_SCORE), std::to_string(g_aiScore[1]));
            fullTimeShot = true;
        }
        m_Driver.RunFrame(dt);
        ++frames;
    }
    std::printf("frames %d, turns ended %d, score %d:%d\n", frames, turnsEnded, g_aiScore[0], g_aiScore[1]);
    ASSERT_EQ(g_iScreen, SCREEN_FRIENDLYRESULT) << "full time leads to the friendly result";
    EXPECT_TRUE(moveGiven);
    EXPECT_TRUE(passGiven);
    EXPECT_TRUE(movementShot);
    EXPECT_TRUE(fullTimeShot);
    EXPECT_GE(turnsEnded, 60) << "three minutes a half is about 72 turns";
    m_Driver.RunFrames(3, 1.0 / 30.0);

    // The result, the statistics, and home.
    Shot result = Screenshot("13_friendly_result");
    EXPECT_GT(result.Colours(), 60u);
    EXPECT_EQ(Text(20), GetTextStable(319));
    EXPECT_GT(Ink(result, 20, White), 20u);
    EXPECT_GT(Ink(result, 44, White), 20u) << "the verdict";
    for (int item : {197, 199})
        EXPECT_GT(Ink(result, item, Green), 20u) << "item " << item;
    EXPECT_FALSE(Shown(198)) << "one human: one side's statistics";
    ClickItem(197);
    ASSERT_EQ(g_iScreen, SCREEN_STATS);
    Shot stats = Screenshot("14_statistics");
    EXPECT_GT(stats.Colours(), 60u);
    EXPECT_EQ(Text(34), std::string(g_aszTeamName[0]));
    EXPECT_GT(Ink(stats, 244, White), 20u) << "the first player's name";
    ClickItem(200);
    ASSERT_EQ(g_iScreen, SCREEN_FRIENDLYRESULT);
    ClickItem(199);
    ASSERT_EQ(g_iScreen, SCREEN_MAINMENU);
    m_Driver.RunFrames(30, 1.0 / 30.0);
    Shot home = Screenshot("15_main_menu_again");
    EXPECT_GT(Ink(home, MAINMENU_PLAY, Green), 30u);
    EXPECT_FALSE(m_Driver.Quit());

    // The next friendly starts afresh.
    IntoAFriendly(false);
    EXPECT_EQ(g_aiScore[0], 0);
    EXPECT_EQ(g_aiScore[1], 0);
    EXPECT_EQ(g_iClockMinutes, 0);
    EXPECT_EQ(g_iClockSeconds, 0);
    EXPECT_EQ(g_iHalf, 1);
    EXPECT_EQ(g_iMatchState, STATE_OPEN_PLAY);
    EXPECT_EQ(g_bKickOffPending, 1);
    EXPECT_TRUE(Shown(ITEM_END_TURN_CAPTION));
    EXPECT_TRUE(Sprite(ITEM_END_TURN_PICTURE)->m_bClickable);
    EXPECT_EQ(Text(ITEM_PHASE_LINE).empty() || Text(ITEM_PHASE_LINE) == " ", false) << "team A is asked to plan";
    // Esc leaves it for the main menu at once, which works as before.
    m_Driver.Key(SDLK_ESCAPE);
    m_Driver.RunFrames(3, 1.0 / 30.0);
    ASSERT_EQ(g_iScreen, SCREEN_MAINMENU);
    ClickItem(MAINMENU_PLAY);
    EXPECT_EQ(g_iScreen, SCREEN_GAMEMODE);
}

// The match's records as a saved game holds them.
struct MatchRecords {
    MatchPlayer players[MATCH_PLAYERS];
    MatchBall ball;
    int32_t score[2], minutes, seconds, half, phase, state, owner;

    static MatchRecords Now()
    {
        MatchRecords r;
        std::memcpy(r.players, g_aPlayer, sizeof(r.players));
        std::memcpy(&r.ball, &g_Ball, sizeof(r.ball));
        r.score[0] = g_aiScore[0];
        r.score[1] = g_aiScore[1];
        r.minutes = g_iClockMinutes;
        r.seconds = g_iClockSeconds;
        r.half = g_iHalf;
        r.phase = g_iPhase;
        r.state = g_iMatchState;
        r.owner = g_iBallOwner;
        return r;
    }
};

TEST_F(PlayerRoad, AGameSavedFromThePauseMenuLoadsBackFromTheMainMenuIntoTheSameState)
{
    QuicklyToMainMenu();
    IntoAFriendly(false);
    // A few turns, and a run ordered for a player, so that the match is well under way.
    for (int turn = 0; turn < 5; ++turn) {
        UntilTeamAPlans();
        m_Driver.Key(SDLK_SPACE);
        m_Driver.RunFrame(1.0 / 10.0);
    }
    UntilTeamAPlans();
    ASSERT_GT(g_iClockSeconds + 60 * g_iClockMinutes, 0) << "the clock has run";

    // The pause menu resumed, and the full options left, give the match back.
    ClickItem(ITEM_OPTIONS_PICTURE);
    ASSERT_EQ(g_bPopupOpen, 1);
    ClickItem(PAUSE_RESUME);
    EXPECT_EQ(g_bPopupOpen, 0);
    EXPECT_EQ(g_bMatchRunning, 1);
    EXPECT_TRUE(PlanningHere());
    ClickItem(ITEM_OPTIONS_CAPTION);
    ASSERT_EQ(g_bPopupOpen, 1);
    ClickItem(PAUSE_OPTIONS);
    ASSERT_EQ(g_iPopup, SCREEN_FULLOPTIONS);
    Screenshot("16_full_options");
    ClickItem(FULLOPTIONS_BACK);
    EXPECT_EQ(g_bPopupOpen, 0);
    EXPECT_EQ(g_iScreen, SCREEN_MATCH);
    EXPECT_EQ(g_bMatchRunning, 1);
    m_Driver.RunFrames(2, 1.0 / 30.0);
    Shot back = Screenshot("16_back_in_the_match");
    EXPECT_GT(back.Colours(), 300u) << "the match is drawn again";
    EXPECT_GT(Ink(back, ITEM_END_TURN_CAPTION, White), 10u);

    // The options button opens the pause menu over the match, which stands still.
    ClickItem(ITEM_OPTIONS_PICTURE);
    ASSERT_EQ(g_bPopupOpen, 1);
    ASSERT_EQ(g_iPopup, SCREEN_PAUSE);
    const MatchRecords before = MatchRecords::Now();
    Shot pause = Screenshot("16_pause_menu");
    EXPECT_GT(Ink(pause, PAUSE_HEADING, White), 20u);
    EXPECT_GT(Ink(pause, PAUSE_SLOT_FIRST + 3, Green), 5u);
    ClickItem(PAUSE_SLOT_FIRST + 3);
    ASSERT_TRUE(std::filesystem::exists(m_pFolder->File("saves/sav3.sav"))) << "slot 4 is written";
    EXPECT_NE(Text(PAUSE_SLOT_TEXT_FIRST + 3), Text(PAUSE_SLOT_TEXT_FIRST + 4)) << "slot 4 now describes the game";
    Shot saved = Screenshot("17_pause_menu_saved");
    EXPECT_GT(InItem(saved, PAUSE_SLOT_TEXT_FIRST + 3, Black), 30u) << "the new description in black";

    // Out of the match through the confirmation box: No keeps the pause menu, Yes leaves.
    ClickItem(PAUSE_LEAVE);
    ASSERT_TRUE(IsConfirmBoxOpen());
    Shot leave = Screenshot("18_confirm_leave");
    const auto yellow = [](int r, int g, int b) { return r > 200 && g > 200 && b < 90; };
    EXPECT_GT(InItem(leave, CONFIRM_QUESTION, yellow), 20u);
    ClickItem(CONFIRM_NO);
    EXPECT_FALSE(IsConfirmBoxOpen());
    EXPECT_EQ(g_iScreen, SCREEN_MATCH);
    EXPECT_EQ(g_bPopupOpen, 1) << "back in the pause menu";
    Shot still = Screenshot("18_pause_menu_again");
    EXPECT_GT(Ink(still, PAUSE_LEAVE, Green), 20u);
    ClickItem(PAUSE_LEAVE);
    ASSERT_TRUE(IsConfirmBoxOpen());
    ClickItem(CONFIRM_YES);
    m_Driver.RunFrames(2, 1.0 / 30.0);
    ASSERT_EQ(g_iScreen, SCREEN_MAINMENU);
    EXPECT_EQ(g_bPopupOpen, 0);

    // Something else in the records meanwhile, as another match would leave them.
    g_aiScore[0] = g_aiScore[1] = 7;
    g_iClockMinutes = 0;
    g_aPlayer[4].m_vDestination.x = 1.0f;
    const std::string nameA = g_aszTeamName[0];
    std::strcpy(g_aszTeamName[0], "Other Team");

    ClickItem(MAINMENU_LOAD);
    ASSERT_EQ(g_iScreen, SCREEN_LOADGAME);
    m_Driver.RunFrames(2, 1.0 / 30.0);
    Shot list = Screenshot("19_load_game");
    EXPECT_EQ(g_abSlotUsed[3], 1);
    EXPECT_GT(InItem(list, SLOT_DESC_FIRST + 3, Black), 30u) << "the saved game's description";
    ClickItem(SLOT_ITEM_FIRST + 3);
    ASSERT_EQ(g_iScreen, SCREEN_LOADING);
    for (int f = 0; f < 2000 && g_iScreen == SCREEN_LOADING; ++f)
        ASSERT_TRUE(m_Driver.RunFrame(1.0 / 25.0));
    ASSERT_EQ(g_iScreen, SCREEN_MATCH);

    const MatchRecords after = MatchRecords::Now();
    for (int p = 0; p < MATCH_PLAYERS; ++p)
        EXPECT_EQ(std::memcmp(&after.players[p], &before.players[p], sizeof(MatchPlayer)), 0) << "player " << p;
    EXPECT_EQ(std::memcmp(&after.ball, &before.ball, sizeof(MatchBall)), 0) << "the ball";
    EXPECT_EQ(after.score[0], before.score[0]);
    EXPECT_EQ(after.score[1], before.score[1]);
    EXPECT_EQ(after.minutes, before.minutes);
    EXPECT_EQ(after.seconds, before.seconds);
    EXPECT_EQ(after.half, before.half);
    EXPECT_EQ(after.phase, before.phase);
    EXPECT_EQ(after.state, before.state);
    EXPECT_EQ(after.owner, before.owner);
    m_Driver.RunFrames(3, 1.0 / 30.0);
    Shot loaded = Screenshot("20_loaded_match");
    EXPECT_GT(loaded.Colours(), 500u);
    EXPECT_EQ(Text(ITEM_TEAM_A_SCORE), std::to_string(before.score[0]));
    EXPECT_EQ(Text(ITEM_TEAM_A_NAME), nameA) << "the saved game's names on the score line";
    EXPECT_EQ(Text(ITEM_TEAM_B_NAME), std::string(g_aszTeamName[1]));
    EXPECT_GT(Ink(loaded, ITEM_TEAM_A_NAME, White), 20u);
    EXPECT_EQ(std::string(g_szClockText).empty(), false);

    // And the game goes on from there.
    m_Driver.Key(SDLK_SPACE);
    m_Driver.RunFrame(1.0 / 10.0);
    EXPECT_EQ(g_iPhase, PHASE_A_MOVES);
}

TEST_F(PlayerRoad, QuittingFromTheMainMenuAsksFirst)
{
    QuicklyToMainMenu();
    m_Driver.RunFrames(160, 1.0 / 30.0);   // the title picture's fade ends over the menu
    ClickItem(MAINMENU_QUIT);
    ASSERT_TRUE(IsConfirmBoxOpen());
    Shot box = Screenshot("21_confirm_quit");
    EXPECT_EQ(Text(CONFIRM_QUESTION), GetTextStable(4));
    const auto yellow = [](int r, int g, int b) { return r > 200 && g > 200 && b < 90; };
    for (int item : {(int)CONFIRM_QUESTION, (int)CONFIRM_YES, (int)CONFIRM_NO})
        EXPECT_GT(InItem(box, item, yellow), 20u) << "item " << item;
    ClickItem(CONFIRM_NO);
    m_Driver.RunFrames(5, 1.0 / 30.0);
    EXPECT_FALSE(IsConfirmBoxOpen());
    EXPECT_FALSE(m_Driver.Quit()) << "No keeps the game running";
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
    ClickItem(MAINMENU_QUIT);
    ASSERT_TRUE(IsConfirmBoxOpen());
    ClickItem(CONFIRM_YES);
    m_Driver.RunFrames(3, 1.0 / 30.0);
    EXPECT_TRUE(m_Driver.Quit()) << "Yes closes the game";
}

}  // namespace
