// The frame hierarchy: a nested file with transforms, frames found by name, the matrices
// combined as the drawing combines them, and broken files refused with nothing left behind.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh_frame.h"
#include "platform/gfx/null_device.h"
#include "scene_fixture.h"

namespace {

const char kNested[] =
    "xof 0302txt 0032\n"
    "template Frame { <3D82AB46-62DA-11cf-AB39-0020AF71E433> [...] }\n"
    "Material Blue { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; }\n"
    "Frame Body {\n"
    "  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }\n"
    "  Mesh BodyMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Blue } } }\n"
    "  Frame Arm {\n"
    "    FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 0,2,0,1;; }  // a quarter turn, up 2\n"
    "    Frame Hand {\n"
    "      FrameTransformMatrix { 2.0,0,0,0, 0,2.0,0,0, 0,0,2.0,0, 1,0,0,1;; }\n"
    "      Mesh HandMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n"
    "    }\n"
    "    { Body }\n"
    "  }\n"
    "  Frame Leg { }\n"
    "}\n"
    "Frame Ball { Mesh BallMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }\n";

HRESULT Load(CMeshFrame& root, const std::string& text)
{
    return root.LoadMemory(nullptr, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The world transforms a drawing sets, in order.
class WorldLog : public NullDevice {
public:
    using NullDevice::NullDevice;
    HRESULT SetTransform(int32_t state, const D3DMATRIX* m) override
    {
        if (state == D3DTS_WORLD) worlds.push_back(*reinterpret_cast<const D3DXMATRIX*>(m));
        return NullDevice::SetTransform(state, m);
    }
    std::vector<D3DXMATRIX> worlds;
};

D3DXVECTOR3 Apply(const D3DXMATRIX& m, D3DXVECTOR3 p)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

}  // namespace

class MeshFrameTest : public SceneTest {};

TEST_F(MeshFrameTest, NestedFramesLoadInReverseOrderAndAreFoundByName)
{
    CMeshFrame root("root");
    ASSERT_EQ(Load(root, kNested), S_OK);
    // A new frame becomes its parent's first child: the file's order reversed.
    ASSERT_NE(root.m_pChild, nullptr);
    EXPECT_STREQ(root.m_pChild->m_szName, "Ball");
    ASSERT_NE(root.m_pChild->m_pNext, nullptr);
    CMeshFrame* body = root.m_pChild->m_pNext;
    EXPECT_STREQ(body->m_szName, "Body");
    ASSERT_NE(body->m_pChild, nullptr);
    EXPECT_STREQ(body->m_pChild->m_szName, "Leg");
    EXPECT_STREQ(body->m_pChild->m_pNext->m_szName, "Arm");
    EXPECT_EQ(body->m_matLocal._41, 10.0f);

    CMeshFrame* hand = root.FindFrame("hAnD");
    ASSERT_NE(hand, nullptr) << "names are compared without case";
    EXPECT_STREQ(hand->m_szName, "Hand");
    EXPECT_EQ(hand->m_matLocal._11, 2.0f);
    EXPECT_EQ(hand->m_matLocal._41, 1.0f);
    EXPECT_EQ(root.FindFrame("root"), &root) << "the search starts with the frame itself";
    EXPECT_EQ(root.FindFrame("Foot"), nullptr);
    CMesh* m = root.FindMesh("HANDMESH");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, hand->m_pMesh);
    EXPECT_NE(m->m_pSysMesh, nullptr);
    EXPECT_EQ(m->m_nVertexCount, 0) << "no own geometry";
    CMesh* bodyMesh = root.FindMesh("bodymesh");
    ASSERT_NE(bodyMesh, nullptr);
    ASSERT_EQ(bodyMesh->m_dwNumMaterials, 1u);
    EXPECT_EQ(bodyMesh->m_pMaterials[0].Diffuse.b, 1.0f) << "the named material the list refers to";
    EXPECT_EQ(bodyMesh->m_pMaterials[0].Ambient.b, 1.0f) << "ambient follows diffuse";

    std::vector<std::string> seen;
    root.EnumMeshes([](CMesh* mesh, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(mesh->m_szName);
        return true;
    }, &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"BallMesh", "BodyMesh", "HandMesh"}));
}

// Drawing puts each frame at its own matrix times its parent's: the hand's (1, 0, 0) goes to
// (3, 0, 0) by its scale and shift, (0, 5, 0) by the arm's quarter turn and lift, (10, 5, 0)
// by the body's shift.
TEST_F(MeshFrameTest, DrawingCombinesTheMatrices)
{
    CMeshFrame root("root");
    ASSERT_EQ(Load(root, kNested), S_OK);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.Windowed = 1;
    WorldLog dev(NullDefaultCaps(D3DDEVTYPE_HAL), pp, &m_System);
    D3DXMATRIX ident;
    D3DXMatrixIdentity(&ident);
    dev.SetTransform(D3DTS_WORLD, &ident);
    dev.worlds.clear();
    ASSERT_EQ(root.Render(&dev), S_OK);
    bool found = false;
    for (const D3DXMATRIX& w : dev.worlds) {
        D3DXVECTOR3 p = Apply(w, D3DXVECTOR3(1, 0, 0));
        if (std::fabs(p.x - 10.0f) < 1e-5f && std::fabs(p.y - 5.0f) < 1e-5f && std::fabs(p.z) < 1e-5f) found = true;
    }
    EXPECT_TRUE(found) << "the hand's world transform";
    ASSERT_FALSE(dev.worlds.empty());
    EXPECT_EQ(dev.worlds.back(), ident) << "the world transform is put back";
    // The file drawing applies the root's own matrix after the world: W x M.
    D3DXMatrixTranslation(&root.m_matLocal, 0, 0, 7);
    D3DXMATRIX w;
    D3DXMatrixScaling(&w, 2, 2, 2);
    dev.SetTransform(D3DTS_WORLD, &w);
    dev.worlds.clear();
    ASSERT_EQ(root.RenderFile(&dev), S_OK);
    ASSERT_FALSE(dev.worlds.empty());
    D3DXVECTOR3 o = Apply(dev.worlds[0], D3DXVECTOR3(0, 0, 1));
    EXPECT_NEAR(o.z, 9.0f, 1e-5f) << "scaled by W, then moved by M";
    EXPECT_EQ(dev.worlds.back(), w);
}

TEST_F(MeshFrameTest, BrokenFilesAreRefusedAndLeaveTheRootAsItWas)
{
    std::string good = kNested;
    std::string deep = "xof 0302txt 0032\n";
    for (int i = 0; i < 100; ++i) deep += "Frame f {";
    for (int i = 0; i < 100; ++i) deep += "}";
    std::string longName = "xof 0302txt 0032\nFrame " + std::string(900, 'n') + " { }\n";
    const std::string bad[] = {
        good.substr(0, good.size() / 2),                                     // cut short
        "xof 0302bin 0032",                                                  // binary
        "xof 0302txt 0032\nFrame a { FrameTransformMatrix { 1,0,0;; } }\n",  // a short matrix
        // An infinite entry, refused as the mesh reader refuses it.
        "xof 0302txt 0032\nFrame a { FrameTransformMatrix { 1e39,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; } }\n",
        "xof 0302txt 0032\nFrame a { Header { 1; 0; -1e40; } }\n",
        "xof 0302txt 0032\nFrame a { Mesh m { 3; 0;0;0;;; } }\n",            // a broken mesh
        "xof 0302txt 0032\nFrame a { Mesh m { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }"
        " Mesh n { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }\n",          // two meshes in one frame
        deep,
    };
    for (const std::string& b : bad) {
        CMeshFrame root("root");
        ASSERT_EQ(Load(root, kNested), S_OK);
        CMeshFrame* first = root.m_pChild;
        EXPECT_TRUE(FAILED(Load(root, b))) << b.substr(0, 60);
        EXPECT_EQ(root.m_pChild, first) << "nothing added";
        EXPECT_EQ(root.m_pMesh, nullptr);
    }
    CMeshFrame root("root");
    ASSERT_EQ(Load(root, longName), S_OK);
    ASSERT_NE(root.m_pChild, nullptr);
    EXPECT_EQ(std::string(root.m_pChild->m_szName), std::string(511, 'n')) << "a long name is cut";
}

// A long list of siblings is deleted without recursion.
TEST(MeshFrame, ALongSiblingListIsDeleted)
{
    CMeshFrame* root = new CMeshFrame("root");
    CMeshFrame* last = root;
    for (int i = 0; i < 200000; ++i) {
        last->m_pNext = new CMeshFrame("s");
        last = last->m_pNext;
    }
    delete root;
    SUCCEED();
}

// Every object keeps its own text (a mesh is read again from it), but nested objects must not
// each copy what they enclose: frames nested 30 deep around a mesh hold the file once, not 30
// times.
TEST(MeshFrame, NestedObjectsShareOneCopyOfTheFile)
{
    std::string mesh = "Mesh m { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }";
    std::string file = "xof 0302txt 0032\n";
    for (int i = 0; i < 30; ++i) file += "Frame f {\n";
    file += mesh;
    for (int i = 0; i < 30; ++i) file += "}\n";
    std::vector<std::shared_ptr<XFileNode>> top;
    std::string err;
    ASSERT_TRUE(XFileParseObjects(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &top, &err)) << err;
    ASSERT_EQ(top.size(), 1u);
    size_t held = 0, objects = 0;
    std::vector<const std::string*> copies;
    const XFileNode* node = top[0].get();
    const XFileNode* deepest = node;
    for (; node; node = node->children.empty() ? nullptr : node->children[0].get()) {
        ++objects;
        deepest = node;
        if (std::find(copies.begin(), copies.end(), node->source.get()) == copies.end()) {
            copies.push_back(node->source.get());
            held += node->source ? node->source->size() : 0;
        }
    }
    EXPECT_EQ(objects, 31u);
    EXPECT_EQ(deepest->type, "Mesh");
    EXPECT_EQ(deepest->Text(), mesh) << "a mesh's text runs from its type word to its closing brace";
    EXPECT_EQ(top[0]->Text().substr(0, 9), "Frame f {");
    EXPECT_LE(held, file.size()) << "the file is held once, whatever the nesting";

    // The mesh is still read from its text.
    CMeshFrame root("root");
    ASSERT_EQ(Load(root, file), S_OK);
    EXPECT_NE(root.FindMesh("m"), nullptr);
}
