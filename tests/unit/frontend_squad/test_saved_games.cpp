// Saved games: the byte layout, the round trip, each kind of damaged file refused with nothing
// changed, the slot list's descriptions and the file operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend_fixture.h"
#include "Game/frontend/saved_games.h"
#include "Game/frontend/squad_rules.h"
#include "Game/match/sim/competition.h"
#include "Game/match/sim/match_io.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/match_clock.h"
#include "Game/match/sim/squads.h"
#include "engine/core/bytes.h"
#include "engine/core/model_instance.h"
#include "engine/core/random.h"

namespace {

class SavedGameTest : public FrontendTest {};

// Gives the file image of the current globals without touching the disk. The snapshots are packed
// first so that the image holds the models as they are now. The header is written as g_SaveHeader
// stands, so a test that cares about it fills it beforehand.
std::vector<uint8_t> Written()
{
    std::vector<uint8_t> b(SAVED_GAME_BYTES);
    PackEntitySnapshots();
    WriteSavedGame(b.data());
    return b;
}

// Takes the offset from the game's own block table, so the damage cases below follow the table,
// while the two layout tests hold it to literal numbers.
size_t Ofs(int block) { return g_aSavedGameBlocks[block].m_uOffset; }

// The offsets are written out as numbers because files already saved depend on them: a block that
// grows by one byte would shift all those after it, and the table alone would still agree with
// itself.
TEST_F(SavedGameTest, BlocksLieAtTheirOffsets)
{
    const struct {
        int block;
        uint32_t offset, bytes;
    } expect[] = {
        {0, 0, 272},        {1, 272, 12},      {3, 296, 8},        {7, 324, 5720},     {8, 6044, 88},
        {12, 6396, 4},      {14, 6408, 1},     {16, 6410, 10},     {18, 6460, 92},     {22, 6564, 1},
        {23, 6565, 4},      {24, 6569, 4},     {29, 6613, 4},      {37, 6657, 24},     {38, 6681, 4},
        {45, 6700, 12},     {49, 6724, 1},     {52, 6730, 4},      {53, 6734, 6900},   {54, 13634, 4},
        {55, 13638, 24},    {56, 13662, 9216}, {57, 22878, 8},     {62, 22906, 768},   {63, 23674, 4},
        {65, 23686, 128},   {68, 23826, 1},    {69, 23827, 4},     {70, 23831, 44},    {72, 23879, 4},
        {73, 23883, 1},     {74, 23884, 4},    {83, 23920, 4},
    };
    for (const auto& e : expect) {
        EXPECT_EQ(g_aSavedGameBlocks[e.block].m_uOffset, e.offset) << g_aSavedGameBlocks[e.block].m_pszName;
        EXPECT_EQ(g_aSavedGameBlocks[e.block].m_uBytes, e.bytes) << g_aSavedGameBlocks[e.block].m_pszName;
    }
    // The running sum shows that the blocks leave no gap and do not overlap. Block 0 has 272
    // bytes, so block 1 must start at 272, and its 12 bytes put block 2 at 284.
    uint32_t at = 0;
    for (int i = 0; i < SAVED_GAME_BLOCKS; ++i) {
        EXPECT_EQ(g_aSavedGameBlocks[i].m_uOffset, at) << i;
        at += g_aSavedGameBlocks[i].m_uBytes;
    }
    EXPECT_EQ(at, SAVED_GAME_BYTES);
}

TEST_F(SavedGameTest, FieldsLandAtTheirOffsets)
{
    // The slot, 7, is expected at byte 260 and the game mode, the last argument, at byte 268.
    FillSaveHeader(&g_SaveHeader, 7, 1, 1);
    std::vector<uint8_t> b = Written();
    // The time is 24 characters and a newline, so byte 25 is the first zero; byte 259 is the last
    // before the slot number.
    EXPECT_EQ(std::string((const char*)b.data(), 25), "Fri Jan  1 13:07:09 1971\n");
    EXPECT_EQ(b[25], 0);
    EXPECT_EQ(b[259], 0);
    EXPECT_EQ(GetI32(&b[260]), 7);
    EXPECT_EQ(b[264], 1);
    EXPECT_EQ(GetI32(&b[268]), 1);
    // Player records are 260 bytes each from 324, so player 3 starts at 324 + 780 = 1104, with the
    // model number first.
    EXPECT_EQ(GetI32(&b[324 + 260 * 3]), 3);                        // player 3's model
    EXPECT_EQ(GetI32(&b[6460]), FIXTURE_BALL_MODEL);
    EXPECT_EQ(GetI32(&b[6552]), 10);                                // ball owner
    EXPECT_EQ(GetI32(&b[Ofs(33)]), 12);                             // clock minutes
    // Snapshots are 300 bytes each, the 22 players first and the ball as number 22. Player 2
    // starts at 6734 + 600 = 7334, and its x is 10 + 2 = 12.
    EXPECT_EQ(GetF32(&b[6734 + 300 * 2 + 0]), 12.0f);               // player 2's model x
    EXPECT_EQ(GetF32(&b[6734 + 300 * 22 + 8]), 42.08f);             // the ball's model z
    EXPECT_EQ(GetI32(&b[13634]), 1);                                // game mode
    EXPECT_EQ(std::string((const char*)&b[13638]), "Harriers");
    EXPECT_EQ(std::string((const char*)&b[13650]), "Rovers");
    EXPECT_EQ(GetI32(&b[22878 + 4]), 2);                            // team B's kit
    EXPECT_EQ(GetI32(&b[22890]), 2);                                // cup round
    EXPECT_EQ(GetI32(&b[22894 + 4]), 120);                          // team B's points
    // League rows are 48 bytes with the name at 36, so row 5 has its name at 22906 + 240 + 36 =
    // 23182.
    EXPECT_EQ(std::string((const char*)&b[22906 + 48 * 5 + 36]), "Club 5");
    EXPECT_EQ(GetI32(&b[23879]), 10);                               // minutes per half
    // From block 74 to the end the game writes zeros, and the reader refuses a file with something
    // else in the words tested there.
    for (size_t i = 23884; i < SAVED_GAME_BYTES; ++i)
        EXPECT_EQ(b[i], 0) << i;
}

// Comparing the two whole images also covers the fields that are not named here. The globals
// changed in between come from different blocks, among them a reserved byte, so a block the reader
// forgot to restore would show in the second image.
TEST_F(SavedGameTest, SaveLoadSaveIsByteIdentical)
{
    FillSaveHeader(&g_SaveHeader, 2, 1, 1);
    std::vector<uint8_t> first = Written();
    // Another game in the globals (same scene models), then the file back.
    g_aiScore[0] = 5;
    g_iClockMinutes = 80;
    g_aPlayer[4].m_abReserved212[5] = 0;
    g_aSquad[1][3].m_afAttribute[ATTR_CONTROL] = 10.0f;
    g_aModelInstances[6].m_vPos.x = 99.0f;
    g_iCupRound = 0;
    ASSERT_TRUE(ReadSavedGame(first.data(), first.size())) << g_szSavedGameError;
    // 16 is 10 + 6, the x that SetUpValidGame gave model 6.
    EXPECT_EQ(g_aModelInstances[6].m_vPos.x, 16.0f);
    EXPECT_EQ(g_aModelInstances[6].m_bMorph, 0);
    EXPECT_EQ(g_iCupRound, 2);
    std::vector<uint8_t> second = Written();
    EXPECT_EQ(first, second);
}

// One way to spoil a good file. The function gets the whole vector by reference because some cases
// change its length and not just its bytes.
struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
};

void PutAt(std::vector<uint8_t>& b, size_t at, int32_t v) { PutI32(&b[at], v); }
void PutFAt(std::vector<uint8_t>& b, size_t at, float v) { PutF32(&b[at], v); }

// Each case spoils one thing in an otherwise good image, so the refusal must come from the check
// for that thing. Many values lie just past a limit, such as selected player 22 where the last is
// 21. Others are possible alone and wrong only in context: a keep-away range from 15 to 11 has
// both ends within the players but in the wrong order.
TEST_F(SavedGameTest, DamagedFilesChangeNothing)
{
    // P is the first player record and S the first snapshot, so P + 260 * n is player n, S + 300 *
    // n is that player's snapshot and S + 300 * 22 is the ball's.
    const size_t P = Ofs(7), S = Ofs(53);
    const Damage cases[] = {
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"one byte long", [](auto& b) { b.push_back(0); }},
        {"empty", [](auto& b) { b.clear(); }},
        {"player model outside the pool", [&](auto& b) { PutAt(b, P + MatchPlayerOfs::Model, 2500); }},
        {"player model negative", [&](auto& b) { PutAt(b, P + MatchPlayerOfs::Model, -1); }},
        {"player model not this scene's", [&](auto& b) { PutAt(b, P + 260 * 5 + MatchPlayerOfs::Model, 6); }},
        {"number model not this scene's", [&](auto& b) { PutAt(b, P + MatchPlayerOfs::NumberModel, 3); }},
        {"ball model not this scene's", [&](auto& b) { PutAt(b, Ofs(18) + MatchBallOfs::Model, 39); }},
        {"squad slot 16", [&](auto& b) { PutAt(b, P + 260 * 3 + MatchPlayerOfs::SquadSlot, 16); }},
        {"number slot 16", [&](auto& b) { PutAt(b, P + MatchPlayerOfs::NumberSlot, 16); }},
        {"order kind 3", [&](auto& b) { PutAt(b, P + MatchPlayerOfs::OrderKind, 3); }},
        {"side 1", [&](auto& b) { PutAt(b, P + MatchPlayerOfs::Side, 1); }},
        {"unterminated player name", [&](auto& b) { std::memset(&b[P + MatchPlayerOfs::Name], 'A', 15); }},
        {"snapshot animation 17", [&](auto& b) { PutAt(b, S + 300 * 4 + 20, 17); }},
        {"snapshot frame 100", [&](auto& b) { PutAt(b, S + 24 + 4 * 3, 100); }},
        {"snapshot blend 2", [&](auto& b) { PutFAt(b, S + 160, 2.0f); }},
        {"NaN ball position", [&](auto& b) { PutFAt(b, S + 300 * 22, NAN); }},
        {"infinite player position", [&](auto& b) { PutFAt(b, S + 8, INFINITY); }},
        {"NaN ball aim", [&](auto& b) { PutFAt(b, Ofs(18) + MatchBallOfs::Aim, NAN); }},
        {"NaN camera", [&](auto& b) { PutFAt(b, Ofs(2), NAN); }},
        {"keep-away first after end", [&](auto& b) { PutAt(b, Ofs(46), 15); PutAt(b, Ofs(47), 11); }},
        {"keep-away end past the players", [&](auto& b) { PutAt(b, Ofs(47), 23); }},
        {"ball owner 23", [&](auto& b) { PutAt(b, Ofs(19), 23); }},
        {"selected player 22", [&](auto& b) { PutAt(b, Ofs(12), 22); }},
        {"possession 3", [&](auto& b) { PutAt(b, Ofs(21), 3); }},
        {"possession -1", [&](auto& b) { PutAt(b, Ofs(21), -1); }},
        {"default formation past the goal line", [&](auto& b) { PutFAt(b, Ofs(8) + 4 * 3, 130.0f); }},
        {"default formation beside the pitch", [&](auto& b) { PutFAt(b, Ofs(9) + 4 * 14, -1.0f); }},
        {"phase 4", [&](auto& b) { PutAt(b, Ofs(29), 4); }},
        {"phase timer a day below zero", [&](auto& b) { PutFAt(b, Ofs(30), -86400.0f); }},
        {"move phase a day long", [&](auto& b) { PutFAt(b, Ofs(31) + 4, 86400.0f); }},
        {"planning phase of no length", [&](auto& b) { PutFAt(b, Ofs(31) + 8, 0.0f); }},
        {"match state 5", [&](auto& b) { PutAt(b, Ofs(38), 5); }},
        {"match state 10", [&](auto& b) { PutAt(b, Ofs(38), 10); }},
        {"pick cursor 11", [&](auto& b) { PutAt(b, Ofs(71), 11); }},
        {"pick order 23", [&](auto& b) { PutAt(b, Ofs(70) + 8, 23); }},
        {"kit past the list", [&](auto& b) { PutAt(b, Ofs(57), 3); }},
        {"kit negative", [&](auto& b) { PutAt(b, Ofs(57) + 4, -1); }},
        {"game mode 3", [&](auto& b) { PutAt(b, Ofs(54), 3); }},
        {"cup round 5", [&](auto& b) { PutAt(b, Ofs(59), 5); }},
        {"league round 31", [&](auto& b) { PutAt(b, Ofs(61), 31); }},
        {"league position 16", [&](auto& b) { PutAt(b, Ofs(62) + 48 * 2, 16); }},
        {"unterminated league name", [&](auto& b) { std::memset(&b[Ofs(62) + 48 * 2 + 36], 'L', 12); }},
        {"unterminated team name", [&](auto& b) { std::memset(&b[Ofs(55)], 'T', 12); }},
        {"unterminated squad name", [&](auto& b) { std::memset(&b[Ofs(56) + SquadPlayerOfs::Name], 'S', 28); }},
        {"squad value beyond its column", [&](auto& b) { PutFAt(b, Ofs(56) + 4 * ATTR_CONTROL, 400.0f); }},
        {"NaN squad attribute", [&](auto& b) { PutFAt(b, Ofs(56) + 288 * 20 + 4 * ATTR_FITNESS, NAN); }},
        {"human players 3", [&](auto& b) { PutAt(b, Ofs(63), 3); }},
        {"substitutions 4", [&](auto& b) { PutAt(b, Ofs(64), 4); }},
        {"bench used 2", [&](auto& b) { PutAt(b, Ofs(65) + 4 * 12, 2); }},
        {"minutes per half 46", [&](auto& b) { PutAt(b, Ofs(72), 46); }},
        {"minutes per half 2", [&](auto& b) { PutAt(b, Ofs(72), 2); }},
        {"half 0", [&](auto& b) { PutAt(b, Ofs(35), 0); }},
        {"flag 2", [&](auto& b) { b[Ofs(14)] = 2; }},
        // What the game writes as zero cannot be written back otherwise: refused, not dropped.
        {"reserved word 74", [&](auto& b) { PutAt(b, Ofs(74), 7); }},
        {"reserved word 83", [&](auto& b) { PutAt(b, Ofs(83), -1); }},
        {"reserved snapshot bytes", [&](auto& b) { b[S + 300 * 6 + 16] = 1; }},
        {"reserved snapshot tail", [&](auto& b) { b[S + 300 * 6 + 299] = 9; }},
        {"ball animation slot", [&](auto& b) { PutAt(b, S + 300 * 22 + 20, 3); }},
        {"ball animation frame", [&](auto& b) { PutAt(b, S + 300 * 22 + 24 + 4 * 5, 2); }},
        {"ball animation time", [&](auto& b) { PutFAt(b, S + 300 * 22 + 228, 0.5f); }},
    };
    // Filled once for the whole loop: SetUpValidGame leaves the header alone, so the good image
    // and each later one carry the same header.
    FillSaveHeader(&g_SaveHeader, 0, 1, 1);
    const std::vector<uint8_t> good = Written();
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // The live game differs from the file, so any write through would show.
        SetUpValidGame();
        // The file holds score 0, cup round 2 and x 12 for these three, so a reader that stored
        // values before it had finished checking would be caught.
        g_aiScore[1] = 3;
        g_iCupRound = 4;
        g_aModelInstances[2].m_vPos.x = -7.0f;
        const std::vector<uint8_t> before = Written();
        std::vector<uint8_t> bad = good;
        d.apply(bad);
        EXPECT_FALSE(ReadSavedGame(bad.data(), bad.size()));
        // A refusal must also leave a reason for the caller to show.
        EXPECT_STRNE(g_szSavedGameError, "");
        // Written packs the live models again, so this comparison covers them as well as the plain
        // globals.
        EXPECT_EQ(Written(), before);
        EXPECT_EQ(g_aModelInstances[2].m_vPos.x, -7.0f);
    }
    // The undamaged image still loads at the end, which shows that the refusals came from the
    // damage and not from the live state.
    EXPECT_TRUE(ReadSavedGame(good.data(), good.size())) << g_szSavedGameError;
}

// The load-game screen checks a file against the models the match's set-up will make (the
// scene's fixed order after the level's placed objects), with the check the match makes, so a
// file the match would refuse is refused on the screen already.
TEST_F(SavedGameTest, TheLoadScreensCheckIsTheMatchsCheck)
{
    // 37 stands for the number of models the level has placed before the match makes its own.
    SceneModels order;
    SceneModelsAfter(37, &order);
    std::vector<uint8_t> b = Written();
    // The fixture numbers its models from 0 and 50, which is not the order asked for here, so the
    // model numbers are rewritten in the image while the globals stay as they are.
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        PutI32(&b[Ofs(7) + 260 * i + MatchPlayerOfs::Model], order.player[i]);
        PutI32(&b[Ofs(7) + 260 * i + MatchPlayerOfs::NumberModel], order.number[i]);
    }
    PutI32(&b[Ofs(18) + MatchBallOfs::Model], order.ball);
    PutI32(&b[Ofs(18) + MatchBallOfs::MarkerModel], order.marker);
    EXPECT_TRUE(CheckSavedGame(b.data(), b.size(), &order)) << g_szSavedGameError;
    // The players come first, then three models for each player's number, then the ball. So
    // number[1] is 37 + 22 + 3 = 62, and the ball is 37 + 22 + 66 = 125.
    EXPECT_EQ(order.player[0], 37);
    EXPECT_EQ(order.number[1], 37 + 22 + 3);
    EXPECT_EQ(order.ball, 37 + 88);
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // All these numbers lie inside the model pool, so only the comparison with the scene's order
    // can tell that they are wrong.
    const Case cases[] = {
        {"another scene's numbering, still inside the pool", Ofs(7) + 260 * 5 + MatchPlayerOfs::Model, 700},
        {"two players' models swapped", Ofs(7) + 260 * 2 + MatchPlayerOfs::Model, order.player[3]},
        {"a number model one on", Ofs(7) + 260 * 9 + MatchPlayerOfs::NumberModel, order.number[9] + 1},
        {"the ball's marker as its model", Ofs(18) + MatchBallOfs::Model, order.marker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = b;
        PutI32(&bad[c.at], c.value);
        EXPECT_FALSE(CheckSavedGame(bad.data(), bad.size(), &order));
        // Without an order the check has only the pool's limits to go by, so the same file passes.
        // This shows that the changed number is the sole reason for the refusal above.
        EXPECT_TRUE(CheckSavedGame(bad.data(), bad.size(), nullptr)) << "inside the pool";
    }
    // 2500 is outside the pool and is refused even when no order is given.
    PutI32(&b[Ofs(7) + 260 * 5], 2500);
    EXPECT_FALSE(CheckSavedGame(b.data(), b.size(), nullptr));
}

TEST_F(SavedGameTest, SaveWritesTheSlotAndLoadBringsItBack)
{
    ASSERT_EQ(SaveGame(4), 1);
    std::vector<uint8_t> file = ReadBytes("saves/sav4.sav");
    ASSERT_EQ(file.size(), SAVED_GAME_BYTES);
    EXPECT_EQ(GetI32(&file[260]), 4);
    // The save is written to a temporary file and then renamed, so nothing may be left under the
    // temporary name after a success.
    EXPECT_FALSE(std::filesystem::exists("saves/sav4.sav.tmp"));
    // Changed after the save, so the checks below can pass only if LoadGame brings the saved
    // values back.
    g_aiScore[0] = 9;
    g_iLeagueRound = 17;
    g_aiTeamKit[1] = 1;
    ASSERT_EQ(LoadGame(4), 1) << g_szSavedGameError;
    EXPECT_EQ(g_aiScore[0], 0);
    EXPECT_EQ(g_iLeagueRound, 0);
    EXPECT_EQ(g_aiTeamKit[1], 2);
    EXPECT_EQ(g_SaveHeader.m_iSlot, 4);
}

TEST_F(SavedGameTest, ANetworkGameLoadsAsTwoHumansOnOneMachine)
{
    // The number of humans goes into the file but the network flag does not. The flag is cleared
    // before loading, so the 0 at the end shows that the load did not set it.
    g_iHumanPlayers = 2;
    g_bNetworkGame = 1;
    ASSERT_EQ(SaveGame(1), 1);
    g_bNetworkGame = 0;
    g_iHumanPlayers = 1;
    ASSERT_EQ(LoadGame(1), 1);
    EXPECT_EQ(g_iHumanPlayers, 2);
    EXPECT_EQ(g_bNetworkGame, 0);   // nothing of the session is in the file
}

TEST_F(SavedGameTest, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    ASSERT_EQ(SaveGame(6), 1);
    const std::vector<uint8_t> old = ReadBytes("saves/sav6.sav");
    // The folder made read-only: the temporary file cannot be made.
    std::filesystem::permissions("saves", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    g_aiScore[0] = 4;
    // A user such as root can write in spite of the permissions, and then the save would not fail.
    // Making a probe file finds this out, and the test is skipped below.
    bool bWritable = std::filesystem::exists("saves/probe") || [] {
        FILE* f = std::fopen("saves/probe", "wb");
        if (f) std::fclose(f);
        return f != nullptr;
    }();
    // The result is kept and the permissions are put back before any check or skip can leave the
    // test, so that the temporary folder can still be removed.
    int result = SaveGame(6);
    std::filesystem::permissions("saves", std::filesystem::perms::owner_all);
    if (bWritable)
        GTEST_SKIP() << "running as a user who may write anywhere";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes("saves/sav6.sav"), old);
    ScanSaveSlots();
    EXPECT_EQ(g_abSlotUsed[6], 1);
    // The old file is still there, so the slot counts as used and the mark goes in front of the
    // old file's description.
    EXPECT_EQ(std::string(g_aszSlotText[6]), "Not saved: Cup, Fri Jan  1 13:07:09 1971\n");
    // A later save that succeeds takes the mark away.
    ASSERT_EQ(SaveGame(6), 1);
    ScanSaveSlots();
    EXPECT_EQ(std::string(g_aszSlotText[6]), "Cup, Fri Jan  1 13:07:09 1971\n");
}

TEST_F(SavedGameTest, AFailedRenameIsShownAsNotSaved)
{
    // Something that is not a file stands where the save should go: the rename fails.
    std::filesystem::create_directories("saves/sav8.sav/inside");
    // The temporary file can be written this time and only the last step fails, so the loop below
    // checks that SaveGame removed it.
    EXPECT_EQ(SaveGame(8), 0);
    EXPECT_TRUE(std::filesystem::is_directory("saves/sav8.sav"));
    for (const auto& e : std::filesystem::directory_iterator("saves"))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    ScanSaveSlots();
    // A folder under the save's name does not count as a saved game, so the mark goes in front of
    // the text for an empty slot.
    EXPECT_EQ(g_abSlotUsed[8], 0);
    EXPECT_EQ(std::string(g_aszSlotText[8]), "Not saved: Empty");
    std::filesystem::remove_all("saves/sav8.sav");
    ASSERT_EQ(SaveGame(8), 1);
    ScanSaveSlots();
    EXPECT_EQ(std::string(g_aszSlotText[8]), "Cup, Fri Jan  1 13:07:09 1971\n");
}

TEST_F(SavedGameTest, EachFailedSlotKeepsItsOwnNotSavedMark)
{
    // Two slots that cannot be written, one after the other, then one of them mended.
    std::filesystem::create_directories("saves/sav2.sav/inside");
    std::filesystem::create_directories("saves/sav5.sav/inside");
    EXPECT_EQ(SaveGame(2), 0);
    EXPECT_EQ(SaveGame(5), 0);
    // A success in another slot comes between the failures and the scan: it must not clear the
    // marks of slots 2 and 5.
    ASSERT_EQ(SaveGame(7), 1);
    ScanSaveSlots();
    EXPECT_EQ(std::string(g_aszSlotText[2]), "Not saved: Empty");
    EXPECT_EQ(std::string(g_aszSlotText[5]), "Not saved: Empty");
    EXPECT_EQ(std::string(g_aszSlotText[7]), "Cup, Fri Jan  1 13:07:09 1971\n");
    std::filesystem::remove_all("saves/sav2.sav");
    // Saving slot 2 clears its own mark only; slot 5 must still read as not saved.
    ASSERT_EQ(SaveGame(2), 1);
    ScanSaveSlots();
    EXPECT_EQ(std::string(g_aszSlotText[2]), "Cup, Fri Jan  1 13:07:09 1971\n");
    EXPECT_EQ(std::string(g_aszSlotText[5]), "Not saved: Empty");
    std::filesystem::remove_all("saves/sav5.sav");
}

TEST_F(SavedGameTest, NoSavesFolderMeansNotSaved)
{
    std::filesystem::remove_all("saves");
    // The missing folder is not made by the save: the call fails and marks the slot.
    EXPECT_EQ(SaveGame(0), 0);
    EXPECT_EQ(g_abSaveFailed[0], 1);
    // Slots run from 0 to 9, so 10 and -1 are the nearest numbers outside and must be refused, not
    // used as an index.
    EXPECT_EQ(SaveGame(10), 0);
    EXPECT_EQ(SaveGame(-1), 0);
}

TEST_F(SavedGameTest, MissingOrDeletedFilesLoadNothing)
{
    ASSERT_EQ(SaveGame(2), 1);
    ScanSaveSlots();
    EXPECT_EQ(g_abSlotUsed[2], 1);
    // Removed after the scan has marked the slot as used, so LoadGame has to find out from the
    // file itself. The score of 6 must survive the failed load.
    std::filesystem::remove("saves/sav2.sav");
    g_aiScore[1] = 6;
    EXPECT_EQ(LoadGame(2), 0);
    EXPECT_EQ(g_aiScore[1], 6);
    EXPECT_EQ(LoadGame(11), 0);
}

TEST_F(SavedGameTest, SlotDescriptionsByModeAndBounded)
{
    // The mode picks the text of the description: 0 is text 384, 1 is 386 and 2 is 388.
    for (int mode : {0, 1, 2}) {
        g_iGameMode = mode;
        ASSERT_EQ(SaveGame(mode), 1);
    }
    // A header whose time fills its field with no terminator, and one too short to be a header.
    std::vector<uint8_t> crafted(SAVE_HEADER_BYTES, 'x');
    // Bytes 268 to 271 are the game mode; 1 makes the slot read as a cup game although all the
    // rest is filler.
    PutI32(&crafted[268], 1);
    WriteBytes("saves/sav5.sav", crafted);
    WriteBytes("saves/sav7.sav", std::vector<uint8_t>(100, 'y'));
    ScanSaveSlots();
    EXPECT_EQ(std::string(g_aszSlotText[0]), "Friendly, Fri Jan  1 13:07:09 1971\n");
    EXPECT_EQ(std::string(g_aszSlotText[1]), "Cup, Fri Jan  1 13:07:09 1971\n");
    EXPECT_EQ(std::string(g_aszSlotText[2]), "League, Fri Jan  1 13:07:09 1971\n");
    // The scan looks at the header alone: a file that ends after it is listed as used, while
    // loading demands the full length.
    EXPECT_EQ(g_abSlotUsed[5], 1);
    // A length below the field's size proves that there is a terminator inside it, even though the
    // time in the file had none.
    EXPECT_LT(strnlen(g_aszSlotText[5], SLOT_TEXT_SIZE), (size_t)SLOT_TEXT_SIZE);
    EXPECT_EQ(std::string(g_aszSlotText[5]).substr(0, 6), "Cup, x");
    // 100 bytes are too few for a header, so the slot is shown just like one with no file.
    EXPECT_EQ(g_abSlotUsed[7], 0);
    EXPECT_EQ(std::string(g_aszSlotText[7]), "Empty");
    EXPECT_EQ(g_abSlotUsed[9], 0);
    EXPECT_EQ(std::string(g_aszSlotText[9]), "Empty");
}

TEST_F(SavedGameTest, SavingAgainReplacesTheFile)
{
    ASSERT_EQ(SaveGame(3), 1);
    // Day 400 is 35 days after 1 January 1971, which is 5 February. The new date and the new score
    // together show that both the header and the contents were replaced.
    g_pfnSaveClock = [] { return (time_t)(86400 * 400); };
    g_aiScore[0] = 2;
    ASSERT_EQ(SaveGame(3), 1);
    ScanSaveSlots();
    EXPECT_EQ(std::string(g_aszSlotText[3]), "Cup, Fri Feb  5 00:00:00 1971\n");
    std::vector<uint8_t> f = ReadBytes("saves/sav3.sav");
    EXPECT_EQ(GetI32(&f[296]), 2);
}

}  // namespace

// ---- A real match, not a hand-made state ----

#include "tests/unit/matchsim/headless_match.h"

namespace {

class SavedRealMatchTest : public FrontendTest {};

TEST_F(SavedRealMatchTest, EveryMomentOfAMatchSavesAndLoadsBack)
{
    // Whatever the simulation leaves in the globals at any moment must pass the reader's checks,
    // or a player could save a game that never loads: every frame of whole matches, from the
    // set-up on (the kick-off before anyone has the ball, the walk back after a goal).
    ListFixtureKits();
    // The image before loading and the image after it, compared at each step.
    static uint8_t a[SAVED_GAME_BYTES], again[SAVED_GAME_BYTES];
    int goals = 0, nobodysBall = 0;
    for (uint32_t seed : {20u, 4u, 12u}) {
        SCOPED_TRACE(seed);
        headless::SetUpMatch(seed, 10);
        int turn = 0, checked = 0;
        bool fullTime = false;
        // Step -1 saves the state straight after the set-up, before anything has moved. The limit
        // of 40000 ends a match that never finishes, and the check after the loop then fails.
        for (int step = -1; step < 40000 && !fullTime; ++step) {
            if (step >= 0)
                headless::Step(&turn);
            // Read after the step, so the full-time frame itself is still saved and loaded before
            // the loop ends.
            fullTime = g_iMatchState == STATE_FULL_TIME;
            nobodysBall += g_iPossession == 0;
            FillSaveHeader(&g_SaveHeader, 1, 1, g_iGameMode);
            PackEntitySnapshots();
            WriteSavedGame(a);
            // The load writes into the live globals, so the next step plays on from the loaded
            // state, not from the one that was saved.
            ASSERT_TRUE(ReadSavedGame(a, sizeof a)) << "step " << step << ": " << g_szSavedGameError;
            // Packed again from the models the load has just set; otherwise the second image could
            // repeat the old snapshots and hide a loss.
            PackEntitySnapshots();
            WriteSavedGame(again);
            ASSERT_EQ(std::memcmp(again, a, sizeof a), 0) << "step " << step;
            ++checked;
        }
        EXPECT_TRUE(fullTime);
        // Guards against a match that ends almost at once and so tests next to nothing.
        EXPECT_GT(checked, 1000);
        goals += g_aiScore[0] + g_aiScore[1];
    }
    // The two special moments must really have come up, counted over all three matches, or the
    // test would pass without having tried them.
    EXPECT_GT(nobodysBall, 0);
    EXPECT_GT(goals, 0) << "no walk back after a goal was seen";
}

}  // namespace
