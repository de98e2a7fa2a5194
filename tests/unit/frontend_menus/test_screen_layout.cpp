// Every screen laid out in English and in Russian with the shipped texts and glyph sheets: no
// letter past the screen's edge, no item's letters over another's, every clickable item's
// letters inside its hit box, and the title's prompts where their fade and the screen want them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/texts.h"
#include "engine/fade.h"
#include "engine/screens.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/save_slots.h"
#include "Game/frontend/saved_teams.h"
#include "Game/frontend/squad_editor.h"
#include "Game/frontend/title_screen.h"
#include "Game/game_screens.h"
#include "Game/match/sim/competition.h"
#include "tests/support/data_folder.h"
#include "tests/support/driver.h"
#include "tests/support/screen_ink.h"

namespace {

struct Language {
    const char* name;
    bool russian;
};

class ScreenLayout : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        m_pFolder = std::make_unique<PrivateDataFolder>("layout_unit");
        if (GetParam().russian) {
            ASSERT_TRUE(m_pFolder->AddFlagFile("dat/russian.dat"));
        }
        DriverOptions o;
        o.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(m_Driver.Start(o));
        ASSERT_STREQ(g_szTextFileName, GetParam().russian ? "russian.txt" : "english.txt");
    }
    void TearDown() override
    {
        m_Driver.Stop();
        m_pFolder.reset();
    }

    std::unique_ptr<PrivateDataFolder> m_pFolder;
    GameDriver m_Driver;
};

struct ScreenCase {
    const char* name;
    int screen;
    int round;  // the cup's or the league's round shown (-1: as the game starts)
};

const ScreenCase kScreens[] = {
    {"title", SCREEN_TITLE, -1},           {"main menu", SCREEN_MAINMENU, -1},   {"options", SCREEN_OPTIONS, -1},
    {"help page", SCREEN_HELPPAGE, -1},    {"info page", SCREEN_INFOPAGE, -1},   {"game mode", SCREEN_GAMEMODE, -1},
    {"friendly", SCREEN_FRIENDLY, -1},     {"load game", SCREEN_LOADGAME, -1},   {"load team", SCREEN_LOADTEAM, -1},
    {"save team", SCREEN_SAVETEAM, -1},    {"squad", SCREEN_SQUAD, -1},          {"stats", SCREEN_STATS, -1},
    {"pause", SCREEN_PAUSE, -1},           {"full options", SCREEN_FULLOPTIONS, -1},
    {"friendly result", SCREEN_FRIENDLYRESULT, -1},
    {"cup round 1", SCREEN_CUPROUND, 0},   {"cup round 2", SCREEN_CUPROUND, 1},  {"quarter-final", SCREEN_CUPROUND, 2},
    {"semi-final", SCREEN_CUPROUND, 3},    {"final", SCREEN_CUPROUND, 4},
    {"cup result 1", SCREEN_CUPRESULT, 0}, {"cup result 2", SCREEN_CUPRESULT, 1},
    {"quarter-final result", SCREEN_CUPRESULT, 2}, {"semi-final result", SCREEN_CUPRESULT, 3},
    {"final result", SCREEN_CUPRESULT, 4},
    {"league round 1", SCREEN_LEAGUEROUND, 0}, {"league round 10", SCREEN_LEAGUEROUND, 9},
    {"league round 30", SCREEN_LEAGUEROUND, 29}, {"season over", SCREEN_LEAGUEROUND, 30},
    {"league result 1", SCREEN_LEAGUERESULT, 0}, {"league result 10", SCREEN_LEAGUERESULT, 9},
    {"league result 30", SCREEN_LEAGUERESULT, 29},
};

// A mouse move as the loop sends it, at a layout pixel.
void MoveMouse(int x, int y)
{
    g_iMouseX = x;
    g_iMouseY = y;
    g_iEventMsg = WM_MOUSEMOVE;
    if (g_pfnEventHandler)
        g_pfnEventHandler(WM_MOUSEMOVE);
}

uint32_t LetterColour(const CSprite* s) { return s->m_aVertices.empty() ? 0 : s->m_aVertices.back().colour; }

// The items the screen lights up under the mouse, found by moving the mouse onto the right end of
// each one's hit box: over every one of its letters the mouse must find that item, or part of the
// word is dead to the player (or answers as another item).
std::vector<std::string> HoverFaults()
{
    std::vector<std::string> faults;
    for (int i = 0; i < MAX_SPRITES; ++i) {
        const CSprite* s = g_App.m_apSprites[i];
        if (!s || !s->IsLoaded() || !s->m_bVisible || !s->m_bText || !s->m_bClickable)
            continue;
        const std::vector<InkBox> ink = TextInk(s);
        if (ink.empty())
            continue;
        // Where the mouse finds it at all: its box's rightmost point on the letters' middle row.
        const InkBox& last = ink.back();
        const int y = (last.top + last.bottom) / 2;
        int x = s->m_rcBounds.right;
        for (g_iMouseY = y; x >= s->m_rcBounds.left; --x) {
            g_iMouseX = x;
            if (g_App.HitTestSprites() == i)
                break;
        }
        if (x < s->m_rcBounds.left)
            continue;
        MoveMouse(-100, -100);
        const uint32_t plain = LetterColour(s);
        MoveMouse(x, y);
        const bool lit = LetterColour(s) != plain;
        if (lit)
            for (const InkBox& b : ink) {
                g_iMouseX = (b.left + b.right) / 2;
                g_iMouseY = (b.top + b.bottom) / 2;
                const int found = g_App.HitTestSprites();
                if (found != i) {
                    faults.push_back("item " + std::to_string(i) + " \"" + s->m_szText + "\" at (" +
                                     std::to_string(g_iMouseX) + ", " + std::to_string(g_iMouseY) +
                                     ") answers as item " + std::to_string(found));
                    break;
                }
            }
        MoveMouse(-100, -100);
    }
    return faults;
}

void Show(const ScreenCase& c)
{
    if (c.round >= 0) {
        g_iCupRound = c.round;
        g_iLeagueRound = c.round;
    }
    SwitchScreen(c.screen);
}

TEST_P(ScreenLayout, EveryScreenReadsWell)
{
    for (const ScreenCase& c : kScreens) {
        Show(c);
        for (const std::string& f : LayoutFaults())
            ADD_FAILURE() << c.name << ": " << f;
        for (const std::string& f : HoverFaults())
            ADD_FAILURE() << c.name << ": " << f;
    }
    // The questions over the main menu: the box's picture hides the menu, so only the box counts.
    for (int kind : {CONFIRM_QUIT, CONFIRM_LEAVE}) {
        SwitchScreen(SCREEN_MAINMENU);
        ShowConfirmBox(kind);
        for (int i = 0; i < CONFIRM_SPRITE_FIRST; ++i)
            if (CSprite* s = g_App.m_apSprites[i])
                s->m_bVisible = 0;
        for (const std::string& f : LayoutFaults())
            ADD_FAILURE() << "confirm box " << kind << ": " << f;
    }
}

// The slot lists full: a saved game of each mode and a saved team in every slot, saved at a
// moment whose clock text is among the widest.
time_t WideSaveClock()
{
    struct tm t{};
    t.tm_year = 2027 - 1900;
    t.tm_mon = 4;   // May
    t.tm_mday = 26;  // a Wednesday
    t.tm_hour = 20;
    t.tm_min = 48;
    t.tm_sec = 58;
    t.tm_isdst = -1;
    return mktime(&t);
}

TEST_P(ScreenLayout, FullSlotListsReadWell)
{
    g_pfnSaveClock = WideSaveClock;
    for (int slot = 0; slot < SAVE_SLOTS; ++slot) {
        SaveHeader h;
        FillSaveHeader(&h, slot, 1, slot % 3);
        std::vector<uint8_t> bytes(SAVE_HEADER_BYTES);
        WriteSaveHeader(h, bytes.data());
        char name[64];
        ASSERT_TRUE(SlotFileName(slot, "sav", name, sizeof name));
        std::string path = name;
        std::replace(path.begin(), path.end(), '\\', '/');
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        snprintf(g_szTeamFileName, sizeof g_szTeamFileName, "%s", "Brackenholt");
        ASSERT_NE(SaveTeamFile(slot), 0) << slot;
    }
    g_pfnSaveClock = nullptr;   // the system clock again
    for (int screen : {SCREEN_LOADGAME, SCREEN_LOADTEAM, SCREEN_SAVETEAM, SCREEN_PAUSE}) {
        SwitchScreen(screen);
        for (const std::string& f : LayoutFaults())
            ADD_FAILURE() << "screen " << screen << ": " << f;
    }
}

// The letters' extent in x, the shadow's included.
void InkSpan(const CSprite* s, int* left, int* right)
{
    *left = 800;
    *right = 0;
    for (const InkBox& b : TextInk(s)) {
        *left = std::min(*left, b.left);
        *right = std::max(*right, b.right);
    }
}

// The logo's prompt stands left-aligned at a fixed point and fades in over its own rectangle:
// every letter must lie under the fade. The picture's prompt stands left-aligned at a fixed
// point too, and only a text of the right width sits in the middle of the screen.
TEST_P(ScreenLayout, TheTitlePromptsSitUnderTheFadeAndInTheMiddle)
{
    SwitchScreen(SCREEN_TITLE);
    for (int i = 0; i < 1000 && !g_bTitlePromptShown; ++i)
        m_Driver.RunFrame(1.0 / 60.0);
    ASSERT_TRUE(g_bTitlePromptShown);
    float fadeL = 800, fadeT = 600, fadeR = 0, fadeB = 0;
    for (const ScreenVertex& v : g_aFadeVertices) {
        fadeL = std::min(fadeL, v.x);
        fadeT = std::min(fadeT, v.y);
        fadeR = std::max(fadeR, v.x);
        fadeB = std::max(fadeB, v.y);
    }
    const CSprite* prompt = g_App.m_apSprites[TITLE_LOGO_PROMPT];
    ASSERT_TRUE(prompt->m_bVisible);
    for (const InkBox& b : TextInk(prompt)) {
        EXPECT_GE(b.left, fadeL) << prompt->m_szText;
        EXPECT_LE(b.right, fadeR) << prompt->m_szText;
        EXPECT_GE(b.top, fadeT) << prompt->m_szText;
        EXPECT_LE(b.bottom, fadeB) << prompt->m_szText;
    }
    for (const std::string& f : LayoutFaults())
        ADD_FAILURE() << "logo: " << f;

    m_Driver.Key(SDLK_SPACE);
    m_Driver.RunFrame();
    ASSERT_EQ(g_iTitleStage, TITLE_STAGE_PICTURE);
    int left = 0, right = 0;
    InkSpan(g_App.m_apSprites[TITLE_PICTURE_TEXT], &left, &right);
    EXPECT_NEAR((left + right) / 2.0, 400.0, 16.0) << g_App.m_apSprites[TITLE_PICTURE_TEXT]->m_szText;
    for (const std::string& f : LayoutFaults())
        ADD_FAILURE() << "title picture: " << f;
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenLayout,
                         ::testing::Values(Language{"English", false}, Language{"Russian", true}),
                         [](const ::testing::TestParamInfo<Language>& i) { return std::string(i.param.name); });

}  // namespace
