// The one-line text entry shared by every screen: label 1993 holds the edited text, label 1994
// the caret "<". While active it owns the keys and the next left click.
#pragma once
#include <cstdint>

#include "engine/texture_font.h"
#include "platform/win/wintypes.h"

constexpr int TEXT_INPUT_SPRITE = 1993;
constexpr int TEXT_INPUT_CARET_SPRITE = 1994;
constexpr int TEXT_INPUT_MAX = 499;

extern uint8_t g_bTextInputActive;
extern char g_szTextInput[500];
extern int32_t g_iTextInputCursor;
extern int32_t g_iTextInputMaxLen;
extern float g_fTextInputX;
extern CTextureFont* g_pTextInputFont;
extern char* g_pszTextInputDest;
extern int32_t g_iTextInputSprite;
extern uint8_t g_abTextInputSavedClickable[2000];

void BeginTextInput(float x, float y, int iFont, const char* pszInitial, int iMaxLen, char* pszDest);
void TextInputKey();
void CommitTextInput();
void EndTextInput();
void PlaceTextInputCaret();
void TypeCharOverwrite();
void TypeCharInsert();

// The key states the entry reads (Shift held, Caps Lock and Insert toggled); tests replace it.
// vk is VK_SHIFT (held) or VK_CAPITAL / VK_INSERT (toggled).
extern bool (*g_pfnTextInputKeyState)(int vk);
