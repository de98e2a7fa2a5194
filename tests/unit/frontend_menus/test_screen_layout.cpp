// Every screen laid out in English and in Russian with the shipped texts and glyph sheets: no
// letter past the screen's edge, no item's letters over another's, every clickable item's
// letters inside its hit box, and the title's prompts where their fade and the screen want them.
// The match's heads-up texts likewise, with the longest names, chat and ticker messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/texts.h"
#include "engine/fade.h"
#include "engine/screens.h"
#include "engine/text_entry.h"
#include "engine/core/random.h"
#include "engine/interface_items.h"
#include "engine/sprite.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/save_slots.h"
#include "Game/frontend/saved_teams.h"
#include "Game/frontend/squad_editor.h"
#include "Game/frontend/title_screen.h"
#include "Game/game_screens.h"
#include "Game/match/match_hud.h"
#include "Game/match/match_input.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/match_items.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/movement.h"
#include "Game/match/sim/match_orders.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"
#include "Game/match/sim/turn_cycle.h"
#include "Game/multi/net_game.h"
#include "tests/support/data_folder.h"
#include "tests/support/driver.h"
#include "tests/support/level.h"
#include "tests/support/match_test.h"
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

// The letters of the match's texts that lie on a shown info panel picture: only the panel's own
// labels and the bench's arrows for its player belong there (the ticker or the chat over the
// panel cannot be read).
std::vector<std::string> TextsOverThePanel()
{
    std::vector<std::string> faults;
    for (int pic = ITEM_INFO_SMALL_FIRST; pic <= ITEM_INFO_LARGE_FIRST + 2; ++pic) {
        const CSprite* p = g_App.m_apSprites[pic];
        if (!p || !p->IsLoaded() || !p->m_bVisible)
            continue;
        float px = 0, py = 0;
        GetSpritePos(pic, &px, &py);
        const int l = static_cast<int>(px), t = static_cast<int>(py);
        // Each size's top and bottom bands are 32 high, its middle 64.
        const int r = l + GetSpriteWidth(pic), b = t + ((pic - ITEM_INFO_SMALL_FIRST) % 3 == 1 ? 64 : 32);
        for (int i = 0; i < MAX_SPRITES; ++i) {
            const CSprite* s = g_App.m_apSprites[i];
            if (i >= ITEM_INFO_LABEL_FIRST && i < ITEM_INFO_LABEL_FIRST + PANEL_LABELS)
                continue;
            if (i == ITEM_BENCH_PREV_PLAYER || i == ITEM_BENCH_NEXT_PLAYER)
                continue;   // the bench's player arrows stand on the info panel's name band
            if (!s || !s->IsLoaded() || !s->m_bVisible || !s->m_bText)
                continue;
            for (const InkBox& k : TextInk(s))
                if (k.left < r && l < k.right && k.top < b && t < k.bottom) {
                    faults.push_back("item " + std::to_string(i) + " \"" + s->m_szText + "\" lies on panel picture " +
                                     std::to_string(pic));
                    break;
                }
        }
    }
    return faults;
}

struct MatchCase {
    const char* name;
    int humans;
    bool network, host;
};

const MatchCase kMatches[] = {
    {"computer match", 1, false, false},
    {"two humans", 2, false, false},
    {"network host", 2, true, true},
    {"network guest", 2, true, false},
};

// The widest names the entries take: eleven letters for a club, twelve for a player.
void WidestNames()
{
    for (int t = 0; t < 2; ++t) {
        std::memset(g_aszTeamName[t], 0, TEAM_NAME_LEN);
        std::memset(g_aszTeamName[t], 'W', TEAM_NAME_LEN - 1);
    }
    for (MatchPlayer& p : g_aPlayer) {
        std::memset(p.m_szName, 0, MATCH_NAME_LEN);
        std::memset(p.m_szName, 'W', 12);
    }
}

// The layout's faults on the match screen, but for the ticker's messages at the screen's sides,
// where they come in and go out, and the text entry's caret beside its text; and every text
// lying on the info panel that is not its own.
std::vector<std::string> MatchFaults()
{
    std::vector<std::string> faults;
    const std::string entry = "item " + std::to_string(TEXT_INPUT_SPRITE) + " ";
    const std::string caret = " and item " + std::to_string(TEXT_INPUT_CARET_SPRITE) + " ";
    for (const std::string& f : LayoutFaults()) {
        if (f.rfind(entry, 0) == 0 && f.find(caret) != std::string::npos)
            continue;   // the entry's caret stands at its text's end
        bool tickerAtEdge = false;
        for (int i = 0; i < TICKER_SLOTS; ++i)
            tickerAtEdge = tickerAtEdge || (f.rfind("item " + std::to_string(ITEM_TICKER_FIRST + i) + " ", 0) == 0 &&
                                            f.find(" runs past the screen's edge") != std::string::npos);
        if (!tickerAtEdge)
            faults.push_back(f);
    }
    for (const std::string& f : TextsOverThePanel())
        faults.push_back(f);
    return faults;
}

// The longest ticker messages (with the widest player labels) at every place along their way,
// from the right edge to the left by the ticker's own steps.
template <class Check>
void EveryTickerPlace(Check check)
{
    const int events[] = {EVENT_FOUL, EVENT_AREA_CROWDED, EVENT_PEER_BUSY, EVENT_TACKLE, EVENT_PASS};
    for (int event : events) {
        ClearMessageFlags();
        for (int i = 0; i < TICKER_SLOTS; ++i) {
            g_abTickerBusy[i] = 0;
            HideSprite(ITEM_TICKER_FIRST + i);
        }
        ShowMatchMessage(event, 9, 20);
        g_fMatchFrameTime = 25.0f / TICKER_SPEED;   // 25 pixels a step
        for (int step = 0; step < 200 && g_abTickerBusy[0]; ++step) {
            check(event);
            ScrollMessages();
        }
    }
    for (int i = 0; i < TICKER_SLOTS; ++i) {
        g_abTickerBusy[i] = 0;
        HideSprite(ITEM_TICKER_FIRST + i);
    }
}

// The match's faults where they are, the first few of them in full (one fault is seen at many
// places of the ticker) and the count of all.
class MatchFaultReport {
public:
    void operator()(const std::string& where)
    {
        for (const std::string& f : MatchFaults())
            if (++m_iCount <= 20)
                ADD_FAILURE() << where << ": " << f;
    }
    ~MatchFaultReport() { EXPECT_EQ(m_iCount, 0) << "faults in the match's layout"; }

private:
    int m_iCount = 0;
};

TEST_P(ScreenLayout, TheMatchTextsReadWell)
{
    MatchFaultReport Report;
    for (const MatchCase& c : kMatches) {
        SCOPED_TRACE(c.name);
        PrepareTestFriendly();
        g_iHumanPlayers = c.humans;
        g_bNetworkGame = c.network ? 1 : 0;
        g_bIsHost = c.host ? 1 : 0;
        g_bNetSessionOpen = 0;
        g_pfnSendMatchGameMessage = [](int) { return true; };
        g_pfnSendSharedRandomTable = [](const int32_t*, int) {};
        LoadMatchLevelLists();
        SwitchScreen(SCREEN_MATCH);
        ASSERT_EQ(g_iScreen, SCREEN_MATCH);
        WidestNames();
        ShowScore();
        for (int panel = 1; panel <= 3; ++panel) {
            ShowInfoPanel(panel);
            for (int phase : {PHASE_A_PLANS, PHASE_A_MOVES, PHASE_B_PLANS, PHASE_B_MOVES}) {
                g_iPhase = phase;
                g_iSelectedPlayer = phase < PHASE_B_PLANS ? 9 : 20;
                g_bAimMode = 1;
                g_iAimGoal = 1;
                ShowPhaseText();
                RefreshInfoPanel();
                g_iMatchState = STATE_OFFSIDE;
                ShowStateBannerText();
                auto check = [&](int event) {
                    Report("panel " + std::to_string(panel) + ", phase " + std::to_string(phase) + ", ticker " +
                           std::to_string(event));
                };
                if (phase == PHASE_A_PLANS)
                    EveryTickerPlace(check);
                else
                    check(-1);
            }
            // The bench over the info panel while a substitute is chosen.
            g_iPhase = PHASE_A_PLANS;
            g_iSelectedPlayer = 9;
            ShowBenchPanel();
            FillBenchPanel();
            EveryTickerPlace([&](int event) {
                Report("bench, panel " + std::to_string(panel) + ", ticker " + std::to_string(event));
            });
            HideBenchPanel();
        }
        if (c.network) {
            // A received line of the longest chat, then the entry open with as much typed as it takes.
            std::string line = GetText(414);
            line.resize(CHAT_PREFIX_LEN, ' ');
            line += std::string(CHAT_MAX_CHARS, 'W');
            std::snprintf(g_szChatLine, sizeof g_szChatLine, "%s", line.c_str());
            SetLabelText(ITEM_CHAT_LINE, g_szChatLine);
            m_Driver.Key(SDLK_F7);
            m_Driver.RunFrame();
            ASSERT_EQ(g_bChatEntry, 1);
            for (int k = 0; k < CHAT_MAX_CHARS + 4; ++k)
                m_Driver.Key(SDLK_w, KMOD_LSHIFT);   // the widest letter, past the field's limit
            m_Driver.RunFrame();
            EXPECT_EQ(std::strlen(g_szTextInput), static_cast<size_t>(CHAT_MAX_CHARS));
            g_iPhase = PHASE_A_PLANS;
            ShowPhaseText();
            EveryTickerPlace([&](int event) { Report("chat open, ticker " + std::to_string(event)); });
            m_Driver.Key(SDLK_RETURN);
            m_Driver.RunFrame();
        }
        SwitchScreen(SCREEN_MAINMENU);
    }
    FreeMatchScene();
    g_bNetworkGame = 0;
    g_bIsHost = 0;
    g_bSharedRandom = 0;
    g_pfnSendMatchGameMessage = nullptr;
    g_pfnSendSharedRandomTable = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenLayout,
                         ::testing::Values(Language{"English", false}, Language{"Russian", true}),
                         [](const ::testing::TestParamInfo<Language>& i) { return std::string(i.param.name); });

}  // namespace
