// Random numbers: the generator, the shared table's rules and what travels between machines.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"

namespace {

// Checks the two sources behind Random: a local seeded generator, and a table of 50 numbers that
// is used when both the shared and the network flag are set. The fixture starts each test with
// both flags on, position 0, seed 1 and entry k equal to k * 600, so draws can be worked out by
// hand. TearDown clears the flags and the send callback, because these globals outlive a test.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < SHARED_RANDOM_COUNT; ++i) g_aiSharedRandom[i] = i * 600;  // 0..29400
        g_iSharedRandomPos = 0;
        g_bSharedRandom = 1;
        g_bNetworkGame = 1;
        SeedRandom(1);
    }
    void TearDown() override {
        g_bSharedRandom = 0;
        g_bNetworkGame = 0;
        g_pfnSendSharedRandomTable = nullptr;
    }
};

TEST_F(RandomTest, GeneratorSequenceIsFixed) {
    // The same numbers on every machine and C library for a given seed.
    SeedRandom(1);
    const int kFirst[] = {41, 18467, 6334, 26500, 19169};
    for (int want : kFirst) EXPECT_EQ(Rand15(), want);
    SeedRandom(12345);
    std::vector<int> a, b;
    for (int i = 0; i < 100; ++i) a.push_back(Rand15());
    SeedRandom(12345);
    for (int i = 0; i < 100; ++i) b.push_back(Rand15());
    EXPECT_EQ(a, b);
    // The state is all the generator remembers: putting it back makes the next draw repeat.
    uint32_t state = GetRandomState();
    int next = Rand15();
    SetRandomState(state);
    EXPECT_EQ(Rand15(), next);
}

TEST_F(RandomTest, SharedDrawsTable) {
    struct Draw {
        int n;
        int expect;
        int posAfter;
    };
    // Entry k is k*600; the result is entry*n/32768.
    const Draw kDraws[] = {
        {0, 0, 0}, {1, 0, 0}, {-5, 0, 0},                   // below 2: 0, no entry used
        {100, 0, 1},                                        // entry 0
        {100, 600 * 100 / 32768, 2},                        // entry 1
        {2, 1200 * 2 / 32768, 3},
        {65536, 1800 * 65536 / 32768, 4},
    };
    for (const Draw& d : kDraws) {
        EXPECT_EQ(Random(d.n), d.expect) << "n " << d.n;
        EXPECT_EQ(g_iSharedRandomPos, d.posAfter) << "n " << d.n;
        // The last result is recorded even for bounds below 2, which use no entry.
        EXPECT_EQ(g_iLastRandom, d.expect);
    }
}

TEST_F(RandomTest, FiftyOneDrawsUseEntryZeroTwice) {
    // The largest 15-bit value: 32767 * 1000 / 32768 is cut to 999, just below the bound. It marks
    // draws 1 and 51, since the position wraps from 49 to 0.
    g_aiSharedRandom[0] = 32767;
    std::vector<int> got;
    for (int i = 0; i < 51; ++i) got.push_back(Random(1000));
    EXPECT_EQ(got[0], 999);
    EXPECT_EQ(got[50], 999);
    EXPECT_EQ(got[49], 49 * 600 * 1000 / 32768);
    EXPECT_EQ(g_iSharedRandomPos, 1);
}

TEST_F(RandomTest, HostileEntriesAndPositionStayInRange) {
    const int32_t kHostile[] = {0x7FFFFFFF, -1, INT32_MIN, 32768, 40000};
    for (int32_t r : kHostile) {
        g_aiSharedRandom[0] = r;
        g_iSharedRandomPos = 0;
        int v = Random(1000);
        // Only the low 15 bits of an entry count: -1 acts as 32767 and gives 999, 32768 acts as 0,
        // and 40000 acts as 7232 and gives 220.
        long long want = static_cast<long long>(r & 0x7FFF) * 1000 / 32768;
        EXPECT_EQ(v, want) << r;
    }
    // Positions outside 0 to 49 must be brought into range before the table is indexed. Which
    // entry is then used is left open; only the ranges are checked.
    for (int32_t pos : {50, 99, -1, INT32_MIN, INT32_MAX}) {
        g_iSharedRandomPos = pos;
        int v = Random(10);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 10);
        EXPECT_GE(g_iSharedRandomPos, 0);
        EXPECT_LT(g_iSharedRandomPos, SHARED_RANDOM_COUNT);
    }
}

TEST_F(RandomTest, LocalUnlessBothFlagsSet) {
    struct Flags {
        uint8_t shared;
        int32_t network;
        bool usesTable;
    };
    for (Flags f : {Flags{1, 1, true}, Flags{1, 0, false}, Flags{0, 1, false}, Flags{0, 0, false}}) {
        g_bSharedRandom = f.shared;
        g_bNetworkGame = f.network;
        g_iSharedRandomPos = 3;
        uint32_t state = GetRandomState();
        Random(100);
        // A draw moves exactly one of the two, the table position or the generator state, so local
        // draws never shift the shared sequence.
        EXPECT_EQ(g_iSharedRandomPos != 3, f.usesTable);
        EXPECT_EQ(GetRandomState() != state, !f.usesTable);
    }
}

TEST_F(RandomTest, LocalStaysBelowTheBound) {
    // The last bounds exceed what one 15-bit number can cover, and a plain 32-bit product with 1
    // << 30 would overflow.
    for (int n : {2, 3, 7, 100, 32767, 32768, 32769, 65536, 1 << 30}) {
        int iMax = 0;
        for (int i = 0; i < 40000; ++i) {
            int v = RandomLocal(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            iMax = v > iMax ? v : iMax;
        }
        if (n <= 100) {
            EXPECT_EQ(iMax, n - 1) << n;  // every value reachable
        }
    }
    // Bounds 1 and 0 leave only the answer 0, and the generator must not advance for them.
    uint32_t state = GetRandomState();
    EXPECT_EQ(RandomLocal(1), 0);
    EXPECT_EQ(RandomLocal(0), 0);
    EXPECT_EQ(GetRandomState(), state);
}

const int32_t* g_piSent = nullptr;
int g_iSentCount = 0;
// Keeps the pointer rather than the contents, so the test can tell that the table itself was
// passed.
void RecordSend(const int32_t* p, int n) {
    g_piSent = p;
    g_iSentCount = n;
}

TEST_F(RandomTest, SeedSharedFillsSendsAndRestarts) {
    g_iSharedRandomPos = 17;
    g_pfnSendSharedRandomTable = RecordSend;
    SeedRandom(99);
    SeedSharedRandom();
    EXPECT_EQ(g_iSharedRandomPos, 0);
    EXPECT_EQ(g_iSentCount, SHARED_RANDOM_COUNT);
    EXPECT_EQ(g_piSent, g_aiSharedRandom);
    // Replaying the seed shows that the table holds the first 50 raw draws in order, with none
    // taken before or between them.
    SeedRandom(99);
    for (int i = 0; i < SHARED_RANDOM_COUNT; ++i) EXPECT_EQ(g_aiSharedRandom[i], Rand15());
}

TEST_F(RandomTest, TableTravelsAsLittleEndianBytes) {
    for (int i = 0; i < SHARED_RANDOM_COUNT; ++i) g_aiSharedRandom[i] = 0x1234 + i;
    uint8_t bytes[SHARED_RANDOM_TABLE_BYTES];
    WriteSharedRandomTable(bytes);
    // Entry 0 is 0x1234 and travels as 34 12 00 00; entry 1 starts at byte 4 with 0x35.
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[4], 0x35);
    // A guest receives it: same numbers, position 0; hostile values are reduced on the way in.
    bytes[8] = bytes[9] = bytes[10] = bytes[11] = 0xFF;
    // Cleared so that the numbers checked below must come out of the bytes.
    for (int i = 0; i < SHARED_RANDOM_COUNT; ++i) g_aiSharedRandom[i] = 0;
    g_iSharedRandomPos = 30;
    ReadSharedRandomTable(bytes);
    EXPECT_EQ(g_iSharedRandomPos, 0);
    EXPECT_EQ(g_aiSharedRandom[0], 0x1234);
    // Bytes 8 to 11 are entry 2. All ones read as -1, of which the low 15 bits remain.
    EXPECT_EQ(g_aiSharedRandom[2], 0x7FFF);
    EXPECT_EQ(g_aiSharedRandom[49], 0x1234 + 49);
    int32_t copy[SHARED_RANDOM_COUNT];
    GetSharedRandomTable(copy);
    EXPECT_EQ(copy[1], 0x1235);
}

}  // namespace
