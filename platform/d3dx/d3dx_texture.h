// The utility library's texture helpers: the size a device accepts for a texture, and the
// general picture decoder behind the file loader (TGA of every common kind, JPEG of any name,
// PNG, BMP). The texture itself is made by the caller on its device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/device.h"

// Caps bits of D3DCAPS8::TextureCaps the size check reads.
constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002;
constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;

// Sizes as the device takes them: a zero side becomes 1, sides are rounded up to powers of two
// when the device asks for them (and made square when it must), then lowered to the maximum
// texture size; one mip level stays one; formats other than R5G6B5 and A8R8G8B8 become
// A8R8G8B8. The caps come from the caller (GetDeviceCaps of the device).
HRESULT D3DXCheckTextureRequirementsCaps(const D3DCAPS8& caps, UINT* pWidth, UINT* pHeight, UINT* pNumMipLevels,
                                         DWORD usage, int32_t* pFormat);
// The same asking the device for its caps.
HRESULT D3DXCheckTextureRequirements(GfxDevice* pDevice, UINT* pWidth, UINT* pHeight, UINT* pNumMipLevels,
                                     DWORD usage, int32_t* pFormat, int32_t pool);

// A decoded picture: RGBA bytes, top row first, held as the decoder made them (never copied).
struct D3DXImage {
    int iWidth = 0;
    int iHeight = 0;
    const uint8_t* Pixels() const { return m_pPixels.get(); }
    size_t Bytes() const { return m_pPixels ? static_cast<size_t>(iWidth) * static_cast<size_t>(iHeight) * 4u : 0; }
    struct Free {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, Free> m_pPixels;
};

// Whether a file of uSize bytes can hold a picture of that size at all, by the least its format
// spends on a pixel (run-length and compressed formats included); the decoder refuses the rest
// before it allocates the picture.
bool D3DXFileCanHoldImage(const uint8_t* pData, size_t uSize, int width, int height);

// Largest picture side the decoder takes (a header claiming more is refused before decoding).
constexpr int D3DX_MAX_IMAGE_SIDE = 4096;

// Decodes a picture held in memory. False (image empty) when the bytes are no picture the
// decoder knows, larger than D3DX_MAX_IMAGE_SIDE on a side, or more than the file can hold.
bool D3DXDecodeImage(const uint8_t* pData, size_t uSize, D3DXImage* pOut);
