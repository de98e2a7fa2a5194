// Stand-ins, used only while the kit list and the confirmation box are not linked into the game:
// each is a weak definition that the real one replaces. The file's name sorts after theirs, so
// the library offers the linker the real definitions first.
#include "engine/screens.h"
#include "engine/core/utils.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/kit_scan.h"

void ShowConfirmBox(int kind) __attribute__((weak));

__attribute__((weak)) void ScanKitFiles() { DebugLog("ScanKitFiles: no kit list in this build"); }
__attribute__((weak)) void OrderDefaultKits() {}

__attribute__((weak)) void OpenConfirmBox(int kind)
{
    if (ShowConfirmBox) {
        ShowConfirmBox(kind);
        return;
    }
    // Without the box, leaving is taken as confirmed.
    DebugLog("OpenConfirmBox: no confirmation box in this build");
    if (kind == 5)
        SwitchScreen(SCREEN_MAINMENU);
}
