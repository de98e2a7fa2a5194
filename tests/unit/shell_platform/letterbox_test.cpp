#include <gtest/gtest.h>

#include "platform/win/sdl/letterbox.h"

TEST(Letterbox, FitsTheFrameAndMapsTheMouseBack)
{
    struct Case {
        int w, h;
        Letterbox box;
    };
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},
        {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
        {1280, 1024, {0, 32, 1280, 960}},    // bars above and below
        {400, 300, {0, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        Letterbox b = ComputeLetterbox(c.w, c.h);
        EXPECT_EQ(b.x, c.box.x) << c.w << "x" << c.h;
        EXPECT_EQ(b.y, c.box.y);
        EXPECT_EQ(b.w, c.box.w);
        EXPECT_EQ(b.h, c.box.h);
        // Scaled up, every layout pixel maps to a window point that maps back to it.
        if (b.w < 800)
            continue;
        for (int wx : {b.x, b.x + b.w - 1}) {
            int lx, ly;
            WindowToLayout(b, wx, b.y, &lx, &ly);
            EXPECT_EQ(lx, wx == b.x ? 0 : 799);
            EXPECT_EQ(ly, 0);
        }
        for (int lx : {0, 1, 399, 799}) {
            for (int ly : {0, 300, 599}) {
                int wx, wy, bx, by;
                LayoutToWindow(b, lx, ly, &wx, &wy);
                WindowToLayout(b, wx, wy, &bx, &by);
                EXPECT_EQ(bx, lx);
                EXPECT_EQ(by, ly);
            }
        }
    }
}

TEST(Letterbox, OutsideTheFrameGivesOutsideCoordinates)
{
    Letterbox b = ComputeLetterbox(1920, 1080);
    int lx, ly;
    WindowToLayout(b, 0, 0, &lx, &ly);
    EXPECT_LT(lx, 0);
    EXPECT_EQ(ly, 0);
    WindowToLayout(b, 1919, 1079, &lx, &ly);
    EXPECT_GE(lx, 800);
    EXPECT_EQ(ly, 599);
    WindowToLayout(b, 239, 10, &lx, &ly);
    EXPECT_EQ(lx, -1);  // floor, not truncation towards 0
}

// A window resized to a sliver: the frame keeps a side of at least one pixel, and the mouse
// mapping (which divides by it) answers instead of faulting.
TEST(Letterbox, ASliverOfAWindowStillMapsTheMouse)
{
    struct Case {
        int w, h;
    };
    for (Case c : {Case{1, 1000}, Case{1000, 1}, Case{1, 1}}) {
        Letterbox b = ComputeLetterbox(c.w, c.h);
        EXPECT_GE(b.w, 1) << c.w << "x" << c.h;
        EXPECT_GE(b.h, 1) << c.w << "x" << c.h;
        EXPECT_LE(b.w, c.w);
        EXPECT_LE(b.h, c.h);
        int lx = -9, ly = -9;
        WindowToLayout(b, b.x, b.y, &lx, &ly);
        EXPECT_GE(lx, 0);
        EXPECT_LT(lx, 800);
        EXPECT_GE(ly, 0);
        EXPECT_LT(ly, 600);
    }
}
