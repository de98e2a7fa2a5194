// What the simulation asks of the screen, the speakers and the network, as function pointers the
// match screen fills in. Left null (headless runs, tests) each call does nothing, so the
// simulation never needs a window, a device or a socket. Tests fill them with recorders.
#pragma once

#include <cstddef>
#include <cstdint>

struct MatchSinks {
    // Sound table index; the simulation never restarts a sound that is still playing.
    void (*pfnPlaySound)(int sound);
    // The ticker: event and up to two player indices (the screen keeps the once-per-phase flags).
    void (*pfnShowMatchMessage)(int event, int a, int b);
    void (*pfnClearMessageFlags)();
    void (*pfnScrollMessages)();

    // Interface items by sprite number.
    void (*pfnSetLabelText)(int sprite, const char* text);
    void (*pfnShowStatic)(int sprite);
    void (*pfnShowButton)(int sprite);
    void (*pfnHideSprite)(int sprite);
    void (*pfnSetClickable)(int sprite, uint8_t bClickable);
    void (*pfnShowButtonPair)(int sprite, uint8_t bShow);

    // Match texts, panels and markers. The banner's text for the current state (the state side
    // of the banner is the simulation's ShowStateBanner).
    void (*pfnShowStateBanner)();
    void (*pfnShowPhaseText)();
    void (*pfnShowScore)();
    void (*pfnShowInfoPanel)(int size);
    void (*pfnShowBenchPanel)();
    void (*pfnHideBenchPanel)();
    void (*pfnFillBenchPanel)();
    void (*pfnPlaceNumberMarker)(int player, uint8_t bForce);
    void (*pfnPlaceAllNumberMarkers)(uint8_t bForce);
    void (*pfnPlaceBallMarker)();
    void (*pfnShowBallMarker)(uint8_t bShow);        // only when the player wants the marker
    void (*pfnUpdatePassPreview)(uint8_t bHide);
    void (*pfnUpdatePathMarkers)(uint8_t bHideAll);
    void (*pfnForceViewRefresh)();
    void (*pfnShowDestinationMarker)(int player);
    void (*pfnShowSelectionMarker)(int player);
    void (*pfnShowAimMarker)();
    void (*pfnHideAimMarker)();
    void (*pfnSelectPlayer)(int step);
    void (*pfnRefreshSelectedMarkers)();

    // View steps of the match frame and the scene's camera.
    void (*pfnApplyEdgeScroll)();
    void (*pfnCameraStep)();
    void (*pfnAdvanceEffects)();                     // shader time and the morph timing
    void (*pfnSpinSkyDome)();
    void (*pfnRefreshInfoPanel)();
    void (*pfnCameraFocus)(int target);              // 0-21 a player, 27 the ball
    void (*pfnCameraKickOffTargets)();               // targets to the centre spot
    void (*pfnSceneView)();                          // viewport, clear colour, lights, camera

    // Scene data: the level's placed objects, the player animations for a mesh slot, kits.
    void (*pfnLoadLevelObjects)();
    void (*pfnLoadPlayerAnimations)(int meshSlot);
    void (*pfnLoadKitTextures)();
    void (*pfnApplyOptionalObjects)();

    // The computer opponent's steps of the turn cycle.
    void (*pfnPlanComputerTurn)();
    void (*pfnExecuteQueuedPass)();
    void (*pfnLandAllPlayers)();

    // Network: a game message already laid out by its serializer; the substitution, the stun
    // count, the end-turn handshake and the ball state have their own.
    void (*pfnSendGameMessage)(int msgId, const uint8_t* data, size_t size);
    void (*pfnSendSubstitution)(int player, int benchSlot);
    void (*pfnSendStunTurns)(int player);
    void (*pfnSendTurnSync)(int code, int arg);
    void (*pfnSendBallState)();
    void (*pfnSendEndTurn)();

    // Leaving the match (full time) for a screen number.
    void (*pfnSwitchScreen)(int screen);
};

// One instance for the whole program (an inline variable: no source file needed).
inline MatchSinks g_MatchSinks{};
inline void ResetMatchSinks() { g_MatchSinks = MatchSinks{}; }

// Null-safe calls: MATCH_SINK(pfnName, args...) or the wrappers below.
#define MATCH_SINK(fn, ...) do { if (g_MatchSinks.fn) g_MatchSinks.fn(__VA_ARGS__); } while (0)
#define KSINK_CALL MATCH_SINK
inline void SinkPlaySound(int sound) { KSINK_CALL(pfnPlaySound, sound); }
inline void SinkShowMatchMessage(int event, int a, int b) { KSINK_CALL(pfnShowMatchMessage, event, a, b); }
inline void SinkSetLabelText(int sprite, const char* text) { KSINK_CALL(pfnSetLabelText, sprite, text); }
inline void SinkShowStatic(int sprite) { KSINK_CALL(pfnShowStatic, sprite); }
inline void SinkShowButton(int sprite) { KSINK_CALL(pfnShowButton, sprite); }
inline void SinkHideSprite(int sprite) { KSINK_CALL(pfnHideSprite, sprite); }
inline void SinkSetClickable(int sprite, uint8_t b) { KSINK_CALL(pfnSetClickable, sprite, b); }
inline void SinkShowButtonPair(int sprite, uint8_t b) { KSINK_CALL(pfnShowButtonPair, sprite, b); }
inline void SinkShowStateBanner() { if (g_MatchSinks.pfnShowStateBanner) g_MatchSinks.pfnShowStateBanner(); }
inline void SinkShowPhaseText() { if (g_MatchSinks.pfnShowPhaseText) g_MatchSinks.pfnShowPhaseText(); }
inline void SinkShowInfoPanel(int size) { KSINK_CALL(pfnShowInfoPanel, size); }
inline void SinkShowBenchPanel() { if (g_MatchSinks.pfnShowBenchPanel) g_MatchSinks.pfnShowBenchPanel(); }
inline void SinkHideBenchPanel() { if (g_MatchSinks.pfnHideBenchPanel) g_MatchSinks.pfnHideBenchPanel(); }
inline void SinkFillBenchPanel() { if (g_MatchSinks.pfnFillBenchPanel) g_MatchSinks.pfnFillBenchPanel(); }
inline void SinkPlaceNumberMarker(int player, uint8_t bForce) { KSINK_CALL(pfnPlaceNumberMarker, player, bForce); }
inline void SinkPlaceAllNumberMarkers(uint8_t bForce) { KSINK_CALL(pfnPlaceAllNumberMarkers, bForce); }
inline void SinkPlaceBallMarker() { if (g_MatchSinks.pfnPlaceBallMarker) g_MatchSinks.pfnPlaceBallMarker(); }
inline void SinkUpdatePassPreview(uint8_t bHide) { KSINK_CALL(pfnUpdatePassPreview, bHide); }
inline void SinkUpdatePathMarkers(uint8_t bHideAll) { KSINK_CALL(pfnUpdatePathMarkers, bHideAll); }
inline void SinkForceViewRefresh() { if (g_MatchSinks.pfnForceViewRefresh) g_MatchSinks.pfnForceViewRefresh(); }
inline void SinkSendGameMessage(int msgId, const uint8_t* data, size_t size) { KSINK_CALL(pfnSendGameMessage, msgId, data, size); }
inline void SinkSendSubstitution(int player, int benchSlot) { KSINK_CALL(pfnSendSubstitution, player, benchSlot); }
inline void SinkSwitchScreen(int screen) { KSINK_CALL(pfnSwitchScreen, screen); }
