/*
 * Drives the game's opening screens with clicks and checks the debug text and frames that come
 * out. StartTheGame comes first, then SkipTitleToMainMenu, then MainMenuToFriendlyLoading; the
 * later steps give false when the screen or item they need is not there. DebugLineWatch has no
 * state of its own: its lines go to one list for the whole process.
 */
#include "tests/support/match_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/app.h"
#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "Game/frontend/main_menu.h"
#include "Game/frontend/squad_editor.h"
#include "Game/game_screens.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/squads.h"
#include "platform/win/debug.h"
#include "tests/support/driver.h"
#include "tests/support/frame_shot.h"

namespace {
// The hook is a plain function without an object, so the lines land here and two watches cannot
// overlap.
std::vector<std::string> s_DebugLines;
}

void DebugLineWatch::Collect(const char* text) { s_DebugLines.emplace_back(text); }

void DebugLineWatch::Start()
{
    s_DebugLines.clear();
    SetDebugOutputHook(Collect);
}

void DebugLineWatch::Check(std::initializer_list<const char*> badWords)
{
    // Unhooked before the loop, since a line added during the walk could reallocate the vector
    // under it.
    SetDebugOutputHook(nullptr);
    for (const std::string& line : s_DebugLines) {
        std::printf("debug output: %s", line.c_str());
        for (const char* bad : badWords)
            EXPECT_EQ(line.find(bad), std::string::npos) << line;
    }
    s_DebugLines.clear();
}

size_t BrightPixels(const std::vector<uint8_t>& rgba, unsigned width, int x0, int y0, int x1, int y1, int above)
{
    size_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (size_t(y) * width + size_t(x)) * 4;
            // Width 800, point (10, 2): index 6440. Only the buffer's end is checked, so the x
            // range must lie within the width; past it a pixel of the next row is read.
            if (i + 2 >= rgba.size())
                return n;
            if (rgba[i] > above && rgba[i + 1] > above && rgba[i + 2] > above)
                ++n;
        }
    return n;
}

std::vector<uint8_t> SaveCheckedFrame(GameDriver& driver, const std::string& name)
{
    std::vector<uint8_t> rgba;
    unsigned w = 0, h = 0;
    // Expectations, not assertions: after a failed one the function still goes on to return the
    // buffer.
    EXPECT_TRUE(driver.ReadFrame(&rgba, &w, &h));
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    EXPECT_TRUE(driver.SaveFramePng(name));
    return rgba;
}

bool SkipTitleToMainMenu(GameDriver& driver)
{
    if (g_iScreen != SCREEN_TITLE)
        return false;
    driver.RunFrames(3, 1.0 / 30.0);
    driver.Click(400, 300);
    driver.RunFrame(1.0 / 30.0);
    driver.Click(400, 300);
    driver.RunFrames(3, 1.0 / 30.0);
    return g_iScreen == SCREEN_MAINMENU;
}

bool ClickShownItem(GameDriver& driver, int item)
{
    CSprite* s = g_App.m_apSprites[item];
    if (!s || !s->IsLoaded() || !s->m_bVisible)
        return false;
    const RECT& r = s->m_rcBounds;
    // Cutting first keeps the middle in view: left -40, right 200 gives x 100, not 80.
    const int x = (std::max<int>(r.left, 0) + std::min<int>(r.right, 800)) / 2;
    const int y = (std::max<int>(r.top, 0) + std::min<int>(r.bottom, 600)) / 2;
    // A covered item stops here, before the click could reach the one on top.
    if (SpriteAtPoint(x, y) != item)
        return false;
    driver.Click(x, y);
    driver.RunFrame(1.0 / 30.0);
    return true;
}

bool MainMenuToFriendlyLoading(GameDriver& driver)
{
    // Play, a friendly, start it, the squad editor's continue.
    for (int item : {(int)MAINMENU_PLAY, 130, 199, (int)SQUAD_CONTINUE})
        if (!ClickShownItem(driver, item))
            return false;
    return g_iScreen == SCREEN_LOADING;
}

bool StartTheGame(GameDriver& driver)
{
    DriverOptions o;
    o.registerScreens = RegisterGameScreens;
    if (!driver.Start(o))
        return false;
    g_bNetworkGame = 0;
    g_bLoadOnStart = 0;
    g_iHumanPlayers = 1;
    return true;
}
