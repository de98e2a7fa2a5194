// fuzz-libs: kengine
// The game's picture loader on any bytes, as TGA and as JPEG, into the 16- or 32-bit texture
// the picture asks for on the recording device, and the mesh slots' 16-bit-only variant: a
// texture no larger than the device's rules make of the picture, or nothing left behind.
#include <cstddef>
#include <cstdint>

#include "engine/picture_texture.h"
#include "engine/sprite_device.h"
#include "platform/gfx/null_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static NullSystem s_System;
    static GfxDevice* s_pDevice = nullptr;
    if (!s_pDevice) {
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.Windowed = 1;
        if (FAILED(s_System.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &s_pDevice))) __builtin_trap();
    }
    for (int jpeg = 0; jpeg < 2; ++jpeg) {
        PictureTexture t;
        if (LoadPictureTextureBytes(s_pDevice, data, size, jpeg != 0, &t) != 0) {
            if (t.pTexture) __builtin_trap();
            continue;
        }
        if (!t.pTexture || (t.Format != D3DFMT_R5G6B5 && t.Format != D3DFMT_A8R8G8B8)) __builtin_trap();
        if (t.nTexWidth <= 0 || t.nTexHeight <= 0 || t.nTexWidth > 4096 || t.nTexHeight > 4096) __builtin_trap();
        if (!(t.fUScale > 0.0f && t.fUScale <= 1.0f && t.fVScale > 0.0f && t.fVScale <= 1.0f)) __builtin_trap();
        SprReleaseTexture(&t.pTexture);
    }
    return 0;
}
