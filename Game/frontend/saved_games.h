// Saved games: a match in progress and the competition around it in one of ten slots,
// "saves\sav<slot>.sav", 23,924 bytes in 84 blocks, little-endian, no alignment. The pause menu
// saves and lists; the load-game screen (8) picks a slot; the match screen's builder loads it
// once the scene is set up, so the model numbers in the file must be the ones just created.
//
// A file is read whole, decoded into a staging copy and checked (size, every index, count,
// enumeration, kit, player reference, model number, phase and state, every float, every name)
// before one byte of the match changes; a bad file changes nothing. Saving writes a temporary
// file and renames it over the old one, so a failed save keeps the old game and reports 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Game/frontend/save_slots.h"

constexpr size_t SAVED_GAME_BYTES = 23924;
constexpr int SAVED_GAME_BLOCKS = 84;
constexpr int ENTITY_SNAPSHOTS = 23;       // 0-21 the players' models, 22 the ball's
constexpr size_t ENTITY_SNAPSHOT_BYTES = 300;
constexpr int SNAPSHOT_ANIM_SLOTS = 17;

namespace EntitySnapshotOfs {
constexpr size_t Position = 0, Heading = 12, Reserved16 = 16, Animation = 20, Frame = 24,
                 NextFrame = 92, Blend = 160, Time = 228, Reserved296 = 296;
}

struct EntitySnapshot {
    float m_vPosition[3];
    float m_fHeading;
    uint8_t m_abReserved16[4];
    int32_t m_iAnimation;
    int32_t m_aiFrame[SNAPSHOT_ANIM_SLOTS];
    int32_t m_aiNextFrame[SNAPSHOT_ANIM_SLOTS];
    float m_afBlend[SNAPSHOT_ANIM_SLOTS];
    float m_afTime[SNAPSHOT_ANIM_SLOTS];
    uint8_t m_abReserved296[4];
};
extern EntitySnapshot g_aEntitySnapshot[ENTITY_SNAPSHOTS];

// The blocks in file order, for the layout test: name, offset, bytes.
struct SavedGameBlock {
    const char* m_pszName;
    uint32_t m_uOffset;
    uint32_t m_uBytes;
};
extern const SavedGameBlock* const g_aSavedGameBlocks;   // SAVED_GAME_BLOCKS of them

// Why the last read was refused ("" after a success).
extern char g_szSavedGameError[200];

// 1 when the slot's file was written whole and renamed into place, 0 otherwise (nothing lost).
int SaveGame(int slot);
// 1 when the slot's file was read, checked and taken over; 0 with nothing changed.
int LoadGame(int slot);

// The whole file from the live game (the header as g_SaveHeader holds it) and back. The reader
// checks everything before it commits; with bCheckModels the model numbers must equal the live
// scene's (the match screen), without they must only lie in the pool.
void WriteSavedGame(uint8_t* out);
bool ReadSavedGame(const uint8_t* data, size_t size, bool bCheckModels = true);
// The same checks without taking anything over; the model numbers must be pModels' (none: only
// in the pool).
struct SceneModels;
bool CheckSavedGame(const uint8_t* data, size_t size, const SceneModels* pModels);
// The slot's file read and checked as the match will check it, nothing taken over: the model
// numbers must be the ones the scene set-up will make, so the load-game screen refuses what the
// match would.
bool CheckSavedGameSlot(int slot);

void PackEntitySnapshots();
void UnpackEntitySnapshots();

// Slot descriptions and used flags for the ten game slots. A slot whose last save failed says
// so until the next save into it succeeds; each slot keeps its own mark.
void ScanSaveSlots();
extern uint8_t g_abSaveFailed[SAVE_SLOTS];

// Screen 8.
int ShowLoadGameScreen();
void OnLoadGameEvent(int message);

// The match screen's hook: LoadGame as a yes or no.
bool LoadGameHook(int slot);
