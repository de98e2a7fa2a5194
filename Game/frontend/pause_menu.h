// The pause menu (screen 17): an overlay over the match, opened from the match's options button.
// It saves the match into one of ten slots, leaves the match or quits through the confirmation
// box, opens the full options (screen 28) or resumes the match.
#pragma once

#include <cstdint>

enum PauseMenuItem {
    PAUSE_BACKGROUND = 1500,
    PAUSE_LEAVE = 1501,
    PAUSE_QUIT = 1502,
    PAUSE_OPTIONS = 1503,
    PAUSE_RESUME = 1504,
    PAUSE_SLOT_FIRST = 1514,       // 1514-1523: slot numbers, a press saves there
    PAUSE_SLOT_TEXT_FIRST = 1524,  // 1524-1533: slot descriptions
    PAUSE_HEADING = 1535,
    PAUSE_SUBHEADING = 1536,
};
constexpr int PAUSE_SLOTS = 10;

// What the pause menu and the full options need of the game's other pieces: the saved games,
// the match camera and the info panel. Each is skipped while null.
struct PauseMenuHooks {
    // Saves the match into slot 0-9; true when the file was written.
    bool (*pfnSaveGame)(int slot);
    // Reads the ten slots' headers into their descriptions.
    void (*pfnScanSaveSlots)();
    // Slot 0-9's description after the scan (null or "" for none).
    const char* (*pfnSlotText)(int slot);
    // The camera for the overhead-view option as it now stands.
    void (*pfnCameraResetView)();
    void (*pfnHideInfoPanel)();
};
inline PauseMenuHooks g_PauseMenuHooks{};

// The match opens these (its options button). Each is ignored while an overlay is open.
void OpenPauseMenu();
void OpenMatchOptions();

int ShowPauseMenu();
void OnPauseMenuEvent(int message);
// Closes the open overlay and lets the match run and draw again.
void ResumeMatch();
// Scans the slots again and writes each description into its label, in black.
void RefreshSaveSlots();

// Runs a change to the match's own items while an overlay covers them: the items are given
// their own flags back for the change and covered again after it, so closing the overlay shows
// what the change left (an item it hid stays hidden, one it made a button never takes the
// overlay's clicks).
void ChangeMatchUnderOverlay(void (*pfnChange)());
