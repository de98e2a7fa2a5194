/*
 * Runs the title as two stages on one pair of handlers. ShowTitleScreen resets the timers, sets
 * the camera, loads the meshes and creates the blocks; after that AnimateTitleLogo does the work
 * of each frame. When a stage's time is up it calls OnTitleEvent with a WM_KEYUP of its own, so
 * waiting and pressing a key take the same path. g_iTitleStage decides what both handlers do, and
 * g_fTitleSpin, set before the blocks are stepped, tells StepBlock whether to bounce a block or
 * let it settle.
 */
#include "Game/frontend/title_screen.h"

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/core/mathfn.h"
#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "engine/fade.h"
#include "engine/interface_items.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "engine/sound.h"

namespace {
constexpr float PI = K_PI;
// The index is both the mesh slot LoadLogoMeshes fills and the value kept in g_aiTitleBlockModel,
// so the order must match that table.
const char* const kBlockModels[2] = {"xdata\\bquen.x", "xdata\\bdrix.x"};
const char* const kBlockTexture = "textures\\blocktex.jpg";
}  // namespace

// Entry i of these four tables describes block i, so a change to the row of blocks has to be made
// in all of them.
const float g_afTitleBlockRotX[TITLE_BLOCKS] = {0, PI, 0, 0, PI / 2, 0, 0, 0, 0, PI / 2, 3 * PI / 2};
const float g_afTitleBlockRotY[TITLE_BLOCKS] = {0, 0, PI / 2, 3 * PI / 2, 0, PI / 2, PI, PI / 2, 0, 0, 0};
const float g_afTitleBlockRotZ[TITLE_BLOCKS] = {0, PI, 0, 0, PI, -PI / 2, 0, 0, 0, PI, PI};
const int32_t g_aiTitleBlockModel[TITLE_BLOCKS] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1};

int32_t g_iTitleStage = TITLE_STAGE_LOGO;
int32_t g_aiTitleBlocks[TITLE_BLOCKS] = {};
float g_afTitleBlockSpeed[TITLE_BLOCKS] = {};
float g_afTitleBlockAccel[TITLE_BLOCKS] = {};
float g_fTitleSpin = 0.0f;
float g_fTitleElapsed = 0.0f;
uint8_t g_bTitlePromptShown = 0;
float g_fTitleCountdown = TITLE_PICTURE_TIME;

namespace {

// A failed load is only logged and the title goes on. The count still becomes 3: the two models in
// slots 0 and 1, the picture mesh in slot 2.
void LoadLogoMeshes()
{
    g_nMeshCount = 0;
    GfxDevice* dev = SceneDevice();
    for (int slot = 0; slot < 2; ++slot)
        if (CMesh* m = GetMesh(slot); !m || FAILED(m->LoadModelFile(dev, kBlockModels[slot])))
            DebugLogArg(GetText(1), kBlockModels[slot]);
    if (CMesh* m = GetMesh(2); !m || FAILED(m->LoadPictureMesh(dev, kBlockTexture)))
        DebugLogArg(GetText(2), kBlockTexture);
    g_nMeshCount = 3;
    for (int i = 0; i < MAX_MESHES; ++i)
        if (CMesh* m = GetMesh(i))
            m->RestoreDeviceMesh(dev);
}

void CreateLogoBlocks()
{
    for (int i = 0; i < TITLE_BLOCKS; ++i) {
        // Blocks stand 11 apart, with a gap of 13 on either side of block 5. With a look-at x of
        // -7, block 4 lands at 44 - 7 - 59 = -22, block 5 at 55 - 7 - 57 = -9 and block 6 at 66 -
        // 7 - 55 = 4.
        const float c = i < 5 ? 59.0f : (i == 5 ? 57.0f : 55.0f);
        const float x = 11.0f * i + g_vLookAt.x - c;
        const float y = g_vLookAt.y + 50.0f + static_cast<float>(Random(10));
        g_aiTitleBlocks[i] = CreateModelInstance(kBlockModels[g_aiTitleBlockModel[i]], kBlockTexture, x, y, g_vLookAt.z,
                                                 g_afTitleBlockRotX[i], g_afTitleBlockRotY[i], g_afTitleBlockRotZ[i],
                                                 0.1f);
        g_afTitleBlockAccel[i] = 0.0f;
        g_afTitleBlockSpeed[i] = 0.1f;
    }
}

void StepBlock(int i, float dt)
{
    ModelInstance* b = GetModelInstance(g_aiTitleBlocks[i]);
    b->m_bMoved = 0;
    if (g_fTitleSpin > 0.0f) {
        // Falling, and bouncing up at half speed off the ground.
        g_afTitleBlockAccel[i] += 0.01f;
        // Acceleration and speed step once a call: from 0.1 the first call gives 0.11 and the
        // second 0.13.
        g_afTitleBlockSpeed[i] += g_afTitleBlockAccel[i];
        b->m_vPos.y -= g_afTitleBlockSpeed[i] * dt;
        if (b->m_vPos.y < 0.0f) {
            b->m_vPos.y = 0.0f;
            // A landing at speed 4 leaves -2, which the subtraction above turns into a rise. The
            // small positive acceleration then slows the rise and brings the block down again.
            g_afTitleBlockSpeed[i] *= -0.5f;
            g_afTitleBlockAccel[i] = 0.01f;
        }
    } else if (b->m_vPos.y > 0.0f) {
        b->m_vPos.y -= 0.1f;
    }
    b->m_vRot.x += g_fTitleSpin;
    b->m_vRot.y += g_fTitleSpin;
    b->m_bWorldValid = 0;
    b->m_bMoved = 1;
}

}  // namespace

int ShowTitleScreen()
{
    g_iTitleStage = TITLE_STAGE_LOGO;
    // The timers start with the screen (a test or a second run in one process builds it again).
    g_fTitleElapsed = 0.0f;
    g_fTitleCountdown = TITLE_PICTURE_TIME;
    g_dwClearColour = 0;
    UseYellowText();

    SetEventHandler(OnTitleEvent);
    SetUpdateHandler(AnimateTitleLogo);
    if (GameAppExists())
        g_App.SetGameViewport(0);
    InitLights();
    g_Options.m_bTexture2Folder = 0;
    EmptySceneHook1(0);
    EmptySceneHook2(2);

    g_fFieldOfView = PI / 4.0f;
    // CreateLogoBlocks places the row around this point, so the camera has to be set before it
    // runs.
    g_vLookAt = D3DXVECTOR3(-7.0f, 0.0f, 120.0f);
    g_vEye = D3DXVECTOR3(0.0f, 10.0f, 0.0f);
    if (GameAppExists()) {
        BuildCameraView(&g_App.m_matView);
        BuildCameraProjection(&g_App.m_matProj);
        if (g_App.m_pDevice) {
            g_App.m_pDevice->SetTransform(D3DTS_VIEW, &g_App.m_matView);
            g_App.m_pDevice->SetTransform(D3DTS_PROJECTION, &g_App.m_matProj);
        }
    }

    LoadLogoMeshes();
    CreateLogoBlocks();
    g_bTitlePromptShown = 0;

    SetLabel(TITLE_LOGO_PROMPT, 320.0f, 470.0f, 0, GetText(8), 0);
    // The prompt is made now but stays hidden until AnimateTitleLogo ends the spin.
    HideSprite(TITLE_LOGO_PROMPT);
    g_bScene3D = 1;
    PlayMusic(SND_TITLEMUSIC, false);
    return 0;
}

void ShowTitlePrompt()
{
    SetLabel(TITLE_PICTURE_TEXT, 301.0f, 10.0f, 0, GetText(11), 0);
    MakeUnclickable(TITLE_PICTURE_TEXT);
}

void OnTitleEvent(int message)
{
    if (message != WM_KEYUP && message != WM_LBUTTONUP)
        return;
    if (g_iTitleStage == TITLE_STAGE_PICTURE) {
        SwitchScreen(SCREEN_MAINMENU);
        return;
    }
    FreeAllMeshes();
    HideSprite(TITLE_LOGO_PROMPT);
    // The blocks are no longer drawn; their instances go with the next screen switch.
    g_bScene3D = 0;
    LoadBackground(0, "interface\\title.jpg");
    ShowTitlePrompt();
    StopSound(SND_TITLEMUSIC);
    g_iMusicTempo = 170;
    PlayMusic(SND_MUSIC3, true);
    PlaySound(SND_WHISTLEL, false);
    g_iTitleStage = TITLE_STAGE_PICTURE;
    // The prompt may have left the fade limited to its own rectangle; the picture needs the whole
    // screen.
    SetFadeFullScreen();
    StartFadeIn(0.0001f, 5.0f);
}

void AnimateTitleLogo(float dt)
{
    if (g_iTitleStage == TITLE_STAGE_PICTURE) {
        g_fTitleCountdown -= dt;
        if (g_fTitleCountdown <= 0.0f)
            OnTitleEvent(WM_KEYUP);
        return;
    }
    // Half a turn a second: a frame of 0.02 s adds about 0.063 radians, and TITLE_SPIN_TIME makes
    // three turns.
    g_fTitleSpin = 2.0f * PI * 0.5f * dt;
    g_fTitleElapsed += dt;
    if (g_fTitleElapsed > TITLE_SPIN_TIME) {
        g_fTitleSpin = 0.0f;
        if (!g_bTitlePromptShown) {
            ShowStatic(TITLE_LOGO_PROMPT);
            SetFadeRect(300.0f, 400.0f, 500.0f, 500.0f);
            StartFadeIn(0.0001f, 3.0f);
            g_bTitlePromptShown = 1;
            // Three whole turns bring every block back to its rest orientation; the last
            // frame's share of the spin is not lost to the frame rate.
            for (int i = 0; i < TITLE_BLOCKS; ++i) {
                ModelInstance* b = GetModelInstance(g_aiTitleBlocks[i]);
                // Z needs no reset, since StepBlock turns the blocks about X and Y only. The spin
                // is already zero here, so the step below keeps these angles.
                b->m_vRot.x = g_afTitleBlockRotX[i];
                b->m_vRot.y = g_afTitleBlockRotY[i];
            }
        }
    }
    if (g_fTitleElapsed > TITLE_LOGO_TIME) {
        OnTitleEvent(WM_KEYUP);
        // The meshes have just been freed and the stage has changed, so the blocks are not stepped
        // again.
        return;
    }
    for (int i = 0; i < TITLE_BLOCKS; ++i)
        StepBlock(i, dt);
}
