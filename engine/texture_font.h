// One of the three glyph-sheet fonts: the sheet, the texture coordinates of every character's
// cell, the advance tables, and direct drawing of a string (the statistics line).
#pragma once
#include <cstdint>

#include "platform/gfx/device.h"

constexpr int MAX_FONTS = 3;
// A vertex buffer of glyph quads holds 300 quads of 6 vertices.
constexpr int TEXT_MAX_QUADS = 300;
constexpr int TEXT_MAX_VERTICES = TEXT_MAX_QUADS * 6;

// The vertex of every sprite and glyph (format 0x144, 28 bytes).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;

    ScreenVertex() = default;
    constexpr ScreenVertex(const float pos[4], uint32_t c, float fu, float fv)
        : x(pos[0]), y(pos[1]), z(pos[2]), rhw(pos[3]), colour(c), u(fu), v(fv) {}
    constexpr ScreenVertex(float px, float py, uint32_t c, float fu, float fv)
        : x(px), y(py), z(0.9f), rhw(1.0f), colour(c), u(fu), v(fv) {}
};
static_assert(sizeof(ScreenVertex) == 28, "ScreenVertex is handed to the device as 28 bytes");

// The vertex of 3D text (format 0x112, 32 bytes; the same layout as MeshVertex).
struct TextVertex3D {
    float x, y, z;
    float nx, ny, nz;
    float u, v;

    TextVertex3D() = default;
    constexpr TextVertex3D(float px, float py, float pz, float fnx, float fny, float fnz, float fu, float fv)
        : x(px), y(py), z(pz), nx(fnx), ny(fny), nz(fnz), u(fu), v(fv) {}
};
static_assert(sizeof(TextVertex3D) == 32, "TextVertex3D is handed to the device as 32 bytes");

// GetCharAdvance (font type, code): types other than 1 and 2 use type 0's table.
#include "engine/char_advance.h"

// Codes 32-255 are drawn from their cells (255 is я in the Russian texts); control codes are not.
inline bool IsGlyphCode(int code) { return code >= 32 && code <= 255; }
// A sheet texel's alpha is not zero (formats without alpha: always).
bool TexelInked(const uint8_t* texel, int32_t format);
// Tests: sheets drawn as loaded (no widening, whole cells), the baseline the faster path must match.
extern bool g_bGlyphSheetsAsLoadedForTests;

class CTextureFont {
public:
    CTextureFont();
    ~CTextureFont();
    CTextureFont(const CTextureFont&) = delete;
    CTextureFont& operator=(const CTextureFont&) = delete;

    // Loads the sheet and fills the cells; the loader's error when the sheet cannot be loaded.
    HRESULT Create(GfxDevice* pDevice, const D3DCAPS8* pCaps, const char* pszFile, int iType);
    HRESULT Restore();
    HRESULT Invalidate();
    HRESULT Destroy();
    // Shell name kept for its callers.
    HRESULT Delete() { return Destroy(); }

    HRESULT DrawText(float x, float y, uint32_t dwColour, const char* pszText, uint32_t dwFlags);
    HRESULT DrawShadowed(float x, float y, const char* pszText);
    HRESULT DrawPlain(float x, float y, const char* pszText);

    // Cell width and height in pixels as laid out (the lowered sheet size included).
    float CellWidth(int code) const;
    float CellHeight(int code) const;
    float LineHeight() const;
    // Writes the quad of a code at the pen (the picture quad, -0.5 offset) into six vertices.
    void WriteGlyph(ScreenVertex* out, int code, float penX, float penY, uint32_t colour) const;
    // Copies n vertices of glyph quads (as WriteGlyph writes them) with each quad cut down to the
    // inked part of its cell: the pixels drawn are the same (every texel outside has alpha 0),
    // the rasterizer shades far fewer. Quads that are not this font's glyphs stay whole.
    void CopyInkedQuads(ScreenVertex* out, const ScreenVertex* in, size_t n) const;

    char m_szFile[80];
    GfxDevice* m_pDevice;
    GfxTexture* m_pTexture;
    GfxVertexBuffer* m_pVB;
    const D3DCAPS8* m_pCaps;
    int32_t m_nTexWidth, m_nTexHeight;
    float m_afTexCoords[224][4];  // codes 32-255
    int32_t m_iFontType;
    DWORD m_pSavedState, m_pDrawState;
    uint32_t m_dwTextColour;
    uint32_t m_dwShadowColour;
    float m_fShadowDX, m_fShadowDY;
    uint32_t m_dwDrawFlags;
    // The inked rectangle of each cell in texels from the cell's corner (left, top, right,
    // bottom; right <= left when blank), measured on the loaded sheet; m_bInkKnown is false when
    // the sheet could not be read or is not drawn one texel a pixel.
    int16_t m_aInk[224][4];
    bool m_bInkKnown;

private:
    void MeasureInk();
    void WidenSheet(const D3DCAPS8* pCaps, int cellW);
};
