// The stored layouts of the match and squad records: every field at its offset, reserved bytes
// carried unchanged, and readers that refuse damage without touching the game's state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Game/match/sim/match_io.h"
#include "Game/match/sim/match_state.h"

namespace {

// Builds sample records, writes them to byte buffers and reads them back, to check field
// positions, round trips and refusals. Neighbouring fields hold different values, so a writer and
// reader that swap two fields in the same way still fail the offset checks. Single-record readers
// fill the record passed in, while the table, team and team-name readers store into shared
// globals, which the tests fill themselves first. Refusal tests start from good bytes, damage one
// place and expect false.
MatchPlayer SamplePlayer()
{
    MatchPlayer r;
    // Zeroing first fixes the bytes after the name's terminator, which are written out and
    // compared too.
    memset(&r, 0, sizeof(r));
    r.m_iModel = 2401;
    r.m_iNumberModel = 2402;
    r.m_iNumberSlot = 13;
    r.m_vDestination = D3DXVECTOR3(10.25f, 0.5f, 20.75f);
    r.m_fDestHeading = 1.125f;
    r.m_vFacing = D3DXVECTOR3(30.5f, 0.0f, 40.5f);
    r.m_fReserved = -2.5f;
    r.m_fReach = 0.81f;
    r.m_fBodyHeight = 1.647f;
    for (int k = 0; k < ATTR_COUNT; ++k)
        r.m_afAttribute[k] = 100.0f + k;
    // Above the cap of 10 set further down, and the reader still has to accept it: stamina of 101
    // is refused, but stamina above the player's own cap is not.
    r.m_fStamina = 77.5f;
    r.m_iPendingAction = ANIM_SHOOT;
    r.m_iOrderKind = ORDER_JUMP;
    r.m_iStunTurns = 3;
    r.m_iContacts = 4;
    r.m_iContactFrames = 5;
    r.m_iSideStepCode = 12;
    r.m_iWaitTurns = 7;
    r.m_iRole = ROLE_MIDFIELDER;
    r.m_iWide = 1;
    r.m_iSide = SIDE_LEFT;
    r.m_fFormationX = 43.0f;
    r.m_fFormationZ = 21.0f;
    r.m_bOffside = 1;
    strcpy(r.m_szName, "Abcdefghijkl");
    r.m_iSquadSlot = 14;
    // The reserved areas start at different values, 0xA0, 0xB4, 0xC0 and 0x10, so bytes that end
    // up in the wrong area do not match.
    for (int k = 0; k < 4; ++k)
        r.m_abReserved200[k] = (uint8_t)(0xA0 + k);
    r.m_bReserved204 = 0xB4;
    for (int k = 0; k < 3; ++k)
        r.m_abReserved205[k] = (uint8_t)(0xC0 + k);
    r.m_fStaminaCap = 10.0f;
    for (int k = 0; k < 48; ++k)
        r.m_abReserved212[k] = (uint8_t)(0x10 + k);
    return r;
}

// Vector components run from 1 to 15 in the order set here, so a shifted or swapped component
// shows in its value: the z of m_vTrack is 15. The negative drag coordinate is a legal value that
// the reader has to accept.
MatchBall SampleBall()
{
    MatchBall b;
    b.m_iModel = 2499;
    b.m_iMarkerModel = 17;
    b.m_vAim = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    b.m_vCurve = D3DXVECTOR3(4.0f, 5.0f, 6.0f);
    b.m_vDestination = D3DXVECTOR3(7.0f, 8.0f, 9.0f);
    b.m_vOrigin = D3DXVECTOR3(10.0f, 11.0f, 12.0f);
    b.m_vTrack = D3DXVECTOR3(13.0f, 14.0f, 15.0f);
    b.m_fBallHeading = 16.0f;
    b.m_fPickupRadius = 0.1323f;
    b.m_iDragStartX = 401;
    b.m_iDragStartY = -302;
    b.m_iDragEndX = 503;
    b.m_iDragEndY = 604;
    return b;
}

// Counters are base plus their place, 0 to 13, with the passes at 6 to 8 and the good passes at 9
// to 11. A different base for each block tells the season stats from the match stats within one
// squad record.
PlayerStats SampleStats(int base)
{
    PlayerStats s;
    s.m_iTacklesWon = base + 0;
    s.m_iTacklesFailed = base + 1;
    s.m_iDispossessed = base + 2;
    s.m_iTacklesEvaded = base + 3;
    s.m_iFoulsCommitted = base + 4;
    s.m_iFoulsSuffered = base + 5;
    for (int k = 0; k < 3; ++k) {
        s.m_aiPasses[k] = base + 6 + k;
        s.m_aiGoodPasses[k] = base + 9 + k;
    }
    s.m_iShots = base + 12;
    s.m_iGoals = base + 13;
    s.m_fPossession = 12.5f + (float)base;
    return s;
}

// Attributes are multiples of 0.25, which a float holds exactly, so the last one, 0.25 * 19 =
// 4.75, can be compared for equality. The bases 1000 and 2000 are far enough apart that no counter
// value occurs in both stats blocks.
SquadPlayer SampleSquadPlayer()
{
    SquadPlayer r;
    memset(&r, 0, sizeof(r));
    for (int k = 0; k < ATTR_COUNT; ++k)
        r.m_afAttribute[k] = 0.25f * (float)(k + 1);
    r.m_iRole = ROLE_FORWARD;
    r.m_iWide = 1;
    r.m_iSide = SIDE_RIGHT;
    r.m_fFormationX = 50.0f;
    r.m_fFormationZ = 40.0f;
    strcpy(r.m_szName, "Twentyseven characters long");   // 27 + terminator
    r.m_iAppearances = 33;
    r.m_Season = SampleStats(1000);
    r.m_Match = SampleStats(2000);
    for (int k = 0; k < 40; ++k)
        r.m_abReserved[k] = (uint8_t)(0x80 + k);
    return r;
}

struct I32At { size_t ofs; int32_t value; };
struct F32At { size_t ofs; float value; };

}  // namespace

TEST(MatchIo, PlayerFieldsLandAtTheirOffsets)
{
    using namespace MatchPlayerOfs;
    MatchPlayer r = SamplePlayer();
    uint8_t buf[MATCH_PLAYER_BYTES];
    // A byte the writer leaves out keeps 0xEE, so it cannot match by chance through what the stack
    // held before.
    memset(buf, 0xEE, sizeof(buf));
    WriteMatchPlayer(r, buf);
    // Enum fields are compared with plain numbers, ANIM_SHOOT with 5 and ORDER_JUMP with 2.
    // Renumbering an enum therefore fails here, where it would otherwise change the meaning of
    // records already stored.
    const I32At ints[] = {{Model, 2401},      {NumberModel, 2402}, {NumberSlot, 13},
                          {PendingAction, 5}, {OrderKind, 2},      {StunTurns, 3},
                          {Contacts, 4},      {ContactFrames, 5},  {SideStepCode, 12},
                          {WaitTurns, 7},     {Role, 2},           {Wide, 1},
                          {Side, 3},          {SquadSlot, 14}};
    for (const I32At& c : ints)
        EXPECT_EQ(GetI32(buf + c.ofs), c.value) << "offset " << c.ofs;
    // A vector is three floats in a row at +0, +4 and +8. The attribute at +72 has index 72 / 4 =
    // 18, the last one, and so the value 100 + 18 = 118.
    const F32At floats[] = {{Destination, 10.25f}, {Destination + 4, 0.5f}, {Destination + 8, 20.75f},
                            {DestHeading, 1.125f},  {Facing, 30.5f},        {Facing + 8, 40.5f},
                            {Reserved, -2.5f},      {Reach, 0.81f},         {BodyHeight, 1.647f},
                            {Attribute, 100.0f},    {Attribute + 72, 118.0f}, {Stamina, 77.5f},
                            {FormationX, 43.0f},    {FormationZ, 21.0f},    {StaminaCap, 10.0f}};
    for (const F32At& c : floats)
        EXPECT_EQ(GetF32(buf + c.ofs), c.value) << "offset " << c.ofs;
    EXPECT_EQ(buf[Offside], 1);
    EXPECT_EQ(0, memcmp(buf + Name, "Abcdefghijkl\0\0\0", 15));
    EXPECT_EQ(buf[Reserved200], 0xA0);
    EXPECT_EQ(buf[Reserved200 + 3], 0xA3);
    EXPECT_EQ(buf[Reserved204], 0xB4);
    EXPECT_EQ(buf[Reserved205 + 2], 0xC2);
    EXPECT_EQ(buf[Reserved212], 0x10);
    EXPECT_EQ(buf[Reserved212 + 47], 0x10 + 47);
    // Little-endian: the low byte first.
    EXPECT_EQ(buf[Model], 2401 & 0xFF);
    EXPECT_EQ(buf[Model + 1], 2401 >> 8);
}

TEST(MatchIo, BallFieldsLandAtTheirOffsets)
{
    using namespace MatchBallOfs;
    uint8_t buf[MATCH_BALL_BYTES];
    WriteMatchBall(SampleBall(), buf);
    const I32At ints[] = {{Model, 2499}, {MarkerModel, 17}, {DragStartX, 401},
                          {DragStartY, -302}, {DragEndX, 503}, {DragEndY, 604}};
    for (const I32At& c : ints)
        EXPECT_EQ(GetI32(buf + c.ofs), c.value) << "offset " << c.ofs;
    const F32At floats[] = {{Aim, 1.0f},          {Curve + 4, 5.0f},   {Destination + 8, 9.0f},
                            {Origin, 10.0f},      {Track + 8, 15.0f},  {BallHeading, 16.0f},
                            {PickupRadius, 0.1323f}};
    for (const F32At& c : floats)
        EXPECT_EQ(GetF32(buf + c.ofs), c.value) << "offset " << c.ofs;
}

TEST(MatchIo, SquadAndStatsFieldsLandAtTheirOffsets)
{
    using namespace SquadPlayerOfs;
    uint8_t buf[SQUAD_PLAYER_BYTES];
    WriteSquadPlayer(SampleSquadPlayer(), buf);
    EXPECT_EQ(GetF32(buf + Attribute + 4 * 18), 0.25f * 19);
    EXPECT_EQ(GetI32(buf + Role), ROLE_FORWARD);
    EXPECT_EQ(GetI32(buf + Wide), 1);
    EXPECT_EQ(GetI32(buf + Side), SIDE_RIGHT);
    EXPECT_EQ(GetF32(buf + FormationX), 50.0f);
    EXPECT_EQ(GetF32(buf + FormationZ), 40.0f);
    EXPECT_EQ(0, memcmp(buf + Name, "Twentyseven characters long", 28));
    EXPECT_EQ(GetI32(buf + Appearances), 33);
    EXPECT_EQ(buf[Reserved], 0x80);
    EXPECT_EQ(buf[Reserved + 39], 0x80 + 39);

    // The value is the counter's place, and the loop adds the base of the block: Goals has to read
    // 1013 in the season block and 2013 in the match block, so one table checks both.
    const I32At stats[] = {{PlayerStatsOfs::TacklesWon, 0},     {PlayerStatsOfs::TacklesFailed, 1},
                           {PlayerStatsOfs::Dispossessed, 2},   {PlayerStatsOfs::TacklesEvaded, 3},
                           {PlayerStatsOfs::FoulsCommitted, 4}, {PlayerStatsOfs::FoulsSuffered, 5},
                           {PlayerStatsOfs::Passes, 6},         {PlayerStatsOfs::Passes + 8, 8},
                           {PlayerStatsOfs::GoodPasses, 9},     {PlayerStatsOfs::GoodPasses + 8, 11},
                           {PlayerStatsOfs::Shots, 12},         {PlayerStatsOfs::Goals, 13}};
    for (const I32At& c : stats) {
        EXPECT_EQ(GetI32(buf + Season + c.ofs), 1000 + c.value) << "season offset " << c.ofs;
        EXPECT_EQ(GetI32(buf + Match + c.ofs), 2000 + c.value) << "match offset " << c.ofs;
    }
    EXPECT_EQ(GetF32(buf + Season + PlayerStatsOfs::Possession), 1012.5f);
    EXPECT_EQ(GetF32(buf + Match + PlayerStatsOfs::Possession), 2012.5f);
}

// Bytes read and written back are the same bytes, reserved areas included.
TEST(MatchIo, RoundTripsKeepEveryByte)
{
    // The buffers are compared, not the structs, because the stored bytes are what has to survive
    // and a struct may contain padding. The record in between gets its contents from the reader,
    // so a field it skips can show up as a difference.
    uint8_t a[MATCH_PLAYER_BYTES], b[MATCH_PLAYER_BYTES];
    WriteMatchPlayer(SamplePlayer(), a);
    MatchPlayer r;
    ASSERT_TRUE(ReadMatchPlayer(a, sizeof(a), &r));
    WriteMatchPlayer(r, b);
    EXPECT_EQ(0, memcmp(a, b, sizeof(a)));

    uint8_t c[MATCH_BALL_BYTES], d[MATCH_BALL_BYTES];
    WriteMatchBall(SampleBall(), c);
    MatchBall ball;
    ASSERT_TRUE(ReadMatchBall(c, sizeof(c), &ball));
    WriteMatchBall(ball, d);
    EXPECT_EQ(0, memcmp(c, d, sizeof(c)));

    uint8_t e[SQUAD_PLAYER_BYTES], f[SQUAD_PLAYER_BYTES];
    WriteSquadPlayer(SampleSquadPlayer(), e);
    SquadPlayer sp;
    ASSERT_TRUE(ReadSquadPlayer(e, sizeof(e), &sp));
    WriteSquadPlayer(sp, f);
    EXPECT_EQ(0, memcmp(e, f, sizeof(e)));

    uint8_t g[PLAYER_STATS_BYTES], h[PLAYER_STATS_BYTES];
    WritePlayerStats(SampleStats(5), g);
    PlayerStats st;
    ASSERT_TRUE(ReadPlayerStats(g, sizeof(g), &st));
    WritePlayerStats(st, h);
    EXPECT_EQ(0, memcmp(g, h, sizeof(g)));
}

TEST(MatchIo, WholeTablesRoundTrip)
{
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        g_aPlayer[i] = SamplePlayer();
        g_aPlayer[i].m_iModel = i;
        // A mark at a different reserved byte in each record, besides the model index, reveals
        // records that change places. The index stays inside the 48-byte area, as the last one is
        // 21.
        g_aPlayer[i].m_abReserved212[i] = 0xFF;
    }
    std::vector<uint8_t> buf(MATCH_PLAYERS_BYTES), again(MATCH_PLAYERS_BYTES);
    WriteAllMatchPlayers(buf.data());
    // Clearing the table makes sure that what is written the second time came from the buffer.
    memset(g_aPlayer, 0, sizeof(g_aPlayer));
    ASSERT_TRUE(ReadAllMatchPlayers(buf.data(), buf.size()));
    EXPECT_EQ(g_aPlayer[21].m_iModel, 21);
    WriteAllMatchPlayers(again.data());
    EXPECT_EQ(buf, again);

    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < SQUAD_SIZE; ++s) {
            g_aSquad[t][s] = SampleSquadPlayer();
            g_aSquad[t][s].m_iAppearances = t * 100 + s;
        }
    std::vector<uint8_t> sq(SQUAD_TABLE_BYTES), sq2(SQUAD_TABLE_BYTES);
    WriteSquadTable(sq.data());
    memset(g_aSquad, 0, sizeof(g_aSquad));
    ASSERT_TRUE(ReadSquadTable(sq.data(), sq.size()));
    EXPECT_EQ(g_aSquad[1][15].m_iAppearances, 115);
    WriteSquadTable(sq2.data());
    EXPECT_EQ(sq, sq2);

    // One team alone (saved teams, the squad message) lands on the team asked for.
    ASSERT_TRUE(ReadSquadTeam(0, sq.data() + SQUAD_TEAM_BYTES, SQUAD_TEAM_BYTES));
    // 115 is 1 * 100 + 15, a player written from team 1 and now found in team 0: the team argument
    // chooses the place. Before the call this slot held 15.
    EXPECT_EQ(g_aSquad[0][15].m_iAppearances, 115);
}

// A damaged field refuses the record and leaves the destination exactly as it was.
TEST(MatchIo, PlayerReaderRefusesDamage)
{
    using namespace MatchPlayerOfs;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* what; size_t ofs; bool isFloat; int32_t i; float f; };
    // Several values sit one step past an accepted one: the sample's side-step code 12, order kind
    // 2 and side 3 pass, while 13, 3 and 4 do not. The heading of 1e30 is finite, so a check for
    // NaN and infinity alone would let it in.
    const Case cases[] = {
        {"model below the pool", Model, false, -1, 0},
        {"model past the pool", Model, false, 2500, 0},
        {"number model past the pool", NumberModel, false, 2500, 0},
        {"number slot 16", NumberSlot, false, 16, 0},
        {"pending action 3", PendingAction, false, 3, 0},
        {"pending action 17", PendingAction, false, 17, 0},
        {"order kind 3", OrderKind, false, 3, 0},
        {"side-step code 13", SideStepCode, false, 13, 0},
        {"role 4", Role, false, 4, 0},
        {"role -1", Role, false, -1, 0},
        {"wide 2", Wide, false, 2, 0},
        {"side 4", Side, false, 4, 0},
        {"squad slot 16", SquadSlot, false, 16, 0},
        {"squad slot -1", SquadSlot, false, -1, 0},
        {"stun turns negative", StunTurns, false, -5, 0},
        {"destination NaN", Destination, true, 0, nan},
        {"facing infinite", Facing + 8, true, 0, inf},
        {"heading huge", DestHeading, true, 0, 1e30f},
        {"attribute NaN", Attribute + 40, true, 0, nan},
        {"stamina above 100", Stamina, true, 0, 101.0f},
        {"stamina cap NaN", StaminaCap, true, 0, nan},
        {"formation infinite", FormationX, true, 0, -inf},
    };
    uint8_t good[MATCH_PLAYER_BYTES];
    WriteMatchPlayer(SamplePlayer(), good);
    for (const Case& c : cases) {
        uint8_t bad[MATCH_PLAYER_BYTES];
        // A new good copy for each case keeps the damage to one field, so a refusal points at that
        // field.
        memcpy(bad, good, sizeof(bad));
        if (c.isFloat)
            PutF32(bad + c.ofs, c.f);
        else
            PutI32(bad + c.ofs, c.i);
        MatchPlayer out;
        // The pattern makes a partly filled record visible: the reader has to know that the whole
        // record is good before it stores anything in out.
        memset(&out, 0x5A, sizeof(out));
        MatchPlayer before = out;
        EXPECT_FALSE(ReadMatchPlayer(bad, sizeof(bad), &out)) << c.what;
        EXPECT_EQ(0, memcmp(&out, &before, sizeof(out))) << c.what;
        EXPECT_NE(g_szMatchIoError[0], '\0') << c.what;
    }
    // A name filling all 15 bytes has no terminator.
    uint8_t bad[MATCH_PLAYER_BYTES];
    memcpy(bad, good, sizeof(bad));
    // Accepting this name would let string functions run on past the field into whatever follows
    // it in memory.
    memset(bad + Name, 'x', MATCH_NAME_LEN);
    MatchPlayer out;
    EXPECT_FALSE(ReadMatchPlayer(bad, sizeof(bad), &out));
    // Wrong sizes.
    EXPECT_FALSE(ReadMatchPlayer(good, MATCH_PLAYER_BYTES - 1, &out));
    // The size is right here, so the pointer needs a check of its own before the first byte is
    // read.
    EXPECT_FALSE(ReadMatchPlayer(nullptr, MATCH_PLAYER_BYTES, &out));
}

TEST(MatchIo, BallAndSquadReadersRefuseDamage)
{
    uint8_t ball[MATCH_BALL_BYTES];
    WriteMatchBall(SampleBall(), ball);
    const size_t ballInts[] = {MatchBallOfs::Model, MatchBallOfs::MarkerModel};
    for (size_t ofs : ballInts) {
        uint8_t bad[MATCH_BALL_BYTES];
        memcpy(bad, ball, sizeof(bad));
        PutI32(bad + ofs, 2500);
        MatchBall out{};
        EXPECT_FALSE(ReadMatchBall(bad, sizeof(bad), &out)) << ofs;
    }
    uint8_t bad[MATCH_BALL_BYTES];
    memcpy(bad, ball, sizeof(bad));
    PutF32(bad + MatchBallOfs::Curve + 4, std::numeric_limits<float>::quiet_NaN());
    MatchBall out{};
    EXPECT_FALSE(ReadMatchBall(bad, sizeof(bad), &out));
    // The good bytes are restored first; with the NaN still in place, a refusal would say nothing
    // about the drag value.
    memcpy(bad, ball, sizeof(bad));
    PutI32(bad + MatchBallOfs::DragEndX, 2000000000);
    EXPECT_FALSE(ReadMatchBall(bad, sizeof(bad), &out));

    uint8_t sq[SQUAD_PLAYER_BYTES];
    WriteSquadPlayer(SampleSquadPlayer(), sq);
    struct Case { const char* what; size_t ofs; int32_t value; };
    // The last two rows damage counters inside the nested stats, one in each block, so reading a
    // squad record has to check the season and the match stats as well as its own fields.
    const Case cases[] = {
        {"role 7", SquadPlayerOfs::Role, 7},
        {"wide -1", SquadPlayerOfs::Wide, -1},
        {"side 9", SquadPlayerOfs::Side, 9},
        {"appearances negative", SquadPlayerOfs::Appearances, -1},
        {"season shots negative", SquadPlayerOfs::Season + PlayerStatsOfs::Shots, -3},
        {"match goals huge", SquadPlayerOfs::Match + PlayerStatsOfs::Goals, 2000000000},
    };
    for (const Case& c : cases) {
        uint8_t b2[SQUAD_PLAYER_BYTES];
        memcpy(b2, sq, sizeof(b2));
        PutI32(b2 + c.ofs, c.value);
        SquadPlayer o{};
        EXPECT_FALSE(ReadSquadPlayer(b2, sizeof(b2), &o)) << c.what;
    }
    uint8_t b3[SQUAD_PLAYER_BYTES];
    memcpy(b3, sq, sizeof(b3));
    memset(b3 + SquadPlayerOfs::Name, 'y', SQUAD_NAME_LEN);
    SquadPlayer o{};
    EXPECT_FALSE(ReadSquadPlayer(b3, sizeof(b3), &o));
}

// All or nothing: one bad record in a table leaves the whole table as it was.
TEST(MatchIo, TableReadersAreAllOrNothing)
{
    for (int i = 0; i < MATCH_PLAYERS; ++i) {
        g_aPlayer[i] = SamplePlayer();
        g_aPlayer[i].m_iModel = i;
    }
    std::vector<uint8_t> buf(MATCH_PLAYERS_BYTES);
    WriteAllMatchPlayers(buf.data());
    // The damage is in the last record, with 21 good ones before it. A reader that stored as it
    // went would already have replaced those by the time it got here.
    PutI32(buf.data() + 21 * MATCH_PLAYER_BYTES + MatchPlayerOfs::SquadSlot, 99);
    // The buffer holds models 0 to 21, so values from 1000 up tell kept records from loaded ones.
    for (int i = 0; i < MATCH_PLAYERS; ++i)
        g_aPlayer[i].m_iModel = 1000 + i;
    EXPECT_FALSE(ReadAllMatchPlayers(buf.data(), buf.size()));
    EXPECT_EQ(g_aPlayer[0].m_iModel, 1000);
    EXPECT_FALSE(ReadAllMatchPlayers(buf.data(), buf.size() - 1));

    std::vector<uint8_t> sq(SQUAD_TABLE_BYTES);
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < SQUAD_SIZE; ++s)
            g_aSquad[t][s] = SampleSquadPlayer();
    WriteSquadTable(sq.data());
    // The table size less one record is the start of the last player of team 1. Everything before
    // it is good, yet the 4242 set next has to survive.
    PutI32(sq.data() + SQUAD_TABLE_BYTES - SQUAD_PLAYER_BYTES + SquadPlayerOfs::Role, 12);
    g_aSquad[0][0].m_iAppearances = 4242;
    EXPECT_FALSE(ReadSquadTable(sq.data(), sq.size()));
    EXPECT_EQ(g_aSquad[0][0].m_iAppearances, 4242);
    // The bytes of this team are undamaged, so the refusal comes from the index 2, as the teams
    // are 0 and 1.
    EXPECT_FALSE(ReadSquadTeam(2, sq.data(), SQUAD_TEAM_BYTES));
}

TEST(MatchIo, TeamNamesMustBeTerminated)
{
    strcpy(g_aszTeamName[0], "Home");
    strcpy(g_aszTeamName[1], "Away");
    uint8_t buf[TEAM_NAMES_BYTES];
    WriteTeamNames(buf);
    uint8_t bad[TEAM_NAMES_BYTES];
    memcpy(bad, buf, sizeof(bad));
    // The first name stays valid and the second has no terminator left, so one bad name is enough
    // to refuse the pair.
    memset(bad + TEAM_NAME_LEN, 'Z', TEAM_NAME_LEN);
    EXPECT_FALSE(ReadTeamNames(bad, sizeof(bad)));
    EXPECT_STREQ(g_aszTeamName[1], "Away");
    // Twelve bytes are the eleven letters and the terminator, so the end of the name does not
    // depend on what was in the buffer after Home.
    memcpy(buf, "Elevenchars", 12);
    ASSERT_TRUE(ReadTeamNames(buf, sizeof(buf)));
    EXPECT_STREQ(g_aszTeamName[0], "Elevenchars");
}
