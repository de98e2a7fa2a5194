// Mesh slots: every model and every picture of the 3D scene or of a sprite is loaded once into
// one of 1000 slots, found by number (1000 = none) or by the file name it was loaded from.
// This file holds the slot record, the table and the lookups; loading and drawing live with the
// 3D scene code. Device objects are opaque here (see device_hooks.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/d3dx/d3dx_math.h"
#include "engine/core/device_hooks.h"
#include "platform/win/wintypes.h"

constexpr int MAX_MESHES = 1000;
constexpr int MESH_NONE = 1000;
constexpr const char* MESH_DEFAULT_NAME = "CD3DFile_Mesh";
constexpr uint32_t MESH_VERTEX_FVF = 0x112;   // position | normal | one texture coordinate

// The vertex of a slot's own geometry, of morph frames and of shadow copies (32 bytes, fixed:
// the device reads it as format 0x112).
struct MeshVertex {
    D3DXVECTOR3 p;
    D3DXVECTOR3 n;
    float u, v;

    MeshVertex() = default;
    constexpr MeshVertex(const D3DXVECTOR3& pos, const D3DXVECTOR3& nrm, float fu, float fv)
        : p(pos), n(nrm), u(fu), v(fv) {}
};
static_assert(sizeof(MeshVertex) == 32, "MeshVertex is handed to the device as 32 bytes");

// A material as the device takes it: diffuse, ambient, specular, emissive colours and the
// specular power.
struct MeshMaterial {
    D3DXCOLOR Diffuse;
    D3DXCOLOR Ambient;
    D3DXCOLOR Specular;
    D3DXCOLOR Emissive;
    float Power;
};

class GfxDevice;

class CMesh {
public:
    explicit CMesh(const char* name = MESH_DEFAULT_NAME);
    virtual ~CMesh();   // Destroy
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    // Releases everything the slot owns (device copy, textures, materials, library mesh, own
    // arrays and buffers) and zeroes the counts. The name stays.
    HRESULT Destroy();

    void SetName(const char* name);   // bounded copy into m_szName

    // Texture 0 of the slot, or null when it has no texture array.
    KDeviceObject* GetTexture0() const;
    // Replaces the own geometry by copies of the arrays given (either may be empty).
    void SetOwnGeometry(const MeshVertex* pVertices, int nVertices, const uint16_t* pIndices, int nIndices);
    // The slot has both its own vertex buffer and its own index buffer (render kind 1).
    bool HasOwnBuffers() const { return m_pVB != nullptr && m_pIB != nullptr; }

    // ---- Loading, the device copy and drawing (engine/mesh_table.cpp) ----
    // 0, or the library's failure code (nothing changes then).
    HRESULT LoadModelFile(GfxDevice* pDevice, const char* pszFile);
    // 0; -1 when the carrier "xdata\dummy.x" has no material; or the library's failure code.
    HRESULT LoadPictureMesh(GfxDevice* pDevice, const char* pszFile);
    HRESULT ReplaceTexture(GfxDevice* pDevice, const char* pszFile);

    // ---- Pictures into texture 0 (engine/picture_texture.cpp) ----
    // The game's own TGA/JPEG loader into a new texture 0 (the texture array must exist): size,
    // levels, format, scales and m_bOwnTexture set. 0, or 1 with no texture 0 left.
    int LoadPictureTexture(GfxDevice* pDevice, const char* pszFile);
    // The same for TGA only (a ".jpg" name too), 16 or 24 bits, raw or run-length, always into
    // a new R5G6B5 texture 0. 0 or 1.
    int LoadTga16(GfxDevice* pDevice, const char* pszFile);
    // A TGA (16, 24 or 32 bits, raw or run-length) written into the existing texture 0 in that
    // texture's format, cropped to it; size, scales and m_bOwnTexture stay. 0 or 1.
    int RefillTextureFromTga(const char* pszFile);
    HRESULT RestoreDeviceMesh(GfxDevice* pDevice);
    HRESULT ReleaseDeviceMesh();
    // Stage 0 := texture 0 of pOther; E_FAIL (nothing set) without a device copy.
    HRESULT SetTextureFrom(GfxDevice* pDevice, const CMesh* pOther);
    HRESULT ApplyMaterial(GfxDevice* pDevice);
    HRESULT DrawFirstSubset();

    // ---- The game's own text .X reader (engine/core/xreader.cpp) ----
    // 1 when the geometry was read, 0 on failure (debug line, partial counts as documented).
    int ReadTextXGeometry(const char* pszFile);
    // The same over a text already in memory; pszFile names it in the debug lines.
    int ReadTextXGeometryText(const char* pText, size_t uLength, const char* pszFile);

    char m_szName[512];
    KDeviceObject* m_pSysMesh;        // library mesh, system memory; owned
    KDeviceObject* m_pDeviceMesh;     // its device copy; owned, exists between restore and release
    uint32_t m_dwNumMaterials;        // at most 1 after loading
    MeshMaterial* m_pMaterials;       // m_dwNumMaterials entries; owned
    KDeviceObject** m_ppTextures;     // one per material (at least one once made); owned
    int32_t m_nTextureSlots;          // entries of m_ppTextures
    int32_t m_bOwnTexture;            // texture 0 came from the game's picture loader
    int32_t m_nTexWidth;
    int32_t m_nTexHeight;
    int32_t m_nMipLevels;
    int32_t m_Format;                 // device format code of texture 0
    float m_fUScale;                  // picture width / texture width
    float m_fVScale;                  // picture height / texture height
    int32_t m_nVertexCount;           // 0 = no own geometry
    MeshVertex* m_pVertices;          // owned
    int32_t m_nIndexCount;            // three per triangle
    uint16_t* m_pIndices;             // owned
    int32_t m_bBuffersBuilt;
    KDeviceObject* m_pVB;             // own vertex buffer; owned
    KDeviceObject* m_pIB;             // own index buffer (16-bit); owned
};

// The first position p, start <= p < end, at which the whole text occurs, or null. Texts longer
// than 2000 characters never match.
const char* FindTextInRange(const char* pStart, const char* pszText, const char* pEnd);

// The table (the application object's m_apMeshes / m_nMeshCount refer to these). The
// application allocates the 1000 slots at start and deletes them at shut-down; a null entry is
// treated as an empty slot by the lookups.
extern CMesh* g_apMeshes[MAX_MESHES];
extern int32_t g_nMeshCount;   // next slot to fill
// The slot whose texture 0 the shadow pass draws with; MESH_NONE (the start) leaves the
// current texture and blend state as they are.
extern int32_t g_iShadowTextureMesh;

// Allocates every missing slot (named "CD3DFile_Mesh") / deletes all slots.
void CreateMeshTable();
void DeleteMeshTable();

// The lowest slot whose name equals the given one exactly (case-sensitive), else 1000. With the
// texture2-folder option on, a name starting with "tex" is looked up with its eighth character
// replaced by '2' (the caller's text is not changed). A null name gives 1000.
int FindMeshByName(const char* name);
// The slot, or null for a number outside 0-999.
CMesh* GetMesh(int slot);
// Writes into out (size cap) the name FindMeshByName compares for `name` (the texture2 rule).
void MeshLookupName(char* out, int cap, const char* name);
