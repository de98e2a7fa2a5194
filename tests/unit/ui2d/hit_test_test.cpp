// The hit test and the cursors.
#include "engine/cursors.h"
#include "tests/unit/ui2d/ui2d_fixture.h"

namespace {

// Checks which sprite the mouse is over and which cursor sprite is shown. The hit tests give text
// sprites a fixed rectangle, put the mouse position in the globals and ask for the lowest hit or a
// list of hits. The cursor test sets the window flag, calls the cursor functions and reads back
// the index and the visible flags.
struct Item {
    int n;
    bool loaded, clickable, visible;
    RECT bounds;
};

class HitTest : public UiTest {
protected:
    void Place(const Item& it)
    {
        CSprite* s = S(it.n);
        s->InitText(g_App.m_pDevice, &g_App.m_Caps, Font(0), it.clickable, it.visible);
        // Written after InitText, so the test's rectangle is the one that counts.
        s->m_rcBounds = it.bounds;
        if (!it.loaded)
            s->Release();
    }
    int At(int x, int y)
    {
        g_iMouseX = x;
        g_iMouseY = y;
        return g_App.HitTestSprites();
    }
};

TEST_F(HitTest, LowestLoadedClickableSpriteUnderTheMouse)
{
    struct Case { const char* what; std::vector<Item> items; int x, y; int want; };
    // A want of 2000 means that nothing was hit; it is one past the last sprite number, 1999. The
    // edges are inclusive, so 20 hits a rectangle ending at 20 and 21 does not. The empty label
    // has its left at 6000 and its right at 0, which no x can satisfy.
    const Case cases[] = {
        {"inside", {{5, true, true, true, {10, 10, 20, 20}}}, 15, 15, 5},
        {"right and bottom edges count", {{5, true, true, true, {10, 10, 20, 20}}}, 20, 20, 5},
        {"left and top edges count", {{5, true, true, true, {10, 10, 20, 20}}}, 10, 10, 5},
        {"one past the edge", {{5, true, true, true, {10, 10, 20, 20}}}, 21, 15, 2000},
        {"hidden but clickable is hit", {{7, true, true, false, {0, 0, 50, 50}}}, 1, 1, 7},
        {"visible but not clickable never", {{7, true, false, true, {0, 0, 50, 50}}}, 1, 1, 2000},
        {"empty sprite never", {{7, false, true, true, {0, 0, 50, 50}}}, 1, 1, 2000},
        {"overlap answers the lowest number", {{12, true, true, true, {0, 0, 50, 50}}, {5, true, true, true, {0, 0, 50, 50}}}, 3, 3, 5},
        {"an empty label's bounds are never hit", {{3, true, true, true, {6000, 8000, 0, 0}}}, 100, 100, 2000},
        {"sprite 1999 is tested", {{1999, true, true, true, {0, 0, 800, 600}}}, 799, 599, 1999},
    };
    for (const Case& c : cases) {
        for (const Item& it : c.items)
            Place(it);
        EXPECT_EQ(At(c.x, c.y), c.want) << c.what;
        // The cases share the sprite slots, so one left loaded could answer for the next case.
        for (const Item& it : c.items)
            S(it.n)->Release();
    }
}

TEST_F(HitTest, MultipleHitTestListsInOrder)
{
    Place({12, true, true, true, {0, 0, 50, 50}});
    Place({5, true, true, true, {0, 0, 50, 50}});
    // Lies under the mouse as well, but is not clickable and so is not counted.
    Place({9, true, false, true, {0, 0, 50, 50}});
    g_iMouseX = g_iMouseY = 10;
    int found[4] = {};
    EXPECT_EQ(g_App.HitTestSpritesMultiple(found, 4), 2);
    EXPECT_EQ(found[0], 5);
    EXPECT_EQ(found[1], 12);
    // Two sprites match, but the count stops at the room given for the results.
    EXPECT_EQ(g_App.HitTestSpritesMultiple(found, 1), 1);
}

TEST_F(HitTest, CursorSpritesSwitchInFullScreen)
{
    // The pictures are missing here, so the sprites stay empty, but the flags still follow.
    int windowed = g_App.m_bWindowed;
    g_App.m_bWindowed = 0;
    ShowHandCursor();
    EXPECT_EQ(g_App.m_iCursor, 1);
    EXPECT_EQ(g_App.m_apCursorSprites[1]->m_bVisible, 1);
    EXPECT_EQ(g_App.m_apCursorSprites[0]->m_bVisible, 0);
    ShowArrowCursor();
    EXPECT_EQ(g_App.m_iCursor, 0);
    EXPECT_EQ(g_App.m_apCursorSprites[0]->m_bVisible, 1);
    EXPECT_EQ(g_App.m_apCursorSprites[1]->m_bVisible, 0);
    // Starts from the hand, so that the arrow after the switch is a real change.
    g_App.SelectCursor(1);
    SwitchScreen(SCREEN_MAINMENU);
    EXPECT_EQ(g_App.m_iCursor, 0) << "a screen switch shows the arrow";
    g_App.m_bWindowed = windowed;
}

}  // namespace
