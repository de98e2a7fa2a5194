// The utility library's mesh side: text .X files read into a system-memory mesh (the library
// mesh of a model slot), the materials buffer that comes with it, and bounding boxes.
//
// The reader takes text .X ("xof 0302txt 0032" or 0303, 32- or 64-bit floats): comments ("//",
// "#"), templates (skipped: the standard ones are known), Header, Frame nesting with
// FrameTransformMatrix (every mesh is put through its frames' transforms and all are merged, as
// the library does), Mesh with MeshNormals, MeshTextureCoords, MeshMaterialList, Material and
// TextureFilename, named materials at top level referenced from a material list; unknown
// blocks are skipped. Faces of more than three corners are fanned into triangles. Where the
// normal or texture coordinate of a corner differs from what its vertex already holds, the
// vertex is split (copies appended after the file's vertices).
//
// Every count is checked against the bytes that could hold it, every index against its list,
// and nesting is bounded; numbers are read the same whatever the C locale says.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx_math.h"
#include "platform/gfx/device_object.h"
#include "platform/gfx/gfx_types.h"

constexpr DWORD D3DXMESH_SYSTEMMEM = 0x110;
constexpr DWORD D3DXMESH_MANAGED = 0x220;
constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);
constexpr HRESULT D3DXERR_FILENOTFOUND = static_cast<HRESULT>(0x80070002u);

// The vertex of a library mesh (format 0x112: position, normal, one texture coordinate pair).
struct D3DXMeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(D3DXMeshVertex) == 32, "format 0x112 is 32 bytes");

struct D3DXMATERIAL {
    D3DMATERIAL8 MatD3D;
    char* pTextureFilename;   // null when the material names no texture
};

// A block of bytes handed out by the library (materials, assembled shaders, error text).
class D3DXBuffer : public KDeviceObject {
public:
    explicit D3DXBuffer(size_t size) : m_aBytes(size) {}
    void* GetBufferPointer() { return m_aBytes.empty() ? nullptr : m_aBytes.data(); }
    DWORD GetBufferSize() const { return static_cast<DWORD>(m_aBytes.size()); }
    std::vector<uint8_t> m_aBytes;
};
typedef D3DXBuffer ID3DXBuffer;

// What the reader gives: the geometry, triangles with the material of each, the materials.
struct XMaterialData {
    float diffuse[4] = {1, 1, 1, 1};
    float power = 0;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    std::string texture;
};

struct XMeshData {
    std::vector<D3DXMeshVertex> vertices;
    std::vector<uint32_t> indices;      // three per triangle
    std::vector<uint32_t> attributes;   // material of each triangle
    std::vector<XMaterialData> materials;
};

// Limits that keep a hostile file from costing more than a real model would.
constexpr size_t XFILE_MAX_VERTICES = 1u << 20;
constexpr size_t XFILE_MAX_FACES = 1u << 20;
constexpr int XFILE_MAX_DEPTH = 32;

// Reads a whole text .X file held in memory. False with a reason when it is not one this reader
// takes (binary or compressed files, damaged data, counts the bytes cannot hold).
bool XFileParse(const uint8_t* pData, size_t uSize, XMeshData* pOut, std::string* pError);

// The system-memory mesh (ID3DXMesh in a model slot).
class D3DXMesh : public KDeviceObject {
public:
    DWORD GetFVF() const { return 0x112; }
    DWORD GetNumVertices() const { return static_cast<DWORD>(m_aVertices.size()); }
    DWORD GetNumFaces() const { return static_cast<DWORD>(m_aIndices.size() / 3); }
    // Positions, 32 bytes apart (for D3DXComputeBoundingBox).
    const D3DXVECTOR3* GetPositions() const
    {
        return m_aVertices.empty() ? nullptr : reinterpret_cast<const D3DXVECTOR3*>(&m_aVertices[0].px);
    }
    std::vector<D3DXMeshVertex> m_aVertices;
    std::vector<uint32_t> m_aIndices;
    std::vector<uint32_t> m_aAttributes;
};
typedef D3DXMesh ID3DXMesh;

// Loads a text .X file (the name as the file system takes it; the caller resolves game names).
// The device argument is accepted for the library's signature and not needed for a
// system-memory mesh. *ppMaterials gets a buffer of D3DXMATERIAL entries (texture names stored
// after them), or null when the file has no material; *pNumMaterials the count.
HRESULT D3DXLoadMeshFromX(const char* pszFile, DWORD options, void* pDevice, ID3DXBuffer** ppAdjacency,
                          ID3DXBuffer** ppMaterials, DWORD* pNumMaterials, ID3DXMesh** ppMesh);
// The same from bytes in memory.
HRESULT D3DXLoadMeshFromXInMemory(const uint8_t* pData, size_t uSize, DWORD options, ID3DXBuffer** ppMaterials,
                                  DWORD* pNumMaterials, ID3DXMesh** ppMesh);

// The box around num points whose positions stand stride bytes apart.
HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* pFirstPosition, DWORD numVertices, DWORD stride, D3DXVECTOR3* pMin,
                               D3DXVECTOR3* pMax);
// The sphere around them (centre of the box... as the library: centroid, farthest distance).
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD numVertices, DWORD stride,
                                  D3DXVECTOR3* pCentre, float* pRadius);

// Locale-independent number reading with the C library's atof/strtol contract: leading blanks,
// a sign, the longest decimal prefix (no hex, inf or nan), 0 when there is none. *pEnd (when
// given) gets the first character not used. Both stop at end.
double XParseReal(const char* p, const char* end, const char** pEnd);
long XParseInt(const char* p, const char* end, const char** pEnd);
// A real value of an .X file, as both the mesh and the frame readers take it: XParseReal's
// number, which must be a finite float. False with *pError "number expected" (nothing read,
// *pEnd = p) or "number out of range" (1e39 and the like; *pEnd past it).
bool XParseFloat(const char* p, const char* end, const char** pEnd, float* pOut, const char** pError);
