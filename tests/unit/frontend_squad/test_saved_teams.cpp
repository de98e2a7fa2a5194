// Saved teams: the layout, the round trip through the transfer area, damaged files refused with
// nothing changed, and the slot descriptions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend_fixture.h"
#include "Game/frontend/saved_games.h"
#include "Game/frontend/saved_teams.h"
#include "Game/frontend/squad_editor.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_io.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/squads.h"
#include "engine/core/bytes.h"

namespace {

// Fills the transfer area (team name, squad and kit globals) with recognisable values before each
// test, so SaveTeamFile has something known to write and LoadTeamFile something to bring back. The
// tests work on the raw bytes of the slot file: a header, the name at 272, sixteen players of 288
// bytes from 284, and the kit at 4892.
class SavedTeamTest : public FrontendTest {
protected:
    void SetUp() override
    {
        FrontendTest::SetUp();
        // The editor's copy into the transfer area, as its save button does, from team 1.
        std::strcpy(g_szTeamFileName, "Rovers");
        std::memcpy(g_aTeamFileSquad, g_aSquad[1], sizeof g_aTeamFileSquad);
        std::snprintf(g_aTeamFileSquad[7].m_szName, SQUAD_NAME_LEN, "Okonkwo");
        // A marked reserved byte shows that a player's record reaches the file whole, not just the
        // fields that have a use.
        g_aTeamFileSquad[7].m_abReserved[3] = 9;
        // Kit 2 is accepted on loading here, while the damaged cases expect 3 to be refused, so
        // this value sits on the upper edge.
        g_iTeamFileKit = 2;
    }
};

TEST_F(SavedTeamTest, LayoutAndHeader)
{
    // Both globals are set to non-zero values so that the zeros expected in the header prove the
    // save writes its own values there and does not copy the live match state.
    g_bInMatch = 1;
    g_iGameMode = 2;
    ASSERT_EQ(SaveTeamFile(3), 1);
    std::vector<uint8_t> f = ReadBytes("saves/sav3.tem");
    ASSERT_EQ(f.size(), SAVED_TEAM_BYTES);
    // Building a string from the raw pointer stops at the first zero byte, so this also checks
    // that the time is terminated. An exact time can be expected only with a clock held still for
    // the test.
    EXPECT_EQ(std::string((const char*)f.data()), "Fri Jan  1 13:07:09 1971\n");
    EXPECT_EQ(GetI32(&f[SaveHeaderOfs::Slot]), 3);
    EXPECT_EQ(f[SaveHeaderOfs::InMatch], 0);
    EXPECT_EQ(GetI32(&f[SaveHeaderOfs::GameMode]), 0);
    EXPECT_EQ(std::string((const char*)&f[272]), "Rovers");
    // Player 7 starts at 284 + 288 * 7 = 2300, and the field offsets count from there.
    EXPECT_EQ(std::string((const char*)&f[284 + 288 * 7 + SquadPlayerOfs::Name]), "Okonkwo");
    EXPECT_EQ(f[284 + 288 * 7 + SquadPlayerOfs::Reserved + 3], 9);
    // The kit follows the last player: 284 + 288 * 16 = 4892.
    EXPECT_EQ(GetI32(&f[4892]), 2);
}

TEST_F(SavedTeamTest, RoundTripTouchesOnlyTheTransferArea)
{
    ASSERT_EQ(SaveTeamFile(0), 1);
    const std::vector<uint8_t> first = ReadBytes("saves/sav0.tem");
    SquadPlayer team0[SQUAD_SIZE];
    std::memcpy(team0, g_aSquad[0], sizeof team0);
    // The area is wiped between save and load, so the values checked below can have come only from
    // the file.
    std::memset(g_aTeamFileSquad, 0, sizeof g_aTeamFileSquad);
    g_szTeamFileName[0] = 0;
    g_iTeamFileKit = 0;
    const int points[2] = {g_aiAbilityPoints[0], g_aiAbilityPoints[1]};
    ASSERT_EQ(LoadTeamFile(0), 1) << g_szSavedTeamError;
    EXPECT_STREQ(g_szTeamFileName, "Rovers");
    EXPECT_STREQ(g_aTeamFileSquad[7].m_szName, "Okonkwo");
    EXPECT_EQ(g_iTeamFileKit, 2);
    EXPECT_EQ(0, std::memcmp(team0, g_aSquad[0], sizeof team0));
    EXPECT_EQ(g_aiAbilityPoints[0], points[0]);
    EXPECT_EQ(g_aiAbilityPoints[1], points[1]);
    ASSERT_EQ(SaveTeamFile(0), 1);
    // Saving again into the same slot must give the same bytes. The slot number and the time are
    // part of the file, so a different slot or a moving clock would break this comparison.
    EXPECT_EQ(ReadBytes("saves/sav0.tem"), first);
}

TEST_F(SavedTeamTest, DamagedFilesChangeNothing)
{
    ASSERT_EQ(SaveTeamFile(1), 1);
    const std::vector<uint8_t> good = ReadBytes("saves/sav1.tem");
    // Gives the file offset of a field of player p: for player 4 it is 284 + 1152 = 1436 plus the
    // field's own offset.
    auto P = [](int p, size_t field) { return 284 + 288 * p + field; };
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    } cases[] = {
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"one byte long", [](auto& b) { b.push_back(0); }},
        {"unterminated team name", [](auto& b) { std::memset(&b[272], 'N', 12); }},
        {"unterminated player name", [&](auto& b) { std::memset(&b[P(4, SquadPlayerOfs::Name)], 'x', 28); }},
        {"role 9", [&](auto& b) { PutI32(&b[P(2, SquadPlayerOfs::Role)], 9); }},
        {"wide 2", [&](auto& b) { PutI32(&b[P(2, SquadPlayerOfs::Wide)], 2); }},
        {"side 1", [&](auto& b) { PutI32(&b[P(2, SquadPlayerOfs::Side)], 1); }},
        {"kit 50", [](auto& b) { PutI32(&b[4892], 50); }},
        {"kit past the list", [](auto& b) { PutI32(&b[4892], 3); }},
        {"kit negative", [](auto& b) { PutI32(&b[4892], -2); }},
        {"NaN attribute", [&](auto& b) { PutF32(&b[P(9, 4 * ATTR_RUN_SPEED)], NAN); }},
        {"control far above its top", [&](auto& b) { PutF32(&b[P(9, 4 * ATTR_CONTROL)], 5000.0f); }},
        {"formation off the pitch", [&](auto& b) { PutF32(&b[P(3, SquadPlayerOfs::FormationX)], -40.0f); }},
        {"negative statistic", [&](auto& b) { PutI32(&b[P(3, SquadPlayerOfs::Season)], -1); }},
        {"in-match flag 7", [](auto& b) { b[264] = 7; }},
    };
    // Each pass damages a fresh copy of the good bytes, so a refusal is due to that one change and
    // not to one left from an earlier case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        c.apply(bad);
        WriteBytes("saves/sav2.tem", bad);
        // Marker values unlike those in the file are set again on each pass. A loader that copied
        // some fields before finding the damage would overwrite one of them and be caught.
        std::strcpy(g_szTeamFileName, "Before");
        g_aTeamFileSquad[0].m_afAttribute[ATTR_CONTROL] = 55.0f;
        g_iTeamFileKit = 1;
        const SaveHeader header = g_SaveHeader;
        EXPECT_EQ(LoadTeamFile(2), 0);
        EXPECT_STREQ(g_szTeamFileName, "Before");
        EXPECT_EQ(g_aTeamFileSquad[0].m_afAttribute[ATTR_CONTROL], 55.0f);
        EXPECT_EQ(g_iTeamFileKit, 1);
        EXPECT_EQ(0, std::memcmp(&header, &g_SaveHeader, sizeof header));
    }
    EXPECT_EQ(LoadTeamFile(8), 0);   // no file
}

TEST_F(SavedTeamTest, SlotDescriptions)
{
    ASSERT_EQ(SaveTeamFile(4), 1);
    std::vector<uint8_t> crafted = ReadBytes("saves/sav4.tem");
    std::memset(crafted.data(), 'x', SAVE_TIME_SIZE);    // time with no terminator
    std::memset(&crafted[272], 'N', TEAM_NAME_LEN);       // name with none either
    WriteBytes("saves/sav5.tem", crafted);
    // 200 bytes end before the name at 272, so there is nothing to describe and the slot is
    // expected to read as empty although its file exists.
    WriteBytes("saves/sav6.tem", std::vector<uint8_t>(200, 1));
    ScanTeamSlots();
    EXPECT_EQ(std::string(g_aszSlotText[4]), "Rovers Fri Jan  1 13:07:09 1971\n");
    EXPECT_EQ(g_abSlotUsed[4], 1);
    EXPECT_EQ(g_abSlotUsed[5], 1);
    // strnlen returns the full size when it finds no terminator, so a smaller result proves the
    // text ends inside its array.
    EXPECT_LT(strnlen(g_aszSlotText[5], SLOT_TEXT_SIZE), (size_t)SLOT_TEXT_SIZE);
    // Twelve N's fill the name field with no room for a terminator. The list shows eleven of them,
    // then the separating blank and the first byte of the time.
    EXPECT_EQ(std::string(g_aszSlotText[5]).substr(0, 13), "NNNNNNNNNNN x");
    EXPECT_EQ(g_abSlotUsed[6], 0);
    EXPECT_EQ(std::string(g_aszSlotText[6]), "Empty team");
    EXPECT_EQ(g_abSlotUsed[0], 0);
}

// Control codes in a slot file's name or time bytes never reach the slot lists: blanks, as in
// the peer's texts; the time text keeps only the line feed the game writes after it.
TEST_F(SavedTeamTest, SlotListsShowNoControlCodesFromTheFiles)
{
    ASSERT_EQ(SaveTeamFile(4), 1);
    std::vector<uint8_t> team = ReadBytes("saves/sav4.tem");
    std::memcpy(&team[3], "\x1b[2J\r", 5);               // inside the time
    std::memcpy(&team[272], "Ro\x07\tve\x7f\n", 8);     // inside the name
    WriteBytes("saves/sav4.tem", team);
    ASSERT_EQ(SaveGame(2), 1);
    std::vector<uint8_t> game = ReadBytes("saves/sav2.sav");
    // Bytes 10 to 12 lie inside the time text, so this line feed is not the closing one and has to
    // be blanked like the other two codes.
    std::memcpy(&game[10], "\x08\x1b\n", 3);
    WriteBytes("saves/sav2.sav", game);
    // Accepts a line feed only as the last character and requires it there, so an empty text fails
    // as well.
    const auto clean = [](const char* text) {
        const size_t n = std::strlen(text);
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = (unsigned char)text[i];
            if ((c < 32 || c == 127) && !(c == '\n' && i + 1 == n))
                return false;
        }
        return n > 0 && text[n - 1] == '\n';
    };
    ScanTeamSlots();
    // Each control code becomes one blank and nothing is removed. The three blanks after "ve" are
    // the DEL, the line feed and the separator.
    EXPECT_EQ(std::string(g_aszSlotText[4]), "Ro  ve   Fri [2J  1 13:07:09 1971\n");
    EXPECT_TRUE(clean(g_aszSlotText[4]));
    // This scan writes to the same text array as ScanTeamSlots, so the team texts have to be
    // checked before it runs.
    ScanSaveSlots();
    EXPECT_TRUE(clean(g_aszSlotText[2])) << g_aszSlotText[2];
}

TEST_F(SavedTeamTest, NoSavesFolderMeansNotSaved)
{
    std::filesystem::remove_all("saves");
    // A zero result here also shows that saving does not create the missing folder.
    EXPECT_EQ(SaveTeamFile(0), 0);
    EXPECT_EQ(SaveTeamFile(10), 0);
}

}  // namespace
