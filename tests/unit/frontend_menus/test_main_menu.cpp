// The main menu: its items, the hover colours moving with the mouse, the tunes on the way in and
// out, the network session it ends, and quitting only on the release.
#include "tests/unit/frontend_menus/menus_fixture.h"

#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/main_menu.h"
#include "Game/match/sim/match_frame.h"

namespace {

using Op = NullAudioBackend::Op;

// Enters the main menu on the null device and checks its labels, colours, sounds and the screens
// its items lead to. Tests place the mouse with MouseOn or MouseAt and then send the message,
// since the handler works from the mouse position. Sounds are judged by the audio backend's call
// log, which is emptied after the menu is entered so that the counts cover only what follows.
// Play, options and load act on the press, quit on the release.
class MainMenu : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        SwitchScreen(SCREEN_MAINMENU);
        ASSERT_EQ(g_iScreen, SCREEN_MAINMENU);
        m_pAudio->TakeCalls();
    }
    // The label's letters as its last layout coloured them.
    uint32_t TextColour(int sprite) { return Sprite(sprite)->m_dwLabelTextColour; }
};

constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlack = 0xFF000000u;

TEST_F(MainMenu, ItemsStandWhereTheyShouldWithTheirTexts)
{
    struct Item {
        int sprite, text;
        float x;
        bool clickable;
    };
    // An x of -1 marks a heading, which is checked by its centre and not by its left edge.
    const Item items[] = {{MAINMENU_PLAY, 359, 119, true}, {MAINMENU_OPTIONS, 360, 440, true},
                          {MAINMENU_LOAD, 361, 312, true}, {MAINMENU_QUIT, 362, 668, true},
                          {MAINMENU_HEADING, 363, -1, false}, {MAINMENU_SUBHEADING, 364, -1, false}};
    for (const Item& it : items) {
        CSprite* s = Sprite(it.sprite);
        ASSERT_TRUE(s->IsLoaded()) << it.sprite;
        EXPECT_STREQ(s->m_szText, GetText(it.text)) << it.sprite;
        EXPECT_EQ(s->m_bClickable, it.clickable ? 1 : 0) << it.sprite;
        EXPECT_EQ(TextColour(it.sprite), kGreen) << it.sprite;
        if (it.x >= 0) {
            EXPECT_FLOAT_EQ(s->m_fX, it.x) << it.sprite;
            EXPECT_FLOAT_EQ(s->m_fY, 297.0f) << it.sprite;
        } else {
            // The headings are centred on x 400.
            EXPECT_NEAR((s->m_rcBounds.left + s->m_rcBounds.right) / 2.0, 400.0, 1.5) << it.sprite;
        }
    }
    EXPECT_TRUE(Sprite(0)->IsLoaded());
    EXPECT_STREQ(Sprite(0)->m_szFile, "interface\\start.jpg");
    EXPECT_EQ(g_bInMatch, 0);
}

TEST_F(MainMenu, OneItemAtATimeWearsTheHoverColours)
{
    MouseOn(MAINMENU_PLAY);
    Send(WM_MOUSEMOVE);
    EXPECT_EQ(TextColour(MAINMENU_PLAY), kBlack);
    MouseOn(MAINMENU_LOAD);
    Send(WM_MOUSEMOVE);
    EXPECT_EQ(TextColour(MAINMENU_LOAD), kBlack);
    // Moving straight from one item to another must also restore the first; no move over empty
    // space comes between them.
    EXPECT_EQ(TextColour(MAINMENU_PLAY), kGreen);
    // Over nothing every item is green again.
    MouseAt(400, 560);
    // 2000 is the hit test's answer when no item lies under the mouse. The check makes sure the
    // point really is empty before the colours are judged.
    ASSERT_EQ(g_App.HitTestSprites(), 2000);
    Send(WM_MOUSEMOVE);
    for (int item : {(int)MAINMENU_PLAY, (int)MAINMENU_OPTIONS, (int)MAINMENU_LOAD, (int)MAINMENU_QUIT})
        EXPECT_EQ(TextColour(item), kGreen) << item;
}

TEST_F(MainMenu, TheOptionsStopTheMenuTuneFirstAndPlayAndLoadLeaveItPlaying)
{
    MouseOn(MAINMENU_OPTIONS);
    Send(WM_LBUTTONDOWN);
    EXPECT_EQ(g_iScreen, SCREEN_OPTIONS);
    const int stop = FindCall(Op::Stop, SND_MUSIC3);
    ASSERT_GE(stop, 0);
    // The search starts at the stop, so a play recorded earlier cannot satisfy it. Starting the
    // tune before stopping it would leave the options silent.
    EXPECT_GT(FindCall(Op::Play, SND_MUSIC3, stop), stop) << "the options start it again after the stop";

    for (int item : {(int)MAINMENU_PLAY, (int)MAINMENU_LOAD}) {
        // Each pass enters the menu afresh and then drops the sounds of the entry. The network
        // flag is set only after that, because entering clears it and the test wants to see the
        // play item do so.
        SwitchScreen(SCREEN_MAINMENU);
        m_pAudio->TakeCalls();
        g_bNetworkGame = 1;
        MouseOn(item);
        Send(WM_LBUTTONDOWN);
        EXPECT_EQ(g_iScreen, item == MAINMENU_PLAY ? SCREEN_GAMEMODE : SCREEN_LOADGAME);
        EXPECT_EQ(CallsOf(Op::Stop, SND_MUSIC3), 0u) << item;
        if (item == MAINMENU_PLAY) {
            EXPECT_EQ(g_bNetworkGame, 0);
            EXPECT_EQ(CallsOf(Op::Play, SND_CHEER), 1u);
        }
    }
    g_bNetworkGame = 0;
}

TEST_F(MainMenu, EnteringItEndsAnOpenSessionAndStartsTheMenuSounds)
{
    // The menu is already open from SetUp. Setting the flags and switching to it again imitates
    // coming back from a network match.
    g_bNetSessionOpen = 1;
    g_bNetworkGame = 1;
    SwitchScreen(SCREEN_MAINMENU);
    EXPECT_EQ(g_bNetSessionOpen, 0);
    EXPECT_EQ(g_bNetworkGame, 0);
    EXPECT_EQ(CallsOf(Op::Stop, SND_CROWD), 1u);
    EXPECT_TRUE(IsSoundPlaying(SND_MUSIC3));
    EXPECT_TRUE(IsSoundPlaying(SND_WHISTLEL));
}

TEST_F(MainMenu, QuitAsksOnlyOnTheRelease)
{
    MouseOn(MAINMENU_QUIT);
    // The press alone must not open the box: the release that follows would then reach the box and
    // not the menu.
    Send(WM_LBUTTONDOWN);
    EXPECT_FALSE(IsConfirmBoxOpen());
    Send(WM_LBUTTONUP);
    ASSERT_TRUE(IsConfirmBoxOpen());
    EXPECT_EQ(g_iConfirmKind, CONFIRM_QUIT);
}

}  // namespace
