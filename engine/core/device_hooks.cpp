// The engine installs these once it has a device; until then the calls are skipped.
#include "engine/core/device_hooks.h"

void (*g_pfnSetDeviceTransform)(uint32_t state, const D3DXMATRIX& m) = nullptr;
void (*g_pfnReleaseDeviceObject)(KDeviceObject* p) = nullptr;

void ReleaseDeviceObject(KDeviceObject** pp) {
    if (!pp || !*pp) return;
    if (g_pfnReleaseDeviceObject) g_pfnReleaseDeviceObject(*pp);
    *pp = nullptr;
}
