// The pause menu over a match: opening and resuming give the match back exactly, saving into a
// slot rewrites its description, the options return straight to the match, the network still
// reaches the match, and changes made to the match under an overlay survive its closing.
#include "tests/unit/frontend_menus/menus_fixture.h"

#include <cstring>
#include <string>

#include "engine/core/format.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/options_screens.h"
#include "Game/frontend/pause_menu.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_sinks.h"

namespace {

// MatchEvent writes both, so a test can tell whether a message passed through the overlay's
// handler to the match's own. SetUp zeroes them, and some tests zero one again halfway.
int s_iMatchEvents = 0;
int s_iLastMatchEvent = 0;
void MatchEvent(int message)
{
    ++s_iMatchEvents;
    s_iLastMatchEvent = message;
}
void MatchFrame(float) {}

enum { BUTTON = 10, CAPTION = 11, HIDDEN = 12, PANEL = 13, SHOWN_LATER = 14 };

// What the match screen holds, in small: a button, a caption, a hidden item and a panel line.
int BuildMatchStandIn()
{
    // The items start with different pairs of visible and clickable, so a resume that simply
    // showed everything and made it clickable would fail the comparison of flags.
    UseWhiteText();
    SetLabel(BUTTON, 20, 20, 0, "End turn", 0);
    SetLabel(CAPTION, 20, 60, 0, "Phase", 0);
    MakeUnclickable(CAPTION);
    SetLabel(HIDDEN, 20, 100, 0, "Banner", 0);
    HideSprite(HIDDEN);
    SetLabel(PANEL, 20, 140, 0, "Panel", 0);
    MakeUnclickable(PANEL);
    SetLabel(SHOWN_LATER, 300, 300, 0, "Bench", 0);
    HideSprite(SHOWN_LATER);
    // These handlers and the two flags below are what pausing takes over and resuming has to put
    // back. Both flags start at 1, so the pause's 0 and the restored 1 can be told apart.
    SetEventHandler(MatchEvent);
    SetUpdateHandler(MatchFrame);
    g_bMatchRunning = 1;
    g_bScene3D = 1;
    return 0;
}

char s_aszSlot[PAUSE_SLOTS][260];
int s_iScans = 0;
int s_iSavedSlot = -1;
bool s_bSaveWorks = true;

// Stands the small match screen up and replaces the save code behind the pause menu with lambdas.
// They capture nothing and work on the file's statics, which is why SetUp has to reset those for
// each test.
class PauseMenu : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        s_iMatchEvents = s_iLastMatchEvent = 0;
        s_iScans = 0;
        s_iSavedSlot = -1;
        s_bSaveWorks = true;
        for (auto& t : s_aszSlot)
            std::strcpy(t, "Empty");
        g_PauseMenuHooks.pfnScanSaveSlots = [] { ++s_iScans; };
        g_PauseMenuHooks.pfnSlotText = [](int slot) -> const char* { return s_aszSlot[slot]; };
        // The slot is noted before the outcome is decided, so a refused save still shows which
        // slot was asked for. The description changes on success alone.
        g_PauseMenuHooks.pfnSaveGame = [](int slot) {
            s_iSavedSlot = slot;
            if (s_bSaveWorks)
                std::strcpy(s_aszSlot[slot], "Friendly, Sat Dec 26 21:53:14 2026");
            return s_bSaveWorks;
        };
        ResetMatchSinks();
        RegisterScreenBuilder(SCREEN_MATCH, BuildMatchStandIn);
        SwitchScreen(SCREEN_MATCH);
    }
    void TearDown() override
    {
        // The hooks are global and outlive the fixture; left in place, they would serve later
        // tests in the same program.
        g_PauseMenuHooks = PauseMenuHooks{};
        ResetMatchSinks();
        MenusTest::TearDown();
    }
    struct Flags {
        uint8_t visible, clickable;
        bool operator==(const Flags& o) const { return visible == o.visible && clickable == o.clickable; }
    };
    // Reads the sprites below POPUP_SPRITE_FIRST, which leaves the overlay's own out. Two
    // snapshots compare entry by entry, the index being the sprite's number.
    std::vector<Flags> MatchFlags()
    {
        std::vector<Flags> f;
        for (int i = 0; i < POPUP_SPRITE_FIRST; ++i)
            f.push_back({Sprite(i)->m_bVisible, Sprite(i)->m_bClickable});
        return f;
    }
};

TEST_F(PauseMenu, PausingAndResumingGiveTheMatchBackAsItWas)
{
    // Taken before the pause, because opening clears the clickable flag of these sprites.
    const std::vector<Flags> before = MatchFlags();
    OpenPauseMenu();
    ASSERT_EQ(g_bPopupOpen, 1);
    EXPECT_EQ(g_pfnEventHandler, OnPauseMenuEvent);
    EXPECT_EQ(g_bMatchRunning, 0);
    EXPECT_EQ(g_bScene3D, 0);
    for (int i = 0; i < POPUP_SPRITE_FIRST; ++i)
        EXPECT_EQ(Sprite(i)->m_bClickable, 0) << i;
    EXPECT_EQ(s_iScans, 1);
    // A second opening while open changes nothing.
    OpenPauseMenu();
    // The options are refused too while the pause is open: the handler stays the pause menu's.
    OpenMatchOptions();
    EXPECT_EQ(g_pfnEventHandler, OnPauseMenuEvent);

    Press(PAUSE_RESUME);
    EXPECT_EQ(g_bPopupOpen, 0);
    EXPECT_EQ(g_bMatchRunning, 1);
    EXPECT_EQ(g_bScene3D, 1);
    EXPECT_EQ(g_pfnEventHandler, MatchEvent);
    EXPECT_EQ(g_pfnUpdateHandler, MatchFrame);
    EXPECT_EQ(MatchFlags(), before);
    // Closing unloads the overlay's background as well as taking it off the screen.
    EXPECT_FALSE(Sprite(PAUSE_BACKGROUND)->IsLoaded());
}

TEST_F(PauseMenu, ItsItemsStandWithTheirTexts)
{
    OpenPauseMenu();
    struct Item {
        int sprite, text;
    };
    for (const Item& it : {Item{PAUSE_HEADING, 375}, Item{PAUSE_SUBHEADING, 376}, Item{PAUSE_LEAVE, 378},
                           Item{PAUSE_QUIT, 379}, Item{PAUSE_RESUME, 380}, Item{PAUSE_OPTIONS, 381}})
        EXPECT_STREQ(Sprite(it.sprite)->m_szText, GetText(it.text)) << it.sprite;
    for (int i = 0; i < PAUSE_SLOTS; ++i) {
        char number[64];
        // Text 377 is a format for the slot's number, counted from 1 where the sprites count from
        // 0. The button of slot 3 reads 4 and stands at 190 + 20 * 3 = 250.
        FormatText(number, GetText(377), i + 1);
        EXPECT_STREQ(Sprite(PAUSE_SLOT_FIRST + i)->m_szText, number);
        EXPECT_FLOAT_EQ(Sprite(PAUSE_SLOT_FIRST + i)->m_fY, 190.0f + 20.0f * i);
        EXPECT_STREQ(Sprite(PAUSE_SLOT_TEXT_FIRST + i)->m_szText, "Empty");
        EXPECT_EQ(Sprite(PAUSE_SLOT_TEXT_FIRST + i)->m_dwTextColour, 0xFF000000u) << "descriptions in black";
    }
    EXPECT_EQ(Sprite(PAUSE_BACKGROUND)->m_bClickable, 0);
}

TEST_F(PauseMenu, SavingIntoASlotShowsItsNewDescriptionAndStaysOpen)
{
    OpenPauseMenu();
    Press(PAUSE_SLOT_FIRST + 3);
    EXPECT_EQ(s_iSavedSlot, 3);
    EXPECT_STREQ(Sprite(PAUSE_SLOT_TEXT_FIRST + 3)->m_szText, "Friendly, Sat Dec 26 21:53:14 2026");
    EXPECT_EQ(Sprite(PAUSE_SLOT_TEXT_FIRST + 3)->m_dwTextColour, 0xFF000000u);
    // The neighbour is looked at too, so that a save which rewrote the wrong row would show.
    EXPECT_STREQ(Sprite(PAUSE_SLOT_TEXT_FIRST + 2)->m_szText, "Empty");
    EXPECT_EQ(g_bPopupOpen, 1);
    EXPECT_EQ(g_pfnEventHandler, OnPauseMenuEvent);
    // A failed save leaves the slot as it was.
    s_bSaveWorks = false;
    Press(PAUSE_SLOT_FIRST + 5);
    EXPECT_EQ(s_iSavedSlot, 5);
    EXPECT_STREQ(Sprite(PAUSE_SLOT_TEXT_FIRST + 5)->m_szText, "Empty");
}

TEST_F(PauseMenu, AnUnterminatedDescriptionIsCutToItsLabel)
{
    // All 260 bytes become 'A' with no terminator, so a plain string copy would run past the
    // array. The label has to stop after 259 characters.
    std::memset(s_aszSlot[0], 'A', sizeof s_aszSlot[0]);
    OpenPauseMenu();
    EXPECT_EQ(std::string(Sprite(PAUSE_SLOT_TEXT_FIRST)->m_szText), std::string(259, 'A'));
}

TEST_F(PauseMenu, TheOptionsFromThePauseReturnStraightToTheMatch)
{
    const std::vector<Flags> before = MatchFlags();
    OpenPauseMenu();
    Press(PAUSE_OPTIONS);
    ASSERT_EQ(g_bPopupOpen, 1);
    EXPECT_EQ(g_iPopup, SCREEN_FULLOPTIONS);
    EXPECT_EQ(g_pfnEventHandler, OnFullOptionsEvent);
    EXPECT_EQ(g_bMatchRunning, 0);
    // One press leads to the match, not back to the pause menu. The flags compared below must be
    // those from before the pause: a fresh snapshot taken when the options opened would hold the
    // cleared clickable flags.
    Press(FULLOPTIONS_BACK);
    EXPECT_EQ(g_bPopupOpen, 0);
    EXPECT_EQ(g_pfnEventHandler, MatchEvent);
    EXPECT_EQ(g_pfnUpdateHandler, MatchFrame);
    EXPECT_EQ(g_bMatchRunning, 1);
    EXPECT_EQ(MatchFlags(), before);
}

TEST_F(PauseMenu, LeaveAndQuitAskFirst)
{
    OpenPauseMenu();
    // The button goes down and no release is sent, so the question has to open on the press
    // itself.
    MouseOn(PAUSE_LEAVE);
    Send(WM_LBUTTONDOWN);
    ASSERT_TRUE(IsConfirmBoxOpen());
    EXPECT_EQ(g_iConfirmKind, CONFIRM_LEAVE);
    // After a no, the pause menu must take clicks again, or the press on quit below would open
    // nothing.
    Press(CONFIRM_NO);
    MouseOn(PAUSE_QUIT);
    Send(WM_LBUTTONDOWN);
    ASSERT_TRUE(IsConfirmBoxOpen());
    EXPECT_EQ(g_iConfirmKind, CONFIRM_QUIT);
}

TEST_F(PauseMenu, NetworkNoticesReachTheMatchWhilePausedAndInItsOptions)
{
    OpenPauseMenu();
    Send(WM_NETNOTIFY);
    EXPECT_EQ(s_iLastMatchEvent, static_cast<int>(WM_NETNOTIFY));
    Press(PAUSE_OPTIONS);
    // Cleared so that the second check can't pass on the first notice's value.
    s_iLastMatchEvent = 0;
    Send(WM_NETNOTIFY);
    EXPECT_EQ(s_iLastMatchEvent, static_cast<int>(WM_NETNOTIFY));
    s_iMatchEvents = 0;
    Send(WM_MOUSEMOVE);
    Send(WM_KEYDOWN);
    EXPECT_EQ(s_iMatchEvents, 0) << "only the notices";
}

TEST_F(PauseMenu, ChangesToTheMatchUnderTheOverlaySurviveTheResume)
{
    OpenMatchOptions();
    // A panel change: one item shown as a button, another hidden.
    ChangeMatchUnderOverlay([] {
        ShowButton(SHOWN_LATER);
        HideSprite(PANEL);
    });
    EXPECT_EQ(Sprite(SHOWN_LATER)->m_bClickable, 0) << "a match item never takes the overlay's clicks";
    EXPECT_EQ(Sprite(SHOWN_LATER)->m_bVisible, 0);
    MouseOn(FULLOPTIONS_BACK);
    ResumeMatch();
    EXPECT_EQ(Sprite(SHOWN_LATER)->m_bVisible, 1);
    EXPECT_EQ(Sprite(SHOWN_LATER)->m_bClickable, 1);
    EXPECT_EQ(Sprite(PANEL)->m_bVisible, 0) << "hidden under the overlay, it stays hidden";
    // Items the change didn't touch come back with their flags from before the overlay.
    EXPECT_EQ(Sprite(BUTTON)->m_bClickable, 1);
    EXPECT_EQ(Sprite(HIDDEN)->m_bVisible, 0);
}

}  // namespace
