// What every menu screen of the front end shares: the background and handler set-up, the hover
// colour on the item under the mouse, the rewrite of the values after a click, and small label
// helpers (numbers, texts used as formats, names copied with their bound).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/screens.h"

// The item last shown hovered on the current screen (SPRITE_NONE: none).
extern int32_t g_iMenuHoverItem;

// A screen's start: its event handler, the full-screen picture as sprite 0, no item hovered.
void BeginMenuScreen(EventHandlerFn pfnEvents, const char* pszBackground);

// Hover for a mouse move over `hit` (the hit test's answer). isItem names the screen's hover
// items. Over another item than the last, the last is coloured back and this one hovered; over
// nothing, or a sprite that is no hover item, the last is coloured back. pfnColours, when given,
// sets the text colours an item is laid out in (the green preset otherwise). Returns whether
// `hit` is a hover item.
typedef bool (*MenuItemTest)(int sprite);
typedef void (*MenuItemColours)(int sprite);
bool TrackMenuHover(int hit, MenuItemTest isItem, MenuItemColours pfnColours = nullptr);

// After a click's action: the values are written again unless nothing was hit or the action
// left the screen (`screen` is the one the click came to); the item clicked stays hovered.
void RefreshAfterClick(int hit, int screen, void (*pfnRefresh)());

// Labels.
void SetNumberText(int sprite, int value);                 // "%d"
// A label with a language text used as a format with one argument, checked (a text that does
// not fit its argument is shown as it stands).
void SetFormattedLabel(int sprite, float x, float y, int font, int textId, int value, int align);
void SetFormattedLabel(int sprite, float x, float y, int font, int textId, const char* value, int align);
// A name from a fixed-size field that may arrive without its terminator: at most cap - 1 bytes.
void SetNameText(int sprite, const char* name, size_t cap);

// Label alignments of SetLabel.
constexpr int ALIGN_LEFT = 0;
constexpr int ALIGN_CENTRE = 1;
constexpr int ALIGN_RIGHT = 32;

// The score line of a result screen at height y, in sprites first .. first + 3: the left side's
// name right-aligned at x 330, its goals at 340, the other goals at 400, the other name at 450.
// The goal sprites are created with their placeholder texts, then given the goals.
void ShowScoreLine(int first, float y, const char* leftName, int leftGoals, int rightGoals, const char* rightName,
                   int leftPlaceholder, int rightPlaceholder);
// The verdict centred at (400, y): winA (a format with team A's name) when team A scored more,
// winB with team B's name when team B did, draw otherwise.
void ShowMatchVerdict(int sprite, float y, int winAText, int winBText, int drawText);
