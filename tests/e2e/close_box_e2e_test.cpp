// The window's close box: where the game's own Quit asks first (the main menu, and a match,
// whose pause menu quits), the close box puts the same question, and No leaves everything as it
// was; elsewhere (the title) it closes the game at once, as Alt+X does.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/app.h"
#include "engine/core/random.h"
#include "engine/screens.h"
#include "Game/frontend/confirm_box.h"
#include "Game/game_screens.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_state.h"
#include "tests/support/driver.h"
#include "tests/support/match_test.h"

namespace {

class CloseBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartTheGame(m_Driver));
        m_Driver.RunFrame(1.0 / 30.0);
    }
    void TearDown() override
    {
        FreeMatchScene();
        m_Driver.Stop();
    }
    void UseCloseBox()
    {
        m_Driver.PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        m_Driver.RunFrame(1.0 / 30.0);
    }

    GameDriver m_Driver;
};

TEST_F(CloseBox, OnTheTitleItClosesAtOnce)
{
    ASSERT_EQ(g_iScreen, SCREEN_TITLE);
    UseCloseBox();
    EXPECT_TRUE(g_App.IsShutDown());
    EXPECT_TRUE(m_Driver.Quit());
}

// The question, No (everything stays), then the question again and Yes (the game ends), on each
// screen whose Quit asks.
TEST_F(CloseBox, WhereQuitAsksItAsksTheSameQuestion)
{
    ASSERT_TRUE(SkipTitleToMainMenu(m_Driver));
    for (int screen : {(int)SCREEN_MAINMENU, (int)SCREEN_MATCH}) {
        SCOPED_TRACE(screen);
        if (screen == SCREEN_MATCH) {
            ASSERT_TRUE(MainMenuToFriendlyLoading(m_Driver));
            for (int f = 0; f < 2000 && g_iScreen == SCREEN_LOADING; ++f)
                m_Driver.RunFrame(1.0 / 25.0);
            ASSERT_EQ(g_iScreen, SCREEN_MATCH);
            m_Driver.RunFrames(5, 1.0 / 30.0);
        }
        UseCloseBox();
        ASSERT_FALSE(g_App.IsShutDown()) << "closed without asking";
        ASSERT_TRUE(IsConfirmBoxOpen());
        EXPECT_EQ(g_iConfirmKind, CONFIRM_QUIT);
        const int phase = g_iPhase;
        UseCloseBox();   // again, while the question stands: still the one question
        EXPECT_FALSE(g_App.IsShutDown());
        ASSERT_TRUE(ClickShownItem(m_Driver, CONFIRM_NO));
        EXPECT_FALSE(IsConfirmBoxOpen());
        EXPECT_FALSE(g_App.IsShutDown());
        EXPECT_EQ(g_iScreen, screen);
        EXPECT_EQ(g_iPhase, phase);
    }
    UseCloseBox();
    ASSERT_TRUE(IsConfirmBoxOpen());
    ASSERT_TRUE(ClickShownItem(m_Driver, CONFIRM_YES));
    m_Driver.Pump();
    EXPECT_TRUE(g_App.IsShutDown());
    EXPECT_TRUE(m_Driver.Quit());
}

}  // namespace
