#include "engine/texture_font.h"

#include <cstdio>
#include <cstring>

#include "engine/core/utils.h"
#include "engine/sprite_device.h"

CTextureFont::CTextureFont()
    : m_szFile{}, m_pDevice(nullptr), m_pTexture(nullptr), m_pVB(nullptr), m_pCaps(nullptr), m_nTexWidth(0),
      m_nTexHeight(0), m_afTexCoords{}, m_iFontType(0), m_pSavedState(0), m_pDrawState(0),
      m_dwTextColour(0xFFFFFF00), m_dwShadowColour(0xFF191900), m_fShadowDX(2.0f), m_fShadowDY(2.0f),
      m_dwDrawFlags(0)
{
}

CTextureFont::~CTextureFont()
{
    Invalidate();
    Destroy();
}

HRESULT CTextureFont::Create(GfxDevice* pDevice, const D3DCAPS8* pCaps, const char* pszFile, int iType)
{
    m_pDevice = pDevice;
    m_pCaps = pCaps;
    snprintf(m_szFile, sizeof m_szFile, "%s", pszFile ? pszFile : "");
    m_iFontType = (iType == 1 || iType == 2) ? iType : 0;
    // The large font's sheet is 512 high, so that its 24-high rows reach code 255 (я).
    const int assumedW = m_iFontType == 0 ? 1024 : 512;
    const int assumedH = m_iFontType == 0 ? 512 : 256;
    const int cellW = m_iFontType == 0 ? 32 : 24;
    const int cellH = m_iFontType == 0 ? 24 : 16;
    m_nTexWidth = assumedW;
    m_nTexHeight = assumedH;
    if (pCaps && pCaps->MaxTextureWidth && static_cast<DWORD>(assumedW) > pCaps->MaxTextureWidth) {
        m_nTexWidth = m_nTexHeight = static_cast<int32_t>(pCaps->MaxTextureWidth);
        DebugLog("Font Texture too large for card");
    }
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
    HRESULT hr = D3DXCreateTextureFromFileA(pDevice, path, &m_pTexture);
    if (FAILED(hr)) {
        m_pTexture = nullptr;
        return hr;
    }
    return S_OK;
}

HRESULT CTextureFont::Restore()
{
    if (!m_pDevice)
        return E_FAIL;
    if (!m_pVB) {
        HRESULT hr = SprCreateVertexBuffer(m_pDevice, TEXT_MAX_VERTICES * sizeof(ScreenVertex),
                                           KUSAGE_WRITEONLY | KUSAGE_DYNAMIC, 0, KPOOL_DEFAULT, &m_pVB);
        if (FAILED(hr))
            return hr;
    }
    if (!m_pSavedState)
        m_pSavedState = SprRecordSpriteState(m_pDevice, m_pTexture);
    if (!m_pDrawState)
        m_pDrawState = SprRecordSpriteState(m_pDevice, m_pTexture);
    return S_OK;
}

HRESULT CTextureFont::Invalidate()
{
    SprReleaseVertexBuffer(&m_pVB);
    SprDeleteStateBlock(m_pDevice, &m_pSavedState);
    SprDeleteStateBlock(m_pDevice, &m_pDrawState);
    return S_OK;
}

HRESULT CTextureFont::Destroy()
{
    SprReleaseTexture(&m_pTexture);
    m_pDevice = nullptr;
    return S_OK;
}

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

float CTextureFont::LineHeight() const { return CellHeight(32); }

void CTextureFont::WriteGlyph(ScreenVertex* v, int code, float penX, float penY, uint32_t colour) const
{
    const float* t = m_afTexCoords[code - 32];
    float w = (t[2] - t[0]) * static_cast<float>(m_nTexWidth);
    float h = (t[3] - t[1]) * static_cast<float>(m_nTexHeight);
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
    if (dwFlags == 4) {
        SprSetTextureStageState(m_pDevice, 0, KTSS_MINFILTER, KTEXF_LINEAR);
        SprSetTextureStageState(m_pDevice, 0, KTSS_MAGFILTER, KTEXF_LINEAR);
    }
    static ScreenVertex s_aVerts[TEXT_MAX_VERTICES];
    UINT n = 0;
    float penX = x, penY = y;
    auto flush = [&]() {
        if (n == 0)
            return;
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
        if (3 * n > 1794)
            flush();
        penX += static_cast<float>(GetCharAdvance(m_iFontType, c));
    }
    flush();
    SprApplyStateBlock(m_pDevice, m_pSavedState);
    return S_OK;
}

HRESULT CTextureFont::DrawShadowed(float x, float y, const char* pszText)
{
    HRESULT hr = DrawText(x + m_fShadowDX, y + m_fShadowDY, m_dwShadowColour, pszText, m_dwDrawFlags);
    if (FAILED(hr))
        return hr;
    return DrawText(x, y, m_dwTextColour, pszText, m_dwDrawFlags);
}

HRESULT CTextureFont::DrawPlain(float x, float y, const char* pszText)
{
    return DrawText(x, y, m_dwTextColour, pszText, m_dwDrawFlags);
}
