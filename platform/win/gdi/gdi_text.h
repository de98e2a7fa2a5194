// The system's font text in place of GDI's: a font made from a face name, a height, a weight and
// italics; the extent of a string; a string drawn opaquely into a 32-bit top-down bitmap, white
// on black as the GDI-font text asks. Built on FreeType with Debian's DejaVu faces standing in
// for the named ones (serif names take DejaVu Serif, fixed-pitch names DejaVu Sans Mono, every
// other name DejaVu Sans), at 96 pixels a logical inch.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/win/wintypes.h"

struct WinFont;
typedef WinFont* HFONT;

struct SIZE {
    int32_t cx, cy;
};

constexpr int LOGPIXELSY = 90;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// Vertical pixels a logical inch of the screen.
int WinGetDeviceCaps(int index);
// a x b / c rounded to the nearest, as the system's helper; -1 when c is 0.
int WinMulDiv(int a, int b, int c);

// height < 0: the characters' height in pixels; > 0: the whole cell's; 0: a default of 16.
// Null when no face can be loaded.
HFONT WinCreateFont(int height, int weight, bool italic, const char* pszFace);
void WinDeleteFont(HFONT font);

// Width (the advances) and height (ascent + descent) of count characters.
bool WinGetTextExtentPoint32(HFONT font, const char* pszText, int count, SIZE* pSize);

// A 32-bit top-down bitmap, 0x00RRGGBB a pixel.
struct WinDib {
    int width = 0, height = 0;
    std::vector<uint32_t> bits;
};
bool WinCreateDib(int width, int height, WinDib* pDib);

// Draws count characters with their top-left at (x, y), the box of their extent first filled
// with the background colour; glyphs are blended over it by their coverage. Parts outside the
// bitmap are cut off.
bool WinExtTextOutOpaque(WinDib* pDib, HFONT font, int x, int y, const char* pszText, int count, uint32_t textColour,
                         uint32_t backColour);
