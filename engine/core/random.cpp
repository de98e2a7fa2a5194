// Random numbers: the project's own 15-bit generator and the shared table of a network match.
#include "engine/core/random.h"

// Draws the game's random numbers from one of two sources and scales them to a range. Random picks
// the source: the shared table when both network flags are set, otherwise the local generator,
// whose whole state is one 32-bit word. SeedSharedRandom fills the table from that generator and
// passes it to the send hook, and the receiving side loads it through SetSharedRandomTable. Two
// machines stay in step only while they make the same sequence of shared draws.
int32_t g_aiSharedRandom[SHARED_RANDOM_COUNT];
int32_t g_iSharedRandomPos = 0;
uint8_t g_bSharedRandom = 0;
int32_t g_iLastRandom = 0;
int32_t g_bNetworkGame = 0;
void (*g_pfnSendSharedRandomTable)(const int32_t* piTable, int iCount) = nullptr;

namespace {
uint32_t s_uRandomState = 1;  // as an unseeded C library generator starts

// r x n / 32768, truncated; anything outside 0..n-1 gives 0.
int Scale(int32_t r, int n) {
    // With n = 6, r = 16384 gives 98304 / 32768 = 3, and the largest r, 32767, gives 5, so n
    // itself is never reached.
    long long v = static_cast<long long>(r & 0x7FFF) * n / 32768;
    return (v < 0 || v >= n) ? 0 : static_cast<int>(v);
}
}  // namespace

void SeedRandom(uint32_t uSeed) { s_uRandomState = uSeed; }
uint32_t GetRandomState() { return s_uRandomState; }
void SetRandomState(uint32_t uState) { s_uRandomState = uState; }

int Rand15() {
    // Unsigned arithmetic wraps modulo 2^32 by definition. From state 1 the new state is 2745024,
    // and its bits 16 to 30 give 41.
    s_uRandomState = s_uRandomState * 214013u + 2531011u;
    return static_cast<int>((s_uRandomState >> 16) & 0x7FFF);
}

int RandomLocal(int n) {
    // Returns before drawing, so a choice among fewer than two leaves the generator's state
    // unchanged.
    if (n < 2) return 0;
    return Scale(Rand15(), n);
}

int RandomShared(int n) {
    if (n < 2) return 0;
    // The position is kept in range whatever was written to it.
    int32_t iPos = g_iSharedRandomPos % SHARED_RANDOM_COUNT;
    // The remainder keeps the sign of a negative position: -3 becomes 47.
    if (iPos < 0) iPos += SHARED_RANDOM_COUNT;
    int32_t r = g_aiSharedRandom[iPos];
    g_iSharedRandomPos = iPos + 1 >= SHARED_RANDOM_COUNT ? 0 : iPos + 1;
    return Scale(r, n);
}

int Random(int n) {
    int r = (g_bSharedRandom && g_bNetworkGame) ? RandomShared(n) : RandomLocal(n);
    g_iLastRandom = r;
    return r;
}

void SeedSharedRandom() {
    // Uses up 50 draws, so later local numbers move on as well.
    for (int i = 0; i < SHARED_RANDOM_COUNT; ++i) g_aiSharedRandom[i] = Rand15();
    g_iSharedRandomPos = 0;
    if (g_pfnSendSharedRandomTable) g_pfnSendSharedRandomTable(g_aiSharedRandom, SHARED_RANDOM_COUNT);
}

void GetSharedRandomTable(int32_t aiOut[SHARED_RANDOM_COUNT]) {
    for (int i = 0; i < SHARED_RANDOM_COUNT; ++i) aiOut[i] = g_aiSharedRandom[i];
}

void SetSharedRandomTable(const int32_t aiTable[SHARED_RANDOM_COUNT]) {
    for (int i = 0; i < SHARED_RANDOM_COUNT; ++i) g_aiSharedRandom[i] = aiTable[i] & 0x7FFF;
    g_iSharedRandomPos = 0;
}

void WriteSharedRandomTable(uint8_t abyOut[SHARED_RANDOM_TABLE_BYTES]) {
    for (int i = 0; i < SHARED_RANDOM_COUNT; ++i) {
        uint32_t u = static_cast<uint32_t>(g_aiSharedRandom[i]);
        // Shifting fixes the byte order whatever the machine's own: 0x1234 is written as 34 12 00
        // 00.
        for (int b = 0; b < 4; ++b) abyOut[i * 4 + b] = static_cast<uint8_t>(u >> (8 * b));
    }
}

void ReadSharedRandomTable(const uint8_t abyIn[SHARED_RANDOM_TABLE_BYTES]) {
    int32_t ai[SHARED_RANDOM_COUNT];
    for (int i = 0; i < SHARED_RANDOM_COUNT; ++i) {
        uint32_t u = 0;
        for (int b = 0; b < 4; ++b) u |= static_cast<uint32_t>(abyIn[i * 4 + b]) << (8 * b);
        ai[i] = static_cast<int32_t>(u);
    }
    // Goes through the setter so that the values are masked and the position restarts at 0.
    SetSharedRandomTable(ai);
}
