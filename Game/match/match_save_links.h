// The match state a saved game carries that lives with the match screen's pieces (camera
// control, picking, markers, ticker, info panel) rather than in the simulation. Each piece points
// these at its own globals when it installs; one left null is saved as zero and its loaded value
// dropped, so the saved game never depends on which pieces are built in.
#pragma once

#include <cstdint>

struct MatchSaveLinks {
    float* pfLookAtTarget;          // 3 floats, the camera's eased targets
    float* pfEyeTarget;             // 3 floats
    float* pfPickPoint;             // 3 floats, the pitch point under the mouse
    uint8_t* pbBallMarkerShown;
    uint8_t* pabTickerEventShown;   // TICKER_EVENT_FLAGS once-per-phase ticker flags
    uint8_t* pbInfoPanelShown;
    float* pfInfoPanelX;
    float* pfInfoPanelY;
};
inline MatchSaveLinks g_MatchSaveLinks{};
constexpr int TICKER_EVENT_FLAGS = 24;

// The ticker's slots (match_screen.h declares them too, with its TICKER_SLOTS of 10).
constexpr int SAVED_TICKER_SLOTS = 10;
extern uint8_t g_abTickerBusy[SAVED_TICKER_SLOTS];
extern float g_afTickerX[SAVED_TICKER_SLOTS];
