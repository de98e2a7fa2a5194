// A saved game that the match would refuse is refused on the load-game screen already: a file
// whose model numbers lie in the pool but not where the match's scene puts its models stays on
// the screen with the "not loaded" line, and nothing is loaded; the game saved just before, in
// the same folder, goes through the loading screen into the match it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/core/bytes.h"
#include "engine/core/texts.h"
#include "engine/screens.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/main_menu.h"
#include "Game/frontend/pause_menu.h"
#include "Game/frontend/save_slots.h"
#include "Game/frontend/saved_games.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_io.h"
#include "Game/match/sim/match_items.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_state.h"
#include "tests/support/data_folder.h"
#include "tests/support/driver.h"
#include "tests/support/match_test.h"

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& b)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), (std::streamsize)b.size());
}

class LoadGameCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pFolder = std::make_unique<PrivateDataFolder>("loadcheck");
        ASSERT_FALSE(m_pFolder->Path().empty());
        ASSERT_TRUE(StartTheGame(m_Driver));
    }
    void TearDown() override
    {
        FreeMatchScene();
        m_Driver.Stop();
        m_pFolder.reset();
    }
    std::string Label(int n)
    {
        CSprite* s = g_App.m_apSprites[n];
        return s && s->IsLoaded() && s->m_bVisible ? s->m_szText : std::string();
    }
    void UntilTheMatch()
    {
        for (int f = 0; f < 2000 && g_iScreen == SCREEN_LOADING; ++f)
            m_Driver.RunFrame(1.0 / 25.0);
        ASSERT_EQ(g_iScreen, SCREEN_MATCH);
        m_Driver.RunFrames(5, 1.0 / 30.0);
    }

    std::unique_ptr<PrivateDataFolder> m_pFolder;
    GameDriver m_Driver;
};

TEST_F(LoadGameCheck, AFileTheMatchWouldRefuseIsRefusedOnTheLoadScreen)
{
    // A match saved into slot 3 from the pause menu, then left for the main menu.
    ASSERT_TRUE(SkipTitleToMainMenu(m_Driver));
    ASSERT_TRUE(MainMenuToFriendlyLoading(m_Driver));
    UntilTheMatch();
    ASSERT_TRUE(ClickShownItem(m_Driver, ITEM_OPTIONS_PICTURE));
    ASSERT_TRUE(ClickShownItem(m_Driver, PAUSE_SLOT_FIRST + 2));
    const std::vector<uint8_t> saved = ReadAll(m_pFolder->File("saves/sav2.sav"));
    ASSERT_EQ(saved.size(), SAVED_GAME_BYTES);
    const int32_t model5 = GetI32(&saved[g_aSavedGameBlocks[7].m_uOffset + MATCH_PLAYER_BYTES * 5]);
    ASSERT_TRUE(ClickShownItem(m_Driver, PAUSE_LEAVE));
    ASSERT_TRUE(ClickShownItem(m_Driver, CONFIRM_YES));
    m_Driver.RunFrames(2, 1.0 / 30.0);
    ASSERT_EQ(g_iScreen, SCREEN_MAINMENU);

    // Copies of it whose model numbers are good pool numbers, but not the scene's.
    const size_t players = g_aSavedGameBlocks[7].m_uOffset, ball = g_aSavedGameBlocks[18].m_uOffset;
    struct Case {
        const char* what;
        int slot;
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"a player's model far on", 5, players + MATCH_PLAYER_BYTES * 5 + MatchPlayerOfs::Model, 700},
        {"two players' models swapped", 6, players + MATCH_PLAYER_BYTES * 5 + MatchPlayerOfs::Model, model5 + 1},
        {"the ball's model one on", 7, ball + MatchBallOfs::Model, GetI32(&saved[ball + MatchBallOfs::Model]) + 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = saved;
        PutI32(&bad[c.at], c.value);
        if (c.slot == 6)
            PutI32(&bad[players + MATCH_PLAYER_BYTES * 6 + MatchPlayerOfs::Model], model5);
        WriteAll(m_pFolder->File("saves/sav" + std::to_string(c.slot) + ".sav"), bad);
    }

    ASSERT_TRUE(ClickShownItem(m_Driver, MAINMENU_LOAD));
    ASSERT_EQ(g_iScreen, SCREEN_LOADGAME);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(g_abSlotUsed[c.slot], 1);
        ASSERT_TRUE(ClickShownItem(m_Driver, SLOT_ITEM_FIRST + c.slot));
        EXPECT_EQ(g_iScreen, SCREEN_LOADGAME) << "the match would refuse it and start afresh";
        EXPECT_EQ(g_bLoadOnStart, 0);
        EXPECT_EQ(Label(SLOT_MESSAGE), GetTextStable(TEXT_GAME_NOT_LOADED));
    }

    // The game as saved passes the same check and loads.
    ASSERT_TRUE(ClickShownItem(m_Driver, SLOT_ITEM_FIRST + 2));
    ASSERT_EQ(g_iScreen, SCREEN_LOADING);
    UntilTheMatch();
    EXPECT_EQ(g_aPlayer[5].m_iModel, model5);
    EXPECT_STREQ(g_szSavedGameError, "") << "the match refused what the screen let through";
}

}  // namespace
