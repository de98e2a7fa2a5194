// One of the three glyph-sheet fonts. This holds the font's life cycle around the device; the
// glyph sheets, advances and text drawing come with the interface code.
#pragma once
#include <cstdint>

#include "platform/gfx/device.h"

constexpr int MAX_FONTS = 3;

class CTextureFont {
public:
    CTextureFont();
    ~CTextureFont();
    CTextureFont(const CTextureFont&) = delete;
    CTextureFont& operator=(const CTextureFont&) = delete;

    // Remembers the glyph sheet and type; the sheet is loaded on the device.
    HRESULT Create(GfxDevice* device, const char* file, int type);
    HRESULT Restore();
    HRESULT Invalidate();
    HRESULT Delete();
    // The statistics line and other direct text (drawn once the glyph code exists).
    HRESULT DrawShadowed(float x, float y, const char* text);

    GfxDevice* m_pDevice = nullptr;
    GfxTexture* m_pTexture = nullptr;
    char m_szFile[80] = {};
    int32_t m_iType = 0;
    uint32_t m_dwTextColour = 0;
    uint32_t m_dwShadowColour = 0;
};
