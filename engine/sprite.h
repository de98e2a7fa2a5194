// One interface item: a textured quad or a block of glyph quads. The application object owns
// 2000 of them (addressed by number, 2000 meaning none) and two cursor sprites. This holds the
// record and its life cycle; loading, layout and drawing come with the interface code.
#pragma once
#include <cstdint>

#include "platform/gfx/device.h"

class CMesh;
class CTextureFont;

constexpr int MAX_SPRITES = 2000;
constexpr int SPRITE_NONE = 2000;

struct SpriteRect {
    int32_t left, bottom, right, top;
};

class CSprite {
public:
    CSprite();
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Loaded exactly while it holds a device: only loaded sprites are drawn and hit-tested.
    bool IsLoaded() const { return m_pDevice != nullptr; }

    // Empties the sprite: device objects released, no longer loaded; the flags stay as they are
    // (the screen switch clears visibility itself).
    void Release();
    // Before a reset or device change: drops the device copies (vertex buffer, state blocks).
    void Invalidate();
    // After a reset: rebuilds what Invalidate dropped.
    void Restore();
    // On a device change and at shut-down: the textures too.
    void Destroy();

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
    uint8_t m_bVisible;
    uint8_t m_b3DText;
    uint8_t m_b3DShown;
    float m_v3DPos[3];
    float m_v3DRot[3];
    float m_f3DScale;
    uint32_t m_pSavedState;
    uint32_t m_pDrawState;
};
