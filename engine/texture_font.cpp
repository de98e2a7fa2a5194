#include "engine/texture_font.h"

#include <cstdio>

CTextureFont::CTextureFont() = default;
CTextureFont::~CTextureFont() { Delete(); }

HRESULT CTextureFont::Create(GfxDevice* device, const char* file, int type)
{
    m_pDevice = device;
    m_iType = type;
    snprintf(m_szFile, sizeof m_szFile, "%s", file ? file : "");
    return S_OK;
}

HRESULT CTextureFont::Restore() { return S_OK; }
HRESULT CTextureFont::Invalidate() { return S_OK; }

HRESULT CTextureFont::Delete()
{
    m_pTexture = nullptr;
    m_pDevice = nullptr;
    return S_OK;
}

HRESULT CTextureFont::DrawShadowed(float, float, const char*) { return S_OK; }
