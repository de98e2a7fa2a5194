// The library stand-in's .X reader: the subset of the format and its limits.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/mesh.h"
#include "engine/core/utils.h"
#include "platform/d3dx/xfile.h"

namespace {

// Reads small .X texts into XMeshData, or through the D3DX loaders into a mesh, and checks
// vertices, indices and materials. Parse drops the error text; tests that look at it call
// XFileParse themselves. Refusals count as much as results: a failed read must say so and hand out
// no mesh or buffer. The last test writes a file and has the library loader and the game's own
// reader agree on it.
bool Parse(const std::string& s, XMeshData* out)
{
    std::string err;
    return XFileParse(reinterpret_cast<const uint8_t*>(s.data()), s.size(), out, &err);
}

// The second face uses corners 0, 2, 3 again with normal 1, while the first gives them normal 0;
// this conflict forces the split into new vertices. The material stands outside the mesh and is
// reached by its name.
const char kFramed[] =
    "xof 0302txt 0032\n"
    "template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices]; [...] }\n"
    "# a comment\n"
    "Material Red { 1.0;0.0;0.0;1.0;; 5.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"red.tga\"; } }\n"
    "Frame Root {\n"
    "  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }\n"
    "  Frame Inner {\n"
    "    FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }\n"
    "    Mesh quad { // one quad, fanned\n"
    "      4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;;\n"
    "      2; 4;0,1,2,3;, 3;0,2,3;;\n"
    "      MeshMaterialList { 1; 2; 0,0;; { Red } }\n"
    "      MeshNormals { 2; 0;0;-1;, 0;0;1;; 2; 4;0,0,0,0;, 3;1,1,1;; }\n"
    "      MeshTextureCoords { 4; 0;1;, 0;0;, 1;0;, 1;1;; }\n"
    "    }\n"
    "  }\n"
    "}\n";

}  // namespace

TEST(XFile, FramesTemplatesCommentsAndNamedMaterials)
{
    XMeshData d;
    ASSERT_TRUE(Parse(kFramed, &d));
    // The quad fanned into two triangles, then the triangle whose corners take a second normal:
    // its three vertices are split off.
    ASSERT_EQ(d.indices.size(), 9u);
    ASSERT_EQ(d.vertices.size(), 7u);
    // Inner scale 2 then the root's translation 10.
    EXPECT_FLOAT_EQ(d.vertices[2].px, 12.0f);
    // Vertex 2 is (1, 1, 0): the inner frame makes it (2, 2, 0), then the root adds 10 to x. The
    // other order would give x = (1 + 10) * 2 = 22.
    EXPECT_FLOAT_EQ(d.vertices[2].py, 2.0f);
    EXPECT_FLOAT_EQ(d.vertices[0].nz, -1.0f);
    EXPECT_FLOAT_EQ(d.vertices[4].nz, 1.0f);
    EXPECT_FLOAT_EQ(d.vertices[5].px, 12.0f);
    EXPECT_EQ(d.indices[5], 3u);
    // The split corners 0, 2, 3 became vertices 4, 5, 6 in that order, so vertex 5 is a copy of
    // vertex 2 and shares its x of 12.
    EXPECT_EQ(d.indices[6], 4u);
    EXPECT_EQ(d.indices[7], 5u);
    EXPECT_EQ(d.indices[8], 6u);
    ASSERT_EQ(d.materials.size(), 1u);
    EXPECT_EQ(d.materials[0].texture, "red.tga");
    EXPECT_FLOAT_EQ(d.materials[0].diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(d.materials[0].power, 5.0f);
}

TEST(XFile, BrokenFilesAreRefused)
{
    const std::string good = kFramed;
    XMeshData d;
    for (size_t n = 0; n + 1 < good.size(); n += 7) {
        std::string cut = good.substr(0, n);
        // Some prefixes end between objects and are whole files; none may crash or read on.
        Parse(cut, &d);
    }
    // Rows without a note: the binary form, a normal index of 3 with one normal, two texture
    // coordinates for three vertices, and a material index of 4 in a list of one.
    const char* bad[] = {
        "xof 0302bin 0032 binary",
        "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,5;; }",               // face index
        "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 3;0,0,3;; } }",
        "xof 0302txt 0032\nMesh { 99999999; 0;0;0;; 1; 3;0,0,0;; }",                          // huge count
        "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }",
        "xof 0302txt 0032\nHeader { 1; 0; 1; }\n",                                             // no mesh
        "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 4;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
    };
    for (const char* b : bad) EXPECT_FALSE(Parse(b, &d)) << b;
    // Numbers that are fine alone but whose transform leaves no finite vertex: a w column of
    // zeros (the transform divides by w), a scale that overflows, an infinite matrix entry.
    const char* notFinite[] = {
        "1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,0",
        "3e38,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1",
        "1,0,0,0, 0,1,0,0, 0,0,1,0, 1e39,0,0,1",
    };
    for (const char* m : notFinite) {
        // Vertex 1 has x = 10, so 3e38 still fits a float but the product, 3e39, doesn't. 1e39 is
        // too large by itself.
        std::string f = std::string("xof 0302txt 0032\nFrame a { FrameTransformMatrix { ") + m +
                        ";; } Mesh { 3; 0;0;0;, 10;0;0;, 0;1;0;; 1; 3;0,1,2;; } }";
        std::string err;
        EXPECT_FALSE(XFileParse(reinterpret_cast<const uint8_t*>(f.data()), f.size(), &d, &err)) << f;
        EXPECT_FALSE(err.empty());
        EXPECT_TRUE(d.vertices.empty()) << f;
    }
    std::string deep = "xof 0302txt 0032\n";
    // A hundred frames opened and none closed: the text must be refused, whether for its depth or
    // for its missing ends.
    for (int i = 0; i < 100; ++i) deep += "Frame {";
    EXPECT_FALSE(Parse(deep, &d));
}

// The smallest of the files fuzzing found: a mesh with one material, then a mesh with none.
// Merged, the second mesh's faces would name a material past the list.
const char kMaterialThenNone[] =
    "xof 0302txt 0032\n"
    "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
    " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }\n"
    "Mesh { 3; 0;0;1;, 1;0;1;, 0;1;1;; 1; 3;0,1,2;; }\n";

TEST(XFile, EveryFaceNamesAMaterialOfTheMesh)
{
    XMeshData d;
    EXPECT_FALSE(Parse(kMaterialThenNone, &d));
    ID3DXMesh* mesh = nullptr;
    DWORD n = 7;
    ID3DXBuffer* mats = nullptr;
    // A failed HRESULT is negative. The length leaves out the string's closing zero, which isn't
    // part of the file.
    EXPECT_LT(D3DXLoadMeshFromXInMemory(reinterpret_cast<const uint8_t*>(kMaterialThenNone), sizeof kMaterialThenNone - 1,
                                        0, &mats, &n, &mesh), 0);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(mats, nullptr);
    // The other order, and two meshes that both have their materials, as before.
    std::string second = kMaterialThenNone;
    // Cuts out the first mesh, the one with a material. The search for the next mesh starts at 20,
    // past the line break at 16 that comes before the first.
    std::string withList = second.substr(second.find("Mesh {"), second.find("\nMesh {", 20) - second.find("Mesh {"));
    EXPECT_FALSE(Parse("xof 0302txt 0032\nMesh { 3; 0;0;1;, 1;0;1;, 0;1;1;; 1; 3;0,1,2;; }\n" + withList, &d));
    ASSERT_TRUE(Parse("xof 0302txt 0032\n" + withList + "\n" + withList, &d));
    ASSERT_EQ(d.materials.size(), 2u);
    EXPECT_EQ(d.attributes[0], 0u);
    // The second mesh calls its own material 0; merged, that number moves up by the one material
    // already in the list.
    EXPECT_EQ(d.attributes[1], 1u);
}

TEST(XFile, NoMaterialGivesNoBuffer)
{
    std::string s = "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }";
    ID3DXMesh* mesh = nullptr;
    // Starts from a junk pointer, and the count from 7, so the checks prove that the loader writes
    // both even without materials.
    ID3DXBuffer* mats = reinterpret_cast<ID3DXBuffer*>(1);
    DWORD n = 7;
    ASSERT_EQ(D3DXLoadMeshFromXInMemory(reinterpret_cast<const uint8_t*>(s.data()), s.size(), 0, &mats, &n, &mesh), S_OK);
    EXPECT_EQ(mats, nullptr);
    EXPECT_EQ(n, 0u);
    D3DXVECTOR3 lo, hi;
    // 32 is the step between vertices in bytes: position 12, normal 12, texture coordinates 8.
    ASSERT_EQ(D3DXComputeBoundingBox(mesh->GetPositions(), mesh->GetNumVertices(), 32, &lo, &hi), S_OK);
    EXPECT_EQ(hi.x, 1.0f);
    EXPECT_EQ(hi.y, 1.0f);
    EXPECT_EQ(lo.z, 0.0f);
    mesh->Release();
}

TEST(XFile, NumbersFollowTheAtofContract)
{
    const char* e;
    // used counts the characters taken, leading blanks included. 0x10 stops after its 0, and 1e
    // gives back the e because no exponent follows it; text without a number takes nothing.
    struct { const char* s; double v; size_t used; } cases[] = {
        {"  1.5;", 1.5, 5}, {"-.25", -0.25, 4}, {"+2e3x", 2000.0, 4}, {"0x10", 0.0, 1}, {"inf", 0.0, 0},
        {"nan", 0.0, 0}, {"1e", 1.0, 1}, {"abc", 0.0, 0},
    };
    for (auto& c : cases) {
        double v = XParseReal(c.s, c.s + std::strlen(c.s), &e);
        EXPECT_EQ(v, c.v) << c.s;
        EXPECT_EQ(static_cast<size_t>(e - c.s), c.used) << c.s;
    }
    const char big[] = "99999999999999999999";
    // Too many digits stop at the largest long instead of wrapping round.
    EXPECT_EQ(XParseInt(big, big + sizeof big - 1, nullptr), LONG_MAX);
}

TEST(XFile, ReadsWhatTheGamesWriterWrites)
{
    TextXVertex v[3] = {{D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, -1), 0, 1},
                        {D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 0, -1), 0, 0},
                        {D3DXVECTOR3(1, 1, 0), D3DXVECTOR3(0, 0, -1), 1, 0}};
    uint32_t idx[3] = {0, 1, 2};
    const char* path = "scene3d_writer_roundtrip.x";
    ASSERT_EQ(WriteMeshAsTextX(path, v, 3, idx, 3), 1);
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* mats = nullptr;
    DWORD n = 0;
    ASSERT_EQ(D3DXLoadMeshFromX(path, D3DXMESH_SYSTEMMEM, nullptr, nullptr, &mats, &n, &mesh), S_OK);
    EXPECT_EQ(mesh->GetNumVertices(), 3u);
    EXPECT_EQ(n, 1u);
    CMesh own;
    ASSERT_EQ(own.ReadTextXGeometry(path), 1);
    ASSERT_EQ(own.m_nVertexCount, 3);
    for (int i = 0; i < 3; ++i) {
        // The three vertices have one normal each, so no reader needs to split them and the same
        // index means the same vertex. Both parse the same digits, so the floats must match
        // exactly.
        EXPECT_EQ(own.m_pVertices[i].p.x, mesh->m_aVertices[i].px);
        EXPECT_EQ(own.m_pVertices[i].v, mesh->m_aVertices[i].v);
    }
    mesh->Release();
    if (mats) mats->Release();
    std::remove(path);
}
