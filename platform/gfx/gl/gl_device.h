// The OpenGL 3.3 core device (SDL2 context, libepoxy). Every frame is drawn into a fixed 800x600
// framebuffer object; Present shows it scaled and letterboxed in the window (or on the desktop in
// full screen) and swaps. The target keeps GL's orientation (its row 0 is the bottom of the
// screen); rectangles given top-left first, as the game gives them, are flipped here.
#pragma once
#include "platform/gfx/device.h"

class GlSystem : public GfxSystem {
public:
    void DescribeAdapters(std::vector<GfxAdapterDesc>* out) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CreateDevice(UINT adapter, int32_t type, HWND focus, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* params, GfxDevice** out) override;
    bool WantsGlWindow() const override { return true; }
};

GfxSystem* CreateGlSystem();
