/*
 * Turns shown text into one pixel box per drawn letter and compares the boxes, down to single
 * texels, to report layout faults. LayoutFaults gathers the boxes of TextInk for the sprite table,
 * then tests them against the screen, the other items and the item's own hit box. A box carries
 * its font and the texel at its left top corner, which lets InkedAt trace a screen pixel back to
 * the sheet. The sheets' ink maps stay in a static cache, filled on first use.
 */
#include "tests/support/screen_ink.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/app.h"
#include "engine/sprite.h"
#include "engine/texture_font.h"

namespace {

// Right and bottom are exclusive, so a box ending at 10 and one starting at 10 do not overlap.
bool Overlap(const InkBox& a, const InkBox& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Which texels of a font's sheet are inked, read once per font as the renderer reads them.
struct SheetInk {
    int width = 0, height = 0;
    std::vector<uint8_t> inked;
    // Set only after a full read; until then InkOfSheet tries again on the next call.
    bool known = false;
};

const SheetInk& InkOfSheet(const CTextureFont* f)
{
    // The texture is part of the key, so a font given another texture gets a new map. References
    // into a std::map stay valid as it grows, which makes returning one sound.
    static std::map<std::pair<const CTextureFont*, const GfxTexture*>, SheetInk> cache;
    SheetInk& ink = cache[{f, f->m_pTexture}];
    if (ink.known || !f->m_pTexture)
        return ink;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT lr{};
    // A failed description gives 0 bytes a texel, and the test below then returns before any lock
    // is taken, so that exit has nothing to unlock.
    const UINT bpp = FAILED(f->m_pTexture->GetLevelDesc(0, &desc)) ? 0 : GfxFormatBytes(desc.Format);
    if (bpp == 0 || FAILED(f->m_pTexture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY)))
        return ink;
    ink.width = static_cast<int>(desc.Width);
    ink.height = static_cast<int>(desc.Height);
    ink.inked.resize(static_cast<size_t>(ink.width) * static_cast<size_t>(ink.height));
    const auto* bits = static_cast<const uint8_t*>(lr.pBits);
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            // Rows of the locked texture are Pitch bytes apart, which can be more than width *
            // bpp; the ink map itself is packed.
            const uint8_t* t = bits + static_cast<size_t>(y) * lr.Pitch + static_cast<size_t>(x) * bpp;
            ink.inked[static_cast<size_t>(y) * ink.width + x] =
                TexelInked(t, desc.Format);
        }
    f->m_pTexture->UnlockRect(0);
    ink.known = true;
    return ink;
}

bool InkedAt(const InkBox& b, int x, int y)
{
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom)
        return false;
    const SheetInk& ink = InkOfSheet(static_cast<const CTextureFont*>(b.sheet));
    if (!ink.known)
        return true;   // an unreadable sheet: the whole box counts
    // With left 100 and texelX 33, pixel 104 draws texel 37.
    const int tx = b.texelX + x - b.left, ty = b.texelY + y - b.top;
    if (tx < 0 || ty < 0 || tx >= ink.width || ty >= ink.height)
        return false;
    return ink.inked[static_cast<size_t>(ty) * ink.width + tx] != 0;
}

// Two letters overlap where both have ink in the same pixel, not merely in their boxes; letters of
// two items with less than two clear pixels between them in a row touch, which reads as badly.
constexpr int kGap = 2;

// Looks from each inked pixel of a at five pixels of b in the same row. Ink at 10 and 12 leaves
// one clear pixel and counts as touching; 10 and 13 leave two and pass. px and py are written only
// on true.
bool InkOverlaps(const InkBox& a, const InkBox& b, int* px, int* py)
{
    InkBox wide = a;
    // Widened sideways only: letters in neighbouring rows may sit directly above one another.
    wide.left -= kGap;
    wide.right += kGap;
    if (!Overlap(wide, b))
        return false;
    for (int y = std::max(a.top, b.top); y < std::min(a.bottom, b.bottom); ++y)
        for (int x = std::max(a.left, b.left - kGap); x < std::min(a.right, b.right + kGap); ++x) {
            if (!InkedAt(a, x, y))
                continue;
            for (int d = -kGap; d <= kGap; ++d)
                if (InkedAt(b, x + d, y)) {
                    *px = x;
                    *py = y;
                    return true;
                }
        }
    return false;
}

std::string Describe(int i, const CSprite* s)
{
    return "item " + std::to_string(i) + " \"" + s->m_szText + "\"";
}

// Tests for null first, so empty slots of the sprite table can be passed in.
bool ShownText(const CSprite* s) { return s && s->IsLoaded() && s->m_bVisible && s->m_bText && !s->m_b3DText; }

}  // namespace

std::vector<InkBox> TextInk(const CSprite* s)
{
    std::vector<InkBox> out;
    if (!s || !s->m_pFont || s->m_aVertices.empty())
        return out;
    std::vector<ScreenVertex> inked(s->m_aVertices.size());
    s->m_pFont->CopyInkedQuads(inked.data(), s->m_aVertices.data(), inked.size());
    // The renderer's inked quads keep a texel of margin for filtering; the letters lie inside it.
    const int margin = s->m_pFont->m_bInkKnown ? 1 : 0;
    // One quad a drawn code, in the text's order (the shadow pass first, then the letters).
    std::vector<unsigned char> codes;
    // Codes that draw nothing have no quad; skipping them keeps letters and quads in step.
    for (const char* p = s->m_szText; *p; ++p)
        if (IsGlyphCode(static_cast<unsigned char>(*p)))
            codes.push_back(static_cast<unsigned char>(*p));
    // Six vertices make a quad of two triangles. Taking the least and greatest over all six makes
    // their order irrelevant.
    for (size_t q = 0; q + 6 <= inked.size(); q += 6) {
        float l = inked[q].x, r = l, t = inked[q].y, b = t;
        for (size_t i = q; i < q + 6; ++i) {
            l = std::min(l, inked[i].x);
            r = std::max(r, inked[i].x);
            t = std::min(t, inked[i].y);
            b = std::max(b, inked[i].y);
        }
        // Corners at pixel edges (the -0.5 of the picture quad): the pixels whose centres lie inside.
        float u = inked[q].u, v = inked[q].v;
        for (size_t i = q; i < q + 6; ++i) {
            u = std::min(u, inked[i].u);
            v = std::min(v, inked[i].v);
        }
        const CTextureFont* f = s->m_pFont;
        // A left edge at 99.5 becomes pixel 100, or 101 with the margin. The texel moves in by the
        // same margin, so pixel and texel still match. The modulo names letters in both passes:
        // for a shadowed "AB", quads 0 and 2 are both 'A'.
        InkBox box{static_cast<int>(l + 0.5f) + margin, static_cast<int>(t + 0.5f) + margin,
                   static_cast<int>(r + 0.5f) - margin, static_cast<int>(b + 0.5f) - margin, f,
                   static_cast<int>(u * static_cast<float>(f->m_nTexWidth) + 0.5f) + margin,
                   static_cast<int>(v * static_cast<float>(f->m_nTexHeight) + 0.5f) + margin,
                   codes.empty() ? static_cast<unsigned char>(0) : codes[(q / 6) % codes.size()]};
        // With a margin of 1, a quad two pixels wide or less has nothing left and is dropped.
        if (box.right > box.left && box.bottom > box.top)
            out.push_back(box);
    }
    return out;
}

std::vector<std::string> LayoutFaults()
{
    std::vector<std::string> faults;
    // Worked out once for all slots, as the pair loop below reads them many times. Slots without
    // shown text keep an empty list.
    std::vector<std::vector<InkBox>> ink(MAX_SPRITES);
    for (int i = 0; i < MAX_SPRITES; ++i)
        if (ShownText(g_App.m_apSprites[i]))
            ink[i] = TextInk(g_App.m_apSprites[i]);
    for (int i = 0; i < MAX_SPRITES; ++i) {
        const CSprite* s = g_App.m_apSprites[i];
        for (const InkBox& b : ink[i])
            if (b.left < 0 || b.top < 0 || b.right > 800 || b.bottom > 600) {
                faults.push_back(Describe(i, s) + " runs past the screen's edge");
                break;
            }
        // Starting after i visits a pair once and never sets an item against itself, where shadow
        // and letters may overlap.
        for (int j = i + 1; j < MAX_SPRITES; ++j) {
            // The first touching pair is kept; once hit[0] is set, InkOverlaps is not called
            // again, so x and y still belong to that pair.
            const InkBox* hit[2] = {nullptr, nullptr};
            int x = 0, y = 0;
            for (const InkBox& a : ink[i])
                for (const InkBox& b : ink[j])
                    if (!hit[0] && InkOverlaps(a, b, &x, &y)) {
                        hit[0] = &a;
                        hit[1] = &b;
                    }
            if (hit[0])
                faults.push_back(Describe(i, s) + " and " + Describe(j, g_App.m_apSprites[j]) + " touch at (" +
                                 std::to_string(x) + ", " + std::to_string(y) + "), letters '" +
                                 std::string(1, static_cast<char>(hit[0]->code)) + "' and '" +
                                 std::string(1, static_cast<char>(hit[1]->code)) + "'");
        }
        // The empty test must come first: it also catches null slots, before s is read.
        if (ink[i].empty() || !s->m_bClickable)
            continue;
        // The hit box must hold every letter (the shadow, drawn first, may lie outside it).
        const size_t shadowBoxes = s->m_bShadowed ? ink[i].size() / 2 : 0;
        // Relies on TextInk's order and on both passes giving equally many boxes: of 8 boxes, 4 to
        // 7 are the letters.
        for (size_t k = shadowBoxes; k < ink[i].size(); ++k) {
            const InkBox& b = ink[i][k];
            const RECT& r = s->m_rcBounds;
            // The hit box's right and bottom count as inside: a letter with exclusive right 101
            // ends on pixel 100 and fits r.right 100.
            if (b.left < r.left || b.top < r.top || b.right - 1 > r.right || b.bottom - 1 > r.bottom) {
                faults.push_back(Describe(i, s) + " has letters outside its hit box");
                break;
            }
        }
    }
    return faults;
}
