// The loading screen (screen 9), between the set-up of a match and the match: the picture, the
// progress line, the level lists loaded one file a frame, the two kits, the network handshake
// (each machine tells the other it has loaded) and the short count-down of the first loading
// screen of a run.
#pragma once

#include <cstddef>
#include <cstdint>

extern float g_fLoadingTime;        // seconds waited before the first load of the run
extern float g_fLoadingCountdown;   // 10.0 at start; counted down after the first load of the run
extern uint8_t g_bLoadingDone;      // this loading screen has switched to the match
extern int32_t g_iLoadingBusy;      // loads in progress (0 or 1)
extern uint8_t g_bPeerLoaded;       // host: the guest's ready arrived; guest: its own ready went

constexpr float LOADING_FIRST_WAIT = 2.0f;
constexpr float LOADING_COUNTDOWN = 10.0f;
constexpr float LOADING_ERROR_WAIT = 3.0f;   // the error stays this long before the main menu
constexpr int LOADING_ERROR_TEXT = 866;

enum LoadingItem { ITEM_LOADING_PROGRESS = 1, ITEM_LOADING_STATUS = 2 };

// The builder of SCREEN_LOADING.
int ShowLoadingScreen();
// The screen's event handler: network notices only.
void OnLoadingEvent(int message);
// The first update handler: the wait, the count pass, then the load pass begins.
void StartLevelLoad(float dt);
// The update handler while and after loading: one file of the pass, the progress line, the
// handshake, the count-down and the switch to the match.
void UpdateLoadingProgress(float dt);
// Begins the load pass over both lists from mesh slot 0; LoadNextLevelFile then takes one step
// of it (a file, a device copy or a kit) and returns false once the pass has ended.
void LoaderThreadProc();
bool LoadNextLevelFile();

// The progress p, 0-100, for the load counters (an empty total counts as done), and the
// progress line: text 15 with p, then p full stops.
int LoadingProgress(int32_t done, int32_t total);
void FormatLoadingProgress(char* out, size_t cap, int percent);
