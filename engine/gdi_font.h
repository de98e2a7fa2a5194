// Text in a system font: the characters of a named face rendered into a texture when the device
// resources are made (instead of a prepared glyph sheet), drawn at pixel positions on the
// screen, in viewport-relative units, or as flat text in world space. The game's own texts use
// the glyph-sheet fonts; this is the engine's font for everything else.
#pragma once
#include <cstdint>

#include "engine/texture_font.h"
#include "platform/gfx/device.h"
#include "platform/win/gdi/gdi_text.h"

// Flags of the drawing operations.
constexpr DWORD GDIFONT_FILTERED = 4;      // linear filtering on stage 0
constexpr DWORD GDIFONT_CENTERED = 1;      // Render3DText: the block centred on the origin
constexpr DWORD GDIFONT_TWOSIDED = 2;      // Render3DText: both faces show
// Style flags of the constructor.
constexpr DWORD GDIFONT_BOLD = 1;
constexpr DWORD GDIFONT_ITALIC = 2;
// Whole 32-byte glyph quads the screen-text buffer holds (1800 vertices of 28 bytes).
constexpr int GDIFONT_MAX_3D_GLYPHS = TEXT_MAX_VERTICES * 28 / (6 * 32);

class CGdiFont {
public:
    CGdiFont(const char* pszFontName, int32_t iHeight, DWORD dwFlags = 0);
    ~CGdiFont();
    CGdiFont(const CGdiFont&) = delete;
    CGdiFont& operator=(const CGdiFont&) = delete;

    // The texture of codes 32-126: E_FAIL when the font cannot be made, the device's error
    // when the texture cannot, else 0.
    HRESULT Create(GfxDevice* pDevice);
    HRESULT Restore();
    HRESULT Invalidate();
    HRESULT Destroy();

    HRESULT GetTextExtent(const char* pszText, SIZE* pSize) const;
    HRESULT DrawText(float x, float y, uint32_t dwColour, const char* pszText, DWORD dwFlags = 0);
    // x, y from -1 to 1 across the viewport (y 1 at its top), sizes in viewport heights.
    HRESULT DrawTextScaled(float x, float y, float z, float fXScale, float fYScale, uint32_t dwColour,
                           const char* pszText, DWORD dwFlags = 0);
    HRESULT Render3DText(const char* pszText, DWORD dwFlags = 0);

    // The texture size a height in points asks for.
    static int32_t TextureSizeFor(int32_t iHeight);

    char m_szFontName[80];
    int32_t m_iFontHeight;
    DWORD m_dwFontFlags;
    GfxDevice* m_pDevice = nullptr;
    GfxTexture* m_pTexture = nullptr;
    GfxVertexBuffer* m_pVB = nullptr;
    int32_t m_iTexWidth = 0, m_iTexHeight = 0;
    float m_fTextScale = 1.0f;
    float m_afTexCoords[224][4];
    DWORD m_dwSavedStateBlock = 0;
    DWORD m_dwDrawTextStateBlock = 0;

private:
    float CellW(int c) const { return (m_afTexCoords[c - 32][2] - m_afTexCoords[c - 32][0]) * m_iTexWidth; }
    float CellH(int c) const { return (m_afTexCoords[c - 32][3] - m_afTexCoords[c - 32][1]) * m_iTexHeight; }
    void BeginDraw(DWORD dwFlags);
    void FlushScreenGlyphs(const ScreenVertex* verts, UINT* pGlyphs);
};
