// The match screen (screen 12): its builder with the heads-up items and the start-up order of a
// match, the frame callback that runs the simulation on the framework's frame time, and the
// hooks through which the screen's other pieces (input, panels, saved games, kits) join in.
#pragma once

#include <cstdint>

#include "Game/multi/net_game.h"

#include "Game/match/sim/match_items.h"

constexpr int TICKER_SLOTS = 10;

// The ticker's slots (the ticker itself moves them; the builder frees them).
extern uint8_t g_abTickerBusy[TICKER_SLOTS];
extern float g_afTickerX[TICKER_SLOTS];

// The chat of a network match lives with the network game (Game/multi/net_game.h). It is
// written in the small font, where a full line of the widest letters still fits its place:
// the line at the top left above the score line, the prompt and the entry field in the row
// above the ticker, and the entry typed in the field's own font and place.
constexpr int CHAT_FONT = 2;
constexpr float CHAT_LINE_Y = -2.0f;   // the font's blank top rows above the screen's edge
constexpr float CHAT_ENTRY_Y = 564.0f;

// The screen's pieces that live elsewhere. Each is skipped while null, so the screen runs with
// whatever exists: the pieces' own sinks (installed right after the engine's, so theirs win),
// the input handler, the info and bench panels, loading a saved game (false when the slot could
// not be read), the number textures of a loaded game and the kit keys (a team's next kit).
struct MatchScreenHooks {
    void (*pfnInstallSinks)();
    void (*pfnOnMatchEvent)(int message);
    void (*pfnCreateMatchPanels)();
    bool (*pfnLoadGame)(int slot);
    void (*pfnApplyNumberTextures)();
    void (*pfnCycleKit)(int team, int step);
};
inline MatchScreenHooks g_MatchScreenHooks{};

// The builder of SCREEN_MATCH (registered by RegisterGameScreens).
int ShowMatchScreen();
// The screen's update handler: the simulation's frame (network and debug fixed steps, the
// pause) on the framework's frame time, which it overwrites for those steps.
void OnMatchScreenFrame(float dt);
// The screen's event handler: hands every event to the input handler hook.
void OnMatchScreenEvent(int message);

// Fills the simulation's sinks with the engine's functions (sounds, interface items, texts,
// the scene, the screen switch). The builder calls it; tests may replace single entries after.
void InstallMatchEngineSinks();
