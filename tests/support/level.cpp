/*
 * Puts a whole match scene into the engine's globals without running the game's own loop. The
 * build loads the level lists, then the placement file, then adds morphing players that look up
 * their mesh by name, so the lists have to come first. Stepping moves what the build made, and
 * freeing takes it down and resets the overrides.
 */
#include "tests/support/level.h"

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/scene3d.h"
#include "engine/screens.h"

void LoadMatchLevelLists()
{
    g_pfnLevelStepFrame = []() -> HRESULT { return S_OK; };
    g_pfnLevelSleep = [](int) {};
    FreeAllModelInstances();
    FreeAllMeshes();
    SetLevelLoadState({0, 0, 2, 0});
    LoadLevelList("level\\e_mesh.txt", 1);
    LoadLevelList("level\\e_tex.txt", 1);
    LevelLoadState st = GetLevelLoadState();
    // Only done goes back to zero, so the loading pass counts afresh while the other fields keep
    // what the counting pass left.
    st.done = 0;
    SetLevelLoadState(st);
    g_nMeshCount = 0;
    LoadLevelList("level\\e_mesh.txt", 0);
    LoadLevelList("level\\e_tex.txt", 0);
}

void BuildTestMatchScene()
{
    SetSceneDevice(nullptr);
    RestoreScene3D();
    g_pfnRenderScene3D = DrawScene;
    LoadMatchLevelLists();
    LoadLevelObjects("level\\football.obj");
    int player = FindMeshByName("xdata\\player.x");
    ClearMorphFrameTables();
    for (int s = 0; s < 12; ++s) LoadAnxAnimation(g_aMorphSlotStart[s].file, player, s);
    for (int i = 0; i < 22; ++i) {
        // Two rows of eleven: player 13 is third in the second row, at x = 20 + 8 * 2 = 36 and z =
        // 54.
        float x = 20.0f + 8.0f * static_cast<float>(i % 11);
        float z = i < 11 ? 30.0f : 54.0f;
        int m = CreateModelInstance("xdata\\player.x", i < 11 ? "textures\\rplayer.tga" : "textures\\yplayer.tga", x, 0, z,
                                    0, i < 11 ? 1.57f : -1.57f, 0, 0.027f);
        InitModelMorphState(m);
        ModelInstance* r = GetModelInstance(m);
        r->m_iMorphSlot = (i % 3 == 0) ? 0 : 1;
        r->m_bCastShadow = 1;
        r->m_bShadowDirty = 1;
    }
    g_iShadowTextureMesh = FindMeshByName("textures\\shadow.tga");
    g_iShadowModeForTests = 2;
    g_fDrawDistance = 2000.0f;
    g_vEye = D3DXVECTOR3(59.47f, 28.0f, -22.0f);
    g_vLookAt = D3DXVECTOR3(59.47f, 0.0f, 38.0f);
    g_bScene3D = 1;
    g_bScreenReady = 1;
    g_dwClearColour = 0xFF203040;
}

void StepTestMatchScene()
{
    AdvanceEffects();
    // Moving players: their shadows are rebuilt every frame, as in the movement phase.
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
        ModelInstance* r = GetModelInstance(i);
        if (r->m_bInUse && r->m_bMorph) {
            r->m_vPos.x += 0.01f;
            // The position was written directly, so the instance has to be marked after the
            // change.
            MarkModelMoved(r);
        }
    }
}

void FreeTestMatchScene()
{
    // The draw hook goes first, so nothing can draw the scene through it while its parts are being
    // freed.
    g_pfnRenderScene3D = nullptr;
    g_fSceneFrameTimeForTests = -1.0f;
    g_iShadowModeForTests = -1;
    FreeAllModelInstances();
    FreeAllMorphFrames();
    ReleaseScene3D();
    FreeAllMeshes();
}
