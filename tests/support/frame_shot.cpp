/*
 * Measures a captured RGBA frame and asks the interface's hit test about a chosen point, with the
 * mouse globals put back afterwards.
 */
#include "tests/support/frame_shot.h"

#include "engine/app.h"
#include "engine/screens.h"

size_t FrameShot::Colours() const
{
    std::vector<bool> seen(1 << 15, false);
    size_t n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // The top five bits of each channel form a 15-bit key: red 255, 0, 0 gives 31 << 10 =
        // 31744, within the 32768 flags.
        const unsigned key = (rgba[i] >> 3) << 10 | (rgba[i + 1] >> 3) << 5 | (rgba[i + 2] >> 3);
        if (!seen[key]) {
            seen[key] = true;
            ++n;
        }
    }
    return n;
}

bool FrameShot::Opaque() const
{
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    // An empty frame passes the loop untested, so it is refused here.
    return !rgba.empty();
}

int SpriteAtPoint(int x, int y)
{
    const int sx = g_iMouseX, sy = g_iMouseY;
    g_iMouseX = x;
    g_iMouseY = y;
    const int hit = g_App.HitTestSprites();
    g_iMouseX = sx;
    g_iMouseY = sy;
    return hit;
}
