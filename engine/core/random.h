// The game's random numbers. Every random decision goes through Random. In a network match both
// machines draw from one table of 50 numbers that the host fills and sends; each machine reads
// it from position 0 after each refill, so both see the same numbers in the same order.
// Underneath is the project's own 15-bit generator (0..32767) with an explicit seed, the same
// on every machine and C library.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int SHARED_RANDOM_COUNT = 50;
constexpr int RANDOM_MAX15 = 32767;
constexpr size_t SHARED_RANDOM_TABLE_BYTES = SHARED_RANDOM_COUNT * 4;

extern int32_t g_aiSharedRandom[SHARED_RANDOM_COUNT];  // 0..32767 as the host draws them
extern int32_t g_iSharedRandomPos;                     // next entry, 0..49
extern uint8_t g_bSharedRandom;                        // draw from the table (network match)
extern int32_t g_iLastRandom;                          // the last result of Random
// The network-game flag. Kept here, beside the one function of the lowest layer that reads
// it, so the simulation links without the network code; the network game sets it.
extern int32_t g_bNetworkGame;

// The generator: seed, one draw of 0..32767, and its whole state (for saving and tests).
void SeedRandom(uint32_t uSeed);
int Rand15();
uint32_t GetRandomState();
void SetRandomState(uint32_t uState);

// 0..n-1 from the generator; 0 for n below 2.
int RandomLocal(int n);
// 0..n-1 from the shared table (position advances, 49 wraps to 0); n below 2 gives 0 and
// uses no entry. Entries are taken modulo 32768, so a table from a hostile peer cannot
// overflow; the product is formed in 64 bits.
int RandomShared(int n);
// The one entry point: the table when g_bSharedRandom and g_bNetworkGame are both set.
int Random(int n);

// Host: fill the table from the generator, position 0, and send it (through the hook below).
void SeedSharedRandom();
// Set by the network game: sends g_aiSharedRandom to the peer as its random-table message.
extern void (*g_pfnSendSharedRandomTable)(const int32_t* piTable, int iCount);

// The table as it travels: 50 little-endian int32 values.
void GetSharedRandomTable(int32_t aiOut[SHARED_RANDOM_COUNT]);
// Receiver: copy the 50 numbers (each taken modulo 32768) and read from position 0.
void SetSharedRandomTable(const int32_t aiTable[SHARED_RANDOM_COUNT]);
void WriteSharedRandomTable(uint8_t abyOut[SHARED_RANDOM_TABLE_BYTES]);
void ReadSharedRandomTable(const uint8_t abyIn[SHARED_RANDOM_TABLE_BYTES]);
