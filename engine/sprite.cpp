#include "engine/sprite.h"

#include <cstring>

CSprite::CSprite()
{
    // Plain data: an empty sprite is all zeros apart from its "none" mesh link 0.
    memset(static_cast<void*>(this), 0, sizeof(*this));
    m_f3DScale = 1.0f;
}

CSprite::~CSprite() { Destroy(); }

void CSprite::Invalidate()
{
    m_pVB = nullptr;
    m_pSavedState = 0;
    m_pDrawState = 0;
}

void CSprite::Restore() {}

void CSprite::Destroy()
{
    Invalidate();
    m_pTexture = nullptr;
    m_pFontTexture = nullptr;
    m_pDevice = nullptr;
}

void CSprite::Release()
{
    Destroy();
    m_nTriangles = 0;
    m_pMeshEntry = nullptr;
    m_pFont = nullptr;
    m_bFromMemory = 0;
    m_bText = 0;
    m_bOwnTexture = 0;
    m_b3DText = 0;
    m_b3DShown = 0;
    m_szText[0] = 0;
    m_szFile[0] = 0;
}
