// Saved teams: a side's name, its sixteen players and its kit in one of ten slots,
// "saves\sav<slot>.tem", 4,896 bytes: the save header, the name (12), the squad (16 x 288) and
// the kit index. Screens 23 (save) and 24 (load) reach them from the squad editor through its
// transfer area. A file is read whole and checked before anything is taken over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Game/frontend/save_slots.h"

constexpr size_t SAVED_TEAM_BYTES = 4896;
namespace SavedTeamOfs {
constexpr size_t Header = 0, Name = 272, Squad = 284, Kit = 4892;
}

extern char g_szSavedTeamError[160];   // why the last read was refused

// The transfer area as a file and back. The reader checks the size, the header, the name's
// terminator, every player (numbers finite and within the editor's columns, roles, wings,
// sides, formation on the pitch, statistics) and the kit against the kit list, then commits.
void WriteSavedTeam(int slot, uint8_t* out);
bool ReadSavedTeam(const uint8_t* data, size_t size);

int SaveTeamFile(int slot);
int LoadTeamFile(int slot);
void ScanTeamSlots();
void RefreshTeamSlots();

int ShowSaveTeamScreen();
void OnSaveTeamEvent(int message);
int ShowLoadTeamScreen();
void OnLoadTeamEvent(int message);
