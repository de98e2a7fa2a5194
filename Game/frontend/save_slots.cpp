// The save header, the slot lists and the slot screens' shared layout.
#include "Game/frontend/save_slots.h"

#include <cstdio>
#include <cstring>

#include "engine/app.h"
#include "engine/core/bytes.h"
#include "engine/core/format.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"

// Turns save headers into 272 bytes and back, and draws the slot screens. FillSaveHeader stamps
// the time, slot and flags, WriteSaveHeader stores them and DecodeSaveHeader restores them without
// judging the values. The slot screens draw what the arrays below hold, so those must be filled
// before BuildSlotScreen runs; HoverSlotItems then tracks the item under the mouse through
// s_iHoverItem, which each build resets.
SaveHeader g_SaveHeader = {};
char g_aszSlotText[SAVE_SLOTS][SLOT_TEXT_SIZE] = {};
int32_t g_abSlotUsed[SAVE_SLOTS] = {};

static time_t SystemClock() { return std::time(nullptr); }
time_t (*g_pfnSaveClock)() = SystemClock;

// Needs room for SAVE_HEADER_BYTES in out: the last field starts at 268 and takes 4 bytes, ending
// at 272. Fixed offsets keep the file free of the struct's own padding.
void WriteSaveHeader(const SaveHeader& h, uint8_t* out)
{
    using namespace SaveHeaderOfs;
    std::memcpy(out + Time, h.m_szTime, SAVE_TIME_SIZE);
    PutI32(out + Slot, h.m_iSlot);
    PutU8(out + InMatch, h.m_bInMatch);
    std::memcpy(out + Reserved, h.m_abReserved, 3);
    PutI32(out + GameMode, h.m_iGameMode);
}

void DecodeSaveHeader(const uint8_t* in, SaveHeader* pOut)
{
    using namespace SaveHeaderOfs;
    std::memcpy(pOut->m_szTime, in + Time, SAVE_TIME_SIZE);
    pOut->m_iSlot = GetI32(in + Slot);
    pOut->m_bInMatch = GetU8(in + InMatch);
    std::memcpy(pOut->m_abReserved, in + Reserved, 3);
    pOut->m_iGameMode = GetI32(in + GameMode);
}

void FormatSaveTime(time_t t, char (&out)[SAVE_TIME_SIZE])
{
    std::memset(out, 0, sizeof out);
    struct tm tmLocal;
    // When strftime returns 0 the buffer's contents are undefined, so the field is zeroed again
    // and the time reads as empty text.
    if (!localtime_r(&t, &tmLocal) || std::strftime(out, sizeof out, "%a %b %e %H:%M:%S %Y\n", &tmLocal) == 0)
        std::memset(out, 0, sizeof out);
}

void FillSaveHeader(SaveHeader* pOut, int slot, uint8_t bInMatch, int32_t gameMode)
{
    // Zeroed first: the time text is followed by zeros to the end of its field.
    std::memset(pOut, 0, sizeof *pOut);
    FormatSaveTime(g_pfnSaveClock ? g_pfnSaveClock() : SystemClock(), pOut->m_szTime);
    pOut->m_iSlot = slot;
    pOut->m_bInMatch = bInMatch;
    pOut->m_iGameMode = gameMode;
}

void CopySaveTime(const SaveHeader& h, char (&out)[SAVE_TIME_SIZE])
{
    std::memcpy(out, h.m_szTime, SAVE_TIME_SIZE);
    // The bytes may come from a file with no terminator; the strlen below relies on this one.
    out[SAVE_TIME_SIZE - 1] = 0;
    // A slot list shows what a file holds: no control codes of its own reach the screen.
    BlankControlCodes(out, std::strlen(out), true);
}

bool SlotFileName(int slot, const char* ext, char* out, size_t cap)
{
    if (slot < 0 || slot >= SAVE_SLOTS || !out || cap == 0)
        return false;
    // snprintf returns the length it needed, so a result of cap or more means the name was cut and
    // is refused. Slot 3 with "sav" gives 14 characters and needs a cap of at least 15.
    int n = std::snprintf(out, cap, "saves\\sav%d.%s", slot, ext);
    return n > 0 && (size_t)n < cap;
}

int HitTestSpriteRange(int first, int last)
{
    if (!GameAppExists())
        return 0;
    int s = g_App.HitTestSprites();
    return s >= first && s <= last ? s : 0;
}

// ---- The slot screens --------------------------------------------------------------------------

static int s_iHoverItem = 0;

void BuildSlotScreen(const SlotScreenTexts& texts, float slotX, float descX)
{
    UseWhiteText();
    g_iSpriteTexWidth = 800;
    g_iSpriteTexHeight = 600;
    LoadBackground(SLOT_SCREEN_BACKGROUND, "interface\\plain.jpg");
    SetLabel(SLOT_HEADING_1, 40.0f, 120.0f, 0, GetText(texts.heading1), 0);
    MakeUnclickable(SLOT_HEADING_1);
    SetLabel(SLOT_HEADING_2, 40.0f, 150.0f, 0, GetText(texts.heading2), 0);
    MakeUnclickable(SLOT_HEADING_2);
    UseGreenText();
    SetLabel(SLOT_ITEM_BACK, 650.0f, 550.0f, 0, GetText(texts.back), 0);
    // The rows stand 20 pixels apart and a description holds a mode and a whole date: the small
    // font fits both, as in the pause menu.
    for (int i = 0; i < SAVE_SLOTS; ++i) {
        char number[64];
        // Slots count from 0 and are shown from 1: slot 9 reads 10 and stands at y 190 + 180 =
        // 370, above the message line at 420.
        FormatText(number, GetText(texts.slotNumber), i + 1);
        UseGreenText();
        SetLabel(SLOT_ITEM_FIRST + i, slotX, 190.0f + 20.0f * i, 1, number, 0);
        UseBlackText();
        SetPlainLabel(SLOT_DESC_FIRST + i, descX, 190.0f + 20.0f * i, 1, g_aszSlotText[i], 0);
        MakeUnclickable(SLOT_DESC_FIRST + i);
    }
    UseWhiteText();
    SetLabel(SLOT_MESSAGE, 400.0f, 420.0f, 0, " ", 1);
    MakeUnclickable(SLOT_MESSAGE);
    UseGreenText();
    s_iHoverItem = 0;
}

void ShowSlotDescriptions()
{
    UseBlackText();
    for (int i = 0; i < SAVE_SLOTS; ++i)
        SetLabelText(SLOT_DESC_FIRST + i, g_aszSlotText[i]);
    UseGreenText();
}

void HoverSlotItems(bool bOnlyUsedSlots)
{
    int item = HitTestSpriteRange(SLOT_ITEM_FIRST, SLOT_ITEM_BACK);
    // The back item is tested first. Its number less SLOT_ITEM_FIRST is 10, one past the end of
    // g_abSlotUsed, so it must not reach the lookup.
    bool bHover = item == SLOT_ITEM_BACK ||
                  (item >= SLOT_ITEM_FIRST && (!bOnlyUsedSlots || g_abSlotUsed[item - SLOT_ITEM_FIRST]));
    if (!bHover)
        item = 0;
    if (s_iHoverItem && s_iHoverItem != item)
        HoverOff(s_iHoverItem);
    if (item)
        HoverOn(item);
    s_iHoverItem = item;
}

void ShowSlotMessage(int text)
{
    UseWhiteText();
    SetLabelText(SLOT_MESSAGE, text ? GetText(text) : " ");
    // The new text may have another width, so the label is centred again after the change.
    CentreLabelAt(SLOT_MESSAGE, 400.0f);
    UseGreenText();
}
