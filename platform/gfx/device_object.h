// Every object the device (or the model loader) hands out: textures, vertex and index buffers,
// library meshes. Reference counted like a COM object; the last Release deletes it. Header only,
// so the plain libraries can hold and release these without linking the device layer.
#pragma once
#include <cstdint>

#include "platform/win/wintypes.h"

struct KDeviceObject {
    KDeviceObject() = default;
    KDeviceObject(const KDeviceObject&) = delete;
    KDeviceObject& operator=(const KDeviceObject&) = delete;
    virtual ~KDeviceObject() = default;
    virtual ULONG AddRef() { return ++m_nRefs; }
    virtual ULONG Release()
    {
        ULONG left = --m_nRefs;
        if (left == 0)
            delete this;
        return left;
    }
    ULONG RefCount() const { return m_nRefs; }

protected:
    ULONG m_nRefs = 1;
};
