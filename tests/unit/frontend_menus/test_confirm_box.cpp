// The confirmation box: what it takes from the screen below and gives back, the release that
// decides, leaving for the main menu and quitting.
#include "tests/unit/frontend_menus/menus_fixture.h"

#include "engine/core/mesh.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/scene3d.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/pause_menu.h"

namespace {

// Opens the confirmation box over a small screen whose handlers only count their calls, then
// checks what the box blocks, restores or sets off. ShowConfirmBox saves the clickable flags and
// both handlers and puts its own in place; refusing gives them back, while accepting leaves for
// the main menu or quits. The tests compare a snapshot of all clickable flags from before the
// opening with one from after the closing. The counters are shared by the file and reset in SetUp.
int s_iBelowEvents = 0;
int s_iBelowUpdates = 0;
int s_iLastBelowEvent = 0;
void BelowEvent(int message)
{
    ++s_iBelowEvents;
    s_iLastBelowEvent = message;
}
void BelowUpdate(float) { ++s_iBelowUpdates; }

// A screen below the box: buttons, a static label, a hidden item and a picture.
int BuildScreenBelow()
{
    UseGreenText();
    SetLabel(5, 40, 40, 0, "Button", 0);
    SetLabel(6, 40, 80, 0, "Caption", 0);
    // The caption is visible but takes no clicks, and item 7 is hidden. A box that simply made
    // every item clickable or visible again on closing would be caught by these two.
    MakeUnclickable(6);
    SetLabel(7, 40, 120, 0, "Hidden", 0);
    HideSprite(7);
    SetLabel(1200, 600, 40, 0, "Far", 0);
    SetEventHandler(BelowEvent);
    SetUpdateHandler(BelowUpdate);
    return 0;
}

class ConfirmBox : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        s_iBelowEvents = s_iBelowUpdates = s_iLastBelowEvent = 0;
        // The builder has to be registered before the switch, which runs it to create the items
        // and set the handlers.
        RegisterScreenBuilder(SCREEN_EMPTY, BuildScreenBelow);
        SwitchScreen(SCREEN_EMPTY);
    }
    void ExpectQuestion(int textId)
    {
        ASSERT_TRUE(Sprite(CONFIRM_QUESTION)->IsLoaded());
        EXPECT_STREQ(Sprite(CONFIRM_QUESTION)->m_szText, GetText(textId));
    }
    // One flag per sprite slot, with 0 for an empty slot, so two snapshots can be compared as a
    // whole.
    std::vector<uint8_t> Clickable()
    {
        std::vector<uint8_t> f(MAX_SPRITES);
        for (int i = 0; i < MAX_SPRITES; ++i)
            f[i] = Sprite(i) ? Sprite(i)->m_bClickable : 0;
        return f;
    }
};

TEST_F(ConfirmBox, RefusingGivesBackEveryClickableFlagAndBothHandlers)
{
    const std::vector<uint8_t> before = Clickable();
    ShowConfirmBox(CONFIRM_QUIT);
    ASSERT_TRUE(IsConfirmBoxOpen());
    // Only the two buttons take clicks now.
    for (int i = 0; i < MAX_SPRITES; ++i)
        EXPECT_EQ(Sprite(i)->m_bClickable, i == CONFIRM_YES || i == CONFIRM_NO ? 1 : 0) << "sprite " << i;
    EXPECT_EQ(g_pfnUpdateHandler, ConfirmBoxFrame);
    // The screen below is frozen.
    g_pfnUpdateHandler(0.02f);
    EXPECT_EQ(s_iBelowUpdates, 0);

    Press(CONFIRM_NO);
    EXPECT_FALSE(IsConfirmBoxOpen());
    EXPECT_EQ(Clickable(), before);
    EXPECT_EQ(g_pfnEventHandler, BelowEvent);
    EXPECT_EQ(g_pfnUpdateHandler, BelowUpdate);
    for (int i = CONFIRM_SPRITE_FIRST; i <= CONFIRM_SPRITE_LAST; ++i)
        EXPECT_FALSE(Sprite(i)->IsLoaded()) << i;
    EXPECT_EQ(Sprite(7)->m_bVisible, 0) << "the hidden item stays hidden";
}

TEST_F(ConfirmBox, OverThePauseMenuTheOverlaysAndTheMatchsFlagsComeBackExactly)
{
    OpenPauseMenu();
    ASSERT_EQ(g_bPopupOpen, 1);
    const std::vector<uint8_t> before = Clickable();
    // The pause menu keeps the match's flags in this array while it is open. The box on top must
    // save its own flags elsewhere, or ResumeMatch would give back the wrong ones.
    const int32_t savedPopupFlag5 = g_aiPopupSavedFlags[5];
    ASSERT_EQ(Sprite(PAUSE_LEAVE)->m_bClickable, 1);
    MouseOn(PAUSE_LEAVE);
    Send(WM_LBUTTONDOWN);
    ASSERT_TRUE(IsConfirmBoxOpen());
    ExpectQuestion(3);
    EXPECT_EQ(Sprite(PAUSE_LEAVE)->m_bClickable, 0);
    Press(CONFIRM_NO);
    EXPECT_EQ(Clickable(), before);
    EXPECT_EQ(g_pfnEventHandler, OnPauseMenuEvent);
    EXPECT_EQ(g_aiPopupSavedFlags[5], savedPopupFlag5);
    // And the pause menu still gives the match back as it was.
    ResumeMatch();
    // Item 5 was clickable and item 6 was not when the match screen was built, so both layers have
    // been undone in the right order.
    EXPECT_EQ(Sprite(5)->m_bClickable, 1);
    EXPECT_EQ(Sprite(6)->m_bClickable, 0);
    EXPECT_EQ(g_pfnEventHandler, BelowEvent);
}

TEST_F(ConfirmBox, OnlyTheReleaseOnAButtonDecides)
{
    ShowConfirmBox(CONFIRM_LEAVE);
    MouseOn(CONFIRM_YES);
    Send(WM_LBUTTONDOWN);
    // The release of the right button over Yes must not count as an answer; had it been accepted,
    // the screen would now be the main menu.
    Send(WM_RBUTTONUP);
    EXPECT_TRUE(IsConfirmBoxOpen());
    EXPECT_EQ(g_iScreen, SCREEN_EMPTY);
    // A release beside the buttons does nothing either.
    MouseAt(400, 250);
    Send(WM_LBUTTONUP);
    EXPECT_TRUE(IsConfirmBoxOpen());
}

TEST_F(ConfirmBox, ASecondOpeningWhileOpenIsIgnored)
{
    const std::vector<uint8_t> before = Clickable();
    ShowConfirmBox(CONFIRM_QUIT);
    // Saving again here would store the flags already cleared by the first opening, and refusing
    // would then leave the screen below dead.
    ShowConfirmBox(CONFIRM_LEAVE);
    EXPECT_EQ(g_iConfirmKind, CONFIRM_QUIT);
    ShowConfirmBox(9);
    Press(CONFIRM_NO);
    EXPECT_EQ(Clickable(), before) << "the flags saved by the first opening are the ones given back";
    ShowConfirmBox(3);
    EXPECT_FALSE(IsConfirmBoxOpen()) << "a kind the box does not have";
}

TEST_F(ConfirmBox, LeavingFreesTheLevelAndGoesToTheMainMenuWithTheOverlayGone)
{
    OpenPauseMenu();
    ASSERT_GT(g_nMeshCount, 0) << "the title's meshes stand in for a level";
    ShowConfirmBox(CONFIRM_LEAVE);
    Press(CONFIRM_YES);
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
    EXPECT_EQ(g_bPopupOpen, 0);
    // Leaving has to empty every mesh slot and not only reset the count, so the loop below looks
    // at each slot.
    EXPECT_EQ(g_nMeshCount, 0);
    for (int i = 0; i < MAX_MESHES; ++i)
        EXPECT_EQ(GetMesh(i)->m_pSysMesh, nullptr) << "slot " << i;
    EXPECT_FALSE(IsConfirmBoxOpen());
}

TEST_F(ConfirmBox, QuittingStopsDrawingAndClosesTheProgram)
{
    ShowConfirmBox(CONFIRM_QUIT);
    Press(CONFIRM_YES);
    // Drawing stops as soon as the button is released, but the program ends through the message
    // loop, so one more frame runs before Quit is checked.
    EXPECT_EQ(g_bScreenReady, 0);
    m_Driver.RunFrame();
    EXPECT_TRUE(m_Driver.Quit());
}

TEST_F(ConfirmBox, NetworkNoticesStillReachTheScreenBelow)
{
    ShowConfirmBox(CONFIRM_QUIT);
    // A network notice is passed on to the handler the box replaced, so the screen below does not
    // miss it while the question is open.
    Send(WM_NETNOTIFY);
    EXPECT_EQ(s_iLastBelowEvent, static_cast<int>(WM_NETNOTIFY));
    s_iLastBelowEvent = 0;
    Send(WM_LBUTTONDOWN);
    Send(WM_MOUSEMOVE);
    EXPECT_EQ(s_iLastBelowEvent, 0) << "mouse and keys stay with the box";
}

}  // namespace
