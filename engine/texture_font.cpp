/*
 * Draws text from a glyph sheet, a texture holding a grid of equal cells, 20 to a row, where a
 * character's code gives its place. Create works out the cell coordinates, loads the sheet and
 * measures the visible part of each cell; Restore then supplies the vertex buffer and state
 * blocks. DrawText lays out one quad per character, trims the quads to their ink and sends them in
 * batches. Cell coordinates and texture size must change together, because layout, measuring and
 * trimming all multiply the two to get back to texels.
 */
#include "engine/texture_font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/utils.h"
#include "engine/sprite_device.h"

// Read in Create alone, so a change affects only sheets loaded after it.
bool g_bGlyphSheetsAsLoadedForTests = false;

CTextureFont::CTextureFont()
    : m_szFile{}, m_pDevice(nullptr), m_pTexture(nullptr), m_pVB(nullptr), m_pCaps(nullptr), m_nTexWidth(0),
      m_nTexHeight(0), m_afTexCoords{}, m_iFontType(0), m_pSavedState(0), m_pDrawState(0),
      m_dwTextColour(0xFFFFFF00), m_dwShadowColour(0xFF191900), m_fShadowDX(2.0f), m_fShadowDY(2.0f),
      m_dwDrawFlags(0), m_aInk{}, m_bInkKnown(false)
{
}

CTextureFont::~CTextureFont()
{
    // Invalidate passes m_pDevice along and Destroy sets it to null, so this order matters.
    Invalidate();
    Destroy();
}

HRESULT CTextureFont::Create(GfxDevice* pDevice, const D3DCAPS8* pCaps, const char* pszFile, int iType)
{
    m_pDevice = pDevice;
    m_pCaps = pCaps;
    snprintf(m_szFile, sizeof m_szFile, "%s", pszFile ? pszFile : "");
    // Any type but 1 and 2 falls back to 0, the same rule the advance tables follow, so cell size
    // and advances stay matched.
    m_iFontType = (iType == 1 || iType == 2) ? iType : 0;
    // The large font's sheet is 512 high, so that its 24-high rows reach code 255 (я).
    const int assumedW = m_iFontType == 0 ? 1024 : 512;
    const int assumedH = m_iFontType == 0 ? 512 : 256;
    const int cellW = m_iFontType == 0 ? 32 : 24;
    const int cellH = m_iFontType == 0 ? 24 : 16;
    m_nTexWidth = assumedW;
    m_nTexHeight = assumedH;
    // Only the texture size is lowered; the coordinates below stay fractions of the assumed size.
    // With a limit of 512 a large cell lays out 32 / 1024 * 512 = 16 pixels wide.
    if (pCaps && pCaps->MaxTextureWidth && static_cast<DWORD>(assumedW) > pCaps->MaxTextureWidth) {
        m_nTexWidth = m_nTexHeight = static_cast<int32_t>(pCaps->MaxTextureWidth);
        DebugLog("Font Texture too large for card");
    }
    // The code alone fixes the cell. In the large font code 65 is column 5, row 3, so its corner
    // is texel (160, 72), stored as 160/1024 and 72/512.
    for (int c = 32; c <= 255; ++c) {
        int col = c % 20, row = c / 20;
        float* t = m_afTexCoords[c - 32];
        t[0] = static_cast<float>(col * cellW) / assumedW;
        t[1] = static_cast<float>(row * cellH) / assumedH;
        t[2] = static_cast<float>(col * cellW + cellW) / assumedW;
        t[3] = static_cast<float>(row * cellH + cellH) / assumedH;
    }
    SprReleaseTexture(&m_pTexture);
    char path[260];
    FindMediaFile(path, m_szFile);
    // Cleared before loading, so ink measured on an earlier sheet is not applied if this load
    // fails.
    m_bInkKnown = false;
    HRESULT hr = D3DXCreateTextureFromFileA(pDevice, path, &m_pTexture);
    if (FAILED(hr)) {
        m_pTexture = nullptr;
        return hr;
    }
    if (g_bGlyphSheetsAsLoadedForTests)
        return S_OK;
    WidenSheet(pCaps, cellW);
    MeasureInk();
    return S_OK;
}

// A 512x256 sheet goes into a 1024x512 texture of the big font's size, its cells in the top left
// quarter (coordinates halved, which is exact): the device then keeps all three sheets in one
// array texture, and a label in another font binds nothing. The cells and pixels stay as they were.
void CTextureFont::WidenSheet(const D3DCAPS8* pCaps, int cellW)
{
    const int wide = 1024, high = 512;
    if (m_nTexWidth != 512 || m_nTexHeight != 256 || (pCaps && pCaps->MaxTextureWidth && pCaps->MaxTextureWidth < static_cast<DWORD>(wide)))
        return;
    UINT w = 0, h = 0;
    int32_t format = 0;
    // The copy below moves one level of 512 rows' width at 4 bytes a texel, so a sheet of any
    // other size, format or level count is left as it is.
    if (FAILED(SprGetTextureDesc(m_pTexture, &w, &h, &format)) || w != 512 || h != 256 || format != D3DFMT_A8R8G8B8 ||
        m_pTexture->GetLevelCount() != 1)
        return;
    // The old sheet is released only once the new one is filled. Every early return leaves
    // texture, size and coordinates as they were, and the font still draws.
    GfxTexture* widened = nullptr;
    if (FAILED(SprCreateTexture(m_pDevice, wide, high, D3DFMT_A8R8G8B8, &widened)))
        return;
    uint8_t *src = nullptr, *dst = nullptr;
    int srcPitch = 0, dstPitch = 0;
    if (FAILED(SprLockTexture(m_pTexture, &src, &srcPitch))) {
        SprReleaseTexture(&widened);
        return;
    }
    if (FAILED(SprLockTexture(widened, &dst, &dstPitch))) {
        SprUnlockTexture(m_pTexture);
        SprReleaseTexture(&widened);
        return;
    }
    // Each texture has its own pitch, so rows are copied one at a time. Everything outside the old
    // sheet is set to zero, which gives it alpha 0.
    for (UINT y = 0; y < static_cast<UINT>(high); ++y) {
        uint8_t* row = dst + static_cast<size_t>(y) * dstPitch;
        if (y < 256) {
            memcpy(row, src + static_cast<size_t>(y) * srcPitch, 512 * 4);
            memset(row + 512 * 4, 0, (wide - 512) * 4);
        } else {
            memset(row, 0, wide * 4);
        }
    }
    SprUnlockTexture(widened);
    SprUnlockTexture(m_pTexture);
    SprReleaseTexture(&m_pTexture);
    m_pTexture = widened;
    m_nTexWidth = wide;
    m_nTexHeight = high;
    // Size doubles and coordinates halve, so cell sizes in pixels do not change: 24/512 * 512 and
    // 24/1024 * 1024 are both 24.
    for (int c = 32; c <= 255; ++c) {
        float* t = m_afTexCoords[c - 32];
        t[0] = static_cast<float>(c % 20 * cellW) / wide;
        t[2] = static_cast<float>(c % 20 * cellW + cellW) / wide;
        t[1] *= 0.5f;   // exact: the sheet's rows now fill the top half
        t[3] *= 0.5f;
    }
}

// Texels are little-endian, so alpha sits in the last byte: all of it, its upper four bits or its
// top bit. An unlisted format counts as inked, which keeps its cells whole.
bool TexelInked(const uint8_t* p, int32_t format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8: return p[3] != 0;
    case D3DFMT_A4R4G4B4: return (p[1] & 0xF0) != 0;
    case D3DFMT_A1R5G5B5: return (p[1] & 0x80) != 0;
    default: return true;
    }
}

void CTextureFont::MeasureInk()
{
    m_bInkKnown = false;
    D3DSURFACE_DESC desc{};
    if (!m_pTexture || FAILED(m_pTexture->GetLevelDesc(0, &desc)))
        return;
    // The quads are laid out one texel a pixel only on a sheet of the size they assume.
    if (static_cast<int32_t>(desc.Width) != m_nTexWidth || static_cast<int32_t>(desc.Height) != m_nTexHeight)
        return;
    UINT bpp = GfxFormatBytes(desc.Format);
    D3DLOCKED_RECT lr{};
    if (bpp == 0 || FAILED(m_pTexture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY)))
        return;
    const auto* bits = static_cast<const uint8_t*>(lr.pBits);
    for (int c = 32; c <= 255; ++c) {
        const float* t = m_afTexCoords[c - 32];
        // Adding 0.5 rounds to the nearest texel, so a product that falls just short of a whole
        // number is not cut down to the texel before.
        int x0 = static_cast<int>(t[0] * static_cast<float>(m_nTexWidth) + 0.5f);
        int y0 = static_cast<int>(t[1] * static_cast<float>(m_nTexHeight) + 0.5f);
        int x1 = static_cast<int>(t[2] * static_cast<float>(m_nTexWidth) + 0.5f);
        int y1 = static_cast<int>(t[3] * static_cast<float>(m_nTexHeight) + 0.5f);
        int16_t* ink = m_aInk[c - 32];
        ink[0] = ink[1] = 0;
        ink[2] = static_cast<int16_t>(x1 - x0);
        ink[3] = static_cast<int16_t>(y1 - y0);
        if (x1 > m_nTexWidth || y1 > m_nTexHeight)
            continue;   // a cell past the sheet's edge reads wrapped texels: kept whole
        // The box starts inside out, with left at the cell's right edge and right at its left. If
        // no texel is inked it stays so, and the test after the scan finds the cell blank.
        int l = x1, r = x0, top = y1, b = y0;
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(lr.Pitch);
            for (int x = x0; x < x1; ++x)
                if (TexelInked(row + static_cast<size_t>(x) * bpp, desc.Format)) {
                    l = std::min(l, x);
                    r = std::max(r, x + 1);
                    top = std::min(top, y);
                    b = std::max(b, y + 1);
                }
        }
        if (r <= l) {
            ink[2] = ink[3] = 0;
            continue;
        }
        // A texel of margin each way, so a filtered lookup at the edge still sees what it saw.
        ink[0] = static_cast<int16_t>(std::max(l - 1, x0) - x0);
        ink[1] = static_cast<int16_t>(std::max(top - 1, y0) - y0);
        // Right and bottom are exclusive. Ink in columns 5 to 20 of a 32-wide cell gives l = 5 and
        // r = 21, stored with the margin as 4 and 22. Clamping to the cell keeps neighbouring
        // glyphs out.
        ink[2] = static_cast<int16_t>(std::min(r + 1, x1) - x0);
        ink[3] = static_cast<int16_t>(std::min(b + 1, y1) - y0);
    }
    m_pTexture->UnlockRect(0);
    m_bInkKnown = true;
}

// out may be the same array as in, as in DrawText, but the two must not partly overlap, because
// memcpy does not allow it. The vertex count never changes, so the caller's triangle count stays
// right.
void CTextureFont::CopyInkedQuads(ScreenVertex* out, const ScreenVertex* in, size_t n) const
{
    if (out != in && n != 0)
        memcpy(out, in, n * sizeof(ScreenVertex));
    if (!m_bInkKnown)
        return;
    const int cellW = m_iFontType == 0 ? 32 : 24;
    const int cellH = m_iFontType == 0 ? 24 : 16;
    const float texW = static_cast<float>(m_nTexWidth), texH = static_cast<float>(m_nTexHeight);
    for (size_t q = 0; q + 6 <= n; q += 6) {
        ScreenVertex* v = out + q;
        // Which cell: its top-left texel, from the quad's top-left corner (vertex 1).
        int col = static_cast<int>(v[1].u * texW + 0.5f) / cellW;
        int row = static_cast<int>(v[1].v * texH + 0.5f) / cellH;
        int c = row * 20 + col;
        // The sheet is wider than 20 cells, so a column past 19 would pass for a cell of the next
        // row: column 21 of row 3 gives 81, the code at column 1 of row 4.
        if (col < 0 || col >= 20 || c < 32 || c > 255)
            continue;
        const float* t = m_afTexCoords[c - 32];
        // Exact comparison works because WriteGlyph copies these very floats into the quad. A quad
        // with any other coordinates is left whole.
        if (v[1].u != t[0] || v[1].v != t[1] || v[2].u != t[2] || v[2].v != t[3])
            continue;
        float L = v[1].x, T = v[1].y;
        if (v[0].x != L || v[2].y != v[0].y || v[3].x != v[2].x || v[3].y != T)
            continue;   // not an upright glyph quad
        const int16_t* ink = m_aInk[c - 32];
        // Colour and depth come from vertex 1 and go to all six, so a glyph quad must have one
        // colour and one depth.
        uint32_t colour = v[1].colour;
        float z = v[1].z, rhw = v[1].rhw;
        if (ink[2] <= ink[0] || ink[3] <= ink[1]) {
            // A blank cell: nothing to shade, the two triangles stay (empty).
            for (int i = 0; i < 6; ++i) {
                v[i] = ScreenVertex(L, T, colour, t[0], t[1]);
                v[i].z = z;
                v[i].rhw = rhw;
            }
            continue;
        }
        float cellX = t[0] * texW, cellY = t[1] * texH;
        // Ink offsets are texels but are added to pixels, which holds because MeasureInk accepts
        // only sheets drawn one to one. Position and coordinates move by the same amount, so each
        // remaining pixel samples the texel it did before.
        float l = L + ink[0], r = L + ink[2], top = T + ink[1], b = T + ink[3];
        float u1 = (cellX + ink[0]) / texW, u2 = (cellX + ink[2]) / texW;
        float v1 = (cellY + ink[1]) / texH, v2 = (cellY + ink[3]) / texH;
        ScreenVertex w[6] = {ScreenVertex(l, b, colour, u1, v2),   ScreenVertex(l, top, colour, u1, v1),
                             ScreenVertex(r, b, colour, u2, v2),   ScreenVertex(r, top, colour, u2, v1),
                             ScreenVertex(r, b, colour, u2, v2),   ScreenVertex(l, top, colour, u1, v1)};
        for (int i = 0; i < 6; ++i) {
            w[i].z = z;
            w[i].rhw = rhw;
            v[i] = w[i];
        }
    }
}

// Needs the device set by Create. Until this has supplied m_pVB, DrawText returns S_OK and draws
// nothing.
HRESULT CTextureFont::Restore()
{
    return SprRestoreTextResources(m_pDevice, m_pTexture, TEXT_MAX_VERTICES * sizeof(ScreenVertex), &m_pVB, &m_pSavedState, &m_pDrawState);
}

HRESULT CTextureFont::Invalidate()
{
    SprInvalidateTextResources(m_pDevice, &m_pVB, &m_pSavedState, &m_pDrawState);
    return S_OK;
}

HRESULT CTextureFont::Destroy()
{
    SprReleaseTexture(&m_pTexture);
    m_pDevice = nullptr;
    return S_OK;
}

// The code is used as an index unchecked, so it must be 32 to 255.
float CTextureFont::CellWidth(int code) const
{
    const float* t = m_afTexCoords[code - 32];
    return (t[2] - t[0]) * static_cast<float>(m_nTexWidth);
}

float CTextureFont::CellHeight(int code) const
{
    const float* t = m_afTexCoords[code - 32];
    return (t[3] - t[1]) * static_cast<float>(m_nTexHeight);
}

// All cells of a sheet are equally high, so the space stands for every code.
float CTextureFont::LineHeight() const { return CellHeight(32); }

void CTextureFont::WriteGlyph(ScreenVertex* v, int code, float penX, float penY, uint32_t colour) const
{
    const float* t = m_afTexCoords[code - 32];
    float w = (t[2] - t[0]) * static_cast<float>(m_nTexWidth);
    float h = (t[3] - t[1]) * static_cast<float>(m_nTexHeight);
    // Direct3D 9 and earlier place pixel centres on whole coordinates. The half-pixel shift lines
    // texel centres up with them, so glyphs stay sharp at whole pen positions.
    float L = penX - 0.5f, T = penY - 0.5f, R = penX + w - 0.5f, B = penY + h - 0.5f;
    v[0] = ScreenVertex(L, B, colour, t[0], t[3]);
    v[1] = ScreenVertex(L, T, colour, t[0], t[1]);
    v[2] = ScreenVertex(R, B, colour, t[2], t[3]);
    v[3] = ScreenVertex(R, T, colour, t[2], t[1]);
    v[4] = ScreenVertex(R, B, colour, t[2], t[3]);
    v[5] = ScreenVertex(L, T, colour, t[0], t[1]);
}

HRESULT CTextureFont::DrawText(float x, float y, uint32_t dwColour, const char* pszText, uint32_t dwFlags)
{
    if (!m_pDevice)
        return E_FAIL;
    if (!pszText || !m_pVB)
        return S_OK;
    SprCaptureStateBlock(m_pDevice, m_pSavedState);
    SprApplyStateBlock(m_pDevice, m_pDrawState);
    SprSetTexture(m_pDevice, 0, m_pTexture);
    // Set after the draw state is applied, so that the block does not overwrite it; the saved
    // block applied at the end closes the change.
    if (dwFlags == 4) {
        SprSetTextureStageState(m_pDevice, 0, KTSS_MINFILTER, KTEXF_LINEAR);
        SprSetTextureStageState(m_pDevice, 0, KTSS_MAGFILTER, KTEXF_LINEAR);
    }
    // One static buffer serves every font, so two DrawText calls must not run at the same time.
    static ScreenVertex s_aVerts[TEXT_MAX_VERTICES];
    // Counts triangles, not vertices: two per glyph, with n * 3 as the next free vertex.
    UINT n = 0;
    float penX = x, penY = y;
    auto flush = [&]() {
        if (n == 0)
            return;
        CopyInkedQuads(s_aVerts, s_aVerts, n * 3);
        SprFillVertexBuffer(m_pVB, s_aVerts, n * 3 * sizeof(ScreenVertex));
        // A font without its sheet draws nothing rather than blank boxes.
        if (m_pTexture)
            SprDrawTriangles(m_pDevice, KFVF_SCREENVERTEX, m_pVB, sizeof(ScreenVertex), n);
        n = 0;
    };
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p; ++p) {
        int c = *p;
        if (c == 10) {
            penX = x;
            penY += LineHeight();
            continue;
        }
        if (!IsGlyphCode(c))
            continue;
        WriteGlyph(s_aVerts + n * 3, c, penX, penY, dwColour);
        n += 2;
        // After 299 glyphs 3 * n is 1794 and one more quad fits; after 300 it is 1800, the buffer
        // is full and must be sent before the next write.
        if (3 * n > 1794)
            flush();
        // The pen moves by the table's advance, not by the cell width, so neighbouring quads may
        // overlap.
        penX += static_cast<float>(GetCharAdvance(m_iFontType, c));
    }
    flush();
    SprApplyStateBlock(m_pDevice, m_pSavedState);
    return S_OK;
}

HRESULT CTextureFont::DrawShadowed(float x, float y, const char* pszText)
{
    // The shadow goes first so that the text is drawn over it.
    HRESULT hr = DrawText(x + m_fShadowDX, y + m_fShadowDY, m_dwShadowColour, pszText, m_dwDrawFlags);
    if (FAILED(hr))
        return hr;
    return DrawText(x, y, m_dwTextColour, pszText, m_dwDrawFlags);
}

HRESULT CTextureFont::DrawPlain(float x, float y, const char* pszText)
{
    return DrawText(x, y, m_dwTextColour, pszText, m_dwDrawFlags);
}
