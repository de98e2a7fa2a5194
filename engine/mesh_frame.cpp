/*
 * Builds a tree of frames from a .X file and then searches, draws or tears down that tree. Both
 * load calls end in LoadFrom, which passes each top-level object to LoadFrame; nested frames
 * recurse through LoadFrameAt, and meshes are attached by LoadMesh. Loading fills only the
 * system-memory meshes, so RestoreDeviceObjects has to run before Render can draw them. A frame
 * owns its mesh, its first child and its next sibling, which is why the links are cut before a
 * single frame is deleted.
 */
#include "engine/mesh_frame.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "engine/core/utils.h"
#include "engine/scene3d.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"

namespace {
// Every mesh of a frame, its subtree and the siblings after it, depth first.
template <typename Fn>
void ForEachMesh(CMeshFrame* first, Fn fn)
{
    // Recursion only goes down to children, so the stack used follows the nesting depth, which the
    // loader caps, and not the number of siblings.
    for (CMeshFrame* f = first; f; f = f->m_pNext) {
        if (f->m_pMesh)
            fn(f->m_pMesh);
        if (f->m_pChild)
            ForEachMesh(f->m_pChild, fn);
    }
}

// The siblings one after another, not by recursion: a long list costs no stack.
void DeleteSiblings(CMeshFrame* next)
{
    while (next) {
        CMeshFrame* after = next->m_pNext;
        // The destructor deletes whatever m_pNext still points to, so without this the rest of the
        // list would go with the frame and "after" would dangle.
        next->m_pNext = nullptr;
        delete next;
        next = after;
    }
}
}  // namespace

CMeshFrame::CMeshFrame(const char* name)
{
    // Names are cut to 511 characters plus the terminator; a null name becomes an empty one.
    std::snprintf(m_szName, sizeof m_szName, "%s", name ? name : "");
    D3DXMatrixIdentity(&m_matLocal);
}

CMeshFrame::~CMeshFrame()
{
    delete m_pMesh;
    delete m_pChild;
    CMeshFrame* next = m_pNext;
    m_pNext = nullptr;
    DeleteSiblings(next);
}

HRESULT CMeshFrame::LoadFile(GfxDevice* pDevice, const char* pszFile)
{
    char path[MAX_PATH_CHARS + 8];
    FindMediaFile(path, pszFile ? pszFile : "");
    std::string native = ResolveGamePath(path);
    return LoadFrom(pDevice, native.c_str(), DXFILELOAD_FROMFILE);
}

HRESULT CMeshFrame::LoadMemory(GfxDevice* pDevice, const uint8_t* pData, size_t uSize)
{
    // LoadFrom releases the enumeration before it returns, so this descriptor and the bytes it
    // points to only have to live for the call.
    DXFILELOADMEMORY m{pData, static_cast<DWORD>(uSize)};
    return LoadFrom(pDevice, &m, DXFILELOAD_FROMMEMORY);
}

HRESULT CMeshFrame::LoadFrom(GfxDevice* pDevice, const void* pSource, DWORD options)
{
    IDirectXFile* file = nullptr;
    if (FAILED(DirectXFileCreate(&file)))
        return E_FAIL;
    // The enumeration can only parse objects whose templates are known, so they are registered
    // before it is created.
    if (FAILED(file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES))) {
        file->Release();
        return E_FAIL;
    }
    IDirectXFileEnumObject* e = nullptr;
    HRESULT hr = file->CreateEnumObject(pSource, options, &e);
    if (FAILED(hr)) {
        file->Release();
        return hr;
    }
    // A failed load takes back what it added: the root is as it was.
    CMeshFrame* oldChild = m_pChild;
    CMesh* oldMesh = m_pMesh;
    D3DXMATRIX oldMatrix = m_matLocal;
    IDirectXFileData* data = nullptr;
    hr = S_OK;
    // The end of the enumeration leaves hr at S_OK, so a source without any object counts as a
    // successful load that adds nothing.
    while (SUCCEEDED(e->GetNextDataObject(&data))) {
        HRESULT r = LoadFrame(pDevice, data, this);
        data->Release();
        if (FAILED(r)) {
            hr = E_FAIL;
            break;
        }
    }
    e->Release();
    file->Release();
    if (FAILED(hr)) {
        // New frames go to the head of the list, so everything before oldChild was added by this
        // load. With A present and B, then C added, the list is C, B, A: C and B are deleted and A
        // stays. Clearing m_pNext keeps A from being deleted along with B.
        while (m_pChild && m_pChild != oldChild) {
            CMeshFrame* added = m_pChild;
            m_pChild = added->m_pNext;
            added->m_pNext = nullptr;
            delete added;
        }
        // LoadMesh refuses a frame that already has a mesh, so a changed pointer means oldMesh was
        // null and the new mesh belongs to the failed load.
        if (m_pMesh != oldMesh) {
            delete m_pMesh;
            m_pMesh = oldMesh;
        }
        m_matLocal = oldMatrix;
    }
    return hr;
}

HRESULT CMeshFrame::LoadFrame(GfxDevice* pDevice, IDirectXFileData* pData, CMeshFrame* pParent)
{
    return LoadFrameAt(pDevice, pData, pParent, 1);
}

// A top-level frame has depth 1 and its child frames depth 2. Object types not handled here are
// skipped with S_OK. After a failure the partly built frame stays linked under pParent; LoadFrom
// is what removes it.
HRESULT CMeshFrame::LoadFrameAt(GfxDevice* pDevice, IDirectXFileData* pData, CMeshFrame* pParent, int depth)
{
    if (!pData || !pParent)
        return E_FAIL;
    const GUID* type = nullptr;
    if (FAILED(pData->GetType(&type)))
        return E_FAIL;
    if (*type == TID_D3DRMMesh)
        return LoadMesh(pDevice, pData, pParent);
    if (*type == TID_D3DRMFrameTransformMatrix) {
        DWORD size = 0;
        void* bytes = nullptr;
        // A 4 x 4 matrix of 4-byte floats takes 64 bytes; less would make the copy read past the
        // data.
        if (FAILED(pData->GetData(nullptr, &size, &bytes)) || size < 64)
            return E_FAIL;
        std::memcpy(&pParent->m_matLocal, bytes, 64);  // 16 floats, row by row
        return S_OK;
    }
    if (*type == TID_D3DRMFrame) {
        if (depth > MESH_FRAME_MAX_DEPTH)
            return E_FAIL;
        char name[512];
        DWORD size = sizeof name;
        if (FAILED(pData->GetName(name, &size))) {
            // A longer name is cut to what the frame holds.
            std::snprintf(name, sizeof name, "%s", pData->m_pNode->name.c_str());
        }
        CMeshFrame* frame = new CMeshFrame(name);
        // The new frame comes first among the parent's children.
        frame->m_pNext = pParent->m_pChild;
        // Linking before the children are read lets the cleanup in LoadFrom reach a half-loaded
        // frame. Siblings end up in reverse file order: A, B, C in the file become C, B, A.
        pParent->m_pChild = frame;
        IDirectXFileObject* child = nullptr;
        while (SUCCEEDED(pData->GetNextObject(&child))) {
            HRESULT hr = S_OK;
            if (child->IsData())
                hr = LoadFrameAt(pDevice, static_cast<IDirectXFileData*>(child), frame, depth + 1);
            child->Release();  // references are skipped
            if (FAILED(hr))
                return hr;
        }
    }
    return S_OK;
}

HRESULT CMeshFrame::LoadMesh(GfxDevice* pDevice, IDirectXFileData* pData, CMeshFrame* pParent)
{
    // One mesh per frame is the limit: a second one under the same frame fails the whole load.
    if (!pParent || pParent->m_pMesh)
        return E_FAIL;
    char name[512];
    DWORD size = sizeof name;
    if (FAILED(pData->GetName(name, &size)))
        name[0] = 0;
    D3DXMesh* sys = nullptr;
    D3DXBuffer* mats = nullptr;
    DWORD nMats = 0;
    HRESULT hr = D3DXLoadMeshFromXof(pData, D3DXMESH_SYSTEMMEM, pDevice, nullptr, &mats, &nMats, &sys);
    if (FAILED(hr)) {
        DebugPrintf("Frame file: the mesh %s could not be read\n", name);
        return hr;
    }
    CMesh* mesh = new CMesh(name);
    // The new mesh takes over sys, while the material buffer is only read and is still ours to
    // release.
    AdoptLibraryMesh(mesh, pDevice, sys, mats, nMats);
    if (mats)
        mats->Release();
    pParent->m_pMesh = mesh;
    return S_OK;
}

CMesh* CMeshFrame::FindMesh(const char* pszName)
{
    if (!pszName)
        return nullptr;
    for (CMeshFrame* f = this; f; f = f->m_pNext) {
        if (f->m_pMesh && strcasecmp(f->m_pMesh->m_szName, pszName) == 0)
            return f->m_pMesh;
        if (f->m_pChild)
            if (CMesh* m = f->m_pChild->FindMesh(pszName))
                return m;
    }
    return nullptr;
}

CMeshFrame* CMeshFrame::FindFrame(const char* pszName)
{
    if (!pszName)
        return nullptr;
    for (CMeshFrame* f = this; f; f = f->m_pNext) {
        if (strcasecmp(f->m_szName, pszName) == 0)
            return f;
        if (f->m_pChild)
            if (CMeshFrame* c = f->m_pChild->FindFrame(pszName))
                return c;
    }
    return nullptr;
}


HRESULT CMeshFrame::RestoreDeviceObjects(GfxDevice* pDevice)
{
    // A mesh that cannot be restored does not stop the others or change the result; it has no
    // device copy, and DrawMeshSubsets turns it away.
    ForEachMesh(this, [pDevice](CMesh* m) { m->RestoreDeviceMesh(pDevice); });
    return S_OK;
}

HRESULT CMeshFrame::ReleaseDeviceObjects()
{
    ForEachMesh(this, [](CMesh* m) { m->ReleaseDeviceMesh(); });
    return S_OK;
}

HRESULT CMeshFrame::Destroy()
{
    // This frame itself survives with its name and matrix, empty and without links, so it can be
    // loaded again.
    ForEachMesh(this, [](CMesh* m) { m->Destroy(); });
    delete m_pMesh;
    m_pMesh = nullptr;
    delete m_pChild;
    m_pChild = nullptr;
    CMeshFrame* next = m_pNext;
    m_pNext = nullptr;
    DeleteSiblings(next);
    return S_OK;
}

int CMeshFrame::EnumMeshes(bool (*pfnCallback)(CMesh*, void*), void* pUser)
{
    // The callback's return value is ignored: false does not end the walk.
    if (pfnCallback)
        ForEachMesh(this, [pfnCallback, pUser](CMesh* m) { pfnCallback(m, pUser); });
    return 1;
}

HRESULT CMeshFrame::Render(GfxDevice* pDevice, bool bDrawOpaque, bool bDrawAlpha)
{
    if (!pDevice)
        return S_OK;
    for (CMeshFrame* f = this; f; f = f->m_pNext) {
        D3DXMATRIX saved, world;
        pDevice->GetTransform(D3DTS_WORLD, &saved);
        // With row vectors the local matrix goes on the left. A vertex v of a child C under a
        // parent P ends up at v x C x P x W.
        D3DXMatrixMultiply(&world, &f->m_matLocal, &saved);
        pDevice->SetTransform(D3DTS_WORLD, &world);
        if (f->m_pMesh)
            DrawMeshSubsets(f->m_pMesh, bDrawOpaque, bDrawAlpha);
        if (f->m_pChild)
            f->m_pChild->Render(pDevice, bDrawOpaque, bDrawAlpha);
        // Put back before the next sibling, which must start from the parent's transform and not
        // from this frame's.
        pDevice->SetTransform(D3DTS_WORLD, &saved);
    }
    return S_OK;
}

HRESULT CMeshFrame::RenderFile(GfxDevice* pDevice)
{
    if (!pDevice)
        return S_OK;
    D3DXMATRIX saved, world;
    pDevice->GetTransform(D3DTS_WORLD, &saved);
    // The order is the reverse of Render's. If W scales by 2 and the root moves by 5 along x, a
    // point at 1 lands at 1 x 2 + 5 = 7; Render's order would give (1 + 5) x 2 = 12.
    D3DXMatrixMultiply(&world, &saved, &m_matLocal);
    pDevice->SetTransform(D3DTS_WORLD, &world);
    if (m_pChild)
        m_pChild->Render(pDevice, true, false);
    // Blended meshes come second so that they mix with the opaque ones already drawn. Blending is
    // switched off again afterwards, but the two blend factors stay as set here.
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (m_pChild)
        m_pChild->Render(pDevice, false, true);
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    pDevice->SetTransform(D3DTS_WORLD, &saved);
    return S_OK;
}
