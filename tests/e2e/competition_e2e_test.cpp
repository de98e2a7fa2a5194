// The game modes as a player goes through them, on the OpenGL device: the game-mode menu and the
// friendly set-up changed with clicks and a typed name, a cup run with a replay to the final, a
// whole league season through the round and result screens, and the friendly result with both
// sides' statistics. Full time is stood in for by setting the score and switching to the screen
// the match's own routing names. Each screen is saved as comp_e2e_*.png in the data folder and
// checked for what a picture can show: its texts drawn where they belong, in their colours.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/format.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "Game/frontend/competition_screens.h"
#include "Game/frontend/league.h"
#include "Game/game_screens.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "tests/support/driver.h"

namespace {

// Pixels are stored row by row, four bytes each, so pixel (x, y) starts at (y * w + x) * 4. A
// width of 0 means no picture was read, and Count then gives 0.
struct Frame {
    std::vector<uint8_t> rgba;
    unsigned w = 0, h = 0;
};

// The limits are loose so that smoothed or slightly shaded text still counts, yet no pixel can
// pass two of the tests: white and yellow part at the blue byte, and green needs red below 110.
// Middling greys pass none of them.
bool IsGreen(const uint8_t* p) { return p[1] > 150 && p[0] < 110 && p[2] < 110; }
bool IsWhite(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool IsYellow(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 90; }
bool IsBlack(const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }

// The fixture behind all the tests here. Sprites, texts and scores are globals of the game, so a
// test acts through the driver or by setting a global, then reads the globals and the picture
// back.
class Competitions : public ::testing::Test {
protected:
    void SetUp() override
    {
        DriverOptions opts;
        // The tests read rendered pixels back, so they need the drawing device.
        opts.nullDevice = false;
        opts.registerScreens = RegisterGameScreens;
        // A failed start is fatal to SetUp: the test body is skipped, but TearDown still runs and
        // stops the driver.
        ASSERT_TRUE(d.Start(opts));
        // These globals outlive a single test in the same process, so they are put back here to
        // known values. The tests rely on them: difficulty 5 and one human player are where the
        // friendly clicks start counting. Game mode, rounds and the replay flag are not reset
        // here; a test that needs them sets them itself or enters through the menu.
        g_bNetworkGame = 0;
        g_iDifficulty = 5;
        g_iHumanPlayers = 1;
        g_bNoAbilitySwap = 0;
        g_bStatsSeasonView = 0;
        g_aiTeamKit[0] = 0;
        g_aiTeamKit[1] = 1;
        g_aiScore[0] = g_aiScore[1] = 0;
    }
    void TearDown() override { d.Stop(); }

    // The entry can be null, which Shown checks for; code that goes through Sprite directly must
    // name an item that exists on the current screen.
    CSprite* Sprite(int n) { return g_App.m_apSprites[n]; }
    // This looks at the item's state, not at the picture; Ink and Count tell whether something was
    // really drawn.
    bool Shown(int n) { return Sprite(n) && Sprite(n)->IsLoaded() && Sprite(n)->m_bVisible; }
    // A hidden or absent item gives a marker text instead of its stale label, so comparing it with
    // an expected text fails with a readable message.
    std::string Text(int n) { return Shown(n) ? Sprite(n)->m_szText : std::string("<not shown>"); }
    static std::string T(int id) { return GetTextStable(id); }
    // Expected texts come from the game's own text table by number, so the tests check which text
    // was chosen and what was filled in, not its wording.
    static std::string Fmt(int id, const char* s)
    {
        char b[300];
        FormatText(b, GetTextStable(id), s);
        return b;
    }
    static std::string Fmt(int id, int v)
    {
        char b[300];
        FormatText(b, GetTextStable(id), v);
        return b;
    }
    static std::string Num(int v) { return std::to_string(v); }

    // Clicks the middle of an item as a person would, and lets the frame run.
    void ClickItem(int n, bool right = false)
    {
        // A fatal check in a helper leaves just the helper, not the test. Callers therefore look
        // at g_iScreen or a value after the click.
        ASSERT_TRUE(Shown(n)) << "item " << n << " on screen " << g_iScreen;
        const RECT& r = Sprite(n)->m_rcBounds;
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        if (right)
            d.RightClick(x, y);
        else
            d.Click(x, y);
        // The frame runs before returning, so the next line of the test can already check what the
        // click did.
        d.RunFrame();
    }
    void MoveOver(int n)
    {
        // There is no Shown check here: the item must exist, and its rectangle is used even when
        // it is hidden.
        const RECT& r = Sprite(n)->m_rcBounds;
        d.MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        d.RunFrame();
    }
    // What full time does: the match's score, then the result screen of the game mode.
    void FullTime(int a, int b)
    {
        g_aiScore[0] = a;
        g_aiScore[1] = b;
        // The scores go in before the switch because the result screen takes its verdict from
        // them. FullTimeScreen chooses the screen by game mode, so g_iGameMode must be right
        // before FullTime is called.
        SwitchScreen(FullTimeScreen());
        d.RunFrame();
    }

    // The frame as shown, saved for a person to look at.
    Frame Shot(const char* name)
    {
        // A fresh frame is drawn first, so that changes made since the last one are in the
        // picture.
        d.RunFrame();
        Frame f;
        // These checks are not fatal: after a failed read the frame is still returned, and the
        // tests of its content fail in turn.
        EXPECT_TRUE(d.ReadFrame(&f.rgba, &f.w, &f.h));
        EXPECT_EQ(f.w, 800u);
        std::string file = std::string("comp_e2e_") + name + ".png";
        EXPECT_TRUE(d.SaveFramePng(file));
        return f;
    }
    // Pixels of an item's rectangle that pass the test.
    size_t Count(const Frame& f, int n, bool (*pred)(const uint8_t*))
    {
        // A hidden item counts as having no ink, so a threshold on it fails instead of measuring
        // the background behind it.
        if (!Shown(n) || f.w == 0)
            return 0;
        const RECT& r = Sprite(n)->m_rcBounds;
        size_t k = 0;
        // The rectangle is cut to the frame, as an item may reach past its edge; right and bottom
        // are exclusive. The explicit int is needed because the frame's size is unsigned and the
        // rectangle's is signed.
        for (int y = std::max<int>(0, r.top); y < std::min<int>(f.h, r.bottom); ++y)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(f.w, r.right); ++x)
                if (pred(&f.rgba[(size_t(y) * f.w + x) * 4]))
                    ++k;
        return k;
    }
    // A label's text drawn in that colour over its black shadow: both are there, whatever the
    // picture behind them is.
    size_t Ink(const Frame& f, int n, bool (*pred)(const uint8_t*))
    {
        // The smaller of the two counts is taken, so one threshold covers both colours: 50 green
        // pixels with 12 black ones give 12. Bright scenery without a shadow, or a dark patch
        // without text, cannot pass alone.
        return std::min(Count(f, n, pred), Count(f, n, IsBlack));
    }
    // How many colours a region holds: a generated background has many, a cleared screen one.
    size_t Colours(const Frame& f, int x0, int y0, int x1, int y1)
    {
        // Every third pixel in both directions is sampled, which for the full 800x600 frame makes
        // 267 * 200 = 53400 samples. The region is not cut to the frame, so it must lie inside it.
        std::vector<uint32_t> seen;
        for (int y = y0; y < y1; y += 3)
            for (int x = x0; x < x1; x += 3) {
                const uint8_t* p = &f.rgba[(size_t(y) * f.w + x) * 4];
                seen.push_back((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
            }
        // Sorting comes first because std::unique removes only neighbouring duplicates.
        std::sort(seen.begin(), seen.end());
        return size_t(std::unique(seen.begin(), seen.end()) - seen.begin());
    }

    // Each test gets its own driver, started in SetUp and stopped in TearDown.
    GameDriver d;
};

TEST_F(Competitions, GameModeMenuToAFriendlySetUpChangedWithClicks)
{
    SwitchScreen(SCREEN_GAMEMODE);
    Frame menu = Shot("gamemode");
    EXPECT_EQ(Text(20), T(246));
    for (int item : {130, 131, 132, 200})
        EXPECT_GT(Ink(menu, item, IsGreen), 40u) << "entry " << item << " is drawn green";
    EXPECT_GT(Ink(menu, 20, IsWhite), 40u);
    EXPECT_FALSE(Sprite(20)->m_bClickable) << "the title is no entry";
    // The outcome depends on the data folder the test runs in, so both cases are checked and
    // either one is valid.
    if (FileExists("dat\\multi.dat")) {
        EXPECT_TRUE(Sprite(134)->m_bVisible && Sprite(134)->m_bClickable) << "the flag file offers the network";
    } else {
        EXPECT_FALSE(Sprite(134)->m_bVisible);
        EXPECT_FALSE(Sprite(134)->m_bClickable) << "without the flag file the network entry is not there";
        // A click where the hidden entry would be changes nothing.
        const RECT& r = Sprite(134)->m_rcBounds;
        d.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        d.RunFrame();
        EXPECT_EQ(g_iScreen, SCREEN_GAMEMODE);
    }

    // Hover: the entry under the mouse changes colour, and back when the mouse leaves it.
    MoveOver(131);
    // Label colours are 0xAARRGGBB: an entry is green at rest and black under the mouse.
    EXPECT_EQ(Sprite(131)->m_dwLabelTextColour, 0xFF000000u);
    d.MouseMove(20, 580);
    d.RunFrame();
    EXPECT_EQ(Sprite(131)->m_dwLabelTextColour, 0xFF00FF00u);
    MoveOver(131);
    EXPECT_EQ(Sprite(131)->m_dwLabelTextColour, 0xFF000000u) << "coming back onto an item hovers it again";

    // Both are set to wrong values first, so the checks below prove that the click resets them and
    // not that they happened to be 0.
    g_iGameMode = 2;
    g_bCupReplay = 1;
    ClickItem(130);
    ASSERT_EQ(g_iScreen, SCREEN_FRIENDLY);
    EXPECT_EQ(g_iGameMode, 0);
    EXPECT_EQ(g_bCupReplay, 0);
    EXPECT_EQ(g_bNetworkGame, 0);
    EXPECT_EQ(g_iMinutesPerHalf, 45);

    Frame setup = Shot("friendly");
    EXPECT_EQ(Text(20), T(99));
    EXPECT_EQ(Text(33), "1");
    EXPECT_EQ(Text(34), std::string(g_aszTeamName[0]));
    EXPECT_EQ(Text(35), std::string(g_aszTeamName[1]));
    EXPECT_EQ(Text(32), "5");
    EXPECT_EQ(Text(30), "45");
    EXPECT_EQ(Text(31), T(115));
    for (int caption : {22, 23, 24, 25, 26, 27}) {
        EXPECT_GT(Ink(setup, caption, IsWhite), 30u) << "caption " << caption;
        // Two pixels of slack are allowed past x 400.
        EXPECT_LE(Sprite(caption)->m_rcBounds.right, 402) << "captions end at x 400";
    }
    for (int value : {30, 31, 32, 33, 34, 35, 199, 200})
        EXPECT_GT(Ink(setup, value, IsGreen), 10u) << "value " << value;
    for (int value : {30, 31, 32, 33, 34, 35})
        EXPECT_NEAR(Sprite(value)->m_rcBounds.left, 420, 2) << "values start at x 420";

    // The values, changed with the mouse, wrap round their ranges.
    struct Step { int item; bool right; int* value; int expected; };
    // The steps build on one another and must stay in order. A left click raises a value and a
    // right click lowers it; players run 1 to 2 and minutes 3 to 45, so 45 goes to 3 on a left
    // click and back to 45 on a right one. They leave 2 players, difficulty 5 and 44 minutes,
    // which later checks rely on.
    Step steps[] = {
        {33, false, &g_iHumanPlayers, 2}, {33, false, &g_iHumanPlayers, 1}, {33, true, &g_iHumanPlayers, 2},
        {32, false, &g_iDifficulty, 6},   {32, true, &g_iDifficulty, 5},    {30, false, &g_iMinutesPerHalf, 3},
        {30, true, &g_iMinutesPerHalf, 45}, {30, true, &g_iMinutesPerHalf, 44},
    };
    for (const Step& s : steps) {
        ClickItem(s.item, s.right);
        EXPECT_EQ(*s.value, s.expected) << "item " << s.item << (s.right ? " right" : " left");
        EXPECT_EQ(Text(s.item), Num(s.expected));
        EXPECT_EQ(Sprite(s.item)->m_dwLabelTextColour, 0xFF000000u) << "the value clicked stays hovered";
    }
    // Five right clicks take difficulty from 5 down to 0, and the sixth wraps it.
    for (int i = 0; i < 5; ++i)
        ClickItem(32, true);
    EXPECT_EQ(g_iDifficulty, 0);
    ClickItem(32, true);
    EXPECT_EQ(g_iDifficulty, 10) << "below 0 wraps to 10";
    ClickItem(32);
    EXPECT_EQ(g_iDifficulty, 0) << "above 10 wraps to 0";
    ClickItem(31);
    EXPECT_EQ(g_bNoAbilitySwap, 1);
    EXPECT_EQ(Text(31), T(114));
    ClickItem(31);
    EXPECT_EQ(g_bNoAbilitySwap, 0);
    // Over a caption no value stays hovered; a click on one does nothing but write the values.
    MoveOver(33);
    EXPECT_EQ(Sprite(33)->m_dwLabelTextColour, 0xFF000000u);
    MoveOver(24);
    EXPECT_EQ(Sprite(33)->m_dwLabelTextColour, 0xFF00FF00u);
    ClickItem(24);
    // Still 2, as the steps above left it: the caption belongs to difficulty or players, but
    // clicking it changes no value.
    EXPECT_EQ(g_iHumanPlayers, 2);
    EXPECT_EQ(g_iScreen, SCREEN_FRIENDLY);

    // Team B's name typed anew: fourteen letters give an eleven-letter name.
    ClickItem(35);
    // This is fatal because the keys below would otherwise go to the screen and not into the name.
    ASSERT_TRUE(g_bTextInputActive);
    // Twelve is one more than the eleven letters a typed name keeps, so the old name is gone
    // before typing starts.
    for (int i = 0; i < 12; ++i)
        d.Key(SDLK_BACKSPACE);
    for (char c : std::string("abcdefghijklmn"))
        d.Key(static_cast<SDL_Keycode>(c));
    d.Key(SDLK_RETURN);
    d.RunFrame();
    EXPECT_FALSE(g_bTextInputActive);
    EXPECT_STREQ(g_aszTeamName[1], "abcdefghijk");
    EXPECT_EQ(Text(35), "abcdefghijk");

    // Difficulty 3 shares the points 700 : 300; continue edits team A first.
    for (int i = 0; i < 3; ++i)
        ClickItem(32);
    // Set to team B first, so that the 0 below shows the click itself chose team A.
    g_iEditTeam = 1;
    ClickItem(199);
    EXPECT_EQ(g_iScreen, SCREEN_SQUAD);
    EXPECT_EQ(g_iEditTeam, 0);
    // The two shares add up to 1000, and a higher difficulty moves points to team B: 3 gives 700 :
    // 300 here, and 4 gives 600 : 400 in the cup test.
    EXPECT_EQ(g_aiAbilityPoints[0], 700);
    EXPECT_EQ(g_aiAbilityPoints[1], 300);

    // Building the set-up again resets the minutes and the names, and keeps the rest.
    SwitchScreen(SCREEN_FRIENDLY);
    // The minutes stood at 44, so 45 proves the reset, while difficulty and players keep their
    // clicked values.
    EXPECT_EQ(g_iMinutesPerHalf, 45);
    EXPECT_EQ(g_iDifficulty, 3);
    EXPECT_EQ(g_iHumanPlayers, 2);
    EXPECT_STRNE(g_aszTeamName[1], "abcdefghijk");
    ClickItem(200);
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
}

TEST_F(Competitions, TheNetworkEntryLeadsToTheNetworkSetUp)
{
    // Only the entry is looked at here: the set-up screen itself, which opens a session, is not
    // built.
    RegisterScreenBuilder(SCREEN_NETSETUP, nullptr);
    SwitchScreen(SCREEN_GAMEMODE);
    // As on a machine with the flag file.
    ShowButton(134);
    g_iGameMode = 2;
    g_bCupReplay = 1;
    ClickItem(134);
    EXPECT_EQ(g_iScreen, SCREEN_NETSETUP);
    EXPECT_EQ(g_iGameMode, 0) << "a network match is played as a friendly";
    EXPECT_EQ(g_bNetworkGame, 1);
    EXPECT_EQ(g_bCupReplay, 0);
    g_bNetworkGame = 0;
    SwitchScreen(SCREEN_GAMEMODE);
    ClickItem(200);
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
}

TEST_F(Competitions, ACupRunWithAReplayToTheFinal)
{
    SwitchScreen(SCREEN_GAMEMODE);
    // A leftover round, which entering the cup from the menu must clear.
    g_iCupRound = 3;
    ClickItem(131);
    ASSERT_EQ(g_iScreen, SCREEN_CUPROUND);
    EXPECT_EQ(g_iGameMode, 1);
    EXPECT_EQ(g_iCupRound, 0);
    EXPECT_EQ(g_bCupReplay, 0);

    Frame round0 = Shot("cup_round");
    EXPECT_EQ(Text(20), T(116));
    EXPECT_EQ(Text(21), T(125));
    EXPECT_EQ(Text(35), T(126)) << "the first round's opponent";
    EXPECT_TRUE(Shown(32)) << "the difficulty is offered before the first match";
    EXPECT_GT(Ink(round0, 35, IsWhite), 20u);
    EXPECT_GT(Ink(round0, 199, IsGreen), 20u);
    ClickItem(32, true);
    EXPECT_EQ(g_iDifficulty, 4);
    EXPECT_EQ(Text(32), "4");
    ClickItem(30);
    EXPECT_EQ(g_iMinutesPerHalf, 3) << "45 + 1 wraps to 3";
    ClickItem(30, true);
    EXPECT_EQ(g_iMinutesPerHalf, 45);

    // Set to 2 so that starting the match has something to correct.
    g_iHumanPlayers = 2;
    ClickItem(199);
    ASSERT_EQ(g_iScreen, SCREEN_SQUAD);
    EXPECT_EQ(g_iHumanPlayers, 1) << "a cup match is against the computer";
    EXPECT_EQ(g_aiAbilityPoints[0], 600);
    EXPECT_EQ(g_aiAbilityPoints[1], 400);
    // Kept to show later that a replay leaves the opponent's kit alone.
    const int kitB = g_aiTeamKit[1];

    // A draw: replayed, and the statistics and back show the same verdict.
    FullTime(1, 1);
    ASSERT_EQ(g_iScreen, SCREEN_CUPRESULT);
    Frame draw = Shot("cup_result_draw");
    EXPECT_EQ(Text(20), T(329));
    EXPECT_EQ(Text(21), T(334));
    EXPECT_EQ(Text(40), std::string(g_aszTeamName[0]));
    EXPECT_EQ(Text(41), "1");
    EXPECT_EQ(Text(42), "1");
    EXPECT_EQ(Text(43), std::string(g_aszTeamName[1]));
    EXPECT_EQ(Text(44), T(339));
    EXPECT_EQ(Text(45), T(346));
    EXPECT_LE(Sprite(40)->m_rcBounds.right, 331) << "team A's name ends at x 330";
    EXPECT_GT(Ink(draw, 44, IsWhite), 30u);
    EXPECT_GT(Ink(draw, 45, IsWhite), 30u) << "both verdicts are drawn, one above the other";
    EXPECT_LT(Sprite(44)->m_rcBounds.bottom, Sprite(45)->m_rcBounds.bottom);
    EXPECT_EQ(g_bCupReplay, 1);
    // Going to the statistics and back shows the result a second time; neither the verdict nor the
    // replay flag may change through that.
    ClickItem(197);
    ASSERT_EQ(g_iScreen, SCREEN_STATS);
    ClickItem(200);
    ASSERT_EQ(g_iScreen, SCREEN_CUPRESULT);
    EXPECT_EQ(Text(45), T(346));
    EXPECT_EQ(g_bCupReplay, 1);

    ClickItem(199);
    ASSERT_EQ(g_iScreen, SCREEN_CUPROUND);
    // A draw keeps the round, so the same opponent comes again.
    EXPECT_EQ(g_iCupRound, 0);
    Shot("cup_replay");
    EXPECT_FALSE(Shown(32)) << "no difficulty in a replay";
    EXPECT_FALSE(Shown(23));
    EXPECT_FALSE(Sprite(32)->m_bClickable);
    EXPECT_EQ(Text(35), T(126)) << "the same opponent";
    // Small, odd numbers, unlike the 600 : 400 of a first match, so points wrongly given for the
    // replay would show.
    g_aiAbilityPoints[0] = 15;   // what the squad editor left
    g_aiAbilityPoints[1] = 25;
    ClickItem(199);
    EXPECT_EQ(g_aiAbilityPoints[0], 15) << "a replay brings no points";
    EXPECT_EQ(g_aiAbilityPoints[1], 25);
    EXPECT_EQ(g_aiTeamKit[1], kitB);

    // Won in the replay: on to the second round, and then through to the final.
    FullTime(2, 0);
    EXPECT_EQ(Text(44), Fmt(337, g_aszTeamName[0]));
    EXPECT_EQ(Text(45), T(343));
    ClickItem(199);
    // The three lists are indexed by round. Their entries for round 0 were checked by hand above,
    // so the loop starts at 1.
    const int winLines[] = {343, 340, 341, 342, 344};
    const int roundTitles[] = {125, 117, 119, 121, 123};
    const int opponents[] = {126, 118, 120, 122, 124};
    for (int round = 1; round < 5; ++round) {
        ASSERT_EQ(g_iScreen, SCREEN_CUPROUND) << round;
        EXPECT_EQ(g_iCupRound, round);
        EXPECT_EQ(g_bCupReplay, 0);
        EXPECT_EQ(Text(21), T(roundTitles[round]));
        // The screen shows at most eleven letters of the opponent's name, so the expected text is
        // cut the same way.
        EXPECT_EQ(Text(35), T(opponents[round]).substr(0, 11));
        EXPECT_FALSE(Shown(32)) << "no difficulty after the first round";
        // Read before the click, because starting the match adds points and moves the kit on. Team
        // A gains 100 each time and team B 250 times the round: 250 in round 1, 1000 in round 4.
        const int a = g_aiAbilityPoints[0], b = g_aiAbilityPoints[1], kit = g_aiTeamKit[1];
        ClickItem(199);
        EXPECT_EQ(g_aiAbilityPoints[0], a + 100);
        EXPECT_EQ(g_aiAbilityPoints[1], b + 250 * round);
        // After the last kit the opponent's kit starts again at 0.
        EXPECT_EQ(g_aiTeamKit[1], kit + 1 < g_iKitCount ? kit + 1 : 0);
        FullTime(3, 1);
        EXPECT_EQ(Text(45), T(winLines[round]));
        if (round == 4)
            Shot("cup_won");
        ClickItem(199);
    }
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU) << "the cup is won";
}

TEST_F(Competitions, ADefeatEndsTheCup)
{
    // The state of a later round is set directly, without playing up to it; mode 1 makes FullTime
    // lead to the cup result.
    g_iGameMode = 1;
    g_iCupRound = 2;
    g_bCupReplay = 0;
    FullTime(0, 2);
    EXPECT_EQ(Text(44), Fmt(338, g_aszTeamName[1]));
    EXPECT_EQ(Text(45), T(345));
    // The heading follows the round: text 331 for round 2, where round 0 showed 334.
    EXPECT_EQ(Text(21), T(331));
    ClickItem(199);
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
}

TEST_F(Competitions, ALeagueSeasonPlayedRoundByRound)
{
    SwitchScreen(SCREEN_GAMEMODE);
    g_iLeagueRound = 7;
    ClickItem(132);
    ASSERT_EQ(g_iScreen, SCREEN_LEAGUEROUND);
    EXPECT_EQ(g_iGameMode, 2);
    EXPECT_EQ(g_iLeagueRound, 0);

    Frame first = Shot("league_round");
    EXPECT_GT(Colours(first, 0, 0, 800, 600), 60u) << "the league background is drawn";
    EXPECT_EQ(Text(20), T(141));
    EXPECT_EQ(Text(21), Fmt(142, 1));
    EXPECT_EQ(Text(26), T(144)) << "round 1 is at home";
    EXPECT_EQ(Text(35), std::string(g_aLeagueTable[1].m_szTeamName)) << "the first opponent is row 1";
    for (int s : {22, 23, 27, 30, 31, 32})
        EXPECT_TRUE(Shown(s)) << s;
    // The player's team is row 0 of the league table and starts in the first place, which is item
    // 301.
    EXPECT_GT(Ink(first, 301, IsYellow), 20u) << "the player's row is yellow";
    EXPECT_GT(Ink(first, 302, IsWhite), 20u);
    EXPECT_FALSE(Sprite(301)->m_bClickable) << "nothing in the table is clickable";

    // The test keeps its own tally of the player's matches, to compare with the game's table after
    // the last round.
    int won = 0, drawn = 0, lost = 0, goalsFor = 0, goalsAgainst = 0;
    for (int round = 0; round < LEAGUE_ROUNDS; ++round) {
        ASSERT_EQ(g_iScreen, SCREEN_LEAGUEROUND) << round;
        ASSERT_EQ(g_iLeagueRound, round);
        const int opponent = LeagueOpponentOf(round);
        ASSERT_EQ(g_iLeagueOpponent, opponent);
        if (round > 0) {
            EXPECT_EQ(Text(21), Fmt(142, round + 1));
            for (int s : {22, 23, 27, 30, 31, 32})
                EXPECT_FALSE(Shown(s)) << "round " << round << " option " << s;
            EXPECT_EQ(Text(26), T(IsHomeRound(round) ? 144 : 145));
        }
        // The table on the screen is the table of the rules, place by place.
        for (int q = 0; q < LEAGUE_TEAMS; ++q) {
            // The table is stored by team, not by place, so the row holding place q is searched
            // for. Places count from 0 in the table and from 1 on the screen.
            int row = 0;
            for (int r = 0; r < LEAGUE_TEAMS; ++r)
                if (g_aLeagueTable[r].m_iPosition == q)
                    row = r;
            // Each column is a run of items, one per place: names from 301, matches played from
            // 321, points from 441, place numbers from 461.
            ASSERT_EQ(Text(461 + q), Num(q + 1));
            ASSERT_EQ(Text(301 + q), std::string(g_aLeagueTable[row].m_szTeamName)) << "round " << round;
            ASSERT_EQ(Text(321 + q), Num(g_aLeagueTable[row].m_iPlayed));
            ASSERT_EQ(Text(441 + q), Num(g_aLeagueTable[row].m_iPoints));
            if (q > 0) {
                // Both texts were already checked to be numbers, this one just above and the other
                // in the previous pass, so std::stoi cannot meet the marker for a hidden item.
                ASSERT_GE(std::stoi(Text(441 + q - 1)), std::stoi(Text(441 + q))) << "points fall down the table";
            }
        }
        // Place and points are taken before the match starts: team B's points depend on the
        // opponent's place at that moment, and the results of the round move the table.
        const int place = g_aLeagueTable[opponent].m_iPosition;
        const int a = g_aiAbilityPoints[0];
        ClickItem(199);
        ASSERT_EQ(g_iScreen, SCREEN_SQUAD);
        EXPECT_EQ(g_iHumanPlayers, 1);
        if (round == 0) {
            EXPECT_EQ(g_aiAbilityPoints[0], 500);
            EXPECT_EQ(g_aiAbilityPoints[1], 500);
        } else {
            EXPECT_EQ(g_aiAbilityPoints[0], a + 10);
            // The 5 is the difficulty SetUp chose, which this test does not change.
            EXPECT_EQ(g_aiAbilityPoints[1], LeagueTeamBPoints(round, 5, place));
        }
        const std::string opponentName = g_aszTeamName[1];
        // The scores are fixed yet mix all three outcomes: round 0 gives 0:0, round 1 gives 1:3
        // and round 4 gives 1:0.
        const int ga = round % 3, gb = (round * 7) % 4;
        FullTime(ga, gb);
        ASSERT_EQ(g_iScreen, SCREEN_LEAGUERESULT);
        if (round == 0 || round == 15) {
            Frame res = Shot(round == 0 ? "league_result_home" : "league_result_away");
            EXPECT_GT(Colours(res, 0, 0, 800, 600), 60u);
            for (int s : {20, 21, 40, 43, 44, 45, 50, 53, 74, 77})
                EXPECT_GT(Ink(res, s, IsWhite), 10u) << "result item " << s;
        }
        // Home side first on the score line.
        const bool home = IsHomeRound(round);
        EXPECT_EQ(Text(40), home ? std::string(g_aszTeamName[0]) : opponentName) << round;
        EXPECT_EQ(Text(41), Num(home ? ga : gb));
        EXPECT_EQ(Text(42), Num(home ? gb : ga));
        // The verdict is told from the player's side, whichever team is named first on the score
        // line.
        EXPECT_EQ(Text(44), ga > gb ? Fmt(353, g_aszTeamName[0]) : ga < gb ? Fmt(354, opponentName.c_str()) : T(355));
        EXPECT_EQ(Text(45), T(356));
        // Entry 0 is skipped, since the player's own match stands on items 40 to 43. The others
        // take four items each: f = 1 uses 50 to 53, f = 7 uses 74 to 77.
        for (int f = 1; f < LEAGUE_FIXTURES; ++f) {
            // In an away round the second team of each pair is the home side, so names and goals
            // are both read the other way round.
            const int side = home ? 0 : 1;
            EXPECT_EQ(Text(50 + 4 * (f - 1)), std::string(g_aLeagueTable[g_aiRoundFixtures[f][side]].m_szTeamName));
            EXPECT_EQ(Text(51 + 4 * (f - 1)), Num(g_aiRoundResults[f][side]));
            EXPECT_EQ(Text(52 + 4 * (f - 1)), Num(g_aiRoundResults[f][1 - side]));
        }
        won += ga > gb;
        drawn += ga == gb;
        lost += ga < gb;
        goalsFor += ga;
        goalsAgainst += gb;
        // Now and then by way of the statistics, whose back leads on to the next round.
        if (round % 10 == 4) {
            ClickItem(197);
            ASSERT_EQ(g_iScreen, SCREEN_STATS);
            // The round has already moved on while the statistics are open. Going back must not
            // move it again, which the round check at the top of the next pass would catch.
            EXPECT_EQ(g_iLeagueRound, round + 1);
            ClickItem(200);
        } else {
            ClickItem(199);
        }
    }

    ASSERT_EQ(g_iScreen, SCREEN_LEAGUEROUND);
    EXPECT_EQ(g_iLeagueRound, 30);
    Frame over = Shot("league_over");
    EXPECT_EQ(Text(20), T(155));
    EXPECT_EQ(Text(21), T(156));
    EXPECT_FALSE(Shown(199)) << "the season over, nothing to start";
    EXPECT_GT(Ink(over, 20, IsWhite), 20u);
    const LeagueTableRow& me = g_aLeagueTable[0];
    EXPECT_EQ(me.m_iPlayed, 30);
    EXPECT_EQ(me.m_iWon, won);
    EXPECT_EQ(me.m_iDrawn, drawn);
    EXPECT_EQ(me.m_iLost, lost);
    EXPECT_EQ(me.m_iGoalsFor, goalsFor);
    EXPECT_EQ(me.m_iGoalsAgainst, goalsAgainst);
    int sumFor = 0, sumAgainst = 0;
    for (const LeagueTableRow& r : g_aLeagueTable) {
        EXPECT_EQ(r.m_iPlayed, 30);
        EXPECT_EQ(r.m_iPoints, 3 * r.m_iWon + r.m_iDrawn);
        sumFor += r.m_iGoalsFor;
        sumAgainst += r.m_iGoalsAgainst;
    }
    // Each goal is scored by one team of the league and conceded by another, so the two sums must
    // match.
    EXPECT_EQ(sumFor, sumAgainst);
    // Only leaving works now (through the confirmation box where there is one).
    ClickItem(200);
    if (g_iScreen != SCREEN_MAINMENU && Shown(1962))
        ClickItem(1962);
    // A few frames let the change of screen finish, with or without the box.
    d.RunFrames(3);
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
}

TEST_F(Competitions, TheFriendlyResultAndEachSidesStatistics)
{
    g_iGameMode = 0;
    g_iHumanPlayers = 2;
    CreateDefaultTeams();
    // The figures are written after the default teams are made, into player 3 of team B. Last
    // match and season differ on purpose (2 and 9 goals), so a view reading the wrong one is
    // noticed.
    g_aSquad[1][3].m_Match.m_iGoals = 2;
    g_aSquad[1][3].m_Match.m_aiPasses[0] = 4;
    g_aSquad[1][3].m_Match.m_aiPasses[2] = 3;
    g_aSquad[1][3].m_Season.m_iGoals = 9;
    g_aSquad[1][3].m_iAppearances = 6;
    g_aSquad[0][0].m_Match.m_iShots = 5;
    FullTime(0, 0);
    ASSERT_EQ(g_iScreen, SCREEN_FRIENDLYRESULT);
    Frame result = Shot("friendly_result");
    EXPECT_EQ(Text(20), T(319));
    EXPECT_EQ(Text(44), T(324)) << "0:0 is a draw";
    EXPECT_EQ(Text(197), T(326));
    EXPECT_EQ(Text(198), T(327));
    for (int s : {197, 198, 199})
        EXPECT_GT(Ink(result, s, IsGreen), 20u) << s;
    EXPECT_GT(Ink(result, 44, IsWhite), 20u);

    ClickItem(198);
    ASSERT_EQ(g_iScreen, SCREEN_STATS);
    Frame stats = Shot("stats_match");
    EXPECT_GT(Colours(stats, 0, 0, 800, 600), 60u) << "the statistics background is drawn";
    EXPECT_EQ(Text(20), T(270));
    EXPECT_EQ(Text(34), std::string(g_aszTeamName[1]));
    EXPECT_EQ(Text(244), std::string(g_aSquad[1][3].m_szName));
    // A value's item is 281 + 20 * column + player: column 0 is appearances, 1 goals, 2 shots, 9
    // passes. Goals of player 3 are item 304, and his passes, 4 + 3 = 7, are item 464.
    EXPECT_EQ(Text(281 + 20 * 1 + 3), "2") << "goals of the last match";
    EXPECT_EQ(Text(281 + 20 * 9 + 3), "7") << "passes of all three lengths";
    for (int p = 0; p < SQUAD_SIZE; ++p)
        EXPECT_EQ(Text(281 + p), T(287)) << "no appearances column for one match";
    EXPECT_GT(Ink(stats, 244, IsWhite), 20u);
    EXPECT_GT(Ink(stats, 219, IsGreen), 20u);
    // The help line names the column under the mouse, and clears over nothing.
    MoveOver(281 + 20 * 2 + 5);
    EXPECT_EQ(Text(700), T(310));
    d.MouseMove(780, 300);
    d.RunFrame();
    // The cleared help line holds a single space, not an empty text.
    EXPECT_EQ(Text(700), " ");
    EXPECT_EQ(Sprite(281 + 20 * 2 + 5)->m_dwLabelTextColour, 0xFFFFFFFFu) << "a value goes back to white";

    ClickItem(219);
    ASSERT_EQ(g_iScreen, SCREEN_STATS);
    EXPECT_EQ(g_bStatsSeasonView, 1);
    Shot("stats_season");
    EXPECT_EQ(Text(20), T(269));
    EXPECT_EQ(Text(281 + 3), "6") << "appearances in the season";
    EXPECT_EQ(Text(281 + 20 + 3), "9");
    ClickItem(219);
    EXPECT_EQ(g_bStatsSeasonView, 0);
    EXPECT_EQ(Text(281 + 20 + 3), "2") << "twice toggled: the last match again";

    ClickItem(200);
    ASSERT_EQ(g_iScreen, SCREEN_FRIENDLYRESULT);
    ClickItem(197);
    // With two human players item 197 opens team A and item 198 team B; the 5 below is the shots
    // given to team A's player 0.
    EXPECT_EQ(g_iEditTeam, 0);
    EXPECT_EQ(Text(281 + 20 * 2), "5");
    ClickItem(200);

    // One human side: one statistics item, and always team A's players.
    g_iHumanPlayers = 1;
    FullTime(2, 1);
    EXPECT_EQ(Text(44), Fmt(322, g_aszTeamName[0]));
    EXPECT_EQ(Text(197), T(325));
    EXPECT_FALSE(Shown(198));
    // Set to team B before each way in, by click and by direct switch, so both are shown to return
    // to team A.
    g_iEditTeam = 1;
    ClickItem(197);
    EXPECT_EQ(g_iEditTeam, 0);
    g_iEditTeam = 1;
    SwitchScreen(SCREEN_STATS);
    EXPECT_EQ(g_iEditTeam, 0);
    EXPECT_EQ(Text(34), std::string(g_aszTeamName[0]));
    ClickItem(200);
    ClickItem(199);
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
}

}  // namespace
