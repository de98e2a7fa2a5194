/*
 * Keeps at most one button in the hover colours by remembering it in the caller's MenuHover. A
 * screen calls ForgetHover when it is built, then TrackHover on mouse moves.
 */
#include "Game/frontend/menu_hover.h"

#include "engine/app.h"
#include "engine/interface_items.h"

void TrackHover(MenuHover* pHover, int hit, bool bButton)
{
    if (bButton) {
        if (pHover->m_iItem != hit && pHover->m_iItem != MENU_ITEM_NONE)
            HoverOff(pHover->m_iItem);
        HoverOn(hit);
        pHover->m_iItem = hit;
        return;
    }
    if (pHover->m_iItem != MENU_ITEM_NONE)
        HoverOff(pHover->m_iItem);
    pHover->m_iItem = MENU_ITEM_NONE;
}

void ReapplyHover(const MenuHover* pHover)
{
    if (pHover->m_iItem != MENU_ITEM_NONE)
        HoverOn(pHover->m_iItem);
}

void ForgetHover(MenuHover* pHover) { pHover->m_iItem = MENU_ITEM_NONE; }

// Without the app there are no sprites to test.
int MenuItemUnderMouse() { return GameAppExists() ? g_App.HitTestSprites() : MENU_ITEM_NONE; }
