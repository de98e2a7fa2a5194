// Sprites: loading a picture (own texture or a mesh slot's), the picture quad, the text layout
// of text sprites, their device buffers and state blocks, and drawing alone or in the batch.
#include "engine/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app.h"
#include "engine/core/mesh.h"
#include "engine/core/utils.h"
#include "engine/sprite_device.h"
#include "platform/gfx/resources.h"
#include "platform/win/debug.h"

// A sprite keeps its vertices in system memory and treats the vertex buffer and state blocks as
// disposable copies, so a device reset costs only a Restore. Load or InitText binds the sprite to
// a device, a position or text setter builds the vertices, Upload sends them, and Render or a
// batch draws them. Invalidate drops the device copies, Destroy also drops the texture and the
// device pointer, and RecoverDevice brings back a sprite lost that way. Text layouts go through
// shared static scratch arrays, and batched and 3D drawing share g_pLastSpriteTexture to avoid
// binding a texture twice, so layout and drawing belong on one thread.
const SpriteRect g_rcBackground = {0, 600, 800, 0};

namespace {
// Distinct from null: the first sprite of a pass always sets its texture, even a null one.
GfxTexture* const kNoneYet = reinterpret_cast<GfxTexture*>(static_cast<uintptr_t>(1));
// Scratch for one layout (300 quads), copied into the sprite at its exact size.
ScreenVertex s_aLayout[TEXT_MAX_VERTICES];
// Counts vertices, not quads, in s_aLayout. Each 2D setter zeroes it together with m_nTriangles
// before laying out; the shadow and text passes of one sprite then append through it in turn.
int s_nLayout = 0;
TextVertex3D s_aLayout3D[TEXT_MAX_VERTICES];

// Rounds toward zero: 12.9 gives 12 and -0.5 gives 0.
inline int32_t Trunc(float v) { return static_cast<int32_t>(v); }
}  // namespace

// Valid only while nothing else binds stage 0. BeginBatch puts the marker back so that the first
// draw of a pass binds for certain.
GfxTexture* g_pLastSpriteTexture = kNoneYet;
GfxTexture* SpriteTextureNoneYet() { return kNoneYet; }

CSprite::CSprite() { ResetFields(); }

// Invalidate must come first: it deletes the state blocks through m_pDevice, which Destroy sets to
// null.
CSprite::~CSprite()
{
    Invalidate();
    Destroy();
}

// Overwrites the handles without releasing them, so it suits a new object and not one that holds
// device resources.
void CSprite::ResetFields()
{
    m_dwFlags = 0;
    memset(m_szFile, 0, sizeof m_szFile);
    m_pDevice = nullptr;
    m_pTexture = nullptr;
    m_pVB = nullptr;
    m_pMeshEntry = nullptr;
    m_nTriangles = 0;
    m_pCaps = nullptr;
    m_nTexWidth = m_nTexHeight = 0;
    m_fSrcWidth = m_fSrcHeight = 0.0f;
    m_fU1 = m_fV1 = m_fU2 = m_fV2 = 0.0f;
    m_bFromMemory = 0;
    m_iMeshEntry = 0;
    m_bOwnTexture = 0;
    m_nLoadedTexWidth = m_nLoadedTexHeight = m_nMipLevels = 0;
    m_Format = 0;
    m_fUScale = m_fVScale = 1.0f;
    m_bText = 0;
    m_bShadowed = 0;
    m_pFont = nullptr;
    m_pFontTexture = nullptr;
    m_dwTextColour = 0;
    m_fX = m_fY = 0.0f;
    m_fAnchorX = m_fAnchorY = 0.0f;
    memset(m_szText, 0, sizeof m_szText);
    m_bClickable = 0;
    m_rcBounds = {0, 0, 0, 0};
    // LimitHitBox acts only on a finite width, so infinity means the hit box is as wide as the
    // text.
    m_fHitWidth = INFINITY;
    m_bVisible = 0;
    m_b3DText = 0;
    m_b3DShown = 0;
    m_v3DPos[0] = m_v3DPos[1] = m_v3DPos[2] = 0.0f;
    m_v3DRot[0] = m_v3DRot[1] = m_v3DRot[2] = 0.0f;
    m_f3DScale = 1.0f;
    m_pSavedState = 0;
    m_pDrawState = 0;
    m_dwLabelTextColour = 0xFF000000;
    m_dwLabelShadowColour = 0xFF000000;
    m_bLostWithDevice = 0;
}

// Looks the texture up at each call, so a font or mesh slot that has changed its texture is
// followed without touching the sprite. The text test must stay first: BeginText also sets
// m_bFromMemory, though a text sprite has no mesh slot.
GfxTexture* CSprite::ChosenTexture() const
{
    if (m_bText)
        return m_pFont ? m_pFont->m_pTexture : m_pFontTexture;
    if (m_bFromMemory) {
        // Texture 0 of a slot that has no texture array reads as none.
        if (!m_pMeshEntry || !m_pMeshEntry->m_ppTextures || m_pMeshEntry->m_nTextureSlots <= 0)
            return nullptr;
        return static_cast<GfxTexture*>(m_pMeshEntry->m_ppTextures[0]);
    }
    return m_pTexture;
}

// ---- Device cycle ----

namespace {
// A text sprite's buffer holds what its text needs (in steps of 16 quads), up to 300 quads.
UINT TextBufferBytes(size_t vertices, UINT vertexSize)
{
    // Rounds up to whole steps so that small changes of text reuse the buffer: 120 vertices are 20
    // quads, which become 32. An empty text still gets 16 quads, and 290 quads would round to 304
    // but are held at 300.
    size_t quads = (vertices / 6 + 15) / 16 * 16;
    if (quads < 16)
        quads = 16;
    if (quads > static_cast<size_t>(TEXT_MAX_QUADS))
        quads = TEXT_MAX_QUADS;
    return static_cast<UINT>(quads * 6 * vertexSize);
}
}  // namespace

// Makes only what is missing, so it can be called again at any time; a sprite that is not loaded
// counts as success. The buffer lives in the default pool, which Direct3D requires to be released
// before a device reset, hence the pairing with Invalidate.
HRESULT CSprite::Restore()
{
    if (!IsLoaded())
        return S_OK;
    if (!m_pVB) {
        UINT bytes = m_b3DText ? TextBufferBytes(m_a3DVertices.size(), sizeof(TextVertex3D))
                     : m_bText ? TextBufferBytes(m_aVertices.size(), sizeof(ScreenVertex))
                               : 6 * sizeof(ScreenVertex);
        HRESULT hr = SprCreateVertexBuffer(m_pDevice, bytes, KUSAGE_WRITEONLY | KUSAGE_DYNAMIC, 0, KPOOL_DEFAULT, &m_pVB);
        if (FAILED(hr))
            return hr;
        // The geometry survives the device's reset: it is kept here and sent again.
        Upload();
    }
    // Both blocks are recorded alike. The saved one is then overwritten by a capture before
    // drawing and applied afterwards, which puts back the states that the draw block changed.
    if (!m_pSavedState)
        m_pSavedState = SprRecordSpriteState(m_pDevice, ChosenTexture());
    if (!m_pDrawState)
        m_pDrawState = SprRecordSpriteState(m_pDevice, ChosenTexture());
    return S_OK;
}

// Leaves the texture, the vertices and the device pointer in place, which is what Restore needs to
// rebuild the rest.
void CSprite::Invalidate()
{
    SprReleaseVertexBuffer(&m_pVB);
    SprDeleteStateBlock(m_pDevice, &m_pSavedState);
    SprDeleteStateBlock(m_pDevice, &m_pDrawState);
}

void CSprite::Destroy()
{
    // Set only when there was a device to lose. The file name, font, mesh slot and vertices stay,
    // since RecoverDevice works from them.
    if (m_pDevice)
        m_bLostWithDevice = 1;
    SprReleaseTexture(&m_pTexture);
    m_bOwnTexture = 0;
    m_pDevice = nullptr;
}

void CSprite::Release()
{
    Invalidate();
    Destroy();
    // Destroy has just raised this flag, so it must be cleared after that call; otherwise
    // RecoverDevice would revive a sprite that was given up on purpose.
    m_bLostWithDevice = 0;
    m_nTriangles = 0;
    m_aVertices.clear();
    m_aVertices.shrink_to_fit();
    m_a3DVertices.clear();
    m_a3DVertices.shrink_to_fit();
    m_pMeshEntry = nullptr;
    m_pFont = nullptr;
    m_pFontTexture = nullptr;
    m_bFromMemory = 0;
    m_bText = 0;
    m_bShadowed = 0;
    m_b3DText = 0;
    m_b3DShown = 0;
    m_szText[0] = 0;
}

// Acts only on a sprite that Destroy took off a device and that has not been loaded since. A
// picture is read again by its stored name, while text and mesh-slot sprites own no texture and
// just pick up their source's. Restore then resends the kept vertices, so no setter has to be
// called again.
void CSprite::RecoverDevice(GfxDevice* pDevice, const D3DCAPS8* pCaps)
{
    if (!m_bLostWithDevice || IsLoaded() || !pDevice)
        return;
    m_bLostWithDevice = 0;
    m_pDevice = pDevice;
    m_pCaps = pCaps;
    if (m_bText) {
        m_pFontTexture = m_pFont ? m_pFont->m_pTexture : nullptr;
    } else if (!m_bFromMemory && LoadOwnTexture(pDevice, m_szFile) != 0) {
        m_pDevice = nullptr;
        return;
    }
    Restore();
}

// Sends the whole kept geometry each time. Without a buffer it does nothing, and Restore calls it
// once one exists.
void CSprite::Upload()
{
    if (!m_pVB)
        return;
    const void* data = m_b3DText ? static_cast<const void*>(m_a3DVertices.data()) : m_aVertices.data();
    UINT bytes = m_b3DText ? static_cast<UINT>(m_a3DVertices.size() * sizeof(TextVertex3D))
                           : static_cast<UINT>(m_aVertices.size() * sizeof(ScreenVertex));
    // The buffer grows here but never shrinks: a text sprite starts with room for 16 glyphs, and a
    // 17th moves it to a buffer for 32.
    if (bytes > SprVertexBufferBytes(m_pVB)->size()) {
        // A longer text than the buffer was made for: a larger one.
        SprReleaseVertexBuffer(&m_pVB);
        UINT size = TextBufferBytes(m_b3DText ? m_a3DVertices.size() : m_aVertices.size(),
                                    m_b3DText ? sizeof(TextVertex3D) : sizeof(ScreenVertex));
        if (FAILED(SprCreateVertexBuffer(m_pDevice, size, KUSAGE_WRITEONLY | KUSAGE_DYNAMIC, 0, KPOOL_DEFAULT, &m_pVB)))
            return;
    }
    if (m_bText && !m_b3DText && m_pFont) {
        // Glyph quads go to the device cut to their ink; the sprite keeps its whole cells.
        static std::vector<ScreenVertex> s_aInked;
        // The vertex count stays the same, so the byte count worked out above still holds. The
        // scratch is static and shared by all sprites, and its content matters only until the fill
        // below.
        s_aInked.resize(m_aVertices.size());
        m_pFont->CopyInkedQuads(s_aInked.data(), m_aVertices.data(), m_aVertices.size());
        data = s_aInked.data();
    }
    SprFillVertexBuffer(m_pVB, data, bytes);
}

// ---- Pictures ----

int CSprite::LoadOwnTexture(GfxDevice* pDevice, const char* pszFile)
{
    // Answers 0 on success and 1 on failure. The plain D3DX load below is the second choice; it
    // sets neither m_bOwnTexture nor the texture scales, which QuadOf reads to choose its way of
    // sizing.
    if (LoadPictureTexture(pDevice, pszFile) == 0)
        return 0;
    SprReleaseTexture(&m_pTexture);
    char name[MAX_PATH_CHARS];
    char path[MAX_PATH_CHARS];
    CopyString(name, pszFile, sizeof name - 1);
    name[sizeof name - 1] = 0;
    FindMediaFile(path, name);
    if (FAILED(D3DXCreateTextureFromFileA(pDevice, path, &m_pTexture))) {
        m_pTexture = nullptr;
        return 1;
    }
    return 0;
}

// Answers 0 on success and 1 on failure. A sprite already loaded is released first, and the
// failures after m_pDevice is set put it back to null so that the sprite does not pass for loaded.
// No quad exists yet: a position setter has to follow before there is anything to draw.
int CSprite::Load(GfxDevice* pDevice, const D3DCAPS8* pCaps, const char* pszFile, int bFromMemory, SpriteRect rect,
                  int iTexWidth, int iTexHeight, int bClickable, int bVisible)
{
    if (IsLoaded())
        Release();
    if (!pDevice || !pszFile)
        return 1;
    // The name must fit the record whole: a cut name would load another file.
    if (strlen(pszFile) >= sizeof m_szFile) {
        DebugLogArg("Sprite file name too long", pszFile);
        return 1;
    }
    m_pDevice = pDevice;
    m_pCaps = pCaps;
    snprintf(m_szFile, sizeof m_szFile, "%s", pszFile);
    m_bClickable = bClickable ? 1 : 0;
    m_bVisible = bVisible ? 1 : 0;
    m_bText = 0;
    m_pFont = nullptr;
    m_b3DText = 0;
    m_nTexWidth = iTexWidth;
    m_nTexHeight = iTexHeight;
    // Only the width is tested, but both sizes drop to the card's limit: a 1024 by 512 request on
    // a card limited to 256 is recorded as 256 by 256.
    if (pCaps && pCaps->MaxTextureWidth && iTexWidth > static_cast<int>(pCaps->MaxTextureWidth)) {
        m_nTexWidth = m_nTexHeight = static_cast<int32_t>(pCaps->MaxTextureWidth);
        DebugLogArg("Sprite Texture too large for card", m_szFile);
    }
    m_bFromMemory = bFromMemory ? 1 : 0;
    if (m_bFromMemory) {
        int slot = FindMeshByName(m_szFile);
        if (slot >= MESH_NONE || !GetMesh(slot)) {
            m_pDevice = nullptr;
            DebugLogArg("Sprite Texture not found in Memory", m_szFile);
            return 1;
        }
        // The texture stays the mesh slot's property. The sprite keeps only the slot pointer, and
        // m_pTexture stays null, so Destroy releases nothing of the slot's.
        m_iMeshEntry = slot;
        m_pMeshEntry = GetMesh(slot);
    } else if (LoadOwnTexture(pDevice, m_szFile) != 0) {
        m_pDevice = nullptr;
        return 1;
    }
    // Coordinates in a texture of the requested (not the lowered) size.
    float W = iTexWidth > 0 ? static_cast<float>(iTexWidth) : 1.0f;
    float H = iTexHeight > 0 ? static_cast<float>(iTexHeight) : 1.0f;
    m_fSrcWidth = static_cast<float>(rect.right - rect.left);
    m_fSrcHeight = static_cast<float>(rect.bottom - rect.top);
    m_fU1 = static_cast<float>(rect.left) / W;
    m_fV1 = static_cast<float>(rect.top) / H;
    // For a rectangle from 0 to 800 in a texture 1024 wide this gives 0.78125, and QuadOf turns it
    // back into 0.78125 x 1024 = 800 pixels.
    m_fU2 = (static_cast<float>(rect.left) + m_fSrcWidth) / W;
    m_fV2 = (static_cast<float>(rect.top) + m_fSrcHeight) / H;
    m_nTriangles = 0;
    m_aVertices.clear();
    if (!m_pVB)
        Restore();
    return 0;
}

// Swaps the picture and keeps rectangle, coordinates and position. A mesh-slot or text sprite is
// refused, because its texture is not its own. The old texture goes before the new name is
// checked, so a failure leaves the sprite with none; a null name asks for just that and succeeds.
int CSprite::ReloadTexture(GfxDevice* pDevice, const char* pszFile)
{
    if (m_bFromMemory)
        return 1;
    SprReleaseTexture(&m_pTexture);
    m_bOwnTexture = 0;
    if (!pszFile)
        return 0;
    if (!pDevice || strlen(pszFile) >= sizeof m_szFile)
        return 1;
    return LoadOwnTexture(pDevice, pszFile) == 0 ? 0 : 1;
}

void CSprite::QuadOf(float* w, float* h, float* u1, float* v1, float* u2, float* v2) const
{
    *u1 = m_fU1;
    *v1 = m_fV1;
    *u2 = m_fU2;
    *v2 = m_fV2;
    // A texture with its own scale may differ in size from the one requested, so the coordinates
    // are scaled and the pixel size comes straight from the source rectangle: with a scale of 0.5,
    // U2 = 0.78125 becomes 0.390625 while the width stays 800. Without a scale the size follows
    // from the coordinates and the recorded texture size.
    bool scaled = false;
    float us = 1.0f, vs = 1.0f;
    if (m_bFromMemory) {
        if (m_pMeshEntry && m_pMeshEntry->m_bOwnTexture) {
            scaled = true;
            us = m_pMeshEntry->m_fUScale;
            vs = m_pMeshEntry->m_fVScale;
        }
    } else if (m_bOwnTexture) {
        scaled = true;
        us = m_fUScale;
        vs = m_fVScale;
    }
    if (scaled) {
        *u1 *= us;
        *u2 *= us;
        *v1 *= vs;
        *v2 *= vs;
        *w = m_fSrcWidth;
        *h = m_fSrcHeight;
    } else {
        *w = (m_fU2 - m_fU1) * static_cast<float>(m_nTexWidth);
        *h = (m_fV2 - m_fV1) * static_cast<float>(m_nTexHeight);
    }
}

void CSprite::BuildQuad(float x, float y, float w, float h, float u1, float v1, float u2, float v2)
{
    const uint32_t white = 0xFFFFFFFF;
    // Direct3D 8 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
    // with pixels: x = 10 and w = 32 give edges at 9.5 and 41.5.
    float L = x - 0.5f, T = y - 0.5f, R = x + w - 0.5f, B = y + h - 0.5f;
    m_aVertices.resize(6);
    // A triangle list with two corners repeated. Both triangles wind clockwise on screen, so
    // culling treats them alike.
    m_aVertices[0] = ScreenVertex(L, B, white, u1, v2);
    m_aVertices[1] = ScreenVertex(L, T, white, u1, v1);
    m_aVertices[2] = ScreenVertex(R, B, white, u2, v2);
    m_aVertices[3] = ScreenVertex(R, T, white, u2, v1);
    m_aVertices[4] = ScreenVertex(R, B, white, u2, v2);
    m_aVertices[5] = ScreenVertex(L, T, white, u1, v1);
    m_nTriangles = 2;
    Upload();
}

// Takes the unshifted position, so the half pixel of BuildQuad does not reach the hit box.
void CSprite::SetBounds(float l, float t, float r, float b)
{
    m_rcBounds.left = Trunc(l);
    m_rcBounds.top = Trunc(t);
    m_rcBounds.right = Trunc(r);
    m_rcBounds.bottom = Trunc(b);
}

HRESULT CSprite::SetPos(float x, float y)
{
    if (!IsLoaded() || !m_pVB)
        return E_FAIL;
    m_fX = x;
    m_fY = y;
    float w, h, u1, v1, u2, v2;
    QuadOf(&w, &h, &u1, &v1, &u2, &v2);
    BuildQuad(x, y, w, h, u1, v1, u2, v2);
    SetBounds(x, y, x + w, y + h);
    return S_OK;
}

HRESULT CSprite::SetPosScaled(float x, float y, float scale)
{
    if (!IsLoaded() || !m_pVB)
        return E_FAIL;
    float w = (m_fU2 - m_fU1) * static_cast<float>(m_nTexWidth) * scale;
    float h = (m_fV2 - m_fV1) * static_cast<float>(m_nTexHeight) * scale;
    // A centred sprite ignores the x passed in. With the anchor at 400 and a width of 300 it
    // starts at 250; with the anchor at 100 it would start at -50 and is held at 0.
    if (m_dwFlags & SPRITE_FLAG_CENTRE) {
        x = m_fAnchorX - w / 2.0f;
        if (x < 0.0f)
            x = 0.0f;
    }
    m_fX = x;
    m_fY = y;
    BuildQuad(x, y, w, h, m_fU1, m_fV1, m_fU2, m_fV2);
    SetBounds(x, y, x + w, y + h);
    return S_OK;
}

HRESULT CSprite::SetRect(float x1, float y1, float x2, float y2)
{
    if (!IsLoaded() || !m_pVB)
        return E_FAIL;
    m_fX = x1;
    m_fY = y1;
    BuildQuad(x1, y1, x2 - x1, y2 - y1, m_fU1, m_fV1, m_fU2, m_fV2);
    SetBounds(x1, y1, x2, y2);
    return S_OK;
}

// Here x and y are the centre, not the corner, and the two unnamed arguments are ignored. The
// angle is in radians, and a positive one turns clockwise on screen because y runs down. The
// bounds stay those of the unturned quad.
HRESULT CSprite::SetPosRotated(float x, float y, float, float, float angle)
{
    if (!IsLoaded() || !m_pVB)
        return E_FAIL;
    float w, h, u1, v1, u2, v2;
    QuadOf(&w, &h, &u1, &v1, &u2, &v2);
    m_fX = x - w / 2.0f;
    m_fY = y - h / 2.0f;
    BuildQuad(m_fX, m_fY, w, h, u1, v1, u2, v2);
    // Each corner turned about the centre (row vectors: x' = x cos - y sin, y' = x sin + y cos).
    float c = std::cos(angle), s = std::sin(angle);
    for (ScreenVertex& v : m_aVertices) {
        // The pivot carries the same half-pixel shift as the corners from BuildQuad; without it
        // the sprite would drift as it turns.
        float dx = v.x - (x - 0.5f), dy = v.y - (y - 0.5f);
        v.x = (x - 0.5f) + dx * c - dy * s;
        v.y = (y - 0.5f) + dx * s + dy * c;
    }
    // BuildQuad has already sent the unturned corners, so the turned ones must be sent again.
    Upload();
    SetBounds(m_fX, m_fY, m_fX + w, m_fY + h);
    return S_OK;
}

HRESULT CSprite::MoveBy(float dx, float dy)
{
    if (!IsLoaded())
        return E_FAIL;
    float x = m_fX + dx, y = m_fY + dy;
    // A picture only needs a new quad. Text has absolute positions in every glyph quad, so it is
    // laid out again, through the setter that matches its shadow flag.
    if (!m_bText)
        return SetPos(x, y);
    char text[300];
    memcpy(text, m_szText, sizeof text);
    if (m_bShadowed)
        return SetShadowText(x, y, text);
    return SetText(x, y, m_dwTextColour, text);
}

// ---- Drawing ----

HRESULT CSprite::Render()
{
    if (!IsLoaded() || !m_pVB)
        return E_FAIL;
    // Capture must come before the draw block is applied, or the states restored at the end would
    // be the sprite's own.
    SprCaptureStateBlock(m_pDevice, m_pSavedState);
    SprApplyStateBlock(m_pDevice, m_pDrawState);
    GfxTexture* tex = ChosenTexture();
    // Set again after the block, since the texture may have changed since the block was recorded.
    SprSetTexture(m_pDevice, 0, tex);
    if (tex)
        SprDrawTriangles(m_pDevice, KFVF_SCREENVERTEX, m_pVB, sizeof(ScreenVertex), m_nTriangles);
    SprApplyStateBlock(m_pDevice, m_pSavedState);
    if (GameAppExists()) {
        g_App.m_iObjectsDrawn += 1;
        g_App.m_iPolysDrawn += static_cast<int32_t>(m_nTriangles);
    }
    return S_OK;
}

// Positions and draws at once, then clears the visible flag. A failed SetPos returns early and
// leaves the flag alone.
HRESULT CSprite::DrawAt(float x, float y)
{
    HRESULT hr = SetPos(x, y);
    if (FAILED(hr))
        return hr;
    hr = Render();
    m_bVisible = 0;
    return hr;
}

// One sprite's blocks bracket the whole pass, so the sprites between need no capture of their own.
// EndBatch must be called on the same sprite, because the state to restore sits in its saved
// block.
void CSprite::BeginBatch()
{
    SprCaptureStateBlock(m_pDevice, m_pSavedState);
    SprApplyStateBlock(m_pDevice, m_pDrawState);
    g_pLastSpriteTexture = kNoneYet;
}

void CSprite::RenderBatched()
{
    GfxTexture* tex = ChosenTexture();
    // A sprite with no texture (a font without its sheet, an emptied mesh slot) is not drawn:
    // it would show whatever texture happened to be bound.
    if (!tex || m_nTriangles == 0)
        return;
    // Neighbours sharing a texture bind it once: ten labels in one font in a row cost one bind and
    // ten draws.
    if (tex != g_pLastSpriteTexture) {
        SprSetTexture(m_pDevice, 0, tex);
        g_pLastSpriteTexture = tex;
    }
    SprDrawTriangles(m_pDevice, KFVF_SCREENVERTEX, m_pVB, sizeof(ScreenVertex), m_nTriangles);
    if (GameAppExists()) {
        g_App.m_iObjectsDrawn += 1;
        g_App.m_iPolysDrawn += static_cast<int32_t>(m_nTriangles);
    }
}

void CSprite::EndBatch() { SprApplyStateBlock(m_pDevice, m_pSavedState); }

// ---- Text ----

// What a 2D and a 3D text sprite share when (re)made on a font.
bool CSprite::BeginText(GfxDevice* pDevice, const D3DCAPS8* pCaps, CTextureFont* pFont, bool b3D)
{
    if (IsLoaded())
        Release();
    if (!pDevice || !pFont)
        return false;
    m_pDevice = pDevice;
    m_pCaps = pCaps;
    snprintf(m_szFile, sizeof m_szFile, "%s", pFont->m_szFile);
    m_bText = 1;
    m_b3DText = b3D ? 1 : 0;
    m_bShadowed = 0;
    // Makes ReloadTexture refuse a text sprite, whose m_szFile holds the font's name.
    m_bFromMemory = 1;
    m_nTriangles = 0;
    // Borrowed, not owned: each later layout reads the font through this pointer, so the font must
    // outlive its use here.
    m_pFont = pFont;
    m_pFontTexture = pFont->m_pTexture;
    m_fHitWidth = INFINITY;
    return true;
}

HRESULT CSprite::InitText(GfxDevice* pDevice, const D3DCAPS8* pCaps, CTextureFont* pFont, int bClickable, int bVisible)
{
    if (!BeginText(pDevice, pCaps, pFont, false))
        return E_FAIL;
    m_bClickable = bClickable ? 1 : 0;
    m_bVisible = bVisible ? 1 : 0;
    // A sprite that lost its device skips the Release in BeginText and may still hold old
    // vertices, which Restore would otherwise upload.
    m_aVertices.clear();
    if (!m_pVB)
        return Restore();
    return S_OK;
}

void CSprite::StoreText(const char* pszText)
{
    // Setting a sprite's own text again needs no copy. A pointer further into the same buffer
    // still does, which is why the copy below is a memmove.
    if (pszText == m_szText)
        return;
    // Cut to what the sprite holds.
    size_t n = pszText ? strnlen(pszText, SPRITE_TEXT_MAX) : 0;
    memmove(m_szText, pszText ? pszText : "", n);
    m_szText[n] = 0;
}

// Appends one quad per glyph to the scratch and answers false once the quad limit is reached. A
// newline returns the pen to x one line down; other codes without a glyph are skipped and take no
// width.
bool CSprite::LayoutPass(float x, float y, uint32_t colour, const char* text, bool bounds, float clipX)
{
    const CTextureFont* f = m_pFont;
    const int type = f->m_iFontType;
    const float lineH = f->LineHeight();
    float penX = x, penY = y;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        int c = *p;
        if (c == 10) {
            penX = x;
            penY += lineH;
            continue;
        }
        if (!IsGlyphCode(c))
            continue;
        // A glyph whose pen position lies left of the clip is dropped whole but still advances the
        // pen, so the rest of the line keeps its place.
        if (penX < clipX) {
            penX += static_cast<float>(GetCharAdvance(type, c));
            continue;
        }
        if (m_nTriangles / 2 >= static_cast<uint32_t>(TEXT_MAX_QUADS))
            return false;
        f->WriteGlyph(s_aLayout + s_nLayout, c, penX, penY, colour);
        s_nLayout += 6;
        m_nTriangles += 2;
        // After 299 quads 3 x 598 is exactly 1794 and the pass goes on; the next quad makes it
        // 1800 and ends it.
        if (3 * m_nTriangles > 1794)
            return false;  // the 300th quad: drawn, but not in the bounds
        if (bounds) {
            // The table starts at the space, code 32. Coordinates from 0.25 to 0.3125 in a sheet
            // 256 wide make a cell 16 pixels wide.
            const float* t = f->m_afTexCoords[c - 32];
            float w = (t[2] - t[0]) * static_cast<float>(f->m_nTexWidth);
            float h = (t[3] - t[1]) * static_cast<float>(f->m_nTexHeight);
            int32_t l = Trunc(penX), tp = Trunc(penY), r = Trunc(penX + w), b = Trunc(penY + h);
            if (l < m_rcBounds.left)
                m_rcBounds.left = l;
            if (r > m_rcBounds.right)
                m_rcBounds.right = r;
            if (tp < m_rcBounds.top)
                m_rcBounds.top = tp;
            if (b > m_rcBounds.bottom)
                m_rcBounds.bottom = b;
        }
        penX += static_cast<float>(GetCharAdvance(type, c));
    }
    return true;
}

void CSprite::LimitHitBox()
{
    // Only narrows: with the text at x = 100 and a limit of 50, a right edge of 260 becomes 150.
    // Text without glyphs leaves right short of left and is not touched.
    if (std::isfinite(m_fHitWidth) && m_rcBounds.right > m_rcBounds.left)
        m_rcBounds.right = std::min<int32_t>(m_rcBounds.right, Trunc(m_fX + m_fHitWidth));
}

HRESULT CSprite::SetTextClipped(float x, float y, uint32_t dwColour, const char* pszText, float fClipX)
{
    if (!IsLoaded() || !m_bText || !m_pFont)
        return E_FAIL;
    m_fX = x;
    m_fY = y;
    m_dwTextColour = dwColour;
    StoreText(pszText);
    m_bShadowed = 0;
    m_rcBounds = {6000, 8000, 0, 0};
    m_nTriangles = 0;
    s_nLayout = 0;
    // The result can be ignored: a layout that ran full is still drawn as far as it got. It reads
    // m_szText, so what is shown matches what was stored and cut.
    LayoutPass(x, y, dwColour, m_szText, true, fClipX);
    LimitHitBox();
    m_aVertices.assign(s_aLayout, s_aLayout + s_nLayout);
    Upload();
    return S_OK;
}

HRESULT CSprite::SetText(float x, float y, uint32_t dwColour, const char* pszText)
{
    // No pen position lies left of minus infinity, so nothing is clipped.
    return SetTextClipped(x, y, dwColour, pszText, -INFINITY);
}

HRESULT CSprite::SetShadowText(float x, float y, const char* pszText)
{
    if (!IsLoaded() || !m_bText || !m_pFont)
        return E_FAIL;
    m_fX = x;
    m_fY = y;
    StoreText(pszText);
    m_bShadowed = 1;
    m_dwLabelTextColour = m_pFont->m_dwTextColour;
    m_dwLabelShadowColour = m_pFont->m_dwShadowColour;
    m_rcBounds = {6000, 8000, 0, 0};
    m_nTriangles = 0;
    s_nLayout = 0;
    // The shadow goes first so that the text draws over it, and it leaves the bounds alone so that
    // it does not widen the hit box. Both passes share the 300 quads: 200 glyphs use 200 for the
    // shadow and leave 100 for the text, and a shadow that fills the scratch skips the text pass.
    if (LayoutPass(x + m_pFont->m_fShadowDX, y + m_pFont->m_fShadowDY, m_pFont->m_dwShadowColour, m_szText, false,
                   -INFINITY))
        LayoutPass(x, y, m_pFont->m_dwTextColour, m_szText, true, -INFINITY);
    LimitHitBox();
    m_aVertices.assign(s_aLayout, s_aLayout + s_nLayout);
    Upload();
    return S_OK;
}

HRESULT CSprite::SetPlainText(float x, float y, const char* pszText)
{
    // Checked here because the font's colour is read before SetText makes its own checks.
    if (!m_pFont)
        return E_FAIL;
    return SetText(x, y, m_pFont->m_dwTextColour, pszText);
}

HRESULT CSprite::Init3DText(GfxDevice* pDevice, const D3DCAPS8* pCaps, CTextureFont* pFont)
{
    if (!BeginText(pDevice, pCaps, pFont, true))
        return E_FAIL;
    m_b3DShown = 0;
    m_bClickable = 0;
    m_bVisible = 0;
    return m_pVB ? S_OK : Restore();
}

HRESULT CSprite::Set3DText(float x, float y, float z, float rx, float ry, float rz, float scale, const char* pszText)
{
    if (!IsLoaded() || !m_b3DText || !m_pFont)
        return E_FAIL;
    m_v3DPos[0] = x;
    m_v3DPos[1] = y;
    m_v3DPos[2] = z;
    m_v3DRot[0] = rx;
    m_v3DRot[1] = ry;
    m_v3DRot[2] = rz;
    m_f3DScale = scale;
    m_dwTextColour = m_pFont->m_dwTextColour;
    StoreText(pszText);
    const CTextureFont* f = m_pFont;
    float penX = 0.0f, penY = 0.0f;
    // This layout counts in its own variable and scratch array and leaves s_nLayout alone.
    int n = 0;
    m_nTriangles = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(m_szText); *p; ++p) {
        int c = *p;
        if (c == 10) {
            penX = 0.0f;
            penY += f->LineHeight();
            continue;
        }
        if (!IsGlyphCode(c))
            continue;
        if (n >= TEXT_MAX_VERTICES)
            break;
        const float* t = f->m_afTexCoords[c - 32];
        float w = f->CellWidth(c), h = f->CellHeight(c);
        TextVertex3D* v = s_aLayout3D + n;
        // Here y grows upward, so the lower edge of the cell in the sheet, t[3], goes at penY and
        // the upper edge, t[1], at penY + h.
        v[0] = TextVertex3D(penX, penY, z, 0, 0, -1, t[0], t[3]);
        v[1] = TextVertex3D(penX, penY + h, z, 0, 0, -1, t[0], t[1]);
        v[2] = TextVertex3D(penX + w, penY, z, 0, 0, -1, t[2], t[3]);
        v[3] = TextVertex3D(penX + w, penY + h, z, 0, 0, -1, t[2], t[1]);
        v[4] = TextVertex3D(penX + w, penY, z, 0, 0, -1, t[2], t[3]);
        v[5] = TextVertex3D(penX, penY + h, z, 0, 0, -1, t[0], t[1]);
        n += 6;
        m_nTriangles += 2;
        if (3 * m_nTriangles > 1794)
            break;
        penX += static_cast<float>(GetCharAdvance(f->m_iFontType, c));
    }
    m_a3DVertices.assign(s_aLayout3D, s_aLayout3D + n);
    Upload();
    return S_OK;
}

// Sets no matrix and no render state, so the caller must have prepared both. It trusts
// g_pLastSpriteTexture as RenderBatched does, so the marker must be reset if something else has
// bound a texture. An empty text or a missing sheet counts as success.
HRESULT CSprite::Render3D()
{
    if (!IsLoaded() || !m_pVB)
        return E_FAIL;
    GfxTexture* tex = ChosenTexture();
    if (!tex || m_nTriangles == 0)
        return S_OK;
    if (tex != g_pLastSpriteTexture) {
        SprSetTexture(m_pDevice, 0, tex);
        g_pLastSpriteTexture = tex;
    }
    SprDrawTriangles(m_pDevice, KFVF_TEXTVERTEX3D, m_pVB, sizeof(TextVertex3D), m_nTriangles);
    if (GameAppExists()) {
        g_App.m_iObjectsDrawn += 1;
        g_App.m_iPolysDrawn += static_cast<int32_t>(m_nTriangles);
    }
    return S_OK;
}

// Direct3D multiplies row vectors from the left, so the offset goes in the fourth row. Returning
// pOut lets the call stand inside another expression.
D3DXMATRIX* MatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z)
{
    D3DXMatrixIdentity(pOut);
    pOut->_41 = x;
    pOut->_42 = y;
    pOut->_43 = z;
    return pOut;
}

D3DXMATRIX* MatrixTranslation(D3DXMATRIX* pOut, const D3DXVECTOR3& v) { return MatrixTranslation(pOut, v.x, v.y, v.z); }
