// The game's frame and its device resources: the order of the passes, the viewport, and the
// create / restore / release / destroy cycle of everything that lives on the device.
#include <cmath>

#include "engine/app.h"
#include "engine/core/camera.h"
#include "engine/fade.h"
#include "engine/interface_items.h"
#include "engine/picture_texture.h"
#include "engine/scene3d.h"
#include "engine/sprite_device.h"
#include "engine/screens.h"

D3DCOLOR g_dwClearColour = 0;
D3DVIEWPORT8 g_Viewport = {0, 0, 800, 600, 0.0f, 1.0f};
void (*g_pfnRenderScene3D)() = nullptr;
void (*g_pfnDrawSpriteBatch)() = nullptr;
void (*g_pfnDrawFade)() = nullptr;

namespace {

// A visible sprite laid out again where it stands (labels re-flow, pictures re-place).
void RefreshSpriteAtItsPosition(int iSprite)
{
    CSprite* s = GameAppExists() ? g_App.m_apSprites[iSprite] : nullptr;
    if (s)
        MoveSprite(iSprite, s->m_fX, s->m_fY);
}

// The 2-D side's hooks into the scene code: the picture loader of the mesh slots and the
// sprite refresh.
void InstallFrameHooks()
{
    InstallPictureHooks();
    g_pfnRefreshSprite = RefreshSpriteAtItsPosition;
}

const bool s_bFrameHooksInstalled = (InstallFrameHooks(), true);

}  // namespace

HRESULT CGameApp::SetGameViewport(int mode)
{
    UINT w = m_BackBufferDesc.Width ? m_BackBufferDesc.Width : 800;
    UINT h = m_BackBufferDesc.Height ? m_BackBufferDesc.Height : 600;
    g_Viewport.X = 0;
    g_Viewport.Y = 0;
    g_Viewport.Height = 600;
    g_Viewport.MinZ = 0.0f;
    g_Viewport.MaxZ = 1.0f;
    if (mode == 1) {
        g_Viewport.Width = 608;
        g_fAspect = static_cast<float>(static_cast<int>(w) - 192) / static_cast<float>(h);
    } else {
        g_Viewport.Width = w;
        g_fAspect = static_cast<float>(w) / static_cast<float>(h);
    }
    return m_pDevice ? m_pDevice->SetViewport(&g_Viewport) : S_OK;
}

HRESULT CGameApp::RenderFrame()
{
    m_iObjectsDrawn = 0;
    m_iPolysDrawn = 0;
    if (!g_bScreenReady || !m_pDevice)
        return S_OK;
    if (g_bSpritesNeedRefresh) {
        RefreshVisibleSprites();
        g_bSpritesNeedRefresh = 0;
    }
    SetGameViewport(0);
    DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (m_bStencil ? D3DCLEAR_STENCIL : 0);
    m_pDevice->Clear(0, nullptr, flags, g_dwClearColour, 1.0f, 0);
    BuildCameraProjection(&m_matProj);
    BuildCameraView(&m_matView);
    if (FAILED(m_pDevice->BeginScene()))
        return S_OK;
    if (g_bScene3D && g_pfnRenderScene3D)
        g_pfnRenderScene3D();
    CallDrawHandler();
    DrawSpriteBatch();
    if (g_pfnDrawSpriteBatch)
        g_pfnDrawSpriteBatch();
    if (g_fFadeTime > 0.0f)
        DrawFade();
    if (g_pfnDrawFade)
        g_pfnDrawFade();
    if (g_bDebugMode && m_apFonts[2]) {
        m_apFonts[2]->m_dwTextColour = 0xFFFFFF00;
        m_apFonts[2]->m_dwShadowColour = 0xFF000000;
        m_apFonts[2]->DrawShadowed(4.0f, 2.0f, m_szFrameStats);
    }
    if (!m_bWindowed) {
        UpdateCursor();
        CSprite* c = m_apCursorSprites[m_iCursor & 1];
        if (c && c->m_bVisible)
            c->Render();
    }
    m_pDevice->EndScene();
    return S_OK;
}

HRESULT CGameApp::CreateDeviceResources()
{
    InstallFrameHooks();
    static const char* const kSheets[MAX_FONTS] = {"interface\\Font1E.tga", "interface\\Font1F.tga",
                                                   "interface\\Font1G.tga"};
    // Without a glyph sheet no text of its font would ever show: the game cannot go on.
    for (int i = 0; i < MAX_FONTS; ++i)
        if (m_apFonts[i] && FAILED(m_apFonts[i]->Create(m_pDevice, &m_Caps, kSheets[i], i)) && g_bGameDataRequired)
            return NoteMissingMedia(kSheets[i]);
    // After a device change the pictures, labels and cursors come back as they were.
    for (CSprite* s : m_apSprites)
        if (s)
            s->RecoverDevice(m_pDevice, &m_Caps);
    for (CSprite* s : m_apCursorSprites)
        if (s)
            s->RecoverDevice(m_pDevice, &m_Caps);
    return S_OK;
}

HRESULT CGameApp::RestoreDeviceResources()
{
    for (CTextureFont* f : m_apFonts)
        if (f)
            f->Restore();
    for (CSprite* s : m_apSprites)
        if (s)
            s->Restore();
    for (CSprite* s : m_apCursorSprites)
        if (s)
            s->Restore();
    // The device copies of the mesh slots live in the default pool.
    for (CMesh* m : g_apMeshes)
        if (m)
            m->RestoreDeviceMesh(m_pDevice);
    // Shaders (deleted first), lights and the blend-mode cache of the scene.
    // Every vertex program is needed (the players are drawn with one): a missing one ends the game.
    const char* pszShader = nullptr;
    if (!RestoreScene3D(&pszShader) && g_bGameDataRequired)
        return NoteMissingMedia(pszShader);
    CreateFadeQuad();
    BuildCameraView(&m_matView);
    BuildCameraProjection(&m_matProj);
    SprSetRenderState(m_pDevice, KRS_SPECULARENABLE, 0);
    SprSetRenderState(m_pDevice, KRS_ZENABLE, 1);
    SprSetRenderState(m_pDevice, KRS_DITHERENABLE, 1);
    SprSetTextureStageState(m_pDevice, 0, KTSS_ADDRESSU, KTADDRESS_WRAP);
    SprSetTextureStageState(m_pDevice, 0, KTSS_ADDRESSV, KTADDRESS_WRAP);
    SprSetTextureStageState(m_pDevice, 0, KTSS_MAGFILTER, KTEXF_LINEAR);
    SprSetTextureStageState(m_pDevice, 0, KTSS_MINFILTER, KTEXF_LINEAR);
    SprSetTextureStageState(m_pDevice, 0, KTSS_MIPFILTER, KTEXF_LINEAR);
    return S_OK;
}

HRESULT CGameApp::ReleaseDeviceResources()
{
    // The shaders and the device copies of the mesh slots.
    ReleaseScene3D();
    ReleaseFadeQuad();
    for (CSprite* s : m_apSprites)
        if (s)
            s->Invalidate();
    for (CSprite* s : m_apCursorSprites)
        if (s)
            s->Invalidate();
    for (CTextureFont* f : m_apFonts)
        if (f)
            f->Invalidate();
    return S_OK;
}

HRESULT CGameApp::DestroyDeviceResources()
{
    for (CTextureFont* f : m_apFonts)
        if (f)
            f->Destroy();
    for (CSprite* s : m_apSprites)
        if (s)
            s->Destroy();
    for (CSprite* s : m_apCursorSprites)
        if (s)
            s->Destroy();
    for (CMesh* m : g_apMeshes)
        if (m)
            m->Destroy();
    FreeShadowScratch();
    return S_OK;
}

bool WorldToScreen(float x, float y, float z, int* px, int* py)
{
    D3DXMATRIX view, proj;
    BuildCameraView(&view);
    BuildCameraProjection(&proj);
    const D3DXVECTOR3 world(x, y, z);
    D3DXVECTOR3 eye;
    D3DXVec3TransformCoord(&eye, &world, &view);
    if (!(eye.z > CAMERA_NEAR_PLANE))
        return false;
    // Perspective divide by the view depth (the projection's w), then the 800 x 600 layout.
    const float width = g_Viewport.Width ? (float)g_Viewport.Width : 800.0f;
    const float nx = eye.x / eye.z * proj._11;
    const float ny = eye.y / eye.z * proj._22;
    const float sx = (nx + 1.0f) * 0.5f * width;
    const float sy = (1.0f - ny) * 0.5f * 600.0f;
    if (sx < 0.0f || sx >= width || sy < 0.0f || sy >= 600.0f)
        return false;
    *px = (int)std::lround(sx);
    *py = (int)std::lround(sy);
    return true;
}
