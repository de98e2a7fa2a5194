// The saved-game slot list and screen 8, where a slot is chosen for the match screen to load.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/frontend/saved_games.h"
#include "Game/match/sim/match_frame.h"
#include "engine/core/format.h"
#include "engine/core/texts.h"
#include "engine/screens.h"
#include "platform/win/files.h"

namespace {

constexpr int TEXT_EMPTY = 382;

// Format and mode name by game mode: friendly, cup, anything else.
void DescribeSlot(const SaveHeader& h, char (&out)[SLOT_TEXT_SIZE])
{
    int format = 387, mode = 388;
    if (h.m_iGameMode == 0) {
        format = 383;
        mode = 384;
    } else if (h.m_iGameMode == 1) {
        format = 385;
        mode = 386;
    }
    char time[SAVE_TIME_SIZE];
    CopySaveTime(h, time);
    // The format and the name come from two buffers; the output is bounded by its field.
    std::string fmt = GetText(format);
    FormatText(out, fmt.c_str(), GetText2(mode), time);
}

}  // namespace

void ScanSaveSlots()
{
    for (int i = 0; i < SAVE_SLOTS; ++i) {
        char file[64];
        std::vector<uint8_t> bytes;
        g_abSlotUsed[i] = 0;
        char desc[SLOT_TEXT_SIZE];
        // Only the header is read; a file too short to hold one counts as empty.
        if (SlotFileName(i, "sav", file, sizeof file) && ReadWholeFile(file, bytes, SAVE_HEADER_BYTES) &&
            bytes.size() == SAVE_HEADER_BYTES) {
            SaveHeader h;
            DecodeSaveHeader(bytes.data(), &h);
            DescribeSlot(h, desc);
            g_abSlotUsed[i] = 1;
        } else {
            std::snprintf(desc, sizeof desc, "%s", GetText(TEXT_EMPTY));
        }
        if (g_abSaveFailed[i]) {
            std::string fmt = GetText(TEXT_GAME_NOT_SAVED);
            FormatText(g_aszSlotText[i], fmt.c_str(), desc);
        } else {
            std::memcpy(g_aszSlotText[i], desc, SLOT_TEXT_SIZE);
        }
    }
}

int ShowLoadGameScreen()
{
    SetEventHandler(OnLoadGameEvent);
    std::memset(g_abSaveFailed, 0, sizeof g_abSaveFailed);
    ScanSaveSlots();
    BuildSlotScreen({389, 390, 391, 392}, 140.0f, 240.0f);
    return 0;
}

void OnLoadGameEvent(int message)
{
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
        HoverSlotItems(true);
    } else if (message == WM_LBUTTONDOWN) {
        int item = HitTestSpriteRange(SLOT_ITEM_FIRST, SLOT_ITEM_BACK);
        if (item == SLOT_ITEM_BACK) {
            SwitchScreen(SCREEN_MAINMENU);
        } else if (item && g_abSlotUsed[item - SLOT_ITEM_FIRST]) {
            // Checked here already, as the match will check it (its scene's model numbers
            // included), so a file it would refuse is reported on this screen instead of
            // quietly starting a new match.
            const int slot = item - SLOT_ITEM_FIRST;
            if (!CheckSavedGameSlot(slot)) {
                ShowSlotMessage(TEXT_GAME_NOT_LOADED);
                return;
            }
            g_iLoadSlot = slot;
            g_bLoadOnStart = 1;
            SwitchScreen(SCREEN_LOADING);
        }
    }
}
