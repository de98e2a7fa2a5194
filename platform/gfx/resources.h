// Textures, vertex buffers and index buffers. Every one keeps its contents in a CPU copy (so
// nothing is lost over a reset or a window/full-screen change, whatever the pool), and a backend
// name (the GL object) that the owning device fills in. Locks write the CPU copy; the device
// uploads what changed before the next draw that uses it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/device_object.h"
#include "platform/gfx/gfx_types.h"

struct D3DSURFACE_DESC;
class GfxDeviceBase;

// What all three share: the owner (told when the object goes) and the backend's name for it.
class GfxResource : public KDeviceObject {
public:
    ~GfxResource() override;
    GfxDeviceBase* m_pOwner = nullptr;  // null once the device is gone
    uint32_t m_uName = 0;               // backend object (GL name), 0 for none
    int32_t m_iPool = D3DPOOL_MANAGED;
    DWORD m_dwUsage = 0;
    // Set by the texture's constructor: the owner is told of the end from ~GfxResource, where
    // the object's dynamic type is no longer known.
    bool m_bTexture = false;
    // GL: small textures share one array texture per size and format (a layer each), so that
    // switching between them is a uniform, not a new texture binding.
    void* m_pBackendPool = nullptr;
    uint32_t m_uLayer = 0;
};

class GfxTexture : public GfxResource {
public:
    GfxTexture() { m_bTexture = true; }
    struct Level {
        UINT width = 0, height = 0, pitch = 0;
        std::vector<uint8_t> bits;   // pitch * height bytes, row 0 at the top (v = 0)
        bool locked = false;
    };

    // Level `level` for CPU writes (or reads); rect null is the whole level.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    DWORD GetLevelCount() const { return static_cast<DWORD>(m_aLevels.size()); }

    // The texel at (x, y) of a level as ARGB (tests and tools).
    uint32_t ReadTexel(UINT level, UINT x, UINT y) const;

    int32_t m_iFormat = 0;
    UINT m_uWidth = 0, m_uHeight = 0;
    std::vector<Level> m_aLevels;
    uint32_t m_uDirtyLevels = 0;   // bit n: level n changed since the last upload
    bool m_bAllocated = false;     // the backend has storage for every level
    bool m_bOpaque = false;        // GL: every texel's alpha is 1, as of the last upload
};

class GfxVertexBuffer : public GfxResource {
public:
    // Bytes [offset, offset+size) for writing; size 0 means to the end.
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) const;

    std::vector<uint8_t> m_aData;
    DWORD m_dwFVF = 0;
    bool m_bLocked = false;
    // Range changed since the last upload; lo >= hi means clean.
    UINT m_uDirtyLo = 0, m_uDirtyHi = 0;
    bool m_bAllocated = false;
    void MarkDirty(UINT lo, UINT hi);
};

class GfxIndexBuffer : public GfxResource {
public:
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) const;
    UINT IndexSize() const { return m_iFormat == D3DFMT_INDEX32 ? 4 : 2; }
    UINT IndexCount() const { return static_cast<UINT>(m_aData.size()) / IndexSize(); }
    // The largest index in [first, first+count).
    UINT MaxIndex(UINT first, UINT count) const;

    std::vector<uint8_t> m_aData;
    int32_t m_iFormat = D3DFMT_INDEX16;
    bool m_bLocked = false;
    UINT m_uDirtyLo = 0, m_uDirtyHi = 0;
    bool m_bAllocated = false;
    UINT m_uMaxAll = 0;            // largest index in the whole buffer, refreshed on unlock
    UINT m_uLockLo = 0, m_uLockHi = 0;
};
