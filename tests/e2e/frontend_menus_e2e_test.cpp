// The front end as a player meets it, on the OpenGL device: the title's logo and picture, the
// main menu, the options (changed and found again in the options file), the text pages and the
// confirmation box on quitting. Each screen is saved as a picture (menus_e2e_*.png in the test's
// own data folder, copied to the temporary folder) and checked for what a picture can show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/options.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/main_menu.h"
#include "Game/frontend/options_screens.h"
#include "Game/frontend/pause_menu.h"
#include "Game/frontend/title_screen.h"
#include "Game/game_screens.h"
#include "tests/support/data_folder.h"
#include "tests/support/driver.h"
#include "tests/support/frame_shot.h"

namespace {

using Shot = FrameShot;

// The bounds are strict and leave a gap between the colours: 0, 255, 0 counts as green, but 90,
// 255, 0 does not. Pixels blended at a letter's edge can fall outside, so the tests ask for a
// minimum count and not an exact one.
bool Green(int r, int g, int b) { return g > 200 && r < 90 && b < 90; }
bool Yellow(int r, int g, int b) { return r > 200 && g > 200 && b < 90; }
bool White(int r, int g, int b) { return r > 225 && g > 225 && b > 225; }

// Every test gets its own data folder and a freshly started game. The helpers follow input with a
// frame of 1/30 second, so a test can check its effect at once. Sprites, options and the current
// screen are read from globals, and pixels from fixed rectangles of an 800 x 600 frame.
class FrontendMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pFolder = std::make_unique<PrivateDataFolder>("menus");
        // A fatal failure here makes gtest skip the test's body, but TearDown still runs, so Stop
        // is then called on a driver that was not started.
        ASSERT_FALSE(m_pFolder->Path().empty());
        StartGame();
    }
    void TearDown() override
    {
        // The game stops before its folder is given up, the reverse of the order in SetUp.
        m_Driver.Stop();
        m_pFolder.reset();
    }
    // Apart from SetUp so that a test can stop the driver and start a second run on the same
    // folder. A failed ASSERT leaves only this helper; a test calling it midway goes on.
    void StartGame()
    {
        DriverOptions o;
        // A drawing device is needed, since the tests read the frame's pixels back.
        o.nullDevice = false;
        o.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(m_Driver.Start(o));
    }

    // The index is not checked against the array's size. ClickItem and ExpectLabel test the
    // pointer before they use it.
    CSprite* Sprite(int i) { return g_App.m_apSprites[i]; }

    int ItemAt(int x, int y) { return SpriteAtPoint(x, y); }

    // Clicks the middle of an item as a player would: it must be the item the mouse finds there.
    void ClickItem(int sprite, int dx = 0)
    {
        CSprite* s = Sprite(sprite);
        ASSERT_TRUE(s && s->IsLoaded()) << "item " << sprite;
        // dx shifts the point sideways from the middle: bounds of 100 to 200 with a dx of 10 give
        // x 160.
        const int x = (s->m_rcBounds.left + s->m_rcBounds.right) / 2 + dx;
        const int y = (s->m_rcBounds.top + s->m_rcBounds.bottom) / 2;
        ASSERT_EQ(ItemAt(x, y), sprite) << "the mouse at the middle of item " << sprite << " finds another";
        m_Driver.Click(x, y);
        // The game needs a frame to act on the click; callers check the new screen or value right
        // after this returns.
        m_Driver.RunFrame(1.0 / 30.0);
    }

    // The frame as a player sees it, saved as a picture.
    Shot Screenshot(const char* name)
    {
        // A new frame is drawn first so that the picture shows the present state. It also moves
        // the game on by 1/30 second.
        m_Driver.RunFrame(1.0 / 30.0);
        Shot s;
        // EXPECT and not ASSERT, because gtest's fatal checks can't be used in a function that
        // returns a value.
        EXPECT_TRUE(m_Driver.ReadFrame(&s.rgba, &s.w, &s.h));
        EXPECT_EQ(s.w, 800u);
        EXPECT_EQ(s.h, 600u);
        const std::string file = (std::filesystem::temp_directory_path() / (std::string("menus_e2e_") + name + ".png")).string();
        EXPECT_TRUE(m_Driver.SaveFramePng(file)) << file;
        return s;
    }

    // A label says what its text says.
    void ExpectLabel(int sprite, int textId)
    {
        CSprite* s = Sprite(sprite);
        ASSERT_TRUE(s && s->IsLoaded() && s->m_bText) << "label " << sprite;
        // Compares the characters, not the pointers, as the sprite holds its own text.
        EXPECT_STREQ(s->m_szText, GetText(textId)) << "label " << sprite;
        EXPECT_EQ(s->m_bVisible, 1) << "label " << sprite;
    }

    void ThroughTitleToMainMenu()
    {
        m_Driver.RunFrames(3, 1.0 / 30.0);
        // The first click ends the logo and the second, after a frame of its own, ends the
        // picture. The 160 frames at the end last 5.3 seconds, longer than the five-second fade,
        // so later pixel counts see full brightness.
        m_Driver.Click(400, 300);
        m_Driver.RunFrame(1.0 / 30.0);
        m_Driver.Click(400, 300);
        m_Driver.RunFrame(1.0 / 30.0);
        ASSERT_EQ(g_iScreen, SCREEN_MAINMENU);
        // The picture's fade-in runs on over the menu.
        m_Driver.RunFrames(160, 1.0 / 30.0);
    }

    std::vector<uint8_t> OptionsFile()
    {
        // A missing file gives an empty vector, so a test comparing the size fails cleanly. Binary
        // mode keeps the bytes as they were written.
        std::ifstream f(m_pFolder->File("saves/kestrane.opt"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }

    static int32_t I32(const std::vector<uint8_t>& b, size_t at)
    {
        // Little-endian: the bytes 50, 0, 0, 0 give 50. Each byte is widened to unsigned before
        // the shift, so a high top byte does not overflow a signed int. The offset is not checked;
        // callers must know the file's size first.
        return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
    }

    std::unique_ptr<PrivateDataFolder> m_pFolder;
    GameDriver m_Driver;
};

TEST_F(FrontendMenus, TheTitleShowsTheLogoThenThePictureAndAKeyReachesTheMainMenu)
{
    ASSERT_EQ(g_iScreen, SCREEN_TITLE);
    ASSERT_EQ(g_iTitleStage, TITLE_STAGE_LOGO);
    // Nearly ten seconds of the logo: the blocks have fallen, spun and come to rest, and the
    // prompt has faded in under them.
    m_Driver.RunFrames(290, 1.0 / 30.0);
    // 290 frames are 9.7 seconds, still short of the 11.7 after which the logo gives way by
    // itself.
    EXPECT_EQ(g_iTitleStage, TITLE_STAGE_LOGO);
    EXPECT_GE(g_App.m_iObjectsDrawn, TITLE_BLOCKS) << "every block of the logo is drawn";
    Shot logo = Screenshot("title_logo");
    const size_t lit = logo.Count(0, 150, 800, 450, [](int r, int g, int b) { return r + g + b > 120; });
    EXPECT_GT(lit, 8000u) << "the logo's blocks cover part of the middle of the frame";
    EXPECT_GT(logo.Colours(), 40u);
    EXPECT_EQ(g_bTitlePromptShown, 1);
    EXPECT_GT(logo.Count(320, 470, 460, 494, Yellow), 40u) << "the yellow prompt under the logo";

    // A key press alone changes nothing; its release shows the picture.
    m_Driver.KeyDown(SDLK_SPACE);
    m_Driver.RunFrame(1.0 / 30.0);
    EXPECT_EQ(g_iTitleStage, TITLE_STAGE_LOGO);
    m_Driver.KeyUp(SDLK_SPACE);
    m_Driver.RunFrame(1.0 / 30.0);
    ASSERT_EQ(g_iTitleStage, TITLE_STAGE_PICTURE);
    ExpectLabel(TITLE_PICTURE_TEXT, 11);
    // The picture fades in over five seconds.
    m_Driver.RunFrames(170, 1.0 / 30.0);
    // 170 frames are 5.7 seconds: the fade is over, and the picture has not moved on to the menu
    // without a key.
    ASSERT_EQ(g_iScreen, SCREEN_TITLE);
    Shot picture = Screenshot("title_picture");
    EXPECT_GT(picture.Colours(), 200u) << "the title picture, not a black frame";
    EXPECT_GT(picture.Count(280, 8, 560, 34, Yellow), 60u) << "the yellow text at the top";

    m_Driver.Key(SDLK_SPACE);
    m_Driver.RunFrame(1.0 / 30.0);
    ASSERT_EQ(g_iScreen, SCREEN_MAINMENU);
    for (int item : {(int)MAINMENU_PLAY, (int)MAINMENU_OPTIONS, (int)MAINMENU_LOAD, (int)MAINMENU_QUIT})
        EXPECT_EQ(Sprite(item)->m_bClickable, 1);
    ExpectLabel(MAINMENU_PLAY, 359);
    ExpectLabel(MAINMENU_OPTIONS, 360);
    ExpectLabel(MAINMENU_LOAD, 361);
    ExpectLabel(MAINMENU_QUIT, 362);
    ExpectLabel(MAINMENU_HEADING, 363);
    ExpectLabel(MAINMENU_SUBHEADING, 364);
    // No further wait for the fade is needed here, as it ended while the title was still showing.
    Shot menu = Screenshot("main_menu");
    EXPECT_GT(menu.Colours(), 200u);
    EXPECT_GT(menu.Count(100, 295, 760, 323, Green), 300u) << "the four green items on their band";
    EXPECT_GT(menu.Count(300, 8, 500, 50, Green), 100u) << "the headings";
}

TEST_F(FrontendMenus, TheTitleMovesOnByItselfAndAClickSkipsThePicture)
{
    // 11.7 seconds of logo, then the picture without a key.
    m_Driver.RunFrames(360, 1.0 / 30.0);
    // 360 frames are 12 seconds, so the picture has been up for about 0.3 seconds and the click
    // below lands during its fade-in.
    ASSERT_EQ(g_iScreen, SCREEN_TITLE);
    EXPECT_EQ(g_iTitleStage, TITLE_STAGE_PICTURE);
    m_Driver.Click(100, 100);
    m_Driver.RunFrame(1.0 / 30.0);
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
}

TEST_F(FrontendMenus, OptionsChangedOnScreenAreKeptInTheOptionsFile)
{
    ThroughTitleToMainMenu();
    ClickItem(MAINMENU_OPTIONS);
    ASSERT_EQ(g_iScreen, SCREEN_OPTIONS);
    for (int caption : {201, 202, 203, 205, 206, 216})
        EXPECT_TRUE(Sprite(caption)->IsLoaded()) << caption;
    ExpectLabel(OPTIONS_HELP, 28);
    ExpectLabel(OPTIONS_BACK, 29);
    // The label checks that follow count on music being on at first: text 31 stands for on and 30
    // for off.
    ASSERT_EQ(g_Options.m_bMusic, 1);
    ExpectLabel(OPTIONS_MUSIC, 31);
    Shot before = Screenshot("options");
    EXPECT_GT(before.Colours(), 150u);
    EXPECT_GT(before.Count(250, 100, 400, 280, White), 200u) << "the white captions";
    EXPECT_GT(before.Count(395, 138, 560, 290, Green), 100u) << "the green values";

    // The starting values of these two are not assumed. The first is expected to flip, whichever
    // way it stood; the second is never clicked and must reach the file unchanged.
    const int32_t shownExtras = g_Options.m_bShowType31;
    const int32_t effects = g_Options.m_bSoundFx;
    ClickItem(OPTIONS_MUSIC);
    EXPECT_EQ(g_Options.m_bMusic, 0);
    ExpectLabel(OPTIONS_MUSIC, 30);
    ClickItem(OPTIONS_EXTRAS);
    EXPECT_EQ(g_Options.m_bShowType31, shownExtras ? 0 : 1);
    // The volume: a press at x 480 of the bar gives 50 and puts the knob there.
    CSprite* bar = Sprite(OPTIONS_VOLUME_BAR);
    ASSERT_TRUE(bar && bar->IsLoaded());
    const int barY = (bar->m_rcBounds.top + bar->m_rcBounds.bottom) / 2;
    // ClickItem would press the bar's middle, but here the x position decides the volume, so the
    // test aims by itself after checking that nothing covers the point.
    ASSERT_EQ(ItemAt(480, barY), OPTIONS_VOLUME_BAR);
    m_Driver.Click(480, barY);
    m_Driver.RunFrame(1.0 / 30.0);
    EXPECT_EQ(g_Options.m_iVolume, 50);
    EXPECT_FLOAT_EQ(Sprite(OPTIONS_VOLUME_KNOB)->m_fX, 480.0f);
    Screenshot("options_changed");

    ClickItem(OPTIONS_BACK);
    ASSERT_EQ(g_iScreen, SCREEN_MAINMENU);
    std::vector<uint8_t> file = OptionsFile();
    // Fatal, because I32 reads at its offsets without checking them.
    ASSERT_EQ(file.size(), GAMEOPTIONS_SIZE);
    EXPECT_EQ(I32(file, OptionsLayout::MUSIC), 0);
    EXPECT_EQ(I32(file, OptionsLayout::SOUNDFX), effects);
    EXPECT_EQ(I32(file, OptionsLayout::VOLUME), 50);
    EXPECT_EQ(I32(file, OptionsLayout::SHOWTYPE31), shownExtras ? 0 : 1);

    // The next run starts with them.
    m_Driver.Stop();
    // The global outlives the driver. Without this reset the old values would still be in memory,
    // and the checks below would pass even if the file were never read.
    g_Options = GameOptions{};
    StartGame();
    EXPECT_EQ(g_Options.m_bMusic, 0);
    EXPECT_EQ(g_Options.m_iVolume, 50);
    EXPECT_EQ(g_Options.m_bShowType31, shownExtras ? 0 : 1);
}

TEST_F(FrontendMenus, TheHelpPageAndTheInfoPageShowTheirTextsAndLeadBack)
{
    ThroughTitleToMainMenu();
    ClickItem(MAINMENU_OPTIONS);
    ClickItem(OPTIONS_HELP);
    ASSERT_EQ(g_iScreen, SCREEN_HELPPAGE);
    EXPECT_EQ(OptionsFile().size(), GAMEOPTIONS_SIZE) << "leaving for the help page saves the options too";
    // Sprites 100 to 110 carry texts 87 to 97 in step, and the way back follows with 98.
    for (int i = 0; i <= 10; ++i)
        ExpectLabel(100 + i, 87 + i);
    ExpectLabel(HELPPAGE_BACK, 98);
    Shot help = Screenshot("help_page");
    EXPECT_GT(help.Count(30, 110, 700, 320, White), 800u) << "the white lines of help";
    EXPECT_GT(help.Count(640, 545, 760, 580, Yellow), 60u) << "the yellow way back";
    ClickItem(HELPPAGE_BACK);
    ASSERT_EQ(g_iScreen, SCREEN_MAINMENU);

    // No screen leads to the info page; it is shown as it is built.
    SwitchScreen(SCREEN_INFOPAGE);
    // Pairs of sprite and text. The sprites jump from 16 to 19 while the texts run on from 371 to
    // 372, so a single offset would not do.
    const int infoLines[][2] = {{10, 365}, {11, 366}, {12, 367}, {13, 368}, {14, 369},
                                {15, 370}, {16, 371}, {19, 372}, {20, 373}, {INFOPAGE_BACK, 374}};
    for (const auto& l : infoLines)
        ExpectLabel(l[0], l[1]);
    Shot info = Screenshot("info_page");
    EXPECT_GT(info.Count(100, 85, 700, 320, Green), 600u);
    ClickItem(INFOPAGE_BACK);
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
}

TEST_F(FrontendMenus, QuittingAsksFirstAndRefusingKeepsTheGameRunning)
{
    ThroughTitleToMainMenu();
    ClickItem(MAINMENU_QUIT);
    ASSERT_TRUE(IsConfirmBoxOpen());
    ExpectLabel(CONFIRM_QUESTION, 4);
    ExpectLabel(CONFIRM_YES, 6);
    ExpectLabel(CONFIRM_NO, 7);
    EXPECT_EQ(Sprite(MAINMENU_PLAY)->m_bClickable, 0) << "the menu below takes no clicks";
    Shot box = Screenshot("confirm_quit");
    // The panel's rectangle holds 390 x 220 = 85,800 pixels, so a little over a third of them must
    // be bluish. A pixel of 20, 20, 60 counts, since 60 is above both 20 + 20 and 40.
    EXPECT_GT(box.Count(200, 184, 601, 416, Yellow), 200u) << "the yellow question and buttons";
    EXPECT_GT(box.Count(205, 190, 595, 410, [](int r, int g, int b) { return b > r + 20 && b > 40; }), 30000u)
        << "the box's blue panel";
    // This strip ends at x 200, where the box's area begins, so the green in it can come only from
    // outside the box.
    EXPECT_GT(box.Count(40, 290, 200, 330, Green), 50u) << "the menu stays drawn below";

    ClickItem(CONFIRM_NO);
    EXPECT_FALSE(IsConfirmBoxOpen());
    EXPECT_FALSE(m_Driver.Quit());
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
    EXPECT_FALSE(Sprite(CONFIRM_PICTURE)->IsLoaded());
    for (int item : {(int)MAINMENU_PLAY, (int)MAINMENU_OPTIONS, (int)MAINMENU_LOAD, (int)MAINMENU_QUIT})
        EXPECT_EQ(Sprite(item)->m_bClickable, 1) << item;
    // A few more frames would show a quit that was merely delayed.
    m_Driver.RunFrames(5, 1.0 / 30.0);
    EXPECT_FALSE(m_Driver.Quit());

    ClickItem(MAINMENU_QUIT);
    ASSERT_TRUE(IsConfirmBoxOpen());
    ClickItem(CONFIRM_YES);
    m_Driver.RunFrames(3, 1.0 / 30.0);
    EXPECT_TRUE(m_Driver.Quit()) << "confirming closes the game";
}

// The match's own input opens the pause menu; here the menu opens over the main menu, which
// stands in for the match below it.
TEST_F(FrontendMenus, ThePauseMenuAndTheFullOptionsShowTheirItems)
{
    ThroughTitleToMainMenu();
    // Saved games in two slots, as the saved-game code would describe them.
    g_PauseMenuHooks.pfnSlotText = [](int slot) -> const char* {
        return slot == 0 ? "Friendly, Sat Dec 26 21:53:14 2026" : slot == 4 ? "League, Sun Dec 27 09:05:51 2026" : "Empty";
    };
    OpenPauseMenu();
    ASSERT_EQ(g_bPopupOpen, 1);
    m_Driver.RunFrames(2, 1.0 / 30.0);
    ExpectLabel(PAUSE_HEADING, 375);
    ExpectLabel(PAUSE_RESUME, 380);
    Shot pause = Screenshot("pause_menu");
    EXPECT_GT(pause.Count(130, 185, 220, 390, Green), 300u) << "the ten slot numbers";
    EXPECT_GT(pause.Count(30, 115, 500, 175, White), 300u) << "the headings";
    EXPECT_GT(pause.Count(60, 465, 760, 525, Green), 300u) << "the four buttons";
    EXPECT_EQ(pause.Count(600, 290, 760, 325, Green), 0u) << "the menu below is covered";
    const auto dark = [](int r, int g, int b) { return r < 40 && g < 40 && b < 40; };
    EXPECT_GT(pause.Count(240, 188, 520, 206, dark), 150u) << "slot 1's description in black";
    // Rows are 20 pixels apart, so slot 5 lies 4 x 20 = 80 below slot 1: 188 becomes 268.
    EXPECT_GT(pause.Count(240, 268, 520, 286, dark), 150u) << "slot 5's description in black";

    ClickItem(PAUSE_OPTIONS);
    ASSERT_EQ(g_iPopup, SCREEN_FULLOPTIONS);
    Shot full = Screenshot("full_options");
    EXPECT_GT(full.Count(130, 50, 440, 390, White), 800u) << "the captions";
    EXPECT_GT(full.Count(395, 85, 640, 390, Green), 400u) << "the values";
    ClickItem(FULLOPTIONS_BACK);
    // Going back from the full options closes the popup altogether and does not return to the
    // pause menu; the screen below was never switched.
    EXPECT_EQ(g_bPopupOpen, 0);
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
    EXPECT_EQ(OptionsFile().size(), GAMEOPTIONS_SIZE);
    // The hooks are global and would otherwise carry this test's slot texts into later ones.
    g_PauseMenuHooks = PauseMenuHooks{};
}

}  // namespace
