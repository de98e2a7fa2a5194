// A frame as a player saw it, read back for a test to look at: pixels counted by colour in a
// rectangle, the colours a frame holds, and the interface item the mouse finds at a point.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct FrameShot {
    std::vector<uint8_t> rgba;
    unsigned w = 0, h = 0;

    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
    // Pixels of [x0, x1) x [y0, y1), cut to the frame, that pass test(r, g, b).
    template <class F>
    size_t Count(int x0, int y0, int x1, int y1, F test) const
    {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min<int>(x1, (int)w);
        y1 = std::min<int>(y1, (int)h);
        size_t n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = At(x, y);
                if (test(p[0], p[1], p[2])) ++n;
            }
        return n;
    }
    // How many colours (5 bits a channel) the frame holds: a picture has many, a cleared frame one.
    size_t Colours() const;
    // Every pixel's alpha is 255.
    bool Opaque() const;
};

// The sprite the interface's hit test answers with the mouse at (x, y) of the layout.
int SpriteAtPoint(int x, int y);
