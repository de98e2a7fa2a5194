// The frame hierarchy: a .X file of named frames, each with its transform relative to its parent,
// at most one mesh and any number of child frames, loaded through the .X file object API and
// drawn with the meshes' own subset rule. The game's models use the mesh table instead; this is
// the engine's loader for files that keep their hierarchy.
#pragma once
#include "engine/core/mesh.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/d3dx/xfile_objects.h"
#include "platform/gfx/device.h"

// Frames nested deeper than this refuse the file (the loader and the destructor recurse).
constexpr int MESH_FRAME_MAX_DEPTH = XFILE_MAX_DEPTH;

class CMeshFrame {
public:
    explicit CMeshFrame(const char* name = "CD3DFile_Frame");
    // Deletes the first child and the next sibling: the whole subtree and the siblings after it.
    virtual ~CMeshFrame();
    CMeshFrame(const CMeshFrame&) = delete;
    CMeshFrame& operator=(const CMeshFrame&) = delete;

    // The file's hierarchy under this (root) frame: 0, E_FAIL, or the enumeration's failure.
    HRESULT LoadFile(GfxDevice* pDevice, const char* pszFile);
    // The same from a file's bytes (tests and the fuzz target).
    HRESULT LoadMemory(GfxDevice* pDevice, const uint8_t* pData, size_t uSize);
    // One data object into pParent: a mesh, a transform, or a new first child frame.
    HRESULT LoadFrame(GfxDevice* pDevice, IDirectXFileData* pData, CMeshFrame* pParent);
    // A new mesh for pParent; E_FAIL when it already has one.
    HRESULT LoadMesh(GfxDevice* pDevice, IDirectXFileData* pData, CMeshFrame* pParent);
    void SetMatrix(const D3DXMATRIX* pMatrix) { m_matLocal = *pMatrix; }

    // Depth first (own mesh or frame, children, siblings), names compared without case.
    CMesh* FindMesh(const char* pszName);
    CMeshFrame* FindFrame(const char* pszName);
    // The callback with each mesh and the user value, depth first; 1.
    int EnumMeshes(bool (*pfnCallback)(CMesh* pMesh, void* pUser), void* pUser);

    HRESULT RestoreDeviceObjects(GfxDevice* pDevice);
    HRESULT ReleaseDeviceObjects();
    // Destroys the meshes of the subtree and the siblings, then deletes them all.
    HRESULT Destroy();
    // The subtree under the device's world transform W: this frame at m_matLocal x W.
    HRESULT Render(GfxDevice* pDevice, bool bDrawOpaque = true, bool bDrawAlpha = true);
    // The whole file in two passes, opaque then blended, the root's matrix applied after W.
    HRESULT RenderFile(GfxDevice* pDevice);

    char m_szName[512];
    D3DXMATRIX m_matLocal;
    CMesh* m_pMesh = nullptr;
    CMeshFrame* m_pNext = nullptr;
    CMeshFrame* m_pChild = nullptr;

private:
    HRESULT LoadFrom(GfxDevice* pDevice, const void* pSource, DWORD options);
    HRESULT LoadFrameAt(GfxDevice* pDevice, IDirectXFileData* pData, CMeshFrame* pParent, int depth);
};

// A library mesh as the library part of a model slot: the system-memory mesh, one material with
// ambient following diffuse, texture 0 from the material's texture file (none when it does not
// load), no own geometry.
void AdoptLibraryMesh(CMesh* pMesh, GfxDevice* pDevice, D3DXMesh* pSysMesh, D3DXBuffer* pMaterials, DWORD nMaterials);
