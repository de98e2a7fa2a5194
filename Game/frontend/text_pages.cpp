// The static text pages: the info page (19), the help page of the options (29) and the empty
// screen (20).
#include "engine/app.h"
#include "engine/core/texts.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "Game/frontend/main_menu.h"
#include "Game/frontend/menu_hover.h"

namespace {

MenuHover s_Hover;

struct PageLine {
    int sprite;
    float x, y;
    int font;
    int text;
    int align;  // 0 left, 1 centred
};

const PageLine kInfoPage[] = {
    {10, 110, 90, 0, 365, 0},  {11, 110, 120, 1, 366, 0}, {12, 110, 140, 1, 367, 0},
    {13, 110, 160, 1, 368, 0}, {14, 110, 180, 1, 369, 0}, {15, 110, 210, 0, 370, 0},
    {16, 110, 240, 1, 371, 0}, {19, 110, 270, 0, 372, 0}, {20, 110, 300, 1, 373, 0},
};

// The descriptions of the right column in the small font: the right click's two lines stand only
// 20 pixels apart, and a descender of the big font reaches the next line's capitals.
const PageLine kHelpPage[] = {
    {100, 40, 120, 0, 87, 0},  {101, 40, 150, 0, 88, 0},  {102, 260, 150, 1, 89, 0}, {103, 40, 180, 0, 90, 0},
    {104, 260, 180, 1, 91, 0}, {105, 260, 200, 1, 92, 0}, {106, 40, 230, 0, 93, 0},  {107, 260, 230, 1, 94, 0},
    {108, 400, 260, 1, 95, 1}, {109, 400, 280, 1, 96, 1}, {110, 400, 300, 1, 97, 1},
};

template <size_t N>
void PlaceLines(const PageLine (&lines)[N])
{
    for (const PageLine& l : lines) {
        SetLabel(l.sprite, l.x, l.y, l.font, GetText(l.text), l.align);
        MakeUnclickable(l.sprite);
    }
}

// The one way back of a page: hover colours under the mouse, main menu on the given message.
void OnPageBack(int message, int item, int leaveMessage)
{
    const int hit = MenuItemUnderMouse();
    if (message == WM_MOUSEMOVE)
        TrackHover(&s_Hover, hit, hit == item);
    else if (message == leaveMessage && hit == item)
        SwitchScreen(SCREEN_MAINMENU);
}

}  // namespace

int ShowInfoPageScreen()
{
    SetEventHandler(OnInfoPageEvent);
    LoadBackground(0, "interface\\plain.jpg");
    UseGreenText();
    PlaceLines(kInfoPage);
    SetLabel(INFOPAGE_BACK, 620.0f, 542.0f, 0, GetText(374), 0);
    ForgetHover(&s_Hover);
    return 0;
}

void OnInfoPageEvent(int message) { OnPageBack(message, INFOPAGE_BACK, WM_LBUTTONUP); }

int ShowHelpPageScreen()
{
    SetEventHandler(OnHelpPageEvent);
    LoadBackground(10, "interface\\plain.jpg");
    UseWhiteText();
    PlaceLines(kHelpPage);
    // The way back in yellow, with the yellow preset's hover colours.
    UseYellowText();
    SetLabel(HELPPAGE_BACK, 650.0f, 550.0f, 0, GetText(98), 0);
    ForgetHover(&s_Hover);
    return 0;
}

void OnHelpPageEvent(int message) { OnPageBack(message, HELPPAGE_BACK, WM_LBUTTONDOWN); }

int ShowEmptyScreen() { return 0; }
