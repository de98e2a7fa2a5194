// Stand-ins, used only while the kit list is not linked into the game: weak definitions that the
// real ones replace. The file's name sorts after theirs, so the library offers the linker the
// real definitions first.
#include "engine/core/utils.h"
#include "Game/frontend/kit_scan.h"

__attribute__((weak)) void ScanKitFiles() { DebugLog("ScanKitFiles: no kit list in this build"); }
__attribute__((weak)) void OrderDefaultKits() {}
