// The ink of what a screen shows: every shown text item's letters as the renderer cuts its glyph
// quads down to their inked texels, and the faults a player would see in a layout (letters past
// the screen's edge, one item's letters over another's, letters outside the item's hit box).
#pragma once
#include <string>
#include <vector>

class CSprite;

struct InkBox {
    int left, top, right, bottom;  // pixels, right and bottom exclusive
    const void* sheet;             // the font the letter comes from
    int texelX, texelY;            // the sheet texel drawn at (left, top), one texel a pixel
    unsigned char code;            // the letter
};

// The inked boxes of a text sprite's glyph quads (its shadow's included), from the font's sheet.
std::vector<InkBox> TextInk(const CSprite* s);

// The layout faults of the items shown now, one line each (empty when the screen reads well):
// - a letter outside the 800x600 screen;
// - letters of two shown items that overlap or touch (less than two clear pixels between them);
// - a clickable item whose letters are not all inside its hit box.
std::vector<std::string> LayoutFaults();
