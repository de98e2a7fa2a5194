// The screen switch and the overlays.
#include <random>

#include "engine/core/device_hooks.h"
#include "engine/core/model_instance.h"
#include "tests/unit/shell_framework/test_app.h"

namespace {

// The stand-in shadow objects below are not device objects: count their releases instead.
int s_iReleased = 0;
// Goes into g_pfnReleaseDeviceObject while the model instances hold made-up addresses. It never
// looks at its argument, so 0x10 and 0x20 can pass through it.
void CountRelease(KDeviceObject*) { ++s_iReleased; }

// Loads every seventh sprite: 0, 7, 14 and so on. Sprite 0 is among them, and the overlay test
// below checks that one by its number.
void LoadSomeSprites()
{
    for (int i = 0; i < MAX_SPRITES; i += 7) {
        CSprite* s = g_App.m_apSprites[i];
        s->m_pDevice = g_App.m_pDevice;
        s->m_bVisible = 1;
        s->m_bClickable = 1;
        s->m_nTriangles = 2;
    }
}

TEST_F(AppTest, SwitchScreenLeavesAKnownEmptyState)
{
    ASSERT_TRUE(StartGame());
    LoadSomeSprites();
    // Ten instances with two shadow pointers each give the 20 releases expected below.
    for (int i = 0; i < 10; ++i) {
        g_aModelInstances[i].m_bInUse = 1;
        g_aModelInstances[i].m_pShadowVB = reinterpret_cast<KDeviceObject*>(0x10);
        g_aModelInstances[i].m_pShadowAux = reinterpret_cast<KDeviceObject*>(0x20);
    }
    // Everything the switch has to reset gets a value other than its reset one first, or the
    // checks below would pass without any reset.
    g_bScene3D = 1;
    g_bPopupOpen = 1;
    g_bTextInputActive = 1;
    g_bLeftButtonDown = 1;
    g_iEventMsg = WM_KEYDOWN;
    g_vCachedLookAt = D3DXVECTOR3(1, 2, 3);
    g_App.SelectCursor(1);
    // StartGame drops only the recorded events, so this also removes the screens built during the
    // start and leaves the switch's own entry alone in builtScreens.
    Rec().Clear();
    // The hook is replaced just for the switch and put back before the first check. A failing
    // ASSERT leaves the test at once and would otherwise leave the counter installed for the
    // teardown.
    void (*pfnRelease)(KDeviceObject*) = g_pfnReleaseDeviceObject;
    g_pfnReleaseDeviceObject = CountRelease;
    s_iReleased = 0;
    SwitchScreen(SCREEN_MAINMENU);
    g_pfnReleaseDeviceObject = pfnRelease;
    EXPECT_EQ(s_iReleased, 20) << "each shadow object is released once";
    EXPECT_EQ(Rec().builtScreens, std::vector<int>{SCREEN_MAINMENU}) << "the builder sees its own number";
    for (int i = 0; i < MAX_SPRITES; ++i) {
        ASSERT_FALSE(g_App.m_apSprites[i]->IsLoaded()) << i;
        ASSERT_EQ(g_App.m_apSprites[i]->m_bVisible, 0) << i;
    }
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
        ASSERT_EQ(g_aModelInstances[i].m_bInUse, 0);
        ASSERT_EQ(g_aModelInstances[i].m_pShadowVB, nullptr);
        ASSERT_EQ(g_aModelInstances[i].m_pShadowAux, nullptr);
    }
    EXPECT_EQ(g_vCachedLookAt.x, -5789.17f);
    EXPECT_EQ(g_vCachedLookAt.y, 789.19f);
    EXPECT_EQ(g_vCachedLookAt.z, -17789.17f);
    EXPECT_EQ(g_bScene3D, 0);
    EXPECT_EQ(g_bPopupOpen, 0);
    EXPECT_EQ(g_bTextInputActive, 0);
    EXPECT_EQ(g_bLeftButtonDown, 0);
    EXPECT_EQ(g_iEventMsg, 0);
    EXPECT_EQ(g_bScreenReady, 1);
    EXPECT_EQ(g_iScreen, SCREEN_MAINMENU);
    EXPECT_EQ(g_App.m_iCursor, 0) << "the arrow after a switch";
    EXPECT_EQ(driver.Null()->m_Viewport.Width, 800u);
}

TEST_F(AppTest, NumbersWithoutABuilderGiveAnEmptyReadyScreen)
{
    ASSERT_TRUE(StartGame());
    // RegisterRecordingScreens leaves these numbers out, so the switch finds no builder and the
    // null handlers must take the place of the recording ones.
    for (int n : {4, 5, 6, 7, 11, 22}) {
        Rec().Clear();
        SwitchScreen(n);
        EXPECT_EQ(g_iScreen, n);
        EXPECT_EQ(g_bScreenReady, 1);
        EXPECT_EQ(g_pfnEventHandler, &NullEventHandler);
        EXPECT_EQ(g_pfnUpdateHandler, &NullUpdateHandler);
        EXPECT_EQ(g_pfnDrawHandler, &NullDrawHandler);
        EXPECT_TRUE(Rec().builtScreens.empty());
    }
}

// Only its address matters: it differs from RecordEvent, so the test can tell whose handler is
// installed.
void PopupEvent(int) {}
// Records the overlay number negated, to keep it apart from ordinary screen numbers in the same
// list. It sets no update handler, so the one found after opening is not the builder's.
int PopupBuilder()
{
    Rec().builtScreens.push_back(-g_iPopup);
    SetEventHandler(PopupEvent);
    for (int i = POPUP_SPRITE_FIRST; i < POPUP_SPRITE_FIRST + 20; ++i) {
        CSprite* s = g_App.m_apSprites[i];
        s->m_pDevice = g_App.m_pDevice;
        s->m_bVisible = 1;
        s->m_bClickable = 1;
    }
    return 0;
}

TEST_F(AppTest, AnOverlaySavesAndRestoresTheFlagsExactly)
{
    ASSERT_TRUE(StartGame());
    SwitchScreen(SCREEN_MATCH);
    // Registered after StartGame, because RegisterRecordingScreens clears the table and would drop
    // it.
    RegisterScreenBuilder(SCREEN_PAUSE, PopupBuilder);
    // A fixed seed gives the same flags on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    std::vector<uint8_t> vis(MAX_SPRITES), clk(MAX_SPRITES);
    for (int i = 0; i < MAX_SPRITES; ++i) {
        CSprite* s = g_App.m_apSprites[i];
        // The overlay's own range starts hidden, since PopupBuilder fills it. The sprites outside
        // get independent random flags, which mixes all four combinations.
        if (i >= POPUP_SPRITE_FIRST && i <= POPUP_SPRITE_LAST) {
            s->m_bVisible = s->m_bClickable = 0;
        } else {
            s->m_pDevice = g_App.m_pDevice;
            s->m_bVisible = rng() & 1;
            s->m_bClickable = rng() & 1;
        }
        vis[i] = s->m_bVisible;
        clk[i] = s->m_bClickable;
    }
    OpenPopup(SCREEN_PAUSE);
    EXPECT_EQ(g_bPopupOpen, 1);
    EXPECT_EQ(g_iPopup, SCREEN_PAUSE);
    EXPECT_EQ(g_pfnUpdateHandler, &PopupUpdateHandler);
    EXPECT_EQ(g_pfnEventHandler, &PopupEvent);
    EXPECT_EQ(g_pfnSavedEventHandler, &RecordEvent);
    for (int i = 0; i < POPUP_SPRITE_FIRST; ++i) {
        ASSERT_EQ(g_App.m_apSprites[i]->m_bVisible, 0);
        ASSERT_EQ(g_App.m_apSprites[i]->m_bClickable, 0);
        // Bit 0 keeps clickable and bit 1 visible: a sprite that is visible but not clickable is
        // saved as 2, one with both flags as 3.
        ASSERT_EQ(g_aiPopupSavedFlags[i], (clk[i] ? 1 : 0) | (vis[i] ? 2 : 0));
    }
    ClosePopup();
    EXPECT_EQ(g_bPopupOpen, 0);
    EXPECT_EQ(g_pfnEventHandler, &RecordEvent);
    EXPECT_EQ(g_pfnUpdateHandler, &RecordUpdate);
    for (int i = 0; i < POPUP_SPRITE_FIRST; ++i) {
        ASSERT_EQ(g_App.m_apSprites[i]->m_bVisible, vis[i]) << i;
        ASSERT_EQ(g_App.m_apSprites[i]->m_bClickable, clk[i]) << i;
    }
    for (int i = POPUP_SPRITE_FIRST; i <= POPUP_SPRITE_LAST; ++i)
        ASSERT_FALSE(g_App.m_apSprites[i]->IsLoaded());
}

TEST_F(AppTest, AnOverlayOfAnotherNumberOnlyTakesTheClicks)
{
    ASSERT_TRUE(StartGame());
    LoadSomeSprites();
    Rec().Clear();
    OpenPopup(SCREEN_MAINMENU);
    EXPECT_TRUE(Rec().builtScreens.empty()) << "no builder runs for other numbers";
    EXPECT_EQ(g_App.m_apSprites[0]->m_bVisible, 1);
    EXPECT_EQ(g_App.m_apSprites[0]->m_bClickable, 0);
    // The sprite was visible too, yet only the clickable bit is saved, because this kind of
    // overlay leaves visibility alone. With SCREEN_PAUSE the same sprite would give 3.
    EXPECT_EQ(g_aiPopupSavedFlags[0], 1);
    ClosePopup();
    EXPECT_EQ(g_App.m_apSprites[0]->m_bClickable, 1);
}

TEST_F(AppTest, ASwitchWithAnOverlayOpenDropsTheOverlay)
{
    ASSERT_TRUE(StartGame());
    RegisterScreenBuilder(SCREEN_PAUSE, PopupBuilder);
    SwitchScreen(SCREEN_MATCH);
    OpenPopup(SCREEN_PAUSE);
    // ClosePopup is not called first. The handlers must be the recording ones again and not
    // PopupEvent, which the overlay had installed.
    SwitchScreen(SCREEN_MAINMENU);
    EXPECT_EQ(g_bPopupOpen, 0);
    EXPECT_EQ(g_pfnEventHandler, &RecordEvent);
    EXPECT_EQ(g_pfnUpdateHandler, &RecordUpdate);
}

}  // namespace
