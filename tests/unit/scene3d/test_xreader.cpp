// The game's own text .X reader: dialects, quirks, broken files.
#include <string>

#include "platform/d3dx/xfile.h"
#include "scene_fixture.h"

namespace {

// Feeds .X texts to CMesh through Read and checks the geometry and the log lines. This plain quad
// is the base sample: Replace swaps exact pieces of it to make most of the broken or odd variants,
// so its blanks and line breaks matter to the tests. A good read returns 1 and fills the vertex
// and index arrays; a refused one returns 0 and must leave the mesh empty. Two more samples hold
// the same quad in the exporters' layouts, and the last test compares the result with the library
// loader.
const char kCanonical[] =
    "xof 0302txt 0032\n"
    "Header {\n 1;\n 0;\n 1;\n}\n"
    "Mesh {\n 4;\n"
    " -1.000000;0.000000;0.000000;,\n -1.000000;2.000000;0.000000;,\n"
    " 1.000000;2.000000;0.000000;,\n 1.000000;0.000000;0.000000;;\n"
    " 2;\n 3;0,1,2;,\n 3;0,2,3;;\n"
    " MeshMaterialList {\n  1;\n  2;\n  0,\n  0;;\n"
    "  Material {\n   1.000000;1.000000;1.000000;1.000000;;\n   6.000000;\n"
    "   0.500000;0.500000;0.500000;;\n   0.000000;0.000000;0.000000;;\n  }\n }\n"
    " MeshNormals {\n  4;\n  0.000000;0.000000;-1.000000;,\n  0.000000;0.000000;-1.000000;,\n"
    "  0.000000;0.000000;-1.000000;,\n  0.000000;0.000000;-1.000000;;\n  2;\n  3;0,1,2;,\n  3;0,2,3;;\n }\n"
    " MeshTextureCoords {\n  4;\n  0.000000;1.000000;,\n  0.000000;0.000000;,\n"
    "  1.000000;0.000000;,\n  1.000000;1.000000;;\n }\n}\n";

// The name t.x ends up in the log lines, which is why the expected messages end with it.
int Read(CMesh& m, const std::string& text) { return m.ReadTextXGeometryText(text.data(), text.size(), "t.x"); }

// Changes the first match and no other, so from must be long enough to hit the intended block. If
// it isn't found, the test fails instead of quietly running on the unchanged sample.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    size_t p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) s.replace(p, from.size(), to);
    return s;
}

}  // namespace

class XReaderTest : public SceneTest {};

TEST_F(XReaderTest, CanonicalFileReadsExactly)
{
    CMesh m;
    ASSERT_EQ(Read(m, kCanonical), 1);
    ASSERT_EQ(m.m_nVertexCount, 4);
    ASSERT_EQ(m.m_nIndexCount, 6);
    const float pos[4][3] = {{-1, 0, 0}, {-1, 2, 0}, {1, 2, 0}, {1, 0, 0}};
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.m_pVertices[i].p.x, pos[i][0]);
        EXPECT_EQ(m.m_pVertices[i].p.y, pos[i][1]);
        EXPECT_EQ(m.m_pVertices[i].u, uv[i][0]);
        EXPECT_EQ(m.m_pVertices[i].v, uv[i][1]);
        EXPECT_EQ(m.m_pVertices[i].n.z, -1.0f);
    }
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.m_pIndices[i], idx[i]);
}

// The two exporters' layouts: the reader steps by fixed offsets (LWS2X) or by words of their
// comments (PolyTrans) and must read the same quad as the plain file.
const char kLws2x[] =
    "xof 0302txt 0032\n// LWS2X export\nHeader {\n 1;\n 0;\n 1;\n}\n// Header\n"
    "Mesh Layer0 {\n4;\n   -1.0;0.0;0.0;,\n   -1.0;2.0;0.0;,\n   1.0;2.0;0.0;,\n   1.0;0.0;0.0;;\n"
    "2;\n   3;0,1,2;,\n   3;0,2,3;;\n"
    " MeshNormals {\n 4;\n 0.0;0.0;-1.0;,\n 0.0;0.0;-1.0;,\n 0.0;0.0;-1.0;,\n 0.0;0.0;-1.0;;\n"
    " 2;\n 3;0,1,2;,\n 3;0,2,3;;\n }\n"
    "MeshTextureCoords {\n      4;\n 0.0;1.0;,\n 0.0;0.0;,\n 1.0;0.0;,\n 1.0;1.0;;\n }\n}\n";

// A comment line follows the count of each block, and the one after the header supplies the second
// Header this dialect needs. The first normal has x = 0.5, unlike the other samples, so a reader
// that stepped over the wrong word or started one normal late would show.
const char kPolyTrans[] =
    "xof 0302txt 0032\n// PolyTrans export\nHeader { 1; 0; 1; }\n// Header\n"
    "Mesh body {\n 4;\n // vertices\n -1.0;0.0;0.0;,\n -1.0;2.0;0.0;,\n 1.0;2.0;0.0;,\n 1.0;0.0;0.0;;\n"
    " 2;\n // faces\n 3;0,1,2;,\n 3;0,2,3;;\n"
    " MeshNormals {\n  4;\n  // normals\n  0.5;0.0;-1.0;,\n  0.0;0.0;-1.0;,\n  0.0;0.0;-1.0;,\n  0.0;0.0;-1.0;;\n"
    "  2;\n  // face normals\n  3;0,1,2;,\n  3;0,2,3;;\n }\n"
    " MeshTextureCoords {\n  4;\n  // texture coords\n  0.0;1.0;,\n  0.0;0.0;,\n  1.0;0.0;,\n  1.0;1.0;;\n }\n}\n";

TEST_F(XReaderTest, ExporterDialectsReadTheSameQuad)
{
    CMesh plain, lws, poly;
    ASSERT_EQ(Read(plain, kCanonical), 1);
    ASSERT_EQ(Read(lws, kLws2x), 1);
    ASSERT_EQ(Read(poly, kPolyTrans), 1);
    for (CMesh* m : {&lws, &poly}) {
        ASSERT_EQ(m->m_nVertexCount, 4);
        ASSERT_EQ(m->m_nIndexCount, 6);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m->m_pVertices[i].p.x, plain.m_pVertices[i].p.x) << i;
            EXPECT_EQ(m->m_pVertices[i].p.y, plain.m_pVertices[i].p.y) << i;
            EXPECT_EQ(m->m_pVertices[i].u, plain.m_pVertices[i].u) << i;
            EXPECT_EQ(m->m_pVertices[i].v, plain.m_pVertices[i].v) << i;
            EXPECT_EQ(m->m_pVertices[i].n.z, -1.0f) << i;
        }
        for (int i = 0; i < 6; ++i) EXPECT_EQ(m->m_pIndices[i], plain.m_pIndices[i]) << i;
    }
    EXPECT_EQ(poly.m_pVertices[0].n.x, 0.5f);   // the first normal is read after its comment word
    // PolyTrans without "MeshNormals {": the line, and no geometry left behind.
    std::string noNormals = kPolyTrans;
    // 13 is the length of the searched text and the replacement is as long, so one letter changes
    // and the offsets stay.
    noNormals.replace(noNormals.find("MeshNormals {"), 13, "MeshNormalz {");
    CMesh bad;
    EXPECT_EQ(Read(bad, noNormals), 0);
    EXPECT_TRUE(Logged("Failed to find normals in t.x"));
    EXPECT_EQ(bad.m_nVertexCount, 0);
}

TEST_F(XReaderTest, UnreachedVertexKeepsDefaultNormalAndSharedVertexTakesLastFace)
{
    // Vertex 3 unused; face normals point different ways for vertex 0.
    std::string t = Replace(kCanonical, " 2;\n 3;0,1,2;,\n 3;0,2,3;;\n MeshMaterialList", " 2;\n 3;0,1,2;,\n 3;0,2,1;;\n MeshMaterialList");
    t = Replace(t, "  2;\n  3;0,1,2;,\n  3;0,2,3;;\n }", "  2;\n  3;0,1,2;,\n  3;3,2,1;;\n }");
    // Normal 3 becomes (1, 0, 0). Vertex 0 gets normal 0 from the first face, then normal 3 from
    // the second, whose normal list now starts with 3; the later one stays.
    t = Replace(t, "  0.000000;0.000000;-1.000000;;\n  2;", "  1.000000;0.000000;0.000000;;\n  2;");
    CMesh m;
    ASSERT_EQ(Read(m, t), 1);
    EXPECT_EQ(m.m_pVertices[0].n.x, 1.0f);       // the second face gave vertex 0 normal 3
    EXPECT_EQ(m.m_pVertices[3].n.z, -1.0f);      // no face reaches vertex 3
    // Normal 3 has x = 1, so a 0 here shows that vertex 3 didn't simply take the normal of its own
    // number.
    EXPECT_EQ(m.m_pVertices[3].n.x, 0.0f);
}

TEST_F(XReaderTest, NonTriangleFaceWarnsAndGoesOn)
{
    // The face claims four corners but lists three. The reader logs it and still returns 1; below,
    // the same change in the normals' face list has a message of its own.
    std::string t = Replace(kCanonical, " 3;0,2,3;;\n MeshMaterialList", " 4;0,2,3;;\n MeshMaterialList");
    CMesh m;
    EXPECT_EQ(Read(m, t), 1);
    EXPECT_TRUE(Logged("Warning: non triangle in t.x"));
    std::string n = Replace(kCanonical, "  3;0,2,3;;\n }", "  4;0,2,3;;\n }");
    CMesh m2;
    EXPECT_EQ(Read(m2, n), 1);
    EXPECT_TRUE(Logged("Warning: non triangle n in t.x"));
}

TEST_F(XReaderTest, DialectMarkers)
{
    // "LWS2X" within the first 51 positions needs two Headers; at offset 60 the file is plain.
    std::string lws = std::string(50, ' ') + "LWS2X" + kCanonical;
    CMesh a;
    // The marker starts at offset 50, the last place that counts, and selects a dialect whose
    // second Header the sample lacks.
    EXPECT_EQ(Read(a, lws), 0);
    EXPECT_TRUE(Logged("Failed to find 2nd Header in"));
    std::string plain = std::string(kCanonical) + std::string(10, ' ');
    plain.insert(0, std::string(60, ' '));
    plain.insert(60, "LWS2X");
    CMesh b;
    EXPECT_EQ(Read(b, plain), 1);
    // kPolyTrans passes because its comment repeats the word Header; the plain sample has just
    // one, so the search for the second fails.
    std::string poly = std::string("// PolyTrans\n") + kCanonical;
    CMesh c;
    EXPECT_EQ(Read(c, poly), 0);
    EXPECT_TRUE(Logged("Failed to find 2nd Header in"));
    CMesh d;
    EXPECT_EQ(Read(d, "PolyTrans no header at all"), 0);
    EXPECT_TRUE(Logged("Failed to find Header in"));
}

TEST_F(XReaderTest, MissingPiecesFailWithTheirLine)
{
    // The row with the brace moved up shows that the blank before it is part of what the reader
    // looks for. The last three rows put a number beyond the float limit of about 3.4e38 into a
    // position, a texture coordinate and a normal.
    struct Case {
        std::string text;
        const char* line;
    } cases[] = {
        {"xof 0302txt 0032\nHeader { 1; 0; 1; }\n", "Failed to find Mesh in"},
        {Replace(kCanonical, "MeshTextureCoords", "MeshTextureCoordz"), "Failed to find Coords in"},
        {Replace(kCanonical, "MeshNormals {", "MeshNormals{"), "Failed to find normals in"},
        {Replace(kCanonical, " -1.000000;2.000000;", " -1.000000;2e39;"), "Number out of range in"},
        {Replace(kCanonical, "  1.000000;0.000000;,", "  1e39;0.000000;,"), "Number out of range in"},
        {Replace(kCanonical, "0.000000;0.000000;-1.000000;;", "0.000000;-1e40;-1.000000;;"), "Number out of range in"},
    };
    for (const Case& c : cases) {
        // Three cases share a message, so a line left over from an earlier one would hide that it
        // is missing.
        s_lines.clear();
        CMesh m;
        EXPECT_EQ(Read(m, c.text), 0) << c.line;
        EXPECT_TRUE(Logged(std::string(c.line) + " t.x")) << c.line;
        // Nothing half-read is left to become invisible geometry.
        EXPECT_EQ(m.m_nVertexCount, 0);
        EXPECT_EQ(m.m_nIndexCount, 0);
    }
}

TEST_F(XReaderTest, BadIndicesAndHugeCountsAreRefused)
{
    // With four vertices and four normals, valid indices run from 0 to 3. The last two rows claim
    // counts that a text of this size can't hold.
    const std::string cases[] = {
        Replace(kCanonical, " 3;0,2,3;;\n MeshMaterialList", " 3;0,2,7;;\n MeshMaterialList"),   // face index 7 of 4
        Replace(kCanonical, "  3;0,2,3;;\n }", "  3;0,2,9;;\n }"),                                // normal index 9 of 4
        Replace(kCanonical, "Mesh {\n 4;", "Mesh {\n 400000000;"),
        Replace(kCanonical, " 2;\n 3;0,1,2;,", " 99999999;\n 3;0,1,2;,"),
    };
    for (const std::string& t : cases) {
        CMesh m;
        EXPECT_EQ(Read(m, t), 0);
        EXPECT_EQ(m.m_nVertexCount, 0);
    }
}

TEST_F(XReaderTest, CountQuirksReadSafely)
{
    // The vertex count is found by skipping to a digit, so a minus sign is passed over; the
    // normal count is kept modulo 65536. Both read safely.
    CMesh a;
    EXPECT_EQ(Read(a, Replace(kCanonical, "Mesh {\n 4;", "Mesh {\n -4;")), 1);
    EXPECT_EQ(a.m_nVertexCount, 4);
    CMesh b;
    // 65540 - 65536 = 4, so the kept count agrees with the four normals that follow.
    EXPECT_EQ(Read(b, Replace(kCanonical, "  4;\n  0.000000;0.000000;-1.000000;,", "  65540;\n  0.000000;0.000000;-1.000000;,")), 1);
}

TEST_F(XReaderTest, EveryPrefixStopsAtTheEnd)
{
    std::string full = kCanonical;
    // Cut anywhere before the last face is whole, the file gives no own geometry; a cut that
    // still reads gives the whole mesh, never part of it.
    size_t facesEnd = full.find("3;0,2,3;;") + 9;
    // Stops one short of the full length. The whole text is read at the end, which shows that the
    // sample itself is good and that failures come from the cut.
    for (size_t n = 0; n < full.size(); ++n) {
        // A copy of exactly n bytes, so a read past it is caught by the sanitizers.
        std::vector<char> buf(full.begin(), full.begin() + static_cast<long>(n));
        CMesh m;
        int r = m.ReadTextXGeometryText(buf.data(), buf.size(), "t.x");
        ASSERT_TRUE(r == 0 || r == 1) << n;
        // From the last face on, both results are allowed: a cut may fall in a block the reader
        // still needs or after the last of them.
        if (n < facesEnd) {
            EXPECT_EQ(r, 0) << n;
        }
        if (r == 0) {
            EXPECT_EQ(m.m_nVertexCount, 0) << n;
            // A failed read must also give up the vertex array, not just set the count to 0.
            EXPECT_EQ(m.m_pVertices, nullptr) << n;
        } else {
            EXPECT_EQ(m.m_nVertexCount, 4) << n;
            EXPECT_EQ(m.m_nIndexCount, 6) << n;
        }
    }
    CMesh whole;
    EXPECT_EQ(Read(whole, full), 1);
}

// Template declarations name "Mesh" without being one: the mesh is the data after them.
TEST_F(XReaderTest, TemplateDeclarationsAreSkipped)
{
    // A reader that took the first Mesh { would meet the 3 of the identifier as its vertex count.
    // The new text ends with Header { because Replace took that out.
    std::string templated = Replace(kCanonical, "Header {",
                                    "template Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n DWORD nVertices;\n"
                                    " array Vector vertices[nVertices];\n DWORD nFaces;\n"
                                    " array MeshFace faces[nFaces];\n [...]\n}\n"
                                    "template MeshNormals {\n <F6F23F43-7686-11cf-8F52-0040333594A3>\n"
                                    " DWORD nNormals;\n}\nHeader {");
    CMesh m;
    ASSERT_EQ(Read(m, templated), 1);
    ASSERT_EQ(m.m_nVertexCount, 4);
    ASSERT_EQ(m.m_nIndexCount, 6);
    EXPECT_EQ(m.m_pVertices[1].p.y, 2.0f);
    EXPECT_EQ(m.m_pVertices[2].p.x, 1.0f);
}

TEST_F(XReaderTest, LongTokenIsRefused)
{
    // One number of 300 digits. It also lies far beyond the float range, so reading it to the end
    // wouldn't make it valid.
    std::string t = Replace(kCanonical, "-1.000000;2.000000", std::string(300, '1') + ";2.000000");
    CMesh m;
    EXPECT_EQ(Read(m, t), 0);
}

TEST_F(XReaderTest, NumbersIgnoreTheLocale)
{
    // Both numbers need the point as decimal mark; a reader bound to a comma locale would stop at
    // -1 and 2.
    std::string t = Replace(kCanonical, "-1.000000;2.000000;0.000000;", "-1.5e0;2.25;0.000000;");
    CMesh m;
    ASSERT_EQ(Read(m, t), 1);
    EXPECT_EQ(m.m_pVertices[1].p.x, -1.5f);
    EXPECT_EQ(m.m_pVertices[1].p.y, 2.25f);
}

TEST(FindTextInRange, WholeOccurrenceBeforeTheEnd)
{
    // The array has no closing zero, so the end pointer is the limit. Mesh and its blank fill
    // offsets 1 to 5: an end at 7 includes them, an end at 5 cuts off the blank.
    const char text[] = {'a', 'M', 'e', 's', 'h', ' ', 'b'};
    EXPECT_EQ(FindTextInRange(text, "Mesh ", text + 7), text + 1);
    EXPECT_EQ(FindTextInRange(text, "Mesh ", text + 5), nullptr);
    std::string longText(2001, 'a');
    std::string hay(3000, 'a');
    // The long text does occur in hay, yet null is wanted: a search text of 2001 characters counts
    // as not found.
    EXPECT_EQ(FindTextInRange(hay.data(), longText.c_str(), hay.data() + hay.size()), nullptr);
}

TEST_F(XReaderTest, OwnGeometryEqualsTheLibraryLoader)
{
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* mats = nullptr;
    DWORD n = 0;
    ASSERT_EQ(D3DXLoadMeshFromXInMemory(reinterpret_cast<const uint8_t*>(kCanonical), sizeof kCanonical - 1, 0, &mats, &n,
                                        &mesh), S_OK);
    CMesh m;
    ASSERT_EQ(Read(m, kCanonical), 1);
    // The counts can be equal because the sample gives each corner the normal of its own number,
    // so the library reader has no vertex to split.
    ASSERT_EQ(mesh->GetNumVertices(), static_cast<DWORD>(m.m_nVertexCount));
    ASSERT_EQ(mesh->m_aIndices.size(), static_cast<size_t>(m.m_nIndexCount));
    for (int i = 0; i < m.m_nVertexCount; ++i) {
        const D3DXMeshVertex& a = mesh->m_aVertices[i];
        const MeshVertex& b = m.m_pVertices[i];
        EXPECT_EQ(a.px, b.p.x); EXPECT_EQ(a.py, b.p.y); EXPECT_EQ(a.pz, b.p.z);
        EXPECT_EQ(a.nx, b.n.x); EXPECT_EQ(a.ny, b.n.y); EXPECT_EQ(a.nz, b.n.z);
        EXPECT_EQ(a.u, b.u); EXPECT_EQ(a.v, b.v);
    }
    for (int i = 0; i < m.m_nIndexCount; ++i) EXPECT_EQ(mesh->m_aIndices[i], m.m_pIndices[i]);
    EXPECT_EQ(n, 1u);
    mesh->Release();
    mats->Release();
}
