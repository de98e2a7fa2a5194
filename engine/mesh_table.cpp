// Mesh slots: loading models and pictures, the device copy of the library mesh, the own vertex
// and index buffers, textures and materials.
#include <cstring>
#include <string>

#include "engine/app.h"
#include "engine/core/options.h"
#include "engine/core/utils.h"
#include "engine/mesh_frame.h"
#include "engine/scene3d.h"
#include "engine/sprite_device.h"
#include "platform/d3dx/xfile.h"
#include "platform/win/files.h"

D3DXMATRIX g_matSceneView(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
D3DXMATRIX g_matSceneProj(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
// Tried first by LoadPictureMesh. A result of 0 means the texture has been dealt with; any other
// result, or no hook at all, sends the picture to the general texture loader.
int (*g_pfnLoadMeshPictureTexture)(CMesh* pMesh, GfxDevice* pDevice, const char* pszFile) = nullptr;

static GfxDevice* s_pSceneDevice = nullptr;
// Counts DeviceMesh objects only; system-memory meshes and the slots' own buffers are not
// included.
static int s_nLiveMeshObjects = 0;

// A device given to SetSceneDevice wins over the application's, and setting null goes back to the
// application's. The result can be null, so callers have to check it.
GfxDevice* SceneDevice()
{
    if (s_pSceneDevice) return s_pSceneDevice;
    return GameAppExists() ? g_App.m_pDevice : nullptr;
}

void SetSceneDevice(GfxDevice* pDevice)
{
    s_pSceneDevice = pDevice;
    InstallSceneDeviceHooks();
}

static void ReleaseHook(KDeviceObject* p) { p->Release(); }
static void TransformHook(uint32_t state, const D3DXMATRIX& m)
{
    // Without a device the transform is dropped, not kept for later.
    if (GfxDevice* d = SceneDevice()) d->SetTransform(static_cast<int32_t>(state), &m);
}

static void BlendHook(int mode)
{
    GfxDevice* d = SceneDevice();
    if (!d) return;
    // Zeroed first so that SetBlendMode never reads uninitialised caps if the query fails.
    D3DCAPS8 caps{};
    d->GetDeviceCaps(&caps);
    SetBlendMode(d, &caps, mode);
}

// Only empty hooks are filled. A hook that a test or tool has set stays in place, and calling this
// again from the loaders changes nothing.
void InstallSceneDeviceHooks()
{
    if (!g_pfnReleaseDeviceObject) g_pfnReleaseDeviceObject = ReleaseHook;
    if (!g_pfnSetDeviceTransform) g_pfnSetDeviceTransform = TransformHook;
    if (!g_pfnFreeMorphFrames) g_pfnFreeMorphFrames = FreeAllMorphFrames;
    if (!g_pfnSetBlendMode) g_pfnSetBlendMode = BlendHook;
    if (!g_pfnRenderScene3D) g_pfnRenderScene3D = DrawScene;
}

// The hooks are in place from the start whenever the scene code is part of the program.
static const bool s_bHooksInstalled = (InstallSceneDeviceHooks(), true);

int SceneLiveMeshObjects() { return s_nLiveMeshObjects; }

namespace {

// The device copy of a library mesh: its vertices and the faces of material 0 in device buffers.
class DeviceMesh : public KDeviceObject {
public:
    DeviceMesh() { ++s_nLiveMeshObjects; }
    ~DeviceMesh() override
    {
        // Any of the three may be null, because RestoreDeviceMesh releases a half-built copy when
        // one of its steps fails.
        if (m_pVB) m_pVB->Release();
        if (m_pIB) m_pIB->Release();
        if (m_pAllIB) m_pAllIB->Release();
        --s_nLiveMeshObjects;
    }
    // Stored without taking a reference, so the copy has to be released before the device goes
    // away.
    GfxDevice* m_pDevice = nullptr;
    GfxVertexBuffer* m_pVB = nullptr;
    // Null when no face uses material 0.
    GfxIndexBuffer* m_pIB = nullptr;      // subset 0
    GfxIndexBuffer* m_pAllIB = nullptr;   // every face
    UINT m_nVertices = 0, m_nSubset0Tris = 0, m_nAllTris = 0;
};

// A library mesh with the live-object count.
D3DXMesh* AsSysMesh(KDeviceObject* p) { return static_cast<D3DXMesh*>(p); }

// On success the caller owns the buffer; on failure *out is null. 300 indices take 600 bytes as
// 16-bit values and 1200 as 32-bit ones.
HRESULT MakeIndexBuffer(GfxDevice* dev, const std::vector<uint32_t>& idx, bool wide, GfxIndexBuffer** out)
{
    *out = nullptr;
    // A buffer of zero bytes cannot be created, so callers that allow an empty list test for it
    // before calling.
    if (idx.empty()) return E_FAIL;
    UINT bytes = static_cast<UINT>(idx.size() * (wide ? 4 : 2));
    if (FAILED(dev->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, D3DPOOL_DEFAULT, out)))
        return E_FAIL;
    BYTE* data = nullptr;
    if (FAILED((*out)->Lock(0, 0, &data, 0))) {
        (*out)->Release();
        *out = nullptr;
        return E_FAIL;
    }
    for (size_t i = 0; i < idx.size(); ++i) {
        if (wide) {
            uint32_t v = idx[i];
            std::memcpy(data + 4 * i, &v, 4);
        } else {
            // Nothing is lost here: RestoreDeviceMesh asks for 16 bits only up to 65535 vertices,
            // where the highest index is 65534.
            uint16_t v = static_cast<uint16_t>(idx[i]);
            std::memcpy(data + 2 * i, &v, 2);
        }
    }
    (*out)->Unlock();
    return S_OK;
}

// Expects an emptied slot, because the material and texture pointers are overwritten without being
// freed. A file with three materials keeps the first; one with none gets no arrays, so
// m_ppTextures stays null and the loaders test for that.
void CopyMaterialFromBuffer(CMesh* m, D3DXBuffer* pMatBuf, DWORD nMat)
{
    // One material at most; ambient follows diffuse.
    m->m_dwNumMaterials = nMat > 1 ? 1 : nMat;
    if (pMatBuf && m->m_dwNumMaterials == 1) {
        const auto* mats = static_cast<const D3DXMATERIAL*>(pMatBuf->GetBufferPointer());
        m->m_pMaterials = new MeshMaterial[1];
        const D3DMATERIAL8& s = mats[0].MatD3D;
        m->m_pMaterials[0].Diffuse = s.Diffuse;
        m->m_pMaterials[0].Ambient = s.Diffuse;
        m->m_pMaterials[0].Specular = s.Specular;
        m->m_pMaterials[0].Emissive = s.Emissive;
        m->m_pMaterials[0].Power = s.Power;
        // The parentheses set the entry to null, which reads as "no texture" until a load
        // succeeds.
        m->m_ppTextures = new KDeviceObject*[1]();
        m->m_nTextureSlots = 1;
    }
}

// The library load of a resolved game path.
HRESULT LoadLibraryMesh(const char* pszGameFile, D3DXMesh** ppMesh, D3DXBuffer** ppMat, DWORD* pnMat)
{
    char path[MAX_PATH_CHARS + 8];
    FindMediaFile(path, pszGameFile);
    std::string native = ResolveGamePath(path);
    return D3DXLoadMeshFromX(native.c_str(), D3DXMESH_SYSTEMMEM, SceneDevice(), nullptr, ppMat, pnMat, ppMesh);
}

// Returns null without a device or when the picture does not load. Callers store that result
// directly, so a missing picture means an untextured slot and not an error.
GfxTexture* LoadGeneralTexture(GfxDevice* dev, const char* pszFile)
{
    char path[MAX_PATH_CHARS + 8];
    FindMediaFile(path, pszFile);
    GfxTexture* tex = nullptr;
    if (!dev || FAILED(D3DXCreateTextureFromFileA(dev, path, &tex))) return nullptr;
    return tex;
}

}  // namespace

// Takes ownership of pSysMesh; pMat is only read and stays the caller's. No device copy is made
// here, so RestoreDeviceMesh has to follow before the mesh can be drawn.
void AdoptLibraryMesh(CMesh* m, GfxDevice* pDevice, D3DXMesh* pSysMesh, D3DXBuffer* pMat, DWORD nMat)
{
    // The old content has to go first, because the steps below overwrite its pointers.
    m->Destroy();
    m->m_pSysMesh = pSysMesh;
    CopyMaterialFromBuffer(m, pMat, nMat);
    m->m_bOwnTexture = 0;
    m->m_bBuffersBuilt = 0;
    if (!pMat || nMat == 0 || !m->m_ppTextures)
        return;
    const auto* mats = static_cast<const D3DXMATERIAL*>(pMat->GetBufferPointer());
    // A material without a texture file is normal: the slot keeps its material and a null texture.
    if (!mats[0].pTextureFilename || !mats[0].pTextureFilename[0])
        return;
    m->m_ppTextures[0] = LoadGeneralTexture(pDevice, mats[0].pTextureFilename);
    // Size, level count and format are recorded only from a texture that did load.
    if (GfxTexture* t = static_cast<GfxTexture*>(m->m_ppTextures[0])) {
        m->m_nTexWidth = static_cast<int32_t>(t->m_uWidth);
        m->m_nTexHeight = static_cast<int32_t>(t->m_uHeight);
        m->m_nMipLevels = static_cast<int32_t>(t->GetLevelCount());
        m->m_Format = t->m_iFormat;
        m->m_fUScale = m->m_fVScale = 1.0f;
    }
}

HRESULT CMesh::LoadModelFile(GfxDevice* pDevice, const char* pszFile)
{
    InstallSceneDeviceHooks();
    m_bBuffersBuilt = 0;
    if (!pszFile) return E_FAIL;
    D3DXMesh* pMesh = nullptr;
    D3DXBuffer* pMat = nullptr;
    DWORD nMat = 0;
    HRESULT hr = LoadLibraryMesh(pszFile, &pMesh, &pMat, &nMat);
    // Returning before Destroy means that a file that fails to load leaves the slot's old geometry
    // and textures in place.
    if (FAILED(hr)) return hr;
    // A slot reloaded without being emptied gives up its old content first.
    Destroy();
    m_pSysMesh = pMesh;
    SetName(pszFile);
    CopyMaterialFromBuffer(this, pMat, nMat);
    if (pMat) pMat->Release();
    m_bOwnTexture = 0;
    // The own copy of the geometry; a file the reader cannot take leaves none (library mesh draws).
    char path[MAX_PATH_CHARS + 8];
    FindMediaFile(path, pszFile);
    ReadTextXGeometry(path);
    // The buffers of this slot (whichever slot the caller loads).
    int self = -1;
    // CreateMeshBuffers works on a slot number, so the mesh has to find its own place in the
    // table.
    for (int i = 0; i < MAX_MESHES; ++i)
        if (g_apMeshes[i] == this) { self = i; break; }
    if (self >= 0) {
        CreateMeshBuffers(self, 1, 0);
    } else if (pDevice && m_nVertexCount > 0) {
        // A slot outside the table (tools): build directly.
        CMesh* saved = g_apMeshes[0];
        // The mesh stands in for slot 0 during this one call, and the real entry is put back right
        // after. Nothing else may use slot 0 in between.
        g_apMeshes[0] = this;
        CreateMeshBuffers(0, 1, 0);
        g_apMeshes[0] = saved;
    }
    m_bBuffersBuilt = 1;
    return S_OK;
}

// Every picture shares the geometry of one small model file; only the name and the texture differ.
// That model is loaded before the old content is destroyed, so a failure there leaves the slot
// unchanged.
HRESULT CMesh::LoadPictureMesh(GfxDevice* pDevice, const char* pszFile)
{
    InstallSceneDeviceHooks();
    D3DXMesh* pMesh = nullptr;
    D3DXBuffer* pMat = nullptr;
    DWORD nMat = 0;
    HRESULT hr = LoadLibraryMesh("xdata\\dummy.x", &pMesh, &pMat, &nMat);
    if (FAILED(hr)) return hr;
    Destroy();
    m_pSysMesh = pMesh;
    SetName(pszFile ? pszFile : "");
    CopyMaterialFromBuffer(this, pMat, nMat);
    m_bOwnTexture = 0;
    if (m_ppTextures && pszFile) {
        int ok = g_pfnLoadMeshPictureTexture ? g_pfnLoadMeshPictureTexture(this, pDevice, pszFile) : 1;
        if (ok != 0) {
            m_bOwnTexture = 0;
            // The hook may have left a texture in the slot before reporting failure, so it is
            // released before the pointer is overwritten.
            ReleaseDeviceObject(&m_ppTextures[0]);
            m_ppTextures[0] = LoadGeneralTexture(pDevice, pszFile);
            if (m_ppTextures[0]) {
                GfxTexture* t = static_cast<GfxTexture*>(m_ppTextures[0]);
                m_nTexWidth = static_cast<int32_t>(t->m_uWidth);
                m_nTexHeight = static_cast<int32_t>(t->m_uHeight);
                m_nMipLevels = static_cast<int32_t>(t->GetLevelCount());
                m_Format = t->m_iFormat;
                m_fUScale = m_fVScale = 1.0f;
            }
        }
    }
    if (pMat) pMat->Release();
    // -1 counts as failed for FAILED() and means the shared model brought no material to hang a
    // texture on. A picture that does not load still gives S_OK, with a null texture.
    return m_ppTextures ? S_OK : -1;
}

// Drops every texture and makes a new array with one entry per material, or a single entry when
// there are none. Only entry 0 is loaded; a null file leaves the slot untextured.
HRESULT CMesh::ReplaceTexture(GfxDevice* pDevice, const char* pszFile)
{
    if (m_ppTextures) {
        for (int i = 0; i < m_nTextureSlots; ++i) ReleaseDeviceObject(&m_ppTextures[i]);
        delete[] m_ppTextures;
    }
    m_nTextureSlots = m_dwNumMaterials > 0 ? static_cast<int32_t>(m_dwNumMaterials) : 1;
    m_ppTextures = new KDeviceObject*[m_nTextureSlots]();
    if (!pszFile) return S_OK;
    m_bOwnTexture = 0;
    m_ppTextures[0] = LoadGeneralTexture(pDevice, pszFile);
    return S_OK;
}

// Builds the device copy from the system-memory mesh. The buffers are in the default pool, which a
// device reset does not keep, so ReleaseDeviceMesh belongs before a reset and this call after it.
HRESULT CMesh::RestoreDeviceMesh(GfxDevice* pDevice)
{
    if (!pDevice || !m_pSysMesh) return E_FAIL;
    // The old copy goes before the new one is tried, so a failure from here on leaves the slot
    // without a device copy and the draw calls return E_FAIL.
    ReleaseDeviceObject(&m_pDeviceMesh);
    D3DXMesh* sys = AsSysMesh(m_pSysMesh);
    if (sys->m_aVertices.empty() || sys->m_aIndices.empty()) return E_FAIL;
    auto* dm = new DeviceMesh;
    dm->m_pDevice = pDevice;
    dm->m_nVertices = static_cast<UINT>(sys->m_aVertices.size());
    // The draw calls pass a fixed stride of 32 bytes, so the size of D3DXMeshVertex has to stay in
    // step with it.
    UINT bytes = static_cast<UINT>(sys->m_aVertices.size() * sizeof(D3DXMeshVertex));
    BYTE* data = nullptr;
    if (FAILED(pDevice->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, sys->GetFVF(), D3DPOOL_DEFAULT, &dm->m_pVB)) ||
        FAILED(dm->m_pVB->Lock(0, 0, &data, 0))) {
        dm->Release();
        return E_FAIL;
    }
    std::memcpy(data, sys->m_aVertices.data(), bytes);
    dm->m_pVB->Unlock();
    // 65535 vertices still use 16-bit indices, the highest being 65534; 65536 vertices switch to
    // 32-bit.
    bool wide = sys->m_aVertices.size() > 65535;
    // Attribute f is the material of face f, whose indices are 3f to 3f + 2. With attributes 0, 1,
    // 0 the list takes indices 0 to 2 and 6 to 8, giving two triangles.
    std::vector<uint32_t> sub0;
    for (size_t f = 0; f < sys->m_aAttributes.size(); ++f)
        if (sys->m_aAttributes[f] == 0) sub0.insert(sub0.end(), &sys->m_aIndices[3 * f], &sys->m_aIndices[3 * f] + 3);
    dm->m_nSubset0Tris = static_cast<UINT>(sub0.size() / 3);
    dm->m_nAllTris = static_cast<UINT>(sys->m_aIndices.size() / 3);
    // A mesh with no face of material 0 is accepted: m_pIB stays null and DrawFirstSubset has
    // nothing to draw.
    if (!sub0.empty() && FAILED(MakeIndexBuffer(pDevice, sub0, wide, &dm->m_pIB))) {
        dm->Release();
        return E_FAIL;
    }
    if (FAILED(MakeIndexBuffer(pDevice, sys->m_aIndices, wide, &dm->m_pAllIB))) {
        dm->Release();
        return E_FAIL;
    }
    // Stored only when every buffer is filled, so the slot never points to a half-built copy.
    m_pDeviceMesh = dm;
    return S_OK;
}

HRESULT CMesh::ReleaseDeviceMesh()
{
    // The system-memory mesh stays, which is what lets RestoreDeviceMesh build the copy again.
    ReleaseDeviceObject(&m_pDeviceMesh);
    return S_OK;
}

HRESULT CMesh::SetTextureFrom(GfxDevice* pDevice, const CMesh* pOther)
{
    if (!m_pDeviceMesh || !pDevice) return E_FAIL;
    // No other mesh, or one without a texture, sets stage 0 to null, so the texture of the
    // previous draw does not carry over.
    KDeviceObject* t = pOther ? pOther->GetTexture0() : nullptr;
    pDevice->SetTexture(0, static_cast<GfxTexture*>(t));
    return S_OK;
}

HRESULT CMesh::ApplyMaterial(GfxDevice* pDevice)
{
    if (!m_pDeviceMesh || !pDevice) return E_FAIL;
    // Zeroed so that a model without material gets no specular or emissive light besides its
    // white.
    D3DMATERIAL8 m{};
    if (m_pMaterials) {
        m.Diffuse = m_pMaterials[0].Diffuse;
        m.Ambient = m_pMaterials[0].Ambient;
        m.Specular = m_pMaterials[0].Specular;
        m.Emissive = m_pMaterials[0].Emissive;
        m.Power = m_pMaterials[0].Power;
    } else {
        // A model without material draws white rather than with whatever was set last.
        m.Diffuse = m.Ambient = D3DXCOLOR(1, 1, 1, 1);
    }
    pDevice->SetMaterial(&m);
    return S_OK;
}

// Sets buffers and vertex format but neither material nor texture, so ApplyMaterial and
// SetTextureFrom have to come first, as in DrawMeshSubset0.
HRESULT CMesh::DrawFirstSubset()
{
    auto* dm = static_cast<DeviceMesh*>(m_pDeviceMesh);
    if (!dm || !dm->m_pDevice) return E_FAIL;
    // Nothing to draw is a success; only a missing device copy is an error.
    if (!dm->m_pIB || dm->m_nSubset0Tris == 0) return S_OK;
    GfxDevice* d = dm->m_pDevice;
    d->SetVertexShader(FVF_MESHVERTEX);
    d->SetStreamSource(0, dm->m_pVB, 32);
    d->SetIndices(dm->m_pIB, 0);
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, dm->m_nVertices, 0, dm->m_nSubset0Tris);
    return S_OK;
}

// Draws every face in one call with material 0 and texture 0, whatever the faces' attributes say,
// because a slot keeps one material at most.
HRESULT DrawAllSubsets(CMesh* pMesh)
{
    auto* dm = pMesh ? static_cast<DeviceMesh*>(pMesh->m_pDeviceMesh) : nullptr;
    if (!dm || !dm->m_pAllIB) return E_FAIL;
    GfxDevice* d = dm->m_pDevice;
    pMesh->ApplyMaterial(d);
    d->SetTexture(0, static_cast<GfxTexture*>(pMesh->GetTexture0()));
    d->SetVertexShader(FVF_MESHVERTEX);
    d->SetStreamSource(0, dm->m_pVB, 32);
    d->SetIndices(dm->m_pAllIB, 0);
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, dm->m_nVertices, 0, dm->m_nAllTris);
    return S_OK;
}

HRESULT FreeAllMeshes()
{
    // The whole table is walked, not just the first g_nMeshCount slots. The mesh objects stay in
    // the table, emptied, and with the count at 0 the next level list fills them again from slot
    // 0.
    for (int i = 0; i < MAX_MESHES; ++i)
        if (g_apMeshes[i]) g_apMeshes[i]->Destroy();
    g_nMeshCount = 0;
    return S_OK;
}

// Builds buffers from the slot's own geometry, apart from the library mesh and its device copy.
// With recreate 0 an existing vertex buffer is kept and the call returns at once.
HRESULT CreateMeshBuffers(int slot, int recreate, int level)
{
    (void)level;
    CMesh* m = GetMesh(slot);
    GfxDevice* dev = SceneDevice();
    if (!m || m->m_nVertexCount <= 0 || !m->m_pVertices) return E_FAIL;
    if (m->m_pVB) {
        if (!recreate) return S_OK;
        ReleaseDeviceObject(&m->m_pVB);
    }
    if (!dev) return E_FAIL;
    GfxVertexBuffer* vb = nullptr;
    UINT vbytes = static_cast<UINT>(m->m_nVertexCount) * sizeof(MeshVertex);
    BYTE* data = nullptr;
    // The managed pool keeps these buffers through a device reset, so they take no part in
    // RestoreDeviceMesh and ReleaseDeviceMesh.
    if (FAILED(dev->CreateVertexBuffer(vbytes, D3DUSAGE_WRITEONLY, MESH_VERTEX_FVF, D3DPOOL_MANAGED, &vb))) return E_FAIL;
    if (FAILED(vb->Lock(0, 0, &data, 0))) {
        vb->Release();
        return E_FAIL;
    }
    std::memcpy(data, m->m_pVertices, vbytes);
    vb->Unlock();
    m->m_pVB = vb;
    // The old index buffer belongs to the old vertices and goes with them, even if no new one can
    // be made.
    ReleaseDeviceObject(&m->m_pIB);
    if (m->m_nIndexCount <= 0 || !m->m_pIndices) return E_FAIL;   // the device refuses empty buffers
    GfxIndexBuffer* ib = nullptr;
    // Own indices are 16-bit: 36 indices need 72 bytes.
    UINT ibytes = static_cast<UINT>(m->m_nIndexCount) * 2;
    if (FAILED(dev->CreateIndexBuffer(ibytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib))) return E_FAIL;
    if (FAILED(ib->Lock(0, 0, &data, 0))) {
        ib->Release();
        return E_FAIL;
    }
    std::memcpy(data, m->m_pIndices, ibytes);
    ib->Unlock();
    m->m_pIB = ib;
    return S_OK;
}

HRESULT CreateInstanceMeshBuffers(int instance)
{
    if (!IsModelIndex(instance)) return E_FAIL;
    ModelInstance* r = GetModelInstance(instance);
    if (!r->m_bInUse) return E_FAIL;
    // With recreate 0, instances of the same mesh share one pair of buffers and do not rebuild it
    // for each other. The render kind changes only when the call succeeds.
    HRESULT hr = CreateMeshBuffers(r->m_iMesh, 0, 0);
    if (SUCCEEDED(hr)) r->m_iRenderKind = 1;
    return hr;
}

// ---- Facilities of the slots the game does not call ----

HRESULT LoadMeshWithMaterialTexture(CMesh* pMesh, GfxDevice* pDevice, const char* pszFile)
{
    if (!pMesh || !pszFile) return E_FAIL;
    D3DXMesh* sys = nullptr;
    D3DXBuffer* mat = nullptr;
    DWORD nMat = 0;
    HRESULT hr = LoadLibraryMesh(pszFile, &sys, &mat, &nMat);
    // As in LoadModelFile, a failed load leaves the old content alone, because Destroy comes after
    // it.
    if (FAILED(hr)) return hr;
    pMesh->Destroy();
    pMesh->m_pSysMesh = sys;
    CopyMaterialFromBuffer(pMesh, mat, nMat);
    if (mat && pMesh->m_ppTextures) {
        const auto* mats = static_cast<const D3DXMATERIAL*>(mat->GetBufferPointer());
        if (mats[0].pTextureFilename) pMesh->m_ppTextures[0] = LoadGeneralTexture(pDevice, mats[0].pTextureFilename);
    }
    if (mat) mat->Release();
    return S_OK;
}

HRESULT ComputeMeshNormals(CMesh* pMesh, DWORD fvf)
{
    // fvf is only tested for zero; its other values make no difference to the result.
    if (!pMesh || !fvf || !pMesh->m_pSysMesh) return E_FAIL;
    D3DXMesh* sys = AsSysMesh(pMesh->m_pSysMesh);
    // Area-weighted face normals summed per vertex.
    std::vector<D3DXVECTOR3> acc(sys->m_aVertices.size(), D3DXVECTOR3(0, 0, 0));
    for (size_t f = 0; f + 2 < sys->m_aIndices.size(); f += 3) {
        const D3DXMeshVertex& a = sys->m_aVertices[sys->m_aIndices[f]];
        const D3DXMeshVertex& b = sys->m_aVertices[sys->m_aIndices[f + 1]];
        const D3DXMeshVertex& c = sys->m_aVertices[sys->m_aIndices[f + 2]];
        D3DXVECTOR3 u(b.px - a.px, b.py - a.py, b.pz - a.pz), v(c.px - a.px, c.py - a.py, c.pz - a.pz);
        // The cross product is left at its full length, twice the triangle's area, and that is the
        // weight. Right triangles with legs of 2 and of 1 add vectors of length 4 and 1. The
        // winding gives the direction: (0,0,0), (1,0,0), (0,1,0) yields (0,0,1).
        D3DXVECTOR3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        for (int k = 0; k < 3; ++k) {
            D3DXVECTOR3& s = acc[sys->m_aIndices[f + k]];
            s.x += n.x; s.y += n.y; s.z += n.z;
        }
    }
    for (size_t i = 0; i < acc.size(); ++i) {
        D3DXVECTOR3 n;
        D3DXVec3Normalize(&n, &acc[i]);
        sys->m_aVertices[i].nx = n.x; sys->m_aVertices[i].ny = n.y; sys->m_aVertices[i].nz = n.z;
    }
    if (pMesh->m_pDeviceMesh) {
        // The device copy holds its own vertices and has to be rebuilt to show the new normals.
        // Its device is read first, because RestoreDeviceMesh releases the copy.
        GfxDevice* dev = static_cast<DeviceMesh*>(pMesh->m_pDeviceMesh)->m_pDevice;
        if (FAILED(pMesh->RestoreDeviceMesh(dev))) return E_FAIL;
    }
    return S_OK;
}

// Subset 0 with the slot's own material and the texture of `pTexture` (itself when null).
HRESULT DrawMeshSubset0(CMesh* pMesh, const CMesh* pTexture)
{
    auto* dm = pMesh ? static_cast<DeviceMesh*>(pMesh->m_pDeviceMesh) : nullptr;
    if (!dm) return E_FAIL;
    pMesh->ApplyMaterial(dm->m_pDevice);
    pMesh->SetTextureFrom(dm->m_pDevice, pTexture ? pTexture : pMesh);
    // Comes last, since it draws with whatever material and texture are set at that moment.
    return pMesh->DrawFirstSubset();
}

// Every subset with its material: the opaque ones (diffuse alpha at least 1) and/or the others.
HRESULT DrawMeshSubsets(CMesh* pMesh, bool bOpaque, bool bAlpha)
{
    if (!pMesh || !pMesh->m_pDeviceMesh) return E_FAIL;
    // Material 0 decides for the whole mesh: alpha 0.5 puts all of it in the blended pass, and no
    // material counts as opaque. The two passes of RenderFile therefore draw each mesh in just one
    // of them.
    bool opaque = !pMesh->m_pMaterials || pMesh->m_pMaterials[0].Diffuse.a >= 1.0f;
    if ((opaque && bOpaque) || (!opaque && bAlpha)) return DrawAllSubsets(pMesh);
    // A mesh that belongs to the other pass is skipped without an error.
    return S_OK;
}
