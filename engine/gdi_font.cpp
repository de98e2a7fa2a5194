/*
 * Bakes the printable ASCII characters of a Windows font into one texture, then draws strings as
 * two textured triangles per character. Create makes the texture and its cell table, and Restore
 * then makes the vertex buffer and state blocks; text appears once both are in place. The drawing
 * methods check those resources, switch the device to the text states, gather quads in a static
 * array that is flushed when full, and put the saved states back. Invalidate gives up what Restore
 * made, Destroy the texture.
 */
#include "engine/gdi_font.h"

#include <cstdio>
#include <cstring>

#include "engine/sprite_device.h"
#include "platform/win/debug.h"

namespace {
// Guards the index c - 32 into m_afTexCoords; characters outside this range are skipped without
// moving the pen.
bool HasCell(int c) { return c >= 32 && c <= 126; }
}  // namespace

CGdiFont::CGdiFont(const char* pszFontName, int32_t iHeight, DWORD dwFlags)
    : m_iFontHeight(iHeight), m_dwFontFlags(dwFlags), m_afTexCoords{}
{
    std::snprintf(m_szFontName, sizeof m_szFontName, "%s", pszFontName ? pszFontName : "");
}

CGdiFont::~CGdiFont()
{
    // Invalidate has to run first: it passes m_pDevice to the release helper, and Destroy sets
    // that pointer to null.
    Invalidate();
    Destroy();
}

// Larger type needs a larger square texture for its 95 cells: a height of 20 gives 256, 21 gives
// 512 and 41 gives 1024.
int32_t CGdiFont::TextureSizeFor(int32_t iHeight) { return iHeight > 40 ? 1024 : iHeight > 20 ? 512 : 256; }

// The new texture stays in the local tex until every step has succeeded, so each failure after its
// creation has to release it. It is a managed texture, which Direct3D backs with system memory, so
// Restore does not redraw the glyphs.
HRESULT CGdiFont::Create(GfxDevice* pDevice)
{
    if (!pDevice)
        return E_FAIL;
    SprReleaseTexture(&m_pTexture);
    m_pDevice = pDevice;
    m_fTextScale = 1.0f;
    m_iTexWidth = m_iTexHeight = TextureSizeFor(m_iFontHeight);
    D3DCAPS8 caps{};
    pDevice->GetDeviceCaps(&caps);
    if (caps.MaxTextureWidth && static_cast<DWORD>(m_iTexWidth) > caps.MaxTextureWidth) {
        // A device with a smaller limit gets a smaller texture and smaller glyphs, and DrawText
        // and Render3DText divide by this scale to enlarge them again. A height of 48 wants 1024,
        // so a limit of 256 gives 0.25.
        m_fTextScale = static_cast<float>(caps.MaxTextureWidth) / static_cast<float>(m_iTexWidth);
        m_iTexWidth = m_iTexHeight = static_cast<int32_t>(caps.MaxTextureWidth);
    }
    GfxTexture* tex = nullptr;
    HRESULT hr = pDevice->CreateTexture(static_cast<UINT>(m_iTexWidth), static_cast<UINT>(m_iTexHeight), 1, 0,
                                        D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &tex);
    if (FAILED(hr))
        return hr;
    WinDib dib;
    if (!WinCreateDib(m_iTexWidth, m_iTexHeight, &dib)) {
        tex->Release();
        return E_FAIL;
    }
    // Converts points to pixels at 72 points to the inch; the minus sign asks Windows for
    // character height, not cell height. At 96 pixels per inch 48 points give -64, or -16 with a
    // scale of 0.25.
    int pixels = -WinMulDiv(m_iFontHeight, static_cast<int>(WinGetDeviceCaps(LOGPIXELSY) * m_fTextScale), 72);
    HFONT font = WinCreateFont(pixels, (m_dwFontFlags & GDIFONT_BOLD) ? FW_BOLD : FW_NORMAL,
                               (m_dwFontFlags & GDIFONT_ITALIC) != 0, m_szFontName);
    if (!font) {
        tex->Release();
        return E_FAIL;
    }
    // Left to right with a pixel between cells, a new row when the next would not fit.
    std::memset(m_afTexCoords, 0, sizeof m_afTexCoords);
    int x = 0, y = 0;
    bool full = false;
    for (int c = 32; c <= 126; ++c) {
        char str[2] = {static_cast<char>(c), 0};
        SIZE size{};
        WinGetTextExtentPoint32(font, str, 1, &size);
        // The extra pixel keeps linear filtering from picking up the neighbouring character. In a
        // texture 256 wide, a cell 10 wide at x 250 would need 261, so it starts a new row.
        if (x + size.cx + 1 > m_iTexWidth) {
            x = 0;
            y += size.cy + 1;
        }
        // A cell the texture cannot hold stays empty: that character draws nothing.
        if (size.cx + 1 > m_iTexWidth || y + size.cy > m_iTexHeight) {
            full = true;
            continue;
        }
        WinExtTextOutOpaque(&dib, font, x, y, str, 1, 0xFFFFFF, 0x000000);
        // Left, top, right and bottom as fractions of the texture. CellW and CellH turn the
        // differences back into pixels, so a skipped cell measures 0 by 0.
        float* t = m_afTexCoords[c - 32];
        t[0] = static_cast<float>(x) / m_iTexWidth;
        t[1] = static_cast<float>(y) / m_iTexHeight;
        t[2] = static_cast<float>(x + size.cx) / m_iTexWidth;
        t[3] = static_cast<float>(y + size.cy) / m_iTexHeight;
        x += size.cx + 1;
    }
    WinDeleteFont(font);
    if (full)
        DebugPrintf("Font %s %d: not every character fits its texture\n", m_szFontName, m_iFontHeight);
    D3DLOCKED_RECT lr{};
    if (FAILED(tex->LockRect(0, &lr, nullptr, 0))) {
        tex->Release();
        return E_FAIL;
    }
    // Alpha from the blue of the white-on-black picture, four bits; white wherever it shows.
    for (int row = 0; row < m_iTexHeight; ++row) {
        uint16_t* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(row) * lr.Pitch);
        const uint32_t* in = dib.bits.data() + static_cast<size_t>(row) * m_iTexWidth;
        for (int col = 0; col < m_iTexWidth; ++col) {
            uint16_t a = static_cast<uint16_t>((in[col] & 0xFF) >> 4);
            // Multiplying by 4096 puts the alpha in the top four bits, and 4095 fills red, green
            // and blue: a blue of 0x80 gives a = 8 and the texel 0x8FFF.
            out[col] = a ? static_cast<uint16_t>(a * 4096 + 4095) : 0;
        }
    }
    tex->UnlockRect(0);
    m_pTexture = tex;
    return S_OK;
}

// Comes after Create, whose device and texture it passes on. Render3DText fits its larger vertices
// into this same buffer.
HRESULT CGdiFont::Restore()
{
    return SprRestoreTextResources(m_pDevice, m_pTexture, TEXT_MAX_VERTICES * sizeof(ScreenVertex), &m_pVB, &m_dwSavedStateBlock, &m_dwDrawTextStateBlock);
}

HRESULT CGdiFont::Invalidate()
{
    SprInvalidateTextResources(m_pDevice, &m_pVB, &m_dwSavedStateBlock, &m_dwDrawTextStateBlock);
    return S_OK;
}

HRESULT CGdiFont::Destroy()
{
    SprReleaseTexture(&m_pTexture);
    m_pDevice = nullptr;
    return S_OK;
}

// Keeps the widest line and counts line feeds. An empty string is still one line high, and a
// trailing line feed adds another.
HRESULT CGdiFont::GetTextExtent(const char* pszText, SIZE* pSize) const
{
    if (!pszText || !pSize)
        return E_FAIL;
    float line = 0.0f, widest = 0.0f;
    int lines = 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p; ++p) {
        if (*p == 10) {
            ++lines;
            line = 0.0f;
            continue;
        }
        if (!HasCell(*p))
            continue;
        line += CellW(*p);
        if (line > widest)
            widest = line;
    }
    pSize->cx = static_cast<int32_t>(widest);
    pSize->cy = static_cast<int32_t>(static_cast<float>(lines) * CellH(32));
    return S_OK;
}

// The glyphs gathered so far, drawn as screen-space quads; the count starts again at 0.
void CGdiFont::FlushScreenGlyphs(const ScreenVertex* verts, UINT* pGlyphs)
{
    if (*pGlyphs == 0)
        return;
    SprFillVertexBuffer(m_pVB, verts, *pGlyphs * 6 * sizeof(ScreenVertex));
    SprDrawTriangles(m_pDevice, KFVF_SCREENVERTEX, m_pVB, sizeof(ScreenVertex), *pGlyphs * 2);
    *pGlyphs = 0;
}

void CGdiFont::BeginDraw(DWORD dwFlags)
{
    // The capture must come before the text states are applied, and the caller applies
    // m_dwSavedStateBlock when done. The filters come last so that the text block cannot override
    // them.
    SprCaptureStateBlock(m_pDevice, m_dwSavedStateBlock);
    SprApplyStateBlock(m_pDevice, m_dwDrawTextStateBlock);
    SprSetTexture(m_pDevice, 0, m_pTexture);
    if (dwFlags & GDIFONT_FILTERED) {
        SprSetTextureStageState(m_pDevice, 0, KTSS_MINFILTER, KTEXF_LINEAR);
        SprSetTextureStageState(m_pDevice, 0, KTSS_MAGFILTER, KTEXF_LINEAR);
    }
}

// (x, y) is the top left corner of the first line, in pixels. A missing device is an error;
// missing text, buffer or texture draws nothing and returns S_OK.
HRESULT CGdiFont::DrawText(float x, float y, uint32_t dwColour, const char* pszText, DWORD dwFlags)
{
    if (!m_pDevice)
        return E_FAIL;
    if (!pszText || !m_pVB || !m_pTexture)
        return S_OK;
    BeginDraw(dwFlags);
    static ScreenVertex s_aVerts[TEXT_MAX_VERTICES];
    UINT glyphs = 0;
    auto flush = [&]() { FlushScreenGlyphs(s_aVerts, &glyphs); };
    float penX = x, penY = y;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p; ++p) {
        int c = *p;
        if (c == 10) {
            penX = x;
            penY += CellH(32) / m_fTextScale;
            continue;
        }
        if (!HasCell(c))
            continue;
        const float* t = m_afTexCoords[c - 32];
        float w = CellW(c) / m_fTextScale, h = CellH(c) / m_fTextScale;
        // Direct3D 8 has pixel centres at whole coordinates, so the half-pixel shift lines texels
        // up with pixels: a glyph 8 wide at pen 100 spans 99.5 to 107.5.
        float L = penX - 0.5f, T = penY - 0.5f, R = penX + w - 0.5f, B = penY + h - 0.5f;
        ScreenVertex* v = s_aVerts + glyphs * 6;
        v[0] = ScreenVertex(L, B, dwColour, t[0], t[3]);
        v[1] = ScreenVertex(L, T, dwColour, t[0], t[1]);
        v[2] = ScreenVertex(R, B, dwColour, t[2], t[3]);
        v[3] = ScreenVertex(R, T, dwColour, t[2], t[1]);
        v[4] = ScreenVertex(R, B, dwColour, t[2], t[3]);
        v[5] = ScreenVertex(L, T, dwColour, t[0], t[1]);
        if (++glyphs == TEXT_MAX_QUADS)
            flush();
        penX += w;
    }
    flush();
    SprApplyStateBlock(m_pDevice, m_dwSavedStateBlock);
    return S_OK;
}

HRESULT CGdiFont::DrawTextScaled(float x, float y, float z, float fXScale, float fYScale, uint32_t dwColour,
                                 const char* pszText, DWORD dwFlags)
{
    if (!m_pDevice)
        return E_FAIL;
    if (!pszText || !m_pVB || !m_pTexture)
        return S_OK;
    D3DVIEWPORT8 vp{};
    m_pDevice->GetViewport(&vp);
    float vw = static_cast<float>(vp.Width), vh = static_cast<float>(vp.Height);
    float lineH = CellH(32);
    // With an empty space cell the divisions by lineH below would be by zero.
    if (!(lineH > 0.0f))
        return S_OK;
    BeginDraw(dwFlags);
    static ScreenVertex s_aVerts[TEXT_MAX_VERTICES];
    UINT glyphs = 0;
    auto flush = [&]() { FlushScreenGlyphs(s_aVerts, &glyphs); };
    // Viewport units run like clip space, x from -1 at the left edge to 1 at the right and y
    // from 1 at the top to -1 at the bottom, while screen rows count down from 0 at the top: so
    // the pen's row is (1 - y) x height / 2 ((y - 1) x height / 2 puts every y below 1 above the
    // viewport, where nothing shows).
    float startX = (x + 1.0f) * vw / 2.0f, penX = startX;
    float penY = (1.0f - y) * vh / 2.0f;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p; ++p) {
        int c = *p;
        if (c == 10) {
            penX = startX;
            penY += fYScale * vh;
            continue;
        }
        if (!HasCell(c))
            continue;
        const float* t = m_afTexCoords[c - 32];
        // Dividing by lineH makes fYScale the line height as a share of the viewport height,
        // whatever the texture scale. Width uses the height too, which keeps proportions: at
        // height 600 and both scales 0.1, a 16 by 32 cell becomes 30 by 60 pixels.
        float w = CellW(c) * fXScale * vh / lineH, h = CellH(c) * fYScale * vh / lineH;
        float pos[4][4] = {{penX - 0.5f, penY + h - 0.5f, z, 1.0f},
                           {penX - 0.5f, penY - 0.5f, z, 1.0f},
                           {penX + w - 0.5f, penY + h - 0.5f, z, 1.0f},
                           {penX + w - 0.5f, penY - 0.5f, z, 1.0f}};
        ScreenVertex* v = s_aVerts + glyphs * 6;
        v[0] = ScreenVertex(pos[0], dwColour, t[0], t[3]);
        v[1] = ScreenVertex(pos[1], dwColour, t[0], t[1]);
        v[2] = ScreenVertex(pos[2], dwColour, t[2], t[3]);
        v[3] = ScreenVertex(pos[3], dwColour, t[2], t[1]);
        v[4] = ScreenVertex(pos[2], dwColour, t[2], t[3]);
        v[5] = ScreenVertex(pos[1], dwColour, t[0], t[1]);
        if (++glyphs == TEXT_MAX_QUADS)
            flush();
        penX += w;
    }
    flush();
    SprApplyStateBlock(m_pDevice, m_dwSavedStateBlock);
    return S_OK;
}

// Lays the text in the plane z = 0 with normals toward negative z. It needs its own flush because
// TextVertex3D differs from ScreenVertex in size and format.
HRESULT CGdiFont::Render3DText(const char* pszText, DWORD dwFlags)
{
    if (!m_pDevice)
        return E_FAIL;
    if (!pszText || !m_pVB || !m_pTexture)
        return S_OK;
    SprCaptureStateBlock(m_pDevice, m_dwSavedStateBlock);
    SprApplyStateBlock(m_pDevice, m_dwDrawTextStateBlock);
    SprSetTexture(m_pDevice, 0, m_pTexture);
    if (dwFlags & GDIFONT_FILTERED) {
        SprSetTextureStageState(m_pDevice, 0, KTSS_MINFILTER, KTEXF_LINEAR);
        SprSetTextureStageState(m_pDevice, 0, KTSS_MAGFILTER, KTEXF_LINEAR);
    }
    if (dwFlags & GDIFONT_TWOSIDED)
        SprSetRenderState(m_pDevice, KRS_CULLMODE, KCULL_NONE);
    float startX = 0.0f, penY = 0.0f;
    if (dwFlags & GDIFONT_CENTERED) {
        SIZE ext{};
        GetTextExtent(pszText, &ext);
        startX = -(static_cast<float>(ext.cx) / 10.0f) / 2.0f;
        penY = -(static_cast<float>(ext.cy) / 10.0f) / 2.0f;
    }
    // The screen text's buffer holds 262 whole quads of these larger vertices: drawn and
    // refilled before it would overflow.
    static TextVertex3D s_aVerts[GDIFONT_MAX_3D_GLYPHS * 6];
    UINT glyphs = 0;
    auto flush = [&]() {
        if (glyphs == 0)
            return;
        SprFillVertexBuffer(m_pVB, s_aVerts, glyphs * 6 * sizeof(TextVertex3D));
        SprDrawTriangles(m_pDevice, KFVF_TEXTVERTEX3D, m_pVB, sizeof(TextVertex3D), glyphs * 2);
        glyphs = 0;
    };
    float penX = startX;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p; ++p) {
        int c = *p;
        if (c == 10) {
            penX = startX;
            penY -= CellH(32) / 10.0f;
            continue;
        }
        if (!HasCell(c))
            continue;
        const float* t = m_afTexCoords[c - 32];
        // Ten full-size pixels make one unit: a 64-pixel cell at scale 1, or the same cell stored
        // as 16 pixels at scale 0.25, becomes 6.4 units.
        float w = CellW(c) / (10.0f * m_fTextScale), h = CellH(c) / (10.0f * m_fTextScale);
        TextVertex3D* v = s_aVerts + glyphs * 6;
        v[0] = TextVertex3D(penX, penY, 0, 0, 0, -1, t[0], t[3]);
        v[1] = TextVertex3D(penX, penY + h, 0, 0, 0, -1, t[0], t[1]);
        v[2] = TextVertex3D(penX + w, penY, 0, 0, 0, -1, t[2], t[3]);
        v[3] = TextVertex3D(penX + w, penY + h, 0, 0, 0, -1, t[2], t[1]);
        v[4] = TextVertex3D(penX + w, penY, 0, 0, 0, -1, t[2], t[3]);
        v[5] = TextVertex3D(penX, penY + h, 0, 0, 0, -1, t[0], t[1]);
        if (++glyphs == GDIFONT_MAX_3D_GLYPHS)
            flush();
        penX += w;
    }
    flush();
    SprApplyStateBlock(m_pDevice, m_dwSavedStateBlock);
    return S_OK;
}
