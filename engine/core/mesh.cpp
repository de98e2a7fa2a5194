// The mesh-slot record and the table's lookups.
#include "engine/core/mesh.h"

#include <cstring>

#include "engine/core/options.h"

// Keeps a fixed table of mesh slots and finds them by name or number. CreateMeshTable puts a CMesh
// in each empty entry and DeleteMeshTable frees them all, so a pointer from GetMesh is dead after
// that. A CMesh owns its device objects, which go back through ReleaseDeviceObject, and its
// material, texture, vertex and index arrays, which it deletes itself.
CMesh* g_apMeshes[MAX_MESHES];
int32_t g_nMeshCount = 0;
// Set by the match scene to the slot of its shadow picture; none until then.
int32_t g_iShadowTextureMesh = MESH_NONE;

// Every pointer starts null and every count at 0, so Destroy finds nothing to free in a slot that
// was never filled.
CMesh::CMesh(const char* name)
    : m_szName{},
      m_pSysMesh(nullptr),
      m_pDeviceMesh(nullptr),
      m_dwNumMaterials(0),
      m_pMaterials(nullptr),
      m_ppTextures(nullptr),
      m_nTextureSlots(0),
      m_bOwnTexture(0),
      m_nTexWidth(0),
      m_nTexHeight(0),
      m_nMipLevels(0),
      m_Format(0),
      m_fUScale(1.0f),
      m_fVScale(1.0f),
      m_nVertexCount(0),
      m_pVertices(nullptr),
      m_nIndexCount(0),
      m_pIndices(nullptr),
      m_bBuffersBuilt(0),
      m_pVB(nullptr),
      m_pIB(nullptr) {
    SetName(name);
}

CMesh::~CMesh() { Destroy(); }

// Null becomes an empty name and a long one is cut to fit; strncpy leaves a full buffer
// unterminated, hence the explicit last byte.
void CMesh::SetName(const char* name) {
    if (!name) name = "";
    std::strncpy(m_szName, name, sizeof(m_szName) - 1);
    m_szName[sizeof(m_szName) - 1] = '\0';
}

// Can run repeatedly, since each pointer is cleared once freed. The name stays, so FindMeshByName
// still finds the slot.
HRESULT CMesh::Destroy() {
    ReleaseDeviceObject(&m_pDeviceMesh);
    if (m_ppTextures) {
        // Needs m_nTextureSlots, so the count is zeroed only after this loop.
        for (int i = 0; i < m_nTextureSlots; ++i) ReleaseDeviceObject(&m_ppTextures[i]);
        delete[] m_ppTextures;
        m_ppTextures = nullptr;
    }
    m_nTextureSlots = 0;
    delete[] m_pMaterials;
    m_pMaterials = nullptr;
    ReleaseDeviceObject(&m_pSysMesh);
    delete[] m_pVertices;
    m_pVertices = nullptr;
    delete[] m_pIndices;
    m_pIndices = nullptr;
    m_nVertexCount = 0;
    m_nIndexCount = 0;
    ReleaseDeviceObject(&m_pVB);
    ReleaseDeviceObject(&m_pIB);
    m_dwNumMaterials = 0;
    return S_OK;
}

// The slot keeps ownership; the pointer is valid only until Destroy.
KDeviceObject* CMesh::GetTexture0() const {
    if (!m_ppTextures || m_nTextureSlots < 1) return nullptr;
    return m_ppTextures[0];
}

// Copies both arrays, so the caller keeps its own. The old ones are deleted first, so the sources
// must not point into this mesh. A null source with a positive count gives zeroed elements; a
// count of 0 or less leaves no array.
void CMesh::SetOwnGeometry(const MeshVertex* pVertices, int nVertices, const uint16_t* pIndices, int nIndices) {
    delete[] m_pVertices;
    m_pVertices = nullptr;
    delete[] m_pIndices;
    m_pIndices = nullptr;
    m_nVertexCount = 0;
    m_nIndexCount = 0;
    if (nVertices > 0) {
        m_pVertices = new MeshVertex[nVertices];
        if (pVertices)
            std::memcpy(m_pVertices, pVertices, sizeof(MeshVertex) * nVertices);
        else
            std::memset(m_pVertices, 0, sizeof(MeshVertex) * nVertices);
        m_nVertexCount = nVertices;
    }
    if (nIndices > 0) {
        m_pIndices = new uint16_t[nIndices];
        if (pIndices)
            std::memcpy(m_pIndices, pIndices, sizeof(uint16_t) * nIndices);
        else
            std::memset(m_pIndices, 0, sizeof(uint16_t) * nIndices);
        m_nIndexCount = nIndices;
    }
}

// A slot that already exists keeps its contents on a second call; only the count starts over.
void CreateMeshTable() {
    for (int i = 0; i < MAX_MESHES; ++i)
        if (!g_apMeshes[i]) g_apMeshes[i] = new CMesh(MESH_DEFAULT_NAME);
    g_nMeshCount = 0;
}

void DeleteMeshTable() {
    for (int i = 0; i < MAX_MESHES; ++i) {
        delete g_apMeshes[i];
        g_apMeshes[i] = nullptr;
    }
    g_nMeshCount = 0;
}

void MeshLookupName(char* out, int cap, const char* name) {
    if (!out || cap <= 0) return;
    if (!name) name = "";
    std::strncpy(out, name, cap - 1);
    out[cap - 1] = '\0';
    // "textures\x" is looked up as "texture2\x" with the second texture folder option on.
    if (g_Options.m_bTexture2Folder == 1 && std::strncmp(out, "tex", 3) == 0 && std::strlen(out) >= 8)
        out[7] = '2';
}

int FindMeshByName(const char* name) {
    // Refused before the copy below, which would cut the name and could match a slot holding just
    // its beginning.
    if (!name || std::strlen(name) >= sizeof(CMesh::m_szName)) return MESH_NONE;   // no slot holds it
    char key[sizeof(CMesh::m_szName)];
    MeshLookupName(key, sizeof(key), name);
    // With duplicate names the lowest slot wins. The comparison is case-sensitive.
    for (int i = 0; i < MAX_MESHES; ++i)
        if (g_apMeshes[i] && std::strcmp(g_apMeshes[i]->m_szName, key) == 0) return i;
    return MESH_NONE;
}

// Null means either a number out of range or an entry that is empty because the table is not
// created.
CMesh* GetMesh(int slot) {
    if (slot < 0 || slot >= MAX_MESHES) return nullptr;
    return g_apMeshes[slot];
}
