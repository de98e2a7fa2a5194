// The simulation's sinks filled with the engine: sounds by their table number, interface items
// by sprite number, the banner, score and phase texts and the button pairs (match_texts.cpp and
// match_panels.cpp), the scene's device steps, level objects and animations, and the screen
// switch. Sinks that belong to the screen's other pieces (ticker, camera moves, markers,
// panels, the computer opponent, the network) are left as they are, for those pieces to fill.
#include <cstring>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/format.h"
#include "engine/core/mathfn.h"
#include "engine/core/options.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "engine/sound.h"
#include "Game/match/match_hud.h"
#include "Game/match/match_screen.h"
#include "Game/match/sim/ball_flight.h"
#include "Game/match/sim/match_scene.h"
#include "Game/match/sim/match_frame.h"
#include "Game/match/sim/match_records.h"
#include "Game/match/sim/match_sinks.h"
#include "Game/match/sim/match_state.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"

namespace {

bool IsItem(int sprite) { return sprite >= 0 && sprite < MAX_SPRITES; }

void EnginePlaySound(int sound)
{
    // The simulation never restarts an effect that is still playing.
    PlaySound(sound, false);
}

void EngineSetLabelText(int sprite, const char* text) { SetLabelText(sprite, text ? text : ""); }
void EngineSetClickable(int sprite, uint8_t b)
{
    if (IsItem(sprite))
        SetClickable(sprite, b);
}
void EngineSwitchScreen(int screen) { SwitchScreen(screen); }

// Viewport, clear colour, lights and the opening camera of the match scene.
void EngineSceneView()
{
    if (GameAppExists())
        g_App.SetGameViewport(0);
    g_dwClearColour = 0xFF000000u | (81u << 16) | (149u << 8) | 87u;
    InitLights();
    g_fCameraZoomStep = 1.0f;
    g_fFieldOfView = K_PI / 4.0f;
    g_vLookAt = D3DXVECTOR3(PITCH_CENTRE_X, 0.0f, PITCH_CENTRE_Z);
    if (g_Options.m_bOverheadView) {
        g_vEye = g_vLookAt + D3DXVECTOR3(0.0f, 31.0f, -31.0f);
        g_Options.m_bCameraToSelected = 0;
    } else {
        g_vEye = g_vLookAt + D3DXVECTOR3(-13.0f, 2.7f, 0.0f);
        g_Options.m_bCameraToSelected = 1;
    }
    g_Options.m_bFollowBall = 1;
    g_fFarPlane = 2000.0f;
    g_fDrawDistance = 2000.0f;
    if (GameAppExists()) {
        BuildCameraView(&g_App.m_matView);
        BuildCameraProjection(&g_App.m_matProj);
        if (g_App.m_pDevice) {
            g_App.m_pDevice->SetTransform(D3DTS_VIEW, &g_App.m_matView);
            g_App.m_pDevice->SetTransform(D3DTS_PROJECTION, &g_App.m_matProj);
        }
    }
}

void EngineLoadLevelObjects() { LoadLevelObjects(LEVEL_PLACEMENT_FILE); }

// The twelve player animations, all for the one player mesh.
void EngineLoadPlayerAnimations(int meshSlot)
{
    ClearMorphFrameTables();
    if (meshSlot < 0 || meshSlot >= MAX_MESHES)
        return;   // no player model: nothing to animate
    for (int slot = 0; slot < ANIM_COUNT; ++slot)
        LoadAnxAnimation(g_aMorphSlotStart[slot].file, meshSlot, slot);
}

// Shader time and the morph timing, on the framework's frame time (the screen's frame keeps it
// equal to the match's step).
void EngineAdvanceEffects() { AdvanceEffects(); }

}  // namespace

void InstallMatchEngineSinks()
{
    g_MatchSinks.pfnPlaySound = EnginePlaySound;
    g_MatchSinks.pfnSetLabelText = EngineSetLabelText;
    g_MatchSinks.pfnShowStatic = ShowStatic;
    g_MatchSinks.pfnShowButton = ShowButton;
    g_MatchSinks.pfnHideSprite = HideSprite;
    g_MatchSinks.pfnSetClickable = EngineSetClickable;
    g_MatchSinks.pfnShowButtonPair = ShowButtonPair;
    g_MatchSinks.pfnShowStateBanner = ShowStateBannerText;
    g_MatchSinks.pfnShowScore = ShowScore;
    g_MatchSinks.pfnShowPhaseText = ShowPhaseText;
    g_MatchSinks.pfnSceneView = EngineSceneView;
    g_MatchSinks.pfnLoadLevelObjects = EngineLoadLevelObjects;
    g_MatchSinks.pfnLoadPlayerAnimations = EngineLoadPlayerAnimations;
    g_MatchSinks.pfnAdvanceEffects = EngineAdvanceEffects;
    g_MatchSinks.pfnSwitchScreen = EngineSwitchScreen;
}
