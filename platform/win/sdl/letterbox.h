// The fixed 800x600 frame shown scaled in a window or on the desktop, keeping its shape, with
// bars on the long sides. The device draws with it; the window layer maps the mouse back with it.
#pragma once

struct Letterbox {
    int x, y, w, h;  // where the frame lands in the window
};

inline Letterbox ComputeLetterbox(int winW, int winH, int targetW = 800, int targetH = 600)
{
    if (winW <= 0 || winH <= 0)
        return {0, 0, targetW, targetH};
    Letterbox b;
    // Compare winW/winH with targetW/targetH without rounding.
    if (static_cast<long long>(winW) * targetH >= static_cast<long long>(winH) * targetW) {
        b.h = winH;
        b.w = static_cast<int>(static_cast<long long>(winH) * targetW / targetH);
    } else {
        b.w = winW;
        b.h = static_cast<int>(static_cast<long long>(winW) * targetH / targetW);
    }
    // A sliver of a window still gets a frame of one pixel: the mouse mapping divides by it.
    if (b.w < 1)
        b.w = 1;
    if (b.h < 1)
        b.h = 1;
    b.x = (winW - b.w) / 2;
    b.y = (winH - b.h) / 2;
    return b;
}

// A window position to layout pixels; outside the frame gives values outside 0..799/0..599.
inline void WindowToLayout(const Letterbox& b, int wx, int wy, int* lx, int* ly, int targetW = 800,
                           int targetH = 600)
{
    // The layout pixel under the window pixel's centre.
    auto map = [](int v, int off, int size, int target) {
        long long d = (2LL * (v - off) + 1) * target;
        long long s = 2LL * size;
        // Floor division, so positions left of or above the frame stay negative.
        long long q = d / s;
        if (d % s != 0 && d < 0)
            --q;
        return static_cast<int>(q);
    };
    *lx = map(wx, b.x, b.w, targetW);
    *ly = map(wy, b.y, b.h, targetH);
}

// Layout pixels to the window position of that pixel's centre.
inline void LayoutToWindow(const Letterbox& b, int lx, int ly, int* wx, int* wy, int targetW = 800,
                           int targetH = 600)
{
    *wx = b.x + static_cast<int>((static_cast<long long>(lx) * 2 + 1) * b.w / (2LL * targetW));
    *wy = b.y + static_cast<int>((static_cast<long long>(ly) * 2 + 1) * b.h / (2LL * targetH));
}
