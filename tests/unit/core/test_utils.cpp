// The plain utilities: matrices, comparisons, strings, debug formats and number formatters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/texts.h"
#include "engine/core/utils.h"
#include "platform/win/debug.h"
#include "temp_dir.h"

namespace {

// Pins exact results for small engine helpers: matrix and point math, tolerance comparisons,
// string conversion and copying, debug output, number formatting and a text mesh writer. Each test
// builds its own input, mostly as rows of input and expected output, and points are compared
// through ExpectPoint. Two tests touch global state, the debug output hook and the language
// number, and put it back at the end, so the tests do not depend on their order.
constexpr float kHalfPi = 1.57079632679f;

// Points are row vectors here, so the offset sits in the fourth row. In the fourth column it would
// change w instead of moving the point.
D3DXMATRIX Translation(float x, float y, float z) {
    return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

// The tolerance absorbs the rounding of kHalfPi: its cosine is not exactly zero, and a coordinate
// of 10 magnifies that leftover.
void ExpectPoint(const D3DXVECTOR3& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

TEST(Utils, RotationsAreLeftHanded) {
    struct Row {
        const char* what;
        D3DXMATRIX* (*rotate)(D3DXMATRIX*, float);
        D3DXVECTOR3 in, out;
    };
    const Row kRows[] = {
        {"Y turns +x to -z", MatrixRotationY, {1, 0, 0}, {0, 0, -1}},
        {"Y turns +z to +x", MatrixRotationY, {0, 0, 1}, {1, 0, 0}},
        {"X turns +y to +z", MatrixRotationX, {0, 1, 0}, {0, 0, 1}},
        {"Z turns +x to +y", MatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Row& r : kRows) {
        D3DXMATRIX m;
        r.rotate(&m, kHalfPi);
        D3DXVECTOR3 out;
        ASSERT_EQ(TransformCoord(&out, &r.in, &m), S_OK);
        ExpectPoint(out, r.out.x, r.out.y, r.out.z, r.what);
        // The test never fills m itself, so this 1 has to come from the rotation function, which
        // must write the whole matrix.
        EXPECT_EQ(m._44, 1.0f);
    }
}

TEST(Utils, TransformCoordGuardsVanishingW) {
    D3DXMATRIX m = Translation(0, 0, 0);
    m._14 = 1.0f;   // w = x + 1
    m._44 = 1.0f;
    // Recognisable values show that a refused call writes nothing: x = -1 gives w = 0, and out
    // must keep 7, 8, 9.
    D3DXVECTOR3 out(7, 8, 9);
    D3DXVECTOR3 in(-1, 2, 3);
    EXPECT_EQ(TransformCoord(&out, &in, &m), E_INVALIDARG);
    ExpectPoint(out, 7, 8, 9, "untouched");
    in = D3DXVECTOR3(1, 2, 4);  // w = 2
    // All inputs must be read before the result is stored. If x became 0.5 first, w would come out
    // as 1.5 instead of 2.
    EXPECT_EQ(TransformCoord(&in, &in, &m), S_OK);  // output may be the input
    ExpectPoint(in, 0.5f, 1, 2, "divided by w");
}

TEST(Utils, MatrixMultiplyBAAppliesBFirst) {
    D3DXMATRIX rot, t = Translation(10, 0, 0), m;
    MatrixRotationY(&rot, kHalfPi);
    m = rot;
    // The second operand acts first: the origin moves to (10, 0, 0), then the quarter turn takes
    // it to (0, 0, -10). The other order would leave it at (10, 0, 0). The output is also the
    // first operand.
    MatrixMultiplyBA(&m, &m, &t);  // translate, then rotate
    D3DXVECTOR3 p(0, 0, 0), out;
    TransformCoord(&out, &p, &m);
    ExpectPoint(out, 0, 0, -10, "translated then rotated");
    D3DXMATRIX m2 = t;
    MatrixMultiplyBA(&m2, &rot, &m2);  // aliasing the second operand
    TransformCoord(&out, &p, &m2);
    ExpectPoint(out, 0, 0, -10, "aliased b");
}

TEST(Utils, NearlyEqualBoundaries) {
    // In float, 1.001f - 1.0f is a little above 0.001.
    EXPECT_FALSE(NearlyEqual(1.0f, 1.001f));
    EXPECT_TRUE(NearlyEqual(1.0f, 1.0009f));
    EXPECT_FALSE(NearlyEqual(0.0f, 0.001f));   // strictly below
    // The same difference of 0.001f that NearlyEqual rejects passes here, so the two limits are
    // not interchangeable.
    EXPECT_TRUE(NearlyEqual3(0, 0, 0, 0.001f, -0.001f, 0.001f));  // at most
    EXPECT_FALSE(NearlyEqual3(0, 0, 0, 0, 0.0011f, 0));
    EXPECT_TRUE(NearlyEqualXZ(0, 0, 0, 0.001f, 50.0f, -0.001f));  // heights ignored
    EXPECT_FALSE(NearlyEqualXZ(0, 0, 0, 0, 0, 0.0011f));
}

TEST(Utils, MouseInRectEdgesIncluded) {
    struct Row {
        int x, y;
        bool in;
    };
    // The last four arguments are two corners, not a corner and a size: with a width of 20, x = 21
    // would still be inside.
    for (Row r : {Row{10, 10, true}, Row{20, 20, true}, Row{15, 15, true}, Row{9, 15, false}, Row{21, 15, false},
                  Row{15, 9, false}, Row{15, 21, false}})
        EXPECT_EQ(MouseInRectAt(r.x, r.y, 10, 10, 20, 20), r.in) << r.x << "," << r.y;
}

TEST(Utils, WideConversionsHonourTheCount) {
    wchar_t w[8];
    std::wmemset(w, L'#', 8);
    // The count includes the terminator, so 4 yields three characters and a zero.
    AnsiToWide(w, "abcdef", 4);
    EXPECT_EQ(std::wstring(w), L"abc");
    AnsiToWide(w, "\xE9z", -1);
    // The byte must widen as unsigned. Sign extension of a signed char would give 0xFFE9.
    EXPECT_EQ(w[0], static_cast<wchar_t>(0xE9));
    EXPECT_EQ(std::wstring(w), std::wstring(L"\u00e9z"));
    char a[8];
    std::memset(a, '#', 8);
    // U+0416 has no counterpart in the target code page, so it becomes a question mark. A count of
    // -1 converts the whole string with its terminator.
    WideToAnsi(a, L"x\u0416y", -1);
    EXPECT_STREQ(a, "x?y");
    WideToString(a, L"hello world", 6);
    EXPECT_STREQ(a, "hello");
    StringToWide(w, "ok", 8);
    EXPECT_EQ(std::wstring(w), L"ok");
    AnsiToWide(nullptr, "x", 2);  // nothing, no crash
    WideToAnsi(a, nullptr, 2);
}

TEST(Utils, CopyStringCount) {
    char buf[8];
    std::memset(buf, '#', sizeof(buf));
    CopyString(buf, "abcdef", 3);
    // Unlike the wide conversions, a count of 3 copies three characters and no zero. The string is
    // built with an explicit length because buf is unterminated here.
    EXPECT_EQ(std::string(buf, 4), "abc#");  // no terminator when the text is longer
    CopyString(buf, "ab", 5);
    EXPECT_STREQ(buf, "ab");
    CopyString(buf, "whole", -1);
    EXPECT_STREQ(buf, "whole");
    CopyString(nullptr, "x", 1);
}

std::vector<std::string> g_Lines;
// Stores a copy of the text, so the later comparison does not depend on the caller's buffer.
void Capture(const char* psz) { g_Lines.push_back(psz); }

TEST(Utils, DebugFormats) {
    g_Lines.clear();
    SetDebugOutputHook(Capture);
    DebugLog("hello");
    DebugLogArg("Could not load", "xdata\\ball.x");
    DebugLogStr("name", "value");
    DebugInt("count", -3);
    // The nearest float to 1.255 lies slightly below it, so two decimals give 1.25, not 1.26.
    DebugFloat("speed", 1.255f);
    DebugFloat2("pos", 1.0f, 2.5f);
    DebugTrace("net.cpp", 42, "Connect failed", static_cast<HRESULT>(0x80004005u), true);
    DebugTrace("net.cpp", 43, "Plain");
    // Output is cut to 511 characters, 512 with the terminator, and no line feed is added.
    DebugPrintf("%s", std::string(600, 'q').c_str());
    SetDebugOutputHook(nullptr);
    const std::vector<std::string> kWant = {
        "hello\n", "Could not load xdata\\ball.x\n", "name: value\n", "count: -3\n", "speed: 1.25\n",
        "pos: 1.00 2.50\n", "net.cpp(42): Connect failed(hr=80004005)\n", "net.cpp(43): Plain\n",
        std::string(511, 'q'),
    };
    EXPECT_EQ(g_Lines, kWant);
}

TEST(Utils, NumberFormatters) {
    struct Row {
        int v;
        const char *commas, *dollars, *local;
    };
    // The commas form drops the sign, dollars puts it after the $ and local before it. INT32_MIN
    // has no positive int counterpart, so its magnitude needs a wider or unsigned type.
    const Row kRows[] = {
        {0, "0", "$0", "$0"},
        {999, "999", "$999", "$999"},
        {1000, "1,000", "$1,000", "$1,000"},
        {1234567, "1,234,567", "$1,234,567", "$1,234,567"},
        {-1234, "1,234", "$-1,234", "-$1,234"},
        {INT32_MIN, "2,147,483,648", "$-2,147,483,648", "-$2,147,483,648"},
    };
    int iOld = g_iLanguage;
    g_iLanguage = 0;
    for (const Row& r : kRows) {
        EXPECT_STREQ(FormatNumberCommas(r.v), r.commas);
        EXPECT_STREQ(FormatNumberDollars(r.v), r.dollars);
        EXPECT_STREQ(FormatNumberLocal(r.v), r.local);
    }
    // Language 1 groups with spaces and puts the currency sign last.
    g_iLanguage = 1;
    EXPECT_STREQ(FormatNumberLocal(1234567), "1 234 567 $");
    EXPECT_STREQ(FormatNumberLocal(-1234), "- 1 234 $");
    g_iLanguage = iOld;
}

TEST(Utils, TextXWriter) {
    TempCwd cwd;
    const TextXVertex v[3] = {{{0, 0, 0}, {0, 1, 0}, 0, 0}, {{1, 0, 0}, {0, 1, 0}, 1, 0}, {{0, 0, 1}, {0, 1, 0}, 0, 1}};
    const uint32_t idx[3] = {0, 1, 2};
    ASSERT_EQ(WriteMeshAsTextX("out.x", v, 3, idx, 3), 1);
    std::string s = TempCwd::Read("out.x");
    // Searching backwards from position 0 can only match at the start, so this checks how the file
    // begins.
    EXPECT_EQ(s.rfind("xof 0302txt 0032\nHeader {\n 1;\n 0;\n 1;\n}\nMesh {\n 3;\n0.000000;0.000000;0.000000;,\n", 0), 0u);
    // The last vertex closes with two semicolons where earlier ones end in a semicolon and comma.
    EXPECT_NE(s.find("0.000000;0.000000;1.000000;;\n \n 1;\n3;0,1,2;;\nMeshMaterialList {\n 1;\n 1;\n 0;;\nMaterial {\n"),
              std::string::npos);
    EXPECT_NE(s.find("MeshTextureCoords {\n 3;\n0.000000;0.000000;,\n1.000000;0.000000;,\n0.000000;1.000000;;\n}\n}\n"),
              std::string::npos);
    // A missing folder must be reported as 0, not created.
    EXPECT_EQ(WriteMeshAsTextX("nofolder\\out.x", v, 3, idx, 3), 0);

    D3DXVECTOR3 p[2] = {{1, 2, 3}, {0, 0, 0}};
    D3DXMATRIX t = Translation(1, 1, 1);
    // The positions are changed in place, and the count of 2 covers both points.
    TransformMeshPositions(p, 2, &t);
    ExpectPoint(p[0], 2, 3, 4, "moved");
    ExpectPoint(p[1], 1, 1, 1, "moved");
}

}  // namespace
