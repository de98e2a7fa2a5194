// The few device calls the plain engine records make, as hooks the engine installs once a
// device exists. kcore never sees the device layer: mesh slots and model instances hold the
// device's objects as opaque pointers, and with no hook installed (headless tests, no device)
// the calls are skipped and the pointers are simply forgotten.
#pragma once
#include <cstdint>
#include "platform/d3dx/d3dx_math.h"

// Whatever the device or the model loader hands out (library meshes, textures, vertex and index
// buffers, shadow geometry). Defined by the device layer.
struct KDeviceObject;

// Transform state numbers as the device uses them.
constexpr uint32_t KTS_VIEW = 2;
constexpr uint32_t KTS_PROJECTION = 3;
constexpr uint32_t KTS_WORLD = 256;

// Sets a device transform (world for the model instances, view for the strategy picking).
extern void (*g_pfnSetDeviceTransform)(uint32_t state, const D3DXMATRIX& m);
// Releases one device object (called once per owned pointer, never with null).
extern void (*g_pfnReleaseDeviceObject)(KDeviceObject* p);

// Releases *pp through the hook when it is set and clears it.
void ReleaseDeviceObject(KDeviceObject** pp);
