/*
 * Gives menu screens a common start, hover handling, refresh after a click and label helpers. A
 * screen calls BeginMenuScreen first, which clears the hovered item; TrackMenuHover then follows
 * the mouse through g_iMenuHoverItem, and RefreshAfterClick uses the same item to restore the
 * hover after values are rewritten.
 */
#include "Game/frontend/menu_screen.h"

#include "engine/core/format.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/sprite.h"
#include "Game/match/sim/referee.h"
#include "Game/match/sim/squads.h"

int32_t g_iMenuHoverItem = SPRITE_NONE;

void BeginMenuScreen(EventHandlerFn pfnEvents, const char* pszBackground)
{
    SetEventHandler(pfnEvents);
    LoadBackground(0, pszBackground);
    // The last screen's hovered item may carry a number this screen uses for something else.
    g_iMenuHoverItem = SPRITE_NONE;
}

// The base colours are set first, and the hover is then put on or taken off over them.
static void LayOut(int sprite, bool hovered, MenuItemColours pfnColours)
{
    if (pfnColours)
        pfnColours(sprite);
    else
        UseGreenText();
    if (hovered)
        HoverOn(sprite);
    else
        HoverOff(sprite);
}

bool TrackMenuHover(int hit, MenuItemTest isItem, MenuItemColours pfnColours)
{
    const int last = g_iMenuHoverItem;
    // Over nothing, or over a label that is no item (a caption): the last item is coloured back
    // and forgotten, so coming back onto it hovers it again.
    if (hit == SPRITE_NONE || !isItem || !isItem(hit)) {
        if (last != SPRITE_NONE)
            LayOut(last, false, pfnColours);
        g_iMenuHoverItem = SPRITE_NONE;
        // The text colours are shared, so green is put back for the next text after pfnColours may
        // have changed them.
        UseGreenText();
        return false;
    }
    // Moves within the same item lay nothing out again.
    if (hit != last) {
        if (last != SPRITE_NONE)
            LayOut(last, false, pfnColours);
        LayOut(hit, true, pfnColours);
        g_iMenuHoverItem = hit;
    }
    UseGreenText();
    return true;
}

void RefreshAfterClick(int hit, int screen, void (*pfnRefresh)())
{
    // On another screen the same sprite numbers may stand for other things, so its labels must not
    // be rewritten.
    if (hit == SPRITE_NONE || g_iScreen != screen || !pfnRefresh)
        return;
    pfnRefresh();
    // The rewrite lays the values out plain; the one still under the mouse stays hovered.
    CSprite* s = GetItemSprite(g_iMenuHoverItem);
    // A click can also hide, unload or disable its own item, which then must not be hovered.
    if (g_iMenuHoverItem == hit && s && s->IsLoaded() && s->m_bVisible && s->m_bClickable) {
        UseGreenText();
        HoverOn(hit);
    }
}

void SetNumberText(int sprite, int value)
{
    char text[16];
    FormatText(text, "%d", value);
    SetLabelText(sprite, text);
}

void SetFormattedLabel(int sprite, float x, float y, int font, int textId, int value, int align)
{
    char text[TEXT_FETCH_SIZE];
    FormatText(text, GetTextStable(textId), value);
    SetLabel(sprite, x, y, font, text, align);
}

void SetFormattedLabel(int sprite, float x, float y, int font, int textId, const char* value, int align)
{
    char text[TEXT_FETCH_SIZE];
    FormatText(text, GetTextStable(textId), value ? value : "");
    SetLabel(sprite, x, y, font, text, align);
}

void SetNameText(int sprite, const char* name, size_t cap)
{
    char text[64] = {};
    // A cap of 12 keeps up to 11 bytes; a cap above 64 is cut to this buffer.
    CopyName(text, cap < sizeof text ? cap : sizeof text, name);
    SetLabelText(sprite, text);
}

void ShowScoreLine(int first, float y, const char* leftName, int leftGoals, int rightGoals, const char* rightName,
                   int leftPlaceholder, int rightPlaceholder)
{
    char left[TEAM_NAME_LEN], right[TEAM_NAME_LEN];
    CopyName(left, sizeof left, leftName);
    CopyName(right, sizeof right, rightName);
    SetLabel(first, 330, y, 0, left, ALIGN_RIGHT);
    SetLabel(first + 1, 340, y, 0, GetText(leftPlaceholder), ALIGN_LEFT);
    SetLabel(first + 2, 400, y, 0, GetText(rightPlaceholder), ALIGN_LEFT);
    SetLabel(first + 3, 450, y, 0, right, ALIGN_LEFT);
    // The goals replace the placeholders, so both labels must exist by now.
    SetNumberText(first + 1, leftGoals);
    SetNumberText(first + 2, rightGoals);
}

// Goes by teams A and B, not by home and away, so it needs no swap in an away round.
void ShowMatchVerdict(int sprite, float y, int winAText, int winBText, int drawText)
{
    char name[TEAM_NAME_LEN];
    if (g_aiScore[0] > g_aiScore[1]) {
        CopyName(name, sizeof name, g_aszTeamName[0]);
        SetFormattedLabel(sprite, 400, y, 0, winAText, name, ALIGN_CENTRE);
    } else if (g_aiScore[0] < g_aiScore[1]) {
        CopyName(name, sizeof name, g_aszTeamName[1]);
        SetFormattedLabel(sprite, 400, y, 0, winBText, name, ALIGN_CENTRE);
    } else {
        SetLabel(sprite, 400, y, 0, GetText(drawText), ALIGN_CENTRE);
    }
}
