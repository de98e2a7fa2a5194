// Interface items: the plain functions with which every screen creates, moves, shows, hides,
// colours and makes clickable its labels and pictures by sprite number, and the text colour
// state they share. Every function checks its sprite number (0-1999); anything else is ignored.
#pragma once
#include <cstdint>

#include "engine/sprite.h"

struct ColourRGB {
    uint8_t r, g, b;
};

struct TextColourState {
    ColourRGB text;
    ColourRGB shadow;
    ColourRGB hoverText;
    ColourRGB hoverShadow;
};

struct CaretColourState {
    ColourRGB text;
    ColourRGB shadow;
};

extern TextColourState g_TextColours;
extern TextColourState g_SavedTextColours;
extern CaretColourState g_CaretSavedColours;
extern int32_t g_iSpriteTexWidth;
extern int32_t g_iSpriteTexHeight;
extern SpriteRect g_rcMakeRect;

// Opaque ARGB of a colour.
uint32_t ColourARGB(const ColourRGB& c);
// The sprite with that number, or null for a number outside 0-1999 (or before the pools exist).
CSprite* GetItemSprite(int iSprite);

// Colours.
void UseGreenText();
void UseYellowText();
void UseWhiteText();
void UseBlackText();
void SetTextColours(uint8_t r, uint8_t g, uint8_t b, uint8_t sr, uint8_t sg, uint8_t sb);
void SetHoverColours(uint8_t r, uint8_t g, uint8_t b, uint8_t sr, uint8_t sg, uint8_t sb);
void PushCaretColours();
void PopCaretColours();
void SaveTextColours();
void RestoreTextColours();

// Labels.
void SetLabel(int iSprite, float x, float y, int iFont, const char* pszText, int iAlign);
void SetLabelYellow(int iSprite, float x, float y, int iFont, const char* pszText, int iAlign);
void SetPlainLabel(int iSprite, float x, float y, int iFont, const char* pszText, int iAlign);
void SetLabelText(int iSprite, const char* pszText);
void CentreLabelAt(int iSprite, float x);
void RightAlignLabelAt(int iSprite, float x);
void SetLabelColour(int iSprite, uint8_t r, uint8_t g, uint8_t b);
void MoveSprite(int iSprite, float x, float y);
// The label's hit box reaches at most this far right of its start, whatever text it shows later.
void LimitHitBoxWidth(int iSprite, float width);

// Showing, hiding and the mouse.
void ShowButton(int iSprite);
void ShowStatic(int iSprite);
void HideSprite(int iSprite);
void MakeUnclickable(int iSprite);
void SetClickable(int iSprite, uint8_t bValue);
void DisableButton(int iSprite);
void HoverOn(int iSprite);
void HoverOff(int iSprite);

// Pictures.
SpriteRect* MakeRect(float left, float top, float right, float bottom);
void LoadSpriteImage(int iSprite, float x, float y, float width, float height, const char* pszFile, SpriteRect rect,
                     uint16_t flags);
void LoadBackground(int iSprite, const char* pszFile);
void ReloadSpriteTexture(int iSprite, const char* pszFile);

// Facilities the screens do not use.
void SetLoadedLabelText(int iSprite, const char* pszText);
void SetShadowLabelText(int iSprite, int iUnused, const char* pszText);
void ShowButtonRedrawn(int iSprite);
void HideKeepClickable(int iSprite);
void HideSpriteChecked(int iSprite);
void ShowButtonChecked(int iSprite);
void HideSpriteByNumber(uint16_t iSprite);
void ShowStaticUnchecked(int iSprite);
void MoveSpriteBy(int iSprite, float dx, float dy);
void LoadSpriteImageScaled(int iSprite, float x, float y, float unused1, float unused2, const char* pszFile,
                           SpriteRect rect, uint16_t flags, float scale);
void SetSpriteRect(int iSprite, SpriteRect rect);
void SetSpriteRectF(int iSprite, const float rect[4]);
void SetSpriteRectScaled(int iSprite, SpriteRect rect, float scale);
void BindSpriteToMesh(int iSprite, int iSlot);
void BindSpriteToNamedMesh(int iSprite, const char* pszName);
void StretchSprite(int iSprite, float x1, float y1, float x2, float y2);
void RotateSprite(int iSprite, float x, float y, float unused1, float unused2, float angle);
void GetSpritePos(int iSprite, float* pX, float* pY);
int GetSpriteWidth(int iSprite);
void Set3DLabel(int iSprite, float x, float y, float z, float rx, float ry, float rz, float scale, int iFont,
                const char* pszText);
void Set3DLabelText(int iSprite, const char* pszText);
void Hide3DLabel(int iSprite);
void Show3DLabel(int iSprite);
