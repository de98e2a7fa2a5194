/*
 * Lets the interface code handle sprites by slot number: it looks the slot up in g_App, ignores
 * the call when there is no sprite, and otherwise loads, lays out, moves, shows or hides it. Text
 * colours flow from g_TextColours into the font object and from there into the label when it is
 * laid out. Labels can share a font, so the colours must be written to it just before each layout.
 * Changing a label's colour or place therefore means laying out its stored text again.
 */
#include "engine/interface_items.h"

#include <cstring>

#include "engine/app.h"
#include "engine/core/mesh.h"
#include "engine/core/utils.h"
#include "engine/cursors.h"
#include "engine/sprite_device.h"
#include "platform/gfx/resources.h"

TextColourState g_TextColours = {};
TextColourState g_SavedTextColours = {};
CaretColourState g_CaretSavedColours = {};
// LoadSpriteImage and LoadSpriteImageScaled pass these two on as the texture size; LoadBackground
// uses 800 by 600 instead.
int32_t g_iSpriteTexWidth = 256;
int32_t g_iSpriteTexHeight = 256;
SpriteRect g_rcMakeRect = {0, 0, 0, 0};

namespace {

constexpr ColourRGB kBlack = {0, 0, 0};
constexpr ColourRGB kWhite = {255, 255, 255};

CTextureFont* FontOf(int iFont)
{
    if (!GameAppExists() || iFont < 0 || iFont >= MAX_FONTS)
        return nullptr;
    return g_App.m_apFonts[iFont];
}

// A text sprite that can be laid out (loaded, with its font).
CSprite* TextSprite(int iSprite)
{
    CSprite* s = GetItemSprite(iSprite);
    return s && s->IsLoaded() && s->m_bText && s->m_pFont ? s : nullptr;
}

// Changes the font itself, not a label: labels already laid out stay as they are until their next
// layout, which would pick these colours up.
void FontColours(CTextureFont* f, uint32_t text, uint32_t shadow)
{
    f->m_dwShadowColour = shadow;
    f->m_dwTextColour = text;
}

// The stored text at the stored place, shadowed or plain, in the font's colours now.
void LayOutAgain(CSprite* s)
{
    // The setter gets a copy, so its source is never the sprite's own buffer. Copying a fixed 300
    // bytes relies on m_szText being at least that long.
    char text[300];
    memcpy(text, s->m_szText, sizeof text);
    if (s->m_bShadowed)
        s->SetShadowText(s->m_fX, s->m_fY, text);
    else
        s->SetPlainText(s->m_fX, s->m_fY, text);
}

float WidthOf(const CSprite* s) { return static_cast<float>(s->m_rcBounds.right - s->m_rcBounds.left); }

// The text has to be laid out once before it can be aligned, because its width is known only from
// the resulting bounds. An empty slot, an unknown font or a failed InitText ends the call without
// a layout.
void MakeLabel(int iSprite, float x, float y, int iFont, const char* pszText, int iAlign, bool shadowed,
               uint32_t text, uint32_t shadow)
{
    CSprite* s = GetItemSprite(iSprite);
    CTextureFont* f = FontOf(iFont);
    if (!s || !f)
        return;
    if (shadowed)
        FontColours(f, text, shadow);
    else
        f->m_dwTextColour = text;
    if (FAILED(s->InitText(g_App.m_pDevice, &g_App.m_Caps, f, 1, 1)))
        return;
    if (shadowed)
        s->SetShadowText(x, y, pszText);
    else
        s->SetPlainText(x, y, pszText);
    // 32 aligns right, 1 centres, and other values leave x as the left edge. With x 400 and a
    // width of 100 the label moves to 300 or 350.
    if (iAlign == 32)
        MoveSprite(iSprite, x - WidthOf(s), y);
    else if (iAlign == 1)
        MoveSprite(iSprite, x - WidthOf(s) / 2.0f, y);
}

}  // namespace

// Alpha is fixed at 255, so {255, 128, 0} becomes 0xFFFF8000.
uint32_t ColourARGB(const ColourRGB& c)
{
    return 0xFF000000u | (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b;
}

// Returns null for a number out of range or before the application exists, and hands back an empty
// slot's null as it is, so callers test the result.
CSprite* GetItemSprite(int iSprite)
{
    if (iSprite < 0 || iSprite >= MAX_SPRITES || !GameAppExists())
        return nullptr;
    return g_App.m_apSprites[iSprite];
}

// ---- Colours ----

void SaveTextColours() { g_SavedTextColours = g_TextColours; }
// There is one level of saving, and each preset below saves first. After UseGreenText and then
// UseYellowText this brings back green, not the colours before it.
void RestoreTextColours() { g_TextColours = g_SavedTextColours; }

static void Preset(ColourRGB text, ColourRGB shadow, ColourRGB hoverText, ColourRGB hoverShadow)
{
    SaveTextColours();
    g_TextColours = {text, shadow, hoverText, hoverShadow};
}

// Hovering swaps the text and shadow colours, here and in the yellow and white presets.
void UseGreenText() { Preset({0, 255, 0}, kBlack, kBlack, {0, 255, 0}); }
void UseYellowText() { Preset({255, 255, 0}, kBlack, kBlack, {255, 255, 0}); }
void UseWhiteText() { Preset(kWhite, kBlack, kBlack, kWhite); }
void UseBlackText() { Preset(kBlack, {177, 177, 177}, kBlack, kBlack); }

// Also resets the hover colours to black on white, so SetHoverColours has to be called after it,
// not before.
void SetTextColours(uint8_t r, uint8_t g, uint8_t b, uint8_t sr, uint8_t sg, uint8_t sb)
{
    Preset({r, g, b}, {sr, sg, sb}, kBlack, kWhite);
}

void SetHoverColours(uint8_t r, uint8_t g, uint8_t b, uint8_t sr, uint8_t sg, uint8_t sb)
{
    g_TextColours.hoverText = {r, g, b};
    g_TextColours.hoverShadow = {sr, sg, sb};
}

// Uses its own store, so colours kept by SaveTextColours survive. Hover colours are untouched, and
// a second push before the pop would save the caret's red as the normal colour.
void PushCaretColours()
{
    g_CaretSavedColours = {g_TextColours.text, g_TextColours.shadow};
    g_TextColours.text = {255, 0, 0};
    g_TextColours.shadow = kBlack;
}

void PopCaretColours()
{
    g_TextColours.text = g_CaretSavedColours.text;
    g_TextColours.shadow = g_CaretSavedColours.shadow;
}

// ---- Labels ----

void SetLabel(int iSprite, float x, float y, int iFont, const char* pszText, int iAlign)
{
    MakeLabel(iSprite, x, y, iFont, pszText, iAlign, true, ColourARGB(g_TextColours.text),
              ColourARGB(g_TextColours.shadow));
}

void SetLabelYellow(int iSprite, float x, float y, int iFont, const char* pszText, int iAlign)
{
    MakeLabel(iSprite, x, y, iFont, pszText, iAlign, true, 0xFFFFFF00u, 0xFF000000u);
}

void SetPlainLabel(int iSprite, float x, float y, int iFont, const char* pszText, int iAlign)
{
    MakeLabel(iSprite, x, y, iFont, pszText, iAlign, false, ColourARGB(g_TextColours.text), 0);
}

// The new text starts at the stored left edge. If its width changes, a centred or right-aligned
// label needs CentreLabelAt or RightAlignLabelAt again.
void SetLabelText(int iSprite, const char* pszText)
{
    CSprite* s = TextSprite(iSprite);
    if (!s)
        return;
    s->m_pFont->m_dwTextColour = ColourARGB(g_TextColours.text);
    if (s->m_bShadowed) {
        s->m_pFont->m_dwShadowColour = ColourARGB(g_TextColours.shadow);
        s->SetShadowText(s->m_fX, s->m_fY, pszText);
    } else {
        s->SetPlainText(s->m_fX, s->m_fY, pszText);
    }
}

// x is the wanted middle, not the left edge: 400 with a width of 100 moves the sprite to 350.
void CentreLabelAt(int iSprite, float x)
{
    if (CSprite* s = GetItemSprite(iSprite))
        MoveSprite(iSprite, x - WidthOf(s) / 2.0f, s->m_fY);
}

void RightAlignLabelAt(int iSprite, float x)
{
    if (CSprite* s = GetItemSprite(iSprite))
        MoveSprite(iSprite, x - WidthOf(s), s->m_fY);
}

// Leaves g_TextColours alone, so the colour lasts until something such as HoverOn or HoverOff lays
// the label out in the global colours.
void SetLabelColour(int iSprite, uint8_t r, uint8_t g, uint8_t b)
{
    CSprite* s = TextSprite(iSprite);
    if (!s)
        return;
    s->m_pFont->m_dwTextColour = ColourARGB({r, g, b});
    // The label's own shadow, not whatever the font was last given.
    if (s->m_bShadowed)
        s->m_pFont->m_dwShadowColour = s->m_dwLabelShadowColour;
    LayOutAgain(s);
}

void LimitHitBoxWidth(int iSprite, float width)
{
    CSprite* s = GetItemSprite(iSprite);
    if (!s || !s->IsLoaded() || !s->m_bText)
        return;
    s->m_fHitWidth = width;
    LayOutAgain(s);
}

// Pictures just take the new position, while text is laid out afresh at it. The shared font may
// hold another label's colours by now, so a label's own are put back first.
void MoveSprite(int iSprite, float x, float y)
{
    CSprite* s = GetItemSprite(iSprite);
    if (!s || !s->IsLoaded())
        return;
    if (!s->m_bText) {
        s->SetPos(x, y);
        return;
    }
    if (!s->m_pFont)
        return;
    char text[300];
    memcpy(text, s->m_szText, sizeof text);
    if (s->m_bShadowed) {
        // A label keeps the colours it was last laid out in.
        FontColours(s->m_pFont, s->m_dwLabelTextColour, s->m_dwLabelShadowColour);
        s->SetShadowText(x, y, text);
    } else {
        s->SetText(x, y, s->m_dwTextColour, text);
    }
}

// ---- Showing, hiding, the mouse ----

void ShowButton(int iSprite)
{
    if (CSprite* s = GetItemSprite(iSprite)) {
        s->m_bVisible = 1;
        s->m_bClickable = 1;
    }
}

void ShowStatic(int iSprite)
{
    if (CSprite* s = GetItemSprite(iSprite)) {
        s->m_bVisible = 1;
        s->m_bClickable = 0;
    }
}

// Clears both flags, so ShowStatic alone does not make the sprite clickable again; ShowButton
// does.
void HideSprite(int iSprite)
{
    if (CSprite* s = GetItemSprite(iSprite)) {
        s->m_bVisible = 0;
        s->m_bClickable = 0;
    }
}

void MakeUnclickable(int iSprite)
{
    if (CSprite* s = GetItemSprite(iSprite))
        s->m_bClickable = 0;
}

void SetClickable(int iSprite, uint8_t bValue)
{
    if (CSprite* s = GetItemSprite(iSprite))
        s->m_bClickable = bValue;
}

// Works on pictures too, but just text is redrawn, in the normal colours, which also removes any
// hover colours left on it.
void DisableButton(int iSprite)
{
    CSprite* s = GetItemSprite(iSprite);
    if (!s)
        return;
    s->m_bClickable = 0;
    if (!TextSprite(iSprite))
        return;
    FontColours(s->m_pFont, ColourARGB(g_TextColours.text), ColourARGB(g_TextColours.shadow));
    char text[300];
    memcpy(text, s->m_szText, sizeof text);
    s->SetShadowText(s->m_fX, s->m_fY, text);
}

// The cursor changes for pictures as well as labels. HoverOff must follow to bring back the arrow
// and the normal colours.
void HoverOn(int iSprite)
{
    if (!GetItemSprite(iSprite))
        return;
    ShowHandCursor();
    if (CSprite* s = TextSprite(iSprite)) {
        FontColours(s->m_pFont, ColourARGB(g_TextColours.hoverText), ColourARGB(g_TextColours.hoverShadow));
        LayOutAgain(s);
    }
}

void HoverOff(int iSprite)
{
    if (!GetItemSprite(iSprite))
        return;
    ShowArrowCursor();
    if (CSprite* s = TextSprite(iSprite)) {
        FontColours(s->m_pFont, ColourARGB(g_TextColours.text), ColourARGB(g_TextColours.shadow));
        LayOutAgain(s);
    }
}

// ---- Pictures ----

SpriteRect* MakeRect(float left, float top, float right, float bottom)
{
    g_rcMakeRect.left = static_cast<int32_t>(left);
    g_rcMakeRect.bottom = static_cast<int32_t>(bottom);
    g_rcMakeRect.right = static_cast<int32_t>(right);
    g_rcMakeRect.top = static_cast<int32_t>(top);
    return &g_rcMakeRect;
}

// The unnamed height is ignored. Borrowing is requested when flags equals SPRITE_FLAG_BORROW
// exactly, while centring is tested as a single bit.
void LoadSpriteImage(int iSprite, float x, float y, float width, float, const char* pszFile, SpriteRect rect,
                     uint16_t flags)
{
    CSprite* s = GetItemSprite(iSprite);
    if (!s)
        return;
    s->m_dwFlags = flags;
    s->Load(g_App.m_pDevice, &g_App.m_Caps, pszFile, flags == SPRITE_FLAG_BORROW, rect, g_iSpriteTexWidth,
            g_iSpriteTexHeight, 1, 1);
    s->m_fAnchorX = x;
    s->m_fAnchorY = y;
    // The anchor above keeps the x that was asked for. Centring then shifts the sprite but not
    // past the left edge: x 400 with width 200 gives 300, and x 50 gives 0 instead of -50.
    if (flags & SPRITE_FLAG_CENTRE) {
        x -= width / 2.0f;
        if (x < 0.0f)
            x = 0.0f;
    }
    s->SetPos(x, y);
}

void LoadBackground(int iSprite, const char* pszFile)
{
    CSprite* s = GetItemSprite(iSprite);
    if (!s)
        return;
    s->Load(g_App.m_pDevice, &g_App.m_Caps, pszFile, 0, g_rcBackground, 800, 600, 0, 1);
    s->SetPos(0.0f, 0.0f);
}

void ReloadSpriteTexture(int iSprite, const char* pszFile)
{
    CSprite* s = GetItemSprite(iSprite);
    // A name as long as m_szFile is refused, since the terminator would not fit.
    if (!s || !s->IsLoaded() || !pszFile || strlen(pszFile) >= sizeof s->m_szFile)
        return;
    // A borrowed slot changes for every sprite and model that uses it.
    if (s->m_bFromMemory && !s->m_bText) {
        if (s->m_pMeshEntry)
            s->m_pMeshEntry->ReplaceTexture(g_App.m_pDevice, pszFile);
    } else if (!s->m_bText) {
        s->ReloadTexture(g_App.m_pDevice, pszFile);
    }
    s->SetPos(s->m_fX, s->m_fY);
}

// ---- Facilities the screens do not use ----

void SetLoadedLabelText(int iSprite, const char* pszText)
{
    CSprite* s = TextSprite(iSprite);
    if (!s)
        return;
    s->m_pFont->m_dwShadowColour = ColourARGB(g_TextColours.shadow);
    SetLabelText(iSprite, pszText);
}

void SetShadowLabelText(int iSprite, int, const char* pszText)
{
    CSprite* s = TextSprite(iSprite);
    if (!s)
        return;
    FontColours(s->m_pFont, ColourARGB(g_TextColours.text), ColourARGB(g_TextColours.shadow));
    s->SetShadowText(s->m_fX, s->m_fY, pszText);
}

void ShowButtonRedrawn(int iSprite)
{
    ShowButton(iSprite);
    CSprite* s = TextSprite(iSprite);
    if (!s)
        return;
    FontColours(s->m_pFont, ColourARGB(g_TextColours.text), ColourARGB(g_TextColours.shadow));
    char text[300];
    memcpy(text, s->m_szText, sizeof text);
    s->SetShadowText(s->m_fX, s->m_fY, text);
}

// Leaves an invisible area that still counts as clickable, unlike HideSprite.
void HideKeepClickable(int iSprite)
{
    if (CSprite* s = GetItemSprite(iSprite)) {
        s->m_bVisible = 0;
        s->m_bClickable = 1;
    }
}

void HideSpriteChecked(int iSprite) { HideSprite(iSprite); }
void ShowButtonChecked(int iSprite) { ShowButton(iSprite); }
void HideSpriteByNumber(uint16_t iSprite) { HideSprite(iSprite); }
// The slot number is still checked here, through ShowStatic and GetItemSprite.
void ShowStaticUnchecked(int iSprite) { ShowStatic(iSprite); }

void MoveSpriteBy(int iSprite, float dx, float dy)
{
    if (CSprite* s = GetItemSprite(iSprite))
        s->MoveBy(dx, dy);
}

// Width and height are ignored, and flags decides nothing but borrowing: no centring is done and
// neither m_dwFlags nor the anchor is stored.
void LoadSpriteImageScaled(int iSprite, float x, float y, float, float, const char* pszFile, SpriteRect rect,
                           uint16_t flags, float scale)
{
    CSprite* s = GetItemSprite(iSprite);
    if (!s)
        return;
    s->Load(g_App.m_pDevice, &g_App.m_Caps, pszFile, flags == SPRITE_FLAG_BORROW, rect, g_iSpriteTexWidth,
            g_iSpriteTexHeight, 1, 1);
    s->SetPosScaled(x, y, scale);
}

// Turns texel edges into texture fractions; an unknown texture size counts as 1 to avoid dividing
// by zero. In a 256 by 256 texture, left 64, top 0, right 128 and bottom 32 give u 0.25 to 0.5, v
// 0 to 0.125 and a source of 64 by 32.
static void NewSourceRect(CSprite* s, float l, float b, float r, float t)
{
    float W = s->m_nTexWidth > 0 ? static_cast<float>(s->m_nTexWidth) : 1.0f;
    float H = s->m_nTexHeight > 0 ? static_cast<float>(s->m_nTexHeight) : 1.0f;
    s->m_fSrcWidth = r - l;
    s->m_fSrcHeight = b - t;
    s->m_fU1 = l / W;
    s->m_fV1 = t / H;
    s->m_fU2 = (l + s->m_fSrcWidth) / W;
    s->m_fV2 = (t + s->m_fSrcHeight) / H;
}

void SetSpriteRect(int iSprite, SpriteRect rect)
{
    CSprite* s = GetItemSprite(iSprite);
    if (!s || !s->IsLoaded() || s->m_bText)
        return;
    NewSourceRect(s, static_cast<float>(rect.left), static_cast<float>(rect.bottom), static_cast<float>(rect.right),
                  static_cast<float>(rect.top));
    // Setting the same position again lets the sprite take up the new source size and texture
    // fractions.
    s->SetPos(s->m_fX, s->m_fY);
}

// The array runs left, bottom, right, top, which is not the argument order of MakeRect.
void SetSpriteRectF(int iSprite, const float rect[4])
{
    CSprite* s = GetItemSprite(iSprite);
    if (!s || !rect || !s->IsLoaded() || s->m_bText)
        return;
    NewSourceRect(s, rect[0], rect[1], rect[2], rect[3]);
    s->SetPos(s->m_fX, s->m_fY);
}

void SetSpriteRectScaled(int iSprite, SpriteRect rect, float scale)
{
    CSprite* s = GetItemSprite(iSprite);
    if (!s || !s->IsLoaded() || s->m_bText)
        return;
    NewSourceRect(s, static_cast<float>(rect.left), static_cast<float>(rect.bottom), static_cast<float>(rect.right),
                  static_cast<float>(rect.top));
    s->SetPosScaled(s->m_fX, s->m_fY, scale);
}

// ReloadSpriteTexture replaces a borrowed picture through this entry. A slot out of range keeps
// the earlier binding.
void BindSpriteToMesh(int iSprite, int iSlot)
{
    CSprite* s = GetItemSprite(iSprite);
    if (!s || iSlot < 0 || iSlot >= MAX_MESHES)
        return;
    s->m_iMeshEntry = iSlot;
    s->m_pMeshEntry = GetMesh(iSlot);
}

void BindSpriteToNamedMesh(int iSprite, const char* pszName)
{
    CSprite* s = GetItemSprite(iSprite);
    if (!s)
        return;
    BindSpriteToMesh(iSprite, FindMeshByName(pszName));
    s->SetPos(s->m_fX, s->m_fY);
}

void StretchSprite(int iSprite, float x1, float y1, float x2, float y2)
{
    if (CSprite* s = GetItemSprite(iSprite))
        s->SetRect(x1, y1, x2, y2);
}

void RotateSprite(int iSprite, float x, float y, float a, float b, float angle)
{
    if (CSprite* s = GetItemSprite(iSprite))
        s->SetPosRotated(x, y, a, b, angle);
}

// Either pointer may be null, and a missing sprite reports 0, 0.
void GetSpritePos(int iSprite, float* pX, float* pY)
{
    CSprite* s = GetItemSprite(iSprite);
    if (pX)
        *pX = s ? s->m_fX : 0.0f;
    if (pY)
        *pY = s ? s->m_fY : 0.0f;
}

int GetSpriteWidth(int iSprite)
{
    CSprite* s = GetItemSprite(iSprite);
    return s ? s->m_rcBounds.right - s->m_rcBounds.left : 0;
}

void Set3DLabel(int iSprite, float x, float y, float z, float rx, float ry, float rz, float scale, int iFont,
                const char* pszText)
{
    CSprite* s = GetItemSprite(iSprite);
    CTextureFont* f = FontOf(iFont);
    if (!s || !f)
        return;
    FontColours(f, ColourARGB(g_TextColours.text), ColourARGB(g_TextColours.shadow));
    if (FAILED(s->Init3DText(g_App.m_pDevice, &g_App.m_Caps, f)))
        return;
    s->Set3DText(x, y, z, rx, ry, rz, scale, pszText);
    s->m_b3DShown = 1;
}

// Reuses the stored position, rotation and scale, and so needs an earlier Set3DLabel. It also
// shows a label that Hide3DLabel had hidden.
void Set3DLabelText(int iSprite, const char* pszText)
{
    CSprite* s = TextSprite(iSprite);
    if (!s || !s->m_b3DText)
        return;
    s->m_pFont->m_dwTextColour = ColourARGB(g_TextColours.text);
    s->Set3DText(s->m_v3DPos[0], s->m_v3DPos[1], s->m_v3DPos[2], s->m_v3DRot[0], s->m_v3DRot[1], s->m_v3DRot[2],
                 s->m_f3DScale, pszText);
    s->m_b3DShown = 1;
}

// Clears just the 3D flag; the layout stays, so Show3DLabel can bring the label back without its
// text.
void Hide3DLabel(int iSprite)
{
    if (CSprite* s = TextSprite(iSprite))
        s->m_b3DShown = 0;
}

void Show3DLabel(int iSprite)
{
    if (CSprite* s = TextSprite(iSprite))
        s->m_b3DShown = 1;
}
