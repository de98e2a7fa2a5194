/*
 * Lays a box over the current screen, either a yes/no question or a notice with one button.
 * ShowConfirmBox saves the click flag of each sprite, the text colours and the two handlers, then
 * puts its own handlers in; CloseConfirmBox puts everything back. Leaving for the main menu
 * restores nothing, as the screen is switched instead. The installed event handler is itself the
 * sign that the box is open.
 */
#include "Game/frontend/confirm_box.h"

#include "engine/app.h"
#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "engine/cursors.h"
#include "engine/interface_items.h"
#include "engine/scene3d.h"
#include "platform/win/sdl/messages.h"

int32_t g_iConfirmKind = 0;
uint8_t g_abConfirmSavedClickable[2000] = {};
EventHandlerFn g_pfnConfirmSavedEvent = nullptr;
UpdateHandlerFn g_pfnConfirmSavedUpdate = nullptr;
char g_aszConfirmNotice[CONFIRM_NOTICE_LINES][CONFIRM_NOTICE_LINE_SIZE] = {};

namespace {

TextColourState s_SavedColours = {};

bool IsConfirmKind(int kind) { return kind >= CONFIRM_QUIT && kind <= CONFIRM_NOTICE_MENU; }

// Leaving for the main menu frees the level, so the next match loads it afresh.
void LeaveForMainMenu()
{
    FreeAllMeshes();
    FreeAllMorphFrames();
    SwitchScreen(SCREEN_MAINMENU);
}

// All calls share one buffer, so the pointer is good only until the next call. The last byte is
// set to zero so that a full line still ends.
const char* NoticeLine(int i)
{
    static char line[CONFIRM_NOTICE_LINE_SIZE];
    CopyString(line, g_aszConfirmNotice[i], sizeof line - 1);
    line[sizeof line - 1] = 0;
    return line;
}

}  // namespace

// True means the close request has been answered with a question, new or already showing; false
// means no question is asked.
bool AskBeforeClosingWindow()
{
    if (!g_bScreenReady || (g_iScreen != SCREEN_MAINMENU && g_iScreen != SCREEN_MATCH))
        return false;
    // A question already on the screen is answered first.
    if (!IsConfirmBoxOpen())
        ShowConfirmBox(CONFIRM_QUIT);
    return true;
}

bool IsConfirmBoxOpen()
{
    // A screen switch while the box was open took its handler (and its sprites) away.
    return g_pfnEventHandler == OnConfirmBoxEvent;
}

void ShowConfirmBox(int kind)
{
    // A second box on top of the first would save the box's own handlers and the cleared click
    // flags, and the screen's would be lost.
    if (IsConfirmBoxOpen() || !IsConfirmKind(kind) || !GameAppExists())
        return;
    g_iEventMsg = 0;
    g_iConfirmKind = kind;
    // Done before the box is built, so the box's own sprites are not switched off with the rest.
    for (int i = 0; i < MAX_SPRITES; ++i) {
        CSprite* s = g_App.m_apSprites[i];
        g_abConfirmSavedClickable[i] = s ? s->m_bClickable : 0;
        if (s)
            s->m_bClickable = 0;
    }
    g_pfnConfirmSavedEvent = g_pfnEventHandler;
    g_pfnConfirmSavedUpdate = g_pfnUpdateHandler;
    s_SavedColours = g_TextColours;
    BuildConfirmBox();
}

void BuildConfirmBox()
{
    SetEventHandler(OnConfirmBoxEvent);
    SetUpdateHandler(ConfirmBoxFrame);
    g_iSpriteTexWidth = 512;
    g_iSpriteTexHeight = 256;
    LoadSpriteImage(CONFIRM_PICTURE, 200.0f, 184.0f, 401.0f, 232.0f, "interface\\conf.tga", *MakeRect(0, 0, 401, 232),
                    0);
    MakeUnclickable(CONFIRM_PICTURE);
    if (g_iConfirmKind == CONFIRM_QUIT || g_iConfirmKind == CONFIRM_LEAVE) {
        const bool quit = g_iConfirmKind == CONFIRM_QUIT;
        SetLabelYellow(CONFIRM_QUESTION, quit ? 319.0f : 280.0f, 194.0f, 0, GetText(quit ? 4 : 3), 0);
        MakeUnclickable(CONFIRM_QUESTION);
        SetLabelYellow(CONFIRM_YES, 280.0f, 302.0f, 0, GetText(6), 0);
        SetLabelYellow(CONFIRM_NO, 460.0f, 302.0f, 0, GetText(7), 0);
        return;
    }
    // The notice: a title, four lines in the small font and one button.
    SetLabelYellow(CONFIRM_QUESTION, 219.0f, 194.0f, 0, NoticeLine(0), 0);
    MakeUnclickable(CONFIRM_QUESTION);
    for (int i = 0; i < 4; ++i) {
        // The lines stand at 227, 247, 267 and 287 and take the sprite numbers from CONFIRM_YES
        // on, so in a notice that number is plain text, not a button.
        SetLabelYellow(CONFIRM_YES + i, 219.0f, 227.0f + 20.0f * i, 1, NoticeLine(i + 1), 0);
        MakeUnclickable(CONFIRM_YES + i);
    }
    SetLabelYellow(CONFIRM_NO, 219.0f, 317.0f, 0, GetText(5), 0);
}

void OnConfirmBoxEvent(int message)
{
    switch (message) {
    case WM_NETNOTIFY:
        // The screen below still hears the network while the box is up.
        if (g_pfnConfirmSavedEvent)
            g_pfnConfirmSavedEvent(message);
        return;
    case WM_MOUSEMOVE: {
        const int hit = g_App.HitTestSprites();
        // CONFIRM_YES is a button only for the two questions; the test relies on their kinds
        // coming before the notices.
        if (hit == CONFIRM_NO || (hit == CONFIRM_YES && g_iConfirmKind <= CONFIRM_LEAVE))
            ShowHandCursor();
        else
            ShowArrowCursor();
        return;
    }
    case WM_LBUTTONUP:
        break;
    default:
        return;
    }
    const int hit = g_App.HitTestSprites();
    if (hit == CONFIRM_YES && g_iConfirmKind == CONFIRM_QUIT) {
        // With the flag cleared, AskBeforeClosingWindow returns false and does not ask a second
        // time.
        g_bScreenReady = 0;
        WinPostMessage(WM_CLOSE, 0, 0);
    } else if (hit == CONFIRM_YES && g_iConfirmKind == CONFIRM_LEAVE) {
        LeaveForMainMenu();
    } else if (hit == CONFIRM_NO) {
        if (g_iConfirmKind == CONFIRM_NOTICE_MENU)
            LeaveForMainMenu();
        else
            CloseConfirmBox();
    }
}

// Does nothing on purpose: while it is installed, the update handler of the screen below does not
// run.
void ConfirmBoxFrame(float) {}

void CloseConfirmBox()
{
    if (!GameAppExists())
        return;
    // The box's sprites go before the flags are restored, so the loop below deals with the
    // screen's own.
    for (int i = CONFIRM_SPRITE_FIRST; i <= CONFIRM_SPRITE_LAST; ++i)
        if (CSprite* s = g_App.m_apSprites[i])
            s->Release();
    for (int i = 0; i < MAX_SPRITES; ++i)
        if (CSprite* s = g_App.m_apSprites[i])
            s->m_bClickable = g_abConfirmSavedClickable[i];
    g_TextColours = s_SavedColours;
    // From here IsConfirmBoxOpen is false again, unless no box was open before.
    SetEventHandler(g_pfnConfirmSavedEvent);
    SetUpdateHandler(g_pfnConfirmSavedUpdate);
    ShowArrowCursor();
}
