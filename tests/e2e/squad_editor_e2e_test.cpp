// The squad editor as a person uses it, on the OpenGL device: set up as the friendly set-up
// leaves it, points bought and sold with clicks on the values, a player moved on the half-pitch
// map, a substitute swapped in, the kit changed; then the team saved into a slot and loaded back
// over changes. Frames are saved as PNG pictures (squad_e2e_*.png in the data folder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/random.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "Game/frontend/save_slots.h"
#include "Game/frontend/saved_teams.h"
#include "Game/frontend/squad_editor.h"
#include "Game/frontend/squad_rules.h"
#include "Game/game_screens.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/squads.h"
#include "tests/support/driver.h"

namespace {

constexpr int TEAM_SLOT = 9;
const char* const TEAM_FILE = "saves/sav9.tem";

class SquadEditorE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        DriverOptions opts;
        opts.nullDevice = false;
        opts.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(m_Driver.Start(opts));
        std::filesystem::remove(TEAM_FILE);
        // What the friendly set-up leaves: default squads, the kit list with the defaults first,
        // edit team 0, the points split at difficulty 5.
        SeedRandom(77);
        g_iGameMode = 0;
        g_bNetworkGame = 0;
        g_iHumanPlayers = 1;
        g_bNoAbilitySwap = 0;
        CreateDefaultTeams();
        ScanKitFiles();
        OrderDefaultKits();
        g_aiTeamKit[0] = 0;
        g_aiTeamKit[1] = 1;
        g_aiAbilityPoints[0] = 500;
        g_aiAbilityPoints[1] = 500;
        g_iEditTeam = 0;
        g_iSquadMarker = 0;
        SwitchScreen(SCREEN_SQUAD);
        m_Driver.RunFrames(3);
    }
    void TearDown() override
    {
        std::filesystem::remove(TEAM_FILE);
        m_Driver.Stop();
    }

    CSprite* Sprite(int i) { return g_App.m_apSprites[i]; }

    // The middle of a sprite's bounds, checked to be where the hit test answers that sprite.
    void Centre(int sprite, int* px, int* py)
    {
        CSprite* s = Sprite(sprite);
        ASSERT_TRUE(s && s->IsLoaded()) << sprite;
        *px = (s->m_rcBounds.left + s->m_rcBounds.right) / 2;
        *py = (s->m_rcBounds.top + s->m_rcBounds.bottom) / 2;
        g_iMouseX = *px;
        g_iMouseY = *py;
        ASSERT_EQ(g_App.HitTestSprites(), sprite) << "at " << *px << "," << *py;
    }
    void ClickSprite(int sprite, bool bRight = false)
    {
        int x = 0, y = 0;
        Centre(sprite, &x, &y);
        if (bRight)
            m_Driver.RightClick(x, y);
        else
            m_Driver.Click(x, y);
        m_Driver.RunFrames(2);
    }
    void ClickAt(int x, int y)
    {
        m_Driver.Click(x, y);
        m_Driver.RunFrames(2);
    }
    std::string Label(int sprite) { return Sprite(sprite) ? Sprite(sprite)->m_szText : ""; }

    std::vector<uint8_t> Shot(const char* name)
    {
        std::vector<uint8_t> rgba;
        unsigned w = 0, h = 0;
        EXPECT_TRUE(m_Driver.ReadFrame(&rgba, &w, &h));
        EXPECT_EQ(w, 800u);
        EXPECT_EQ(h, 600u);
        EXPECT_TRUE(m_Driver.SaveFramePng(name));
        return rgba;
    }

    GameDriver m_Driver;
};

int ValueSprite(int column, int slot) { return SQUAD_VALUE_FIRST + 20 * column + slot; }

struct Region {
    size_t colours = 0, green = 0, bright = 0, pixels = 0;
};

Region Look(const std::vector<uint8_t>& rgba, int x0, int y0, int x1, int y1)
{
    Region r;
    std::set<uint32_t> colours;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * 800 + x) * 4];
            colours.insert((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
            if (p[1] > p[0] + 25 && p[1] > p[2] + 25) ++r.green;
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++r.bright;
            ++r.pixels;
        }
    r.colours = colours.size();
    return r;
}

TEST_F(SquadEditorE2E, EditASquadThenSaveAndLoadTheTeam)
{
    ASSERT_EQ(g_iScreen, SCREEN_SQUAD);
    ASSERT_GE(g_iKitCount, 2);
    EXPECT_EQ(Label(SQUAD_POINTS), "Points left: 500");

    // Buy two steps of control for the number 6, sell one back with the right button.
    const int control = ValueSprite(2, 5);
    const float before = g_aSquad[0][5].m_afAttribute[ATTR_CONTROL];
    ClickSprite(control);
    ClickSprite(control);
    EXPECT_EQ(g_aiAbilityPoints[0], 490);
    EXPECT_EQ(g_aSquad[0][5].m_afAttribute[ATTR_CONTROL], before + 10.0f);
    ClickSprite(control, true);
    EXPECT_EQ(g_aiAbilityPoints[0], 495);
    EXPECT_EQ(Label(SQUAD_POINTS), "Points left: 495");
    char shown[16];
    std::snprintf(shown, sizeof shown, "%.0f", before + 5.0f);
    EXPECT_EQ(Label(control), shown);

    // Pick the number 6 on the map and put him wide on the left in midfield.
    ClickSprite(SQUAD_MARKER_FIRST + 5);
    EXPECT_EQ(g_iSquadMarker, 6);
    EXPECT_TRUE(Sprite(SQUAD_HIGHLIGHT_FIRST + 5)->m_bVisible);
    ClickAt(40, 540);
    EXPECT_NEAR(g_aSquad[0][5].m_fFormationZ, PitchMapToFormationZ(40), 1e-4);
    EXPECT_NEAR(g_aSquad[0][5].m_fFormationX, PitchMapToFormationX(540), 1e-4);
    EXPECT_EQ(g_aSquad[0][5].m_iRole, ROLE_MIDFIELDER);
    EXPECT_EQ(g_aSquad[0][5].m_iSide, SIDE_LEFT);
    EXPECT_NEAR(Sprite(SQUAD_MARKER_FIRST + 5)->m_fX, 32.0f, 0.6f);
    EXPECT_NEAR(Sprite(SQUAD_MARKER_FIRST + 5)->m_fY, 536.0f, 0.6f);
    EXPECT_EQ(Label(SQUAD_POSITION_FIRST + 5), "ML");

    // The keeper can be picked but not moved.
    ClickSprite(SQUAD_MARKER_FIRST + 0);
    const float keeperX = g_aSquad[0][0].m_fFormationX;
    ClickAt(120, 560);
    EXPECT_EQ(g_aSquad[0][0].m_fFormationX, keeperX);

    // The number 4 comes off for the bench's number 14, who takes his place in the formation.
    ClickSprite(SQUAD_MARKER_FIRST + 3);
    ASSERT_NE(g_aSquad[0][13].m_iRole, ROLE_GOALKEEPER);
    const std::string starter = g_aSquad[0][3].m_szName, sub = g_aSquad[0][13].m_szName;
    const float slotX = g_aSquad[0][3].m_fFormationX;
    ClickSprite(SQUAD_MARKER_FIRST + 13);
    EXPECT_EQ(std::string(g_aSquad[0][3].m_szName), sub);
    EXPECT_EQ(std::string(g_aSquad[0][13].m_szName), starter);
    EXPECT_EQ(g_aSquad[0][3].m_fFormationX, slotX);
    EXPECT_EQ(Label(SQUAD_NAME_FIRST + 3), sub.empty() ? " " : sub);

    // Next kit: team A may wear team B's, and the preview shows it.
    auto kitPixels = [&] {
        std::vector<uint8_t> rgba;
        unsigned w = 0, h = 0;
        m_Driver.RunFrames(1);
        EXPECT_TRUE(m_Driver.ReadFrame(&rgba, &w, &h));
        std::vector<uint8_t> out;
        for (int y = 119; y < 319; ++y)
            out.insert(out.end(), rgba.begin() + (y * 800 + 707) * 4, rgba.begin() + (y * 800 + 771) * 4);
        return out;
    };
    const std::vector<uint8_t> kitBefore = kitPixels();
    ClickSprite(SQUAD_KIT_NEXT);
    EXPECT_EQ(g_aiTeamKit[0], 1);
    EXPECT_NE(kitPixels(), kitBefore);
    ClickSprite(SQUAD_KIT_PREVIOUS);
    ClickSprite(SQUAD_KIT_PREVIOUS);
    EXPECT_EQ(g_aiTeamKit[0], g_iKitCount - 1);

    // Hovering a value column shows its help line.
    int x = 0, y = 0;
    Centre(ValueSprite(0, 2), &x, &y);
    m_Driver.MouseMove(x, y);
    m_Driver.RunFrames(2);
    EXPECT_EQ(Label(SQUAD_HELP_LINE).substr(0, 9), "Run speed");

    m_Driver.RunFrames(2);
    std::vector<uint8_t> frame = Shot("squad_e2e_editor.png");
    Region all = Look(frame, 0, 0, 800, 600);
    EXPECT_GT(all.colours, 300u);
    Region map = Look(frame, 8, 440, 242, 594);
    EXPECT_GT(map.green, map.pixels / 2) << "the half-pitch map";
    EXPECT_GT(map.bright, 200u) << "the map's lines and markers";
    Region table = Look(frame, 0, 105, 690, 430);
    EXPECT_GT(table.green, 3000u) << "the green names and values";
    EXPECT_GT(table.bright, 500u) << "the white row numbers and positions";
    Region kit = Look(frame, 707, 119, 771, 319);
    EXPECT_GT(kit.colours, 20u) << "the kit picture";

    // Save the team into slot 10 (the tenth), then change it and load it back.
    const float savedControl = g_aSquad[0][5].m_afAttribute[ATTR_CONTROL];
    const int savedKit = g_aiTeamKit[0];
    ClickSprite(SQUAD_SAVE_TEAM);
    ASSERT_EQ(g_iScreen, SCREEN_SAVETEAM);
    EXPECT_STREQ(g_szTeamFileName, g_aszTeamName[0]);
    ClickSprite(SLOT_ITEM_FIRST + TEAM_SLOT);
    ASSERT_TRUE(std::filesystem::exists(TEAM_FILE));
    EXPECT_EQ(std::filesystem::file_size(TEAM_FILE), SAVED_TEAM_BYTES);
    EXPECT_EQ(g_abSlotUsed[TEAM_SLOT], 1);
    EXPECT_EQ(Label(SLOT_DESC_FIRST + TEAM_SLOT).substr(0, strlen(g_aszTeamName[0])), g_aszTeamName[0]);
    Shot("squad_e2e_save_team.png");
    ClickSprite(SLOT_ITEM_BACK);
    ASSERT_EQ(g_iScreen, SCREEN_SQUAD);
    EXPECT_EQ(g_iSquadMarker, 4) << "the selected marker survives the visit";

    ClickSprite(control, true);
    ClickSprite(SQUAD_KIT_NEXT);
    std::strcpy(g_aSquad[0][5].m_szName, "Changed");
    const int points = g_aiAbilityPoints[0];
    ASSERT_NE(g_aSquad[0][5].m_afAttribute[ATTR_CONTROL], savedControl);

    ClickSprite(SQUAD_LOAD_TEAM);
    ASSERT_EQ(g_iScreen, SCREEN_LOADTEAM);
    ClickSprite(SLOT_ITEM_FIRST + TEAM_SLOT);
    ASSERT_EQ(g_iScreen, SCREEN_SQUAD);
    EXPECT_EQ(g_aSquad[0][5].m_afAttribute[ATTR_CONTROL], savedControl);
    EXPECT_EQ(g_aiTeamKit[0], savedKit);
    EXPECT_NE(std::string(g_aSquad[0][5].m_szName), "Changed");
    EXPECT_EQ(g_aiAbilityPoints[0], points) << "a team file carries no points";
}

}  // namespace
