// The button under the mouse on a menu screen: every screen remembers one item and gives it the
// hover colours of the current preset while the mouse is over it, and takes them away when the
// mouse leaves it for another item or for nothing.
#pragma once

constexpr int MENU_ITEM_NONE = 2000;

struct MenuHover {
    int m_iItem = MENU_ITEM_NONE;
};

// A mouse move over `hit` (the hit test's answer): when bButton, the remembered item (if another)
// loses the hover colours and `hit` takes them and is remembered; otherwise the remembered item
// loses them and nothing is remembered.
void TrackHover(MenuHover* pHover, int hit, bool bButton);
// The remembered item takes the hover colours again, after its text was laid out anew in the
// plain colours (a value rewritten by a click while the mouse is still on it).
void ReapplyHover(const MenuHover* pHover);
void ForgetHover(MenuHover* pHover);
// The clickable item under the mouse, or MENU_ITEM_NONE.
int MenuItemUnderMouse();
