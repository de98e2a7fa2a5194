/*
 * Runs a one-line text entry on screen, from the first key to the finished string. BeginTextInput
 * fills a shared buffer, shows it as a label with a "<" caret, turns off the clickable sprites and
 * installs the key and click hooks. TextInputKey then edits the buffer at the cursor; an edit
 * changes the buffer first, then the label, then the caret, whose place is measured from the
 * buffer. Return or a click commits to the caller's string, Escape goes back to it, and both
 * finish in EndTextInput. All state is global, so there is one entry at a time.
 */
#include "engine/text_entry.h"

#include <cstring>

#include "engine/app.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "platform/win/sdl/window.h"

char g_szTextInput[500] = {};
int32_t g_iTextInputCursor = 0;
int32_t g_iTextInputMaxLen = 0;
float g_fTextInputX = 0.0f;
CTextureFont* g_pTextInputFont = nullptr;
char* g_pszTextInputDest = nullptr;
int32_t g_iTextInputSprite = 2000;
uint8_t g_abTextInputSavedClickable[2000] = {};

namespace {

// Shift counts while it is held; the other keys asked about here, Caps Lock and Insert, count by
// their toggle state.
bool PlatformKeyState(int vk)
{
    if (vk == VK_SHIFT)
        return IsKeyDown(VK_SHIFT);
    return WinIsKeyToggled(vk);
}

int TextLength() { return static_cast<int>(strnlen(g_szTextInput, TEXT_INPUT_MAX)); }

void RedrawText() { SetLabelText(TEXT_INPUT_SPRITE, g_szTextInput); }

void HookKey(UINT message, int)
{
    if (message == WM_KEYDOWN)
        TextInputKey();
}

// Only the space bar, the digits and the letters type; the navigation and other keys whose
// codes lie among them type nothing.
bool TypesACharacter(int vk) { return vk == 32 || (vk >= 48 && vk <= 57) || (vk >= 65 && vk <= 90); }

}  // namespace

bool (*g_pfnTextInputKeyState)(int vk) = PlatformKeyState;

// pszDest is kept and written at commit, so it must outlive the entry and hold iMaxLen + 1 bytes.
// A limit of 500 or more is refused because the buffer needs room for its terminator.
void BeginTextInput(float x, float y, int iFont, const char* pszInitial, int iMaxLen, char* pszDest)
{
    if (iMaxLen >= 500 || iMaxLen < 0 || iFont < 0 || iFont >= MAX_FONTS || !GameAppExists())
        return;
    memset(g_szTextInput, 0, sizeof g_szTextInput);
    if (pszInitial) {
        // Cut to the maximum, so the commit never writes more than the destination holds.
        size_t n = strnlen(pszInitial, static_cast<size_t>(iMaxLen));
        memcpy(g_szTextInput, pszInitial, n);
    } else {
        // Without initial text the buffer holds one space and the cursor stays at 0, so the first
        // overwriting character replaces that space.
        g_szTextInput[0] = ' ';
    }
    g_fTextInputX = x;
    SetLabel(TEXT_INPUT_SPRITE, x, y, iFont, g_szTextInput, 0);
    g_pTextInputFont = g_App.m_apFonts[iFont];
    PushCaretColours();
    SetLabel(TEXT_INPUT_CARET_SPRITE, x, y, iFont, "<", 0);
    PopCaretColours();
    g_iTextInputCursor = pszInitial ? TextLength() : 0;
    PlaceTextInputCaret();
    // A start while an entry is active keeps what the first one saved: its buttons are dead
    // now only because of it, and must come back when the entry ends.
    const bool again = g_bTextInputActive != 0;
    for (int i = 0; i < MAX_SPRITES; ++i) {
        CSprite* s = g_App.m_apSprites[i];
        if (!again)
            g_abTextInputSavedClickable[i] = 0;
        if (s && s->m_bVisible && s->m_bClickable) {
            s->m_bClickable = 0;
            g_abTextInputSavedClickable[i] = 1;
        }
    }
    // A valid number here names the sprite being edited: it is hidden while the entry label stands
    // in for it, and EndTextInput shows it again. 2000 means there is none.
    if (g_iTextInputSprite >= 0 && g_iTextInputSprite < MAX_SPRITES)
        HideSprite(g_iTextInputSprite);
    g_pszTextInputDest = pszDest;
    g_iTextInputMaxLen = iMaxLen;
    g_pfnTextInputKey = HookKey;
    g_pfnTextInputClick = CommitTextInput;
    g_bTextInputActive = 1;
}

void PlaceTextInputCaret()
{
    int len = TextLength();
    // The caret stands after the character under the cursor, but not past the text: with 5
    // characters, cursor 2 adds up 3 advances and cursor 5 adds up 5.
    int upto = g_iTextInputCursor + 1 < len ? g_iTextInputCursor + 1 : len;
    float x = g_fTextInputX;
    int type = g_pTextInputFont ? g_pTextInputFont->m_iFontType : 0;
    for (int i = 0; i < upto; ++i)
        x += static_cast<float>(GetCharAdvance(type, static_cast<unsigned char>(g_szTextInput[i])));
    CSprite* caret = GetItemSprite(TEXT_INPUT_CARET_SPRITE);
    if (!caret)
        return;
    PushCaretColours();
    MoveSprite(TEXT_INPUT_CARET_SPRITE, x, caret->m_fY);
    PopCaretColours();
}

void TypeCharOverwrite()
{
    int len = TextLength();
    if (g_iTextInputCursor >= g_iTextInputMaxLen || g_iTextInputCursor > len)
        return;
    char c = static_cast<char>(g_iEventParam);
    // Letter key codes equal the capitals, so without Shift or Caps Lock 32 is added: 65 becomes
    // 97, 'a'.
    if (c >= 'A' && c <= 'Z' && !g_pfnTextInputKeyState(VK_SHIFT) && !g_pfnTextInputKeyState(VK_CAPITAL))
        c = static_cast<char>(c + 32);
    g_szTextInput[g_iTextInputCursor] = c;
    // At the end of the text the character replaces the terminator, so a new one is needed. The
    // cursor is below the maximum, at most 499, which keeps len + 1 inside the buffer.
    if (g_iTextInputCursor == len)
        g_szTextInput[len + 1] = 0;
    ++g_iTextInputCursor;
    RedrawText();
}

void TypeCharInsert()
{
    int len = TextLength();
    // Unlike overwriting, inserting lengthens the text wherever the cursor is, so a full buffer
    // refuses it even in the middle.
    if (g_iTextInputCursor >= g_iTextInputMaxLen || len >= g_iTextInputMaxLen || g_iTextInputCursor > len)
        return;
    char c = static_cast<char>(g_iEventParam);
    if (c >= 'A' && c <= 'Z' && !g_pfnTextInputKeyState(VK_SHIFT) && !g_pfnTextInputKeyState(VK_CAPITAL))
        c = static_cast<char>(c + 32);
    // Opens a gap at the cursor; the ranges overlap, hence memmove. Typing b at cursor 1 in "ACE"
    // moves "CE" up one place and gives "AbCE".
    memmove(g_szTextInput + g_iTextInputCursor + 1, g_szTextInput + g_iTextInputCursor,
            static_cast<size_t>(len - g_iTextInputCursor));
    g_szTextInput[g_iTextInputCursor] = c;
    g_szTextInput[len + 1] = 0;
    ++g_iTextInputCursor;
    RedrawText();
}

void TextInputKey()
{
    if (!g_bTextInputActive || g_iEventMsg != static_cast<int32_t>(WM_KEYDOWN))
        return;
    int vk = g_iEventParam;
    int len = TextLength();
    switch (vk) {
    case VK_BACK:
        if (g_iTextInputCursor > 0)
            --g_iTextInputCursor;
        if (g_iTextInputCursor < len)
            memmove(g_szTextInput + g_iTextInputCursor, g_szTextInput + g_iTextInputCursor + 1,
                    static_cast<size_t>(len - g_iTextInputCursor));
        RedrawText();
        PlaceTextInputCaret();
        break;
    case VK_RETURN:
        CommitTextInput();
        break;
    case VK_ESCAPE:
        // The destination has not been written yet, so it still holds the old text, which
        // EndTextInput then shows. Clearing first supplies the terminator that the copy leaves
        // out.
        memset(g_szTextInput, 0, sizeof g_szTextInput);
        if (g_pszTextInputDest)
            memcpy(g_szTextInput, g_pszTextInputDest,
                   strnlen(g_pszTextInputDest, static_cast<size_t>(g_iTextInputMaxLen)));
        EndTextInput();
        break;
    case VK_LEFT:
        if (g_iTextInputCursor > 0) {
            --g_iTextInputCursor;
            PlaceTextInputCaret();
        }
        break;
    case VK_RIGHT:
        if (g_iTextInputCursor < len) {
            ++g_iTextInputCursor;
            PlaceTextInputCaret();
        }
        break;
    // Types nothing itself; its toggle state chooses between inserting and overwriting when a
    // character is typed.
    case VK_INSERT:
        break;
    case VK_DELETE:
        if (g_iTextInputCursor < len)
            memmove(g_szTextInput + g_iTextInputCursor, g_szTextInput + g_iTextInputCursor + 1,
                    static_cast<size_t>(len - g_iTextInputCursor));
        RedrawText();
        PlaceTextInputCaret();
        break;
    default:
        if (!TypesACharacter(vk))
            break;
        if (g_pfnTextInputKeyState(VK_INSERT))
            TypeCharInsert();
        else
            TypeCharOverwrite();
        PlaceTextInputCaret();
        break;
    }
}

// The guard makes a second commit harmless once the entry has ended. At most iMaxLen characters
// are copied, plus the terminator.
void CommitTextInput()
{
    if (!g_bTextInputActive)
        return;
    if (g_pszTextInputDest) {
        size_t n = strnlen(g_szTextInput, static_cast<size_t>(g_iTextInputMaxLen));
        memcpy(g_pszTextInputDest, g_szTextInput, n);
        g_pszTextInputDest[n] = 0;
    }
    EndTextInput();
}

void EndTextInput()
{
    g_bTextInputActive = 0;
    if (GameAppExists()) {
        for (int i = 0; i < MAX_SPRITES; ++i) {
            // Only sprites that BeginTextInput turned off are turned on again, and a slot emptied
            // meanwhile is skipped.
            if (g_abTextInputSavedClickable[i] && g_App.m_apSprites[i])
                g_App.m_apSprites[i]->m_bClickable = 1;
            g_abTextInputSavedClickable[i] = 0;
        }
    }
    // With no edited sprite the entry label itself stays on screen as the result. Otherwise the
    // text passes to that sprite and the number returns to 2000, so it must be set again before
    // the next entry that edits a sprite.
    if (g_iTextInputSprite < 0 || g_iTextInputSprite >= MAX_SPRITES) {
        ShowButton(TEXT_INPUT_SPRITE);
        SetLabelText(TEXT_INPUT_SPRITE, g_szTextInput);
        HideSprite(TEXT_INPUT_CARET_SPRITE);
    } else {
        HideSprite(TEXT_INPUT_SPRITE);
        HideSprite(TEXT_INPUT_CARET_SPRITE);
        ShowButton(g_iTextInputSprite);
        SetLabelText(g_iTextInputSprite, g_szTextInput);
        g_iTextInputSprite = 2000;
    }
    // Raised last, after a commit and after Escape alike, when the text is final and the buttons
    // work again.
    RaiseEvent(static_cast<int>(WM_TEXTINPUTDONE));
}
