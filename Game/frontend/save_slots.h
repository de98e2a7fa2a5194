// What the saved games and the saved teams share: the header that heads both files, the ten
// slot descriptions and used flags, the slots' file names, the time text, and the layout of the
// three slot screens (load a game, save a team, load a team).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

constexpr int SAVE_SLOTS = 10;
constexpr int SLOT_TEXT_SIZE = 260;
constexpr int SAVE_TIME_SIZE = 260;
constexpr size_t SAVE_HEADER_BYTES = 272;

namespace SaveHeaderOfs {
constexpr size_t Time = 0, Slot = 260, InMatch = 264, Reserved = 265, GameMode = 268;
}

struct SaveHeader {
    char m_szTime[SAVE_TIME_SIZE];   // "Www Mmm dd hh:mm:ss yyyy\n", the rest zero
    int32_t m_iSlot;
    uint8_t m_bInMatch;
    uint8_t m_abReserved[3];
    int32_t m_iGameMode;
};

// The header of the last file written or read.
extern SaveHeader g_SaveHeader;
extern char g_aszSlotText[SAVE_SLOTS][SLOT_TEXT_SIZE];
extern int32_t g_abSlotUsed[SAVE_SLOTS];

void WriteSaveHeader(const SaveHeader& h, uint8_t* out);
void DecodeSaveHeader(const uint8_t* in, SaveHeader* pOut);
// Zeroed, then the time of now, the slot, the in-match flag and the game mode.
void FillSaveHeader(SaveHeader* pOut, int slot, uint8_t bInMatch, int32_t gameMode);

// The clock the headers take their time from (tests put a fixed one in).
extern time_t (*g_pfnSaveClock)();
// The C runtime's ctime text of a moment in local time: 24 characters and a newline.
void FormatSaveTime(time_t t, char (&out)[SAVE_TIME_SIZE]);
// The header's time text, cut inside its field whatever the file held.
void CopySaveTime(const SaveHeader& h, char (&out)[SAVE_TIME_SIZE]);

// "saves\sav<slot>.sav" or ".tem"; false for a slot outside 0-9.
bool SlotFileName(int slot, const char* ext, char* out, size_t cap);

// The interface sprite under the mouse when its number lies in first..last, else 0.
int HitTestSpriteRange(int first, int last);

// ---- The slot screens --------------------------------------------------------------------------
constexpr int SLOT_SCREEN_BACKGROUND = 10;
constexpr int SLOT_ITEM_FIRST = 230;      // 230-239 the slots' numbers
constexpr int SLOT_ITEM_BACK = 240;
constexpr int SLOT_DESC_FIRST = 1524;     // 1524-1533 the descriptions
constexpr int SLOT_HEADING_1 = 1535;
constexpr int SLOT_HEADING_2 = 1536;
constexpr int SLOT_MESSAGE = 1537;        // what went wrong, when something did

struct SlotScreenTexts {
    int heading1, heading2, back, slotNumber;
};
// Background, headings, the back item, then the slot numbers at slotX and the descriptions
// (from g_aszSlotText, scanned by the caller) at descX, in black.
void BuildSlotScreen(const SlotScreenTexts& texts, float slotX, float descX);
// Writes each description into its label again, in black.
void ShowSlotDescriptions();
// Hover over the item under the mouse among 230-240: every slot, or only the used ones.
void HoverSlotItems(bool bOnlyUsedSlots);
// A line under the list saying what went wrong (text id), or nothing for 0.
void ShowSlotMessage(int text);

// Texts of the messages.
constexpr int TEXT_TEAM_NOT_SAVED = 190;
constexpr int TEXT_TEAM_NOT_LOADED = 218;
constexpr int TEXT_GAME_NOT_SAVED = 401;
constexpr int TEXT_GAME_NOT_LOADED = 403;
