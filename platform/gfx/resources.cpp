/*
 * Hands out CPU memory for texture levels, vertex buffers and index buffers, and records which
 * part of it the device must upload. A caller locks a resource, writes through the returned
 * pointer and unlocks it. The dirty level bit or byte range is set at lock time, so it is already
 * in place when the write begins. One flag per level or buffer refuses a second lock until the
 * first is released. The index buffer also rescans its indices on unlock.
 */
#include "platform/gfx/resources.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/device.h"
#include "platform/gfx/device_base.h"

GfxResource::~GfxResource()
{
    // The derived destructor has finished by now, so the CPU bytes are gone and ForgetResource can
    // rely only on the fields of GfxResource, such as m_uName and m_bTexture.
    if (m_pOwner)
        m_pOwner->ForgetResource(this);
}

// ---- Textures ----

HRESULT GfxTexture::LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags)
{
    if (!out || level >= m_aLevels.size())
        return D3DERR_INVALIDCALL;
    Level& l = m_aLevels[level];
    if (l.locked)
        return D3DERR_INVALIDCALL;
    UINT x = 0, y = 0;
    if (rect) {
        // Right and bottom are exclusive, so they may equal the level's size. Negative corners are
        // refused first, since the casts would turn them into huge unsigned values.
        if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
            static_cast<UINT>(rect->right) > l.width || static_cast<UINT>(rect->bottom) > l.height)
            return D3DERR_INVALIDCALL;
        x = static_cast<UINT>(rect->left);
        y = static_cast<UINT>(rect->top);
    }
    l.locked = true;
    out->Pitch = static_cast<int>(l.pitch);
    // The address is row offset plus column offset: with a pitch of 128 and 2-byte texels, (3, 2)
    // starts at 2 * 128 + 3 * 2 = 262. The pitch returned stays that of the whole level, even for
    // a small rect.
    out->pBits = l.bits.data() + static_cast<size_t>(y) * l.pitch + static_cast<size_t>(x) * GfxFormatBytes(m_iFormat);
    // A read-only lock changes nothing, so nothing needs uploading.
    if (!(flags & D3DLOCK_READONLY))
        m_uDirtyLevels |= 1u << level;
    return S_OK;
}

HRESULT GfxTexture::UnlockRect(UINT level)
{
    if (level >= m_aLevels.size() || !m_aLevels[level].locked)
        return D3DERR_INVALIDCALL;
    m_aLevels[level].locked = false;
    return S_OK;
}

HRESULT GfxTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const
{
    if (!desc || level >= m_aLevels.size())
        return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = m_iFormat;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_dwUsage;
    desc->Pool = m_iPool;
    desc->Width = m_aLevels[level].width;
    desc->Height = m_aLevels[level].height;
    desc->Size = static_cast<UINT>(m_aLevels[level].bits.size());
    return S_OK;
}

// Scales a field of the given width to 0..255, rounding to nearest: the 5-bit value 16 gives (16 *
// 255 + 15) / 31 = 132, and 31 gives 255.
static uint32_t Expand(uint32_t v, int bits) { return bits == 0 ? 0xFF : (v * 255u + ((1u << bits) - 1) / 2) / ((1u << bits) - 1); }

uint32_t GfxTexture::ReadTexel(UINT level, UINT x, UINT y) const
{
    if (level >= m_aLevels.size())
        return 0;
    const Level& l = m_aLevels[level];
    if (x >= l.width || y >= l.height)
        return 0;
    const uint8_t* p = l.bits.data() + static_cast<size_t>(y) * l.pitch + static_cast<size_t>(x) * GfxFormatBytes(m_iFormat);
    uint32_t v = 0;
    if (GfxFormatBytes(m_iFormat) == 4)
        v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    else
        v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    switch (m_iFormat) {
    case D3DFMT_A8R8G8B8: return v;
    case D3DFMT_X8R8G8B8: return v | 0xFF000000u;
    case D3DFMT_R5G6B5:
        // The texel has only 16 bits, so v >> 11 needs no mask. 0xF800 is full red and becomes
        // 0xFFFF0000.
        return 0xFF000000u | Expand(v >> 11, 5) << 16 | Expand((v >> 5) & 63, 6) << 8 | Expand(v & 31, 5);
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        uint32_t a = (m_iFormat == D3DFMT_X1R5G5B5 || (v & 0x8000)) ? 0xFFu : 0u;
        return a << 24 | Expand((v >> 10) & 31, 5) << 16 | Expand((v >> 5) & 31, 5) << 8 | Expand(v & 31, 5);
    }
    case D3DFMT_A4R4G4B4:
        return Expand(v >> 12, 4) << 24 | Expand((v >> 8) & 15, 4) << 16 | Expand((v >> 4) & 15, 4) << 8 | Expand(v & 15, 4);
    default: return 0;
    }
}

// ---- Vertex buffers ----

void GfxVertexBuffer::MarkDirty(UINT lo, UINT hi)
{
    // A clean range is replaced, not merged, or its old bounds would widen the new one. Marking
    // 64..128 and then 16..32 leaves 16..128, so the gap between them is uploaded too.
    if (m_uDirtyLo >= m_uDirtyHi) {
        m_uDirtyLo = lo;
        m_uDirtyHi = hi;
    } else {
        m_uDirtyLo = std::min(m_uDirtyLo, lo);
        m_uDirtyHi = std::max(m_uDirtyHi, hi);
    }
}

HRESULT GfxVertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    UINT total = static_cast<UINT>(m_aData.size());
    // Comparing size with total - offset avoids the wrap that offset + size could have. The
    // subtraction cannot go below zero because offset > total is tested first.
    if (m_bLocked || offset > total || (size != 0 && size > total - offset))
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = total - offset;
    m_bLocked = true;
    *data = m_aData.data() + offset;
    // The whole range counts as written: the caller may write any of it.
    if (!(flags & D3DLOCK_READONLY))
        MarkDirty(offset, offset + size);
    return S_OK;
}

HRESULT GfxVertexBuffer::Unlock()
{
    if (!m_bLocked)
        return D3DERR_INVALIDCALL;
    m_bLocked = false;
    return S_OK;
}

HRESULT GfxVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_VERTEXDATA;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = m_dwUsage;
    desc->Pool = m_iPool;
    desc->Size = static_cast<UINT>(m_aData.size());
    desc->FVF = m_dwFVF;
    return S_OK;
}

// ---- Index buffers ----

HRESULT GfxIndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    UINT total = static_cast<UINT>(m_aData.size());
    if (m_bLocked || offset > total || (size != 0 && size > total - offset))
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = total - offset;
    m_bLocked = true;
    *data = m_aData.data() + offset;
    m_uLockLo = offset;
    m_uLockHi = offset + size;
    if (!(flags & D3DLOCK_READONLY)) {
        // The same merge rule as GfxVertexBuffer::MarkDirty: an empty range is replaced, any other
        // is widened.
        if (m_uDirtyLo >= m_uDirtyHi) {
            m_uDirtyLo = offset;
            m_uDirtyHi = offset + size;
        } else {
            m_uDirtyLo = std::min(m_uDirtyLo, offset);
            m_uDirtyHi = std::max(m_uDirtyHi, offset + size);
        }
    }
    return S_OK;
}

UINT GfxIndexBuffer::MaxIndex(UINT first, UINT count) const
{
    UINT n = IndexCount();
    if (first >= n)
        return 0;
    // Clamps the scan to the buffer: with 6 indices, first 4 and count 10, two are read. An empty
    // scan returns 0, which looks the same as a largest index of 0.
    count = std::min(count, n - first);
    UINT m = 0;
    if (IndexSize() == 2) {
        const uint8_t* p = m_aData.data() + first * 2;
        for (UINT i = 0; i < count; ++i)
            m = std::max<UINT>(m, uint32_t(p[2 * i]) | uint32_t(p[2 * i + 1]) << 8);
    } else {
        const uint8_t* p = m_aData.data() + first * 4;
        for (UINT i = 0; i < count; ++i) {
            uint32_t v;
            memcpy(&v, p + 4 * i, 4);
            m = std::max<UINT>(m, v);
        }
    }
    return m;
}

HRESULT GfxIndexBuffer::Unlock()
{
    if (!m_bLocked)
        return D3DERR_INVALIDCALL;
    // The scan that follows covers the whole buffer after read-only locks as well, so each unlock
    // costs time in proportion to the buffer's size.
    m_bLocked = false;
    // Keep the whole buffer's largest index, so most draws need no scan.
    m_uMaxAll = MaxIndex(0, IndexCount());
    return S_OK;
}

HRESULT GfxIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = m_iFormat;
    desc->Type = D3DRTYPE_INDEXBUFFER;
    desc->Usage = m_dwUsage;
    desc->Pool = m_iPool;
    desc->Size = static_cast<UINT>(m_aData.size());
    return S_OK;
}
