// The passes of the application object over the sprite table: the 2D batch, the 3D text pass,
// drawing every sprite alone, the background picture and the multiple hit test.
#include "engine/app.h"
#include "engine/core/utils.h"
#include "engine/screens.h"
#include "engine/sprite_device.h"

// The first eligible sprite opens the batch and the same sprite closes it after the loop; with no
// eligible sprite, neither call is made. Slot order is draw order.
void CGameApp::DrawSpriteBatch()
{
    CSprite* first = nullptr;
    for (CSprite* s : m_apSprites) {
        if (!s || !s->IsLoaded() || !s->m_bVisible || !s->m_pVB || s->m_b3DText)
            continue;
        if (!first) {
            first = s;
            s->BeginBatch();
        }
        if (s->m_nTriangles > 0)
            s->RenderBatched();
    }
    if (first)
        first->EndBatch();
}

// World-space text gets its own pass: blend mode 1 is set when the first eligible sprite turns up
// and mode 0 after the last.
void CGameApp::DrawSprites3D()
{
    bool any = false;
    for (CSprite* s : m_apSprites) {
        if (!s || !s->IsLoaded() || !s->m_pVB || !s->m_b3DText || !s->m_b3DShown)
            continue;
        if (!any) {
            any = true;
            g_pLastSpriteTexture = SpriteTextureNoneYet();
            if (g_pfnSetBlendMode)
                g_pfnSetBlendMode(1);
        }
        D3DXMATRIX world;
        MatrixTranslation(&world, s->m_v3DPos[0], s->m_v3DPos[1], s->m_v3DPos[2]);
        // Scale sits on the diagonal and translation in the fourth row, so the position is not
        // scaled: at scale 2 and x position 10, a vertex at x = 1 lands at 12.
        world._11 = world._22 = world._33 = s->m_f3DScale;
        if (s->m_v3DRot[0] != 0.0f || s->m_v3DRot[2] != 0.0f) {
            D3DXMATRIX rz, rx, ry, t1, t2;
            MatrixRotationZ(&rz, s->m_v3DRot[2]);
            MatrixRotationX(&rx, s->m_v3DRot[0]);
            MatrixRotationY(&ry, s->m_v3DRot[1]);
            // Row vectors apply the left factor first: turn about Z, then X, then Y, then scale
            // and move. The text therefore turns about its own origin, not the world's.
            D3DXMatrixMultiply(&t1, &rz, &rx);
            D3DXMatrixMultiply(&t2, &t1, &ry);
            D3DXMatrixMultiply(&t1, &t2, &world);
            world = t1;
        } else if (s->m_v3DRot[1] != 0.0f) {
            D3DXMATRIX ry, t1;
            MatrixRotationY(&ry, s->m_v3DRot[1]);
            D3DXMatrixMultiply(&t1, &ry, &world);
            world = t1;
        }
        SprSetWorldTransform(m_pDevice, &world._11);
        if (s->m_nTriangles > 0)
            s->Render3D();
    }
    if (any && g_pfnSetBlendMode)
        g_pfnSetBlendMode(0);
}

void CGameApp::RenderAllSprites()
{
    for (CSprite* s : m_apSprites)
        if (s && s->IsLoaded() && s->m_bVisible)
            s->Render();
}

// Slot 0 comes first in the table, so the passes draw the background before the other sprites. It
// is loaded unclickable and visible, at 800 by 600.
void CGameApp::ShowBackgroundFrom(const char* pszFile, int bFromMemory)
{
    CSprite* s = m_apSprites[0];
    if (!s)
        return;
    s->Load(m_pDevice, &m_Caps, pszFile, bFromMemory, g_rcBackground, 800, 600, 0, 1);
    s->SetPos(0.0f, 0.0f);
}

void CGameApp::ShowBackground(const char* pszFile) { ShowBackgroundFrom(pszFile, 0); }

// Writes slot numbers in ascending order and stops at iMax: with iMax 2 and hits in slots 5, 9 and
// 40, it stores 5 and 9 and returns 2. A null piOut only counts, under the same limit.
int CGameApp::HitTestSpritesMultiple(int* piOut, int iMax)
{
    int n = 0;
    for (int i = 0; i < MAX_SPRITES && n < iMax; ++i) {
        const CSprite* s = m_apSprites[i];
        if (!s || !s->IsLoaded() || !s->m_bClickable)
            continue;
        if (MouseInRectAt(g_iMouseX, g_iMouseY, s->m_rcBounds.left, s->m_rcBounds.top, s->m_rcBounds.right,
                          s->m_rcBounds.bottom)) {
            if (piOut)
                piOut[n] = i;
            ++n;
        }
    }
    return n;
}
