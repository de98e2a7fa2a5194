// One interface item: a textured quad (a picture from a file, or the texture of a loaded mesh
// slot) or a block of glyph quads laid out with a texture font. The application object owns
// 2000 of them, addressed by number (2000 meaning none), and two cursor sprites.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/texture_font.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/gfx/device.h"

class CMesh;

constexpr int MAX_SPRITES = 2000;
constexpr int SPRITE_NONE = 2000;
// Sprite flags given by LoadSpriteImage.
constexpr uint32_t SPRITE_FLAG_CENTRE = 0x1;
constexpr uint32_t SPRITE_FLAG_BORROW = 0x100;
// Characters a text sprite holds (and its terminator).
constexpr int SPRITE_TEXT_MAX = 299;

// A source rectangle: left, bottom, right, top.
struct SpriteRect {
    int32_t left, bottom, right, top;
};

extern const SpriteRect g_rcBackground;
// The texture last set on stage 0 by a sprite pass (a "none yet" mark at the start of each).
extern GfxTexture* g_pLastSpriteTexture;
GfxTexture* SpriteTextureNoneYet();

class CSprite {
public:
    CSprite();
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Loaded exactly while it holds a device: only loaded sprites are drawn and hit-tested.
    bool IsLoaded() const { return m_pDevice != nullptr; }

    int Load(GfxDevice* pDevice, const D3DCAPS8* pCaps, const char* pszFile, int bFromMemory, SpriteRect rect,
             int iTexWidth, int iTexHeight, int bClickable, int bVisible);
    int ReloadTexture(GfxDevice* pDevice, const char* pszFile);
    // The game's own TGA / JPEG loader into the sprite's own texture (0 success, 1 failure).
    int LoadPictureTexture(GfxDevice* pDevice, const char* pszFile);
    HRESULT Restore();
    void Invalidate();
    void Destroy();
    void Release();
    // After a device change: a sprite that the old device's destruction emptied loads its
    // picture again (or takes its font's new sheet) and gets its geometry back.
    void RecoverDevice(GfxDevice* pDevice, const D3DCAPS8* pCaps);

    HRESULT SetPos(float x, float y);
    HRESULT Render();
    void BeginBatch();
    void RenderBatched();
    void EndBatch();
    // The texture this sprite draws (text: the font's sheet; borrowed: the slot's texture 0;
    // else its own); null when there is none.
    GfxTexture* ChosenTexture() const;

    // Text sprites.
    HRESULT InitText(GfxDevice* pDevice, const D3DCAPS8* pCaps, CTextureFont* pFont, int bClickable, int bVisible);
    HRESULT SetText(float x, float y, uint32_t dwColour, const char* pszText);
    HRESULT SetShadowText(float x, float y, const char* pszText);
    HRESULT SetPlainText(float x, float y, const char* pszText);
    HRESULT SetTextClipped(float x, float y, uint32_t dwColour, const char* pszText, float fClipX);
    HRESULT Init3DText(GfxDevice* pDevice, const D3DCAPS8* pCaps, CTextureFont* pFont);
    HRESULT Set3DText(float x, float y, float z, float rx, float ry, float rz, float scale, const char* pszText);
    HRESULT Render3D();

    // Facilities of the picture quad the screens do not use.
    HRESULT SetPosScaled(float x, float y, float scale);
    HRESULT SetRect(float x1, float y1, float x2, float y2);
    HRESULT SetPosRotated(float x, float y, float unused1, float unused2, float angle);
    HRESULT MoveBy(float dx, float dy);
    HRESULT DrawAt(float x, float y);

    uint32_t m_dwFlags;
    char m_szFile[80];
    GfxDevice* m_pDevice;
    GfxTexture* m_pTexture;
    GfxVertexBuffer* m_pVB;
    CMesh* m_pMeshEntry;
    uint32_t m_nTriangles;
    const D3DCAPS8* m_pCaps;
    int32_t m_nTexWidth, m_nTexHeight;
    float m_fSrcWidth, m_fSrcHeight;
    float m_fU1, m_fV1, m_fU2, m_fV2;
    uint8_t m_bFromMemory;
    int32_t m_iMeshEntry;
    int32_t m_bOwnTexture;
    int32_t m_nLoadedTexWidth, m_nLoadedTexHeight, m_nMipLevels;
    int32_t m_Format;
    float m_fUScale, m_fVScale;
    int32_t m_bText;
    int32_t m_bShadowed;
    CTextureFont* m_pFont;
    GfxTexture* m_pFontTexture;
    uint32_t m_dwTextColour;
    float m_fX, m_fY;
    float m_fAnchorX, m_fAnchorY;
    char m_szText[300];
    uint8_t m_bClickable;
    RECT m_rcBounds;
    // How far right of its start a text's hit box may reach (infinite unless its screen limits it):
    // labels in columns closer than a glyph cell would otherwise cover their right neighbour's
    // first letters, and the lower number takes the mouse there.
    float m_fHitWidth;
    uint8_t m_bVisible;
    uint8_t m_b3DText;
    uint8_t m_b3DShown;
    float m_v3DPos[3];
    float m_v3DRot[3];
    float m_f3DScale;
    DWORD m_pSavedState;
    DWORD m_pDrawState;

    // The geometry as last built, kept on the CPU so a new device buffer gets it again.
    std::vector<ScreenVertex> m_aVertices;
    std::vector<TextVertex3D> m_a3DVertices;
    // The text and shadow colours of the last shadowed layout: a label keeps them when it is
    // laid out again at another place.
    uint32_t m_dwLabelTextColour;
    uint32_t m_dwLabelShadowColour;
    // Emptied by the destruction of the device (not by a release): recovered on the next one.
    uint8_t m_bLostWithDevice;

private:
    void ResetFields();
    int LoadOwnTexture(GfxDevice* pDevice, const char* pszFile);
    // Writes the picture quad with the given coordinates and size; m_nTriangles := 2.
    void BuildQuad(float x, float y, float w, float h, float u1, float v1, float u2, float v2);
    // The quad size and coordinates that SetPos uses.
    void QuadOf(float* w, float* h, float* u1, float* v1, float* u2, float* v2) const;
    void Upload();
    void SetBounds(float l, float t, float r, float b);
    // One pass of the text layout from (x, y); stops at the buffer's limit. Returns false when
    // the limit was reached.
    bool LayoutPass(float x, float y, uint32_t colour, const char* text, bool bounds, float clipX);
    void LimitHitBox();
    void StoreText(const char* pszText);
    bool BeginText(GfxDevice* pDevice, const D3DCAPS8* pCaps, CTextureFont* pFont, bool b3D);
};

// Identity with the translation in the fourth row.
D3DXMATRIX* MatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z);
D3DXMATRIX* MatrixTranslation(D3DXMATRIX* pOut, const D3DXVECTOR3& v);
