/*
 * Runs the pause overlay of a match and the switching between overlay and match. Opening goes
 * through OpenPopup; ShowPauseMenu then stops the match, scans the save slots and draws their
 * rows, and OnPauseMenuEvent turns presses into saves, confirmation boxes, the options or a return
 * through ResumeMatch. Saved games, camera and info panel are reached through g_PauseMenuHooks,
 * whose pointers are tested before use. ChangeMatchUnderOverlay lets the options alter match items
 * while an overlay has taken their clickable and visible flags.
 */
#include "Game/frontend/pause_menu.h"

#include "engine/app.h"
#include "engine/core/format.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "Game/frontend/confirm_box.h"
#include "Game/frontend/menu_hover.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_sinks.h"

namespace {

MenuHover s_Hover;

constexpr int SLOT_TEXT_SIZE = 260;

// Slot i's description, bounded and terminated whatever the scan left.
void SlotText(int slot, char (&out)[SLOT_TEXT_SIZE])
{
    // Stays empty when there is no hook or the hook has no description.
    out[0] = 0;
    if (g_PauseMenuHooks.pfnSlotText)
        if (const char* t = g_PauseMenuHooks.pfnSlotText(slot)) {
            CopyString(out, t, SLOT_TEXT_SIZE - 1);
            out[SLOT_TEXT_SIZE - 1] = 0;
        }
}

void ScanSlots()
{
    if (g_PauseMenuHooks.pfnScanSaveSlots)
        g_PauseMenuHooks.pfnScanSaveSlots();
}

void SaveIntoSlot(int slot)
{
    // A missing save hook counts as a failed save. The log gives the slot as the screen numbers
    // it, from 1.
    const bool saved = g_PauseMenuHooks.pfnSaveGame && g_PauseMenuHooks.pfnSaveGame(slot);
    if (!saved)
        DebugInt("Game not saved, slot", slot + 1);
    RefreshSaveSlots();
}

}  // namespace

void OpenPauseMenu()
{
    if (!g_bPopupOpen)
        OpenPopup(SCREEN_PAUSE);
}

void OpenMatchOptions()
{
    if (!g_bPopupOpen)
        OpenPopup(SCREEN_FULLOPTIONS);
}

int ShowPauseMenu()
{
    g_bMatchRunning = 0;
    g_bScene3D = 0;
    g_iSpriteTexWidth = 800;
    g_iSpriteTexHeight = 600;
    LoadBackground(PAUSE_BACKGROUND, "interface\\plain.jpg");
    MakeUnclickable(PAUSE_BACKGROUND);
    UseWhiteText();
    SetEventHandler(OnPauseMenuEvent);
    // Scanned before the rows are drawn, because SlotText reads what the scan left.
    ScanSlots();
    SetLabel(PAUSE_HEADING, 40.0f, 120.0f, 0, GetText(375), 0);
    SetLabel(PAUSE_SUBHEADING, 40.0f, 150.0f, 0, GetText(376), 0);
    MakeUnclickable(PAUSE_HEADING);
    MakeUnclickable(PAUSE_SUBHEADING);
    // The slot rows stand 20 pixels apart: the small font fits them.
    UseGreenText();
    for (int i = 0; i < PAUSE_SLOTS; ++i) {
        char number[64];
        FormatText(number, GetText(377), i + 1);
        SetLabel(PAUSE_SLOT_FIRST + i, 140.0f, 190.0f + 20.0f * i, 1, number, 0);
    }
    UseBlackText();
    for (int i = 0; i < PAUSE_SLOTS; ++i) {
        char text[SLOT_TEXT_SIZE];
        SlotText(i, text);
        SetPlainLabel(PAUSE_SLOT_TEXT_FIRST + i, 240.0f, 190.0f + 20.0f * i, 1, text, 0);
        // Only the slot's number takes the press that saves; its description does not.
        MakeUnclickable(PAUSE_SLOT_TEXT_FIRST + i);
    }
    UseGreenText();
    SetLabel(PAUSE_LEAVE, 150.0f, 500.0f, 0, GetText(378), 1);
    SetLabel(PAUSE_QUIT, 400.0f, 500.0f, 0, GetText(379), 1);
    SetLabel(PAUSE_RESUME, 650.0f, 500.0f, 0, GetText(380), 1);
    SetLabel(PAUSE_OPTIONS, 400.0f, 470.0f, 0, GetText(381), 1);
    ForgetHover(&s_Hover);
    return 0;
}

void OnPauseMenuEvent(int message)
{
    if (message == WM_NETNOTIFY) {
        // The match still hears the network while it is paused.
        if (g_pfnSavedEventHandler)
            g_pfnSavedEventHandler(message);
        return;
    }
    const int hit = MenuItemUnderMouse();
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
        // One range from 1501 to 1523 covers the four buttons and the ten slot numbers. It is
        // tracked on button release too, so the colours are right without a mouse move.
        TrackHover(&s_Hover, hit, hit >= PAUSE_LEAVE && hit <= PAUSE_SLOT_FIRST + PAUSE_SLOTS - 1);
        return;
    }
    if (message != WM_LBUTTONDOWN)
        return;
    if (hit == PAUSE_LEAVE) {
        ShowConfirmBox(CONFIRM_LEAVE);
    } else if (hit == PAUSE_QUIT) {
        ShowConfirmBox(CONFIRM_QUIT);
    } else if (hit == PAUSE_OPTIONS) {
        // The options return to the match, not to this menu.
        ResumeMatch();
        OpenPopup(SCREEN_FULLOPTIONS);
    } else if (hit == PAUSE_RESUME) {
        ResumeMatch();
    } else if (hit >= PAUSE_SLOT_FIRST && hit < PAUSE_SLOT_FIRST + PAUSE_SLOTS) {
        // Sprite 1516 is slot 2, shown to the player as the third.
        SaveIntoSlot(hit - PAUSE_SLOT_FIRST);
    }
}

void ResumeMatch()
{
    ClosePopup();
    g_bScene3D = 1;
    g_bMatchRunning = 1;
    SinkForceViewRefresh();
}

void RefreshSaveSlots()
{
    ScanSlots();
    UseBlackText();
    for (int i = 0; i < PAUSE_SLOTS; ++i) {
        char text[SLOT_TEXT_SIZE];
        SlotText(i, text);
        SetLabelText(PAUSE_SLOT_TEXT_FIRST + i, text);
    }
    // Green is put back before the hover, since the descriptions were written in black.
    UseGreenText();
    ReapplyHover(&s_Hover);
}

void ChangeMatchUnderOverlay(void (*pfnChange)())
{
    if (!pfnChange)
        return;
    // With no overlay the items hold their own flags, so the change can run directly.
    if (!g_bPopupOpen || !GameAppExists()) {
        pfnChange();
        return;
    }
    CSprite* const* sprites = g_App.m_apSprites;
    for (int i = 0; i < POPUP_SPRITE_FIRST; ++i)
        if (CSprite* s = sprites[i]) {
            // Bit 1 keeps clickable and bit 2 visible, as they were before the overlay took them.
            if (g_aiPopupSavedFlags[i] & 1)
                s->m_bClickable = 1;
            if (g_aiPopupSavedFlags[i] & 2)
                s->m_bVisible = 1;
        }
    pfnChange();
    // Covered again as the overlay covered them when it opened.
    const bool hides = g_iPopup == SCREEN_PAUSE || g_iPopup == SCREEN_FULLOPTIONS;
    for (int i = 0; i < POPUP_SPRITE_FIRST; ++i) {
        CSprite* s = sprites[i];
        if (!s)
            continue;
        // The record is built anew from what the change left. An item saved as 3 that the change
        // hides is now saved as 1, so it comes back clickable but not visible.
        g_aiPopupSavedFlags[i] = 0;
        if (s->m_bClickable) {
            s->m_bClickable = 0;
            g_aiPopupSavedFlags[i] |= 1;
        }
        if (hides && s->m_bVisible) {
            s->m_bVisible = 0;
            g_aiPopupSavedFlags[i] |= 2;
        }
    }
}
