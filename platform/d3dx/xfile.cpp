// Text .X reader and the system-memory mesh built from it.
#include "platform/d3dx/xfile.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>


// ---- Numbers ----

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
// Compares character codes directly instead of calling isdigit, so a negative char value is simply
// not a digit and needs no cast.
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Works in two steps: walk the text to find where the number ends, then give just that span to
// from_chars. The sign is taken off first, because from_chars accepts no leading '+', and is put
// back in the return.
double XParseReal(const char* p, const char* end, const char** pEnd)
{
    const char* start = p;
    while (p < end && IsBlank(*p)) ++p;
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-')) { neg = *p == '-'; ++p; }
    const char* num = p;
    bool digits = false;
    while (p < end && IsDigit(*p)) { ++p; digits = true; }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && IsDigit(*p)) { ++p; digits = true; }
    }
    // A lone sign or "." holds no digit, so *pEnd goes back to start, before the skipped blanks.
    // Callers compare it with their own p to tell a real 0 from nothing read.
    if (!digits) {
        if (pEnd) *pEnd = start;
        return 0.0;
    }
    // An exponent counts only when a digit follows it. q looks ahead and p moves only on success,
    // so "2e+" gives 2 and leaves "e+" unread.
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < end && (*q == '+' || *q == '-')) ++q;
        if (q < end && IsDigit(*q)) {
            while (q < end && IsDigit(*q)) ++q;
            p = q;
        }
    }
    double v = 0.0;
    // from_chars wants a leading digit; ".5" is given as "0.5".
    char buf[400];
    size_t n = static_cast<size_t>(p - num);
    if (n + 2 < sizeof buf) {
        size_t k = 0;
        // For "-.5" num points at the '.', n is 2 and buf becomes "0.5", three characters. The
        // size test above leaves room for this extra '0'.
        if (*num == '.') buf[k++] = '0';
        std::memcpy(buf + k, num, n);
        auto r = std::from_chars(buf, buf + k + n, v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) v = HUGE_VAL;
    } else {
        v = HUGE_VAL;   // hundreds of digits: out of float range anyway
    }
    if (pEnd) *pEnd = p;
    return neg ? -v : v;
}

bool XParseFloat(const char* p, const char* end, const char** pEnd, float* pOut, const char** pError)
{
    const char* e = p;
    const double v = XParseReal(p, end, &e);
    if (pEnd) *pEnd = e;
    // An end pointer that has not moved is XParseReal's sign for no number; its 0.0 alone could be
    // a real value. *pOut is not written in this case.
    if (e == p) {
        if (pError) *pError = "number expected";
        return false;
    }
    *pOut = static_cast<float>(v);
    // The test is on the float, not the double, so a value that fits a double but not a float is
    // refused too. *pOut has already been written here, so callers may use it only on true.
    if (!std::isfinite(*pOut)) {
        if (pError) *pError = "number out of range";
        return false;
    }
    return true;
}

long XParseInt(const char* p, const char* end, const char** pEnd)
{
    const char* start = p;
    while (p < end && IsBlank(*p)) ++p;
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-')) { neg = *p == '-'; ++p; }
    // A sign without a digit reads nothing: *pEnd returns to start, the sign and blanks included,
    // as in XParseReal.
    if (p >= end || !IsDigit(*p)) {
        if (pEnd) *pEnd = start;
        return 0;
    }
    unsigned long long v = 0;
    bool over = false;
    while (p < end && IsDigit(*p)) {
        if (!over) {
            v = v * 10 + static_cast<unsigned>(*p - '0');
            if (v > static_cast<unsigned long long>(LONG_MAX) + 1) over = true;
        }
        ++p;
    }
    if (pEnd) *pEnd = p;
    if (over) return neg ? LONG_MIN : LONG_MAX;
    // The magnitude of LONG_MIN is one more than LONG_MAX and cannot be made by negating a long.
    // With a 32-bit long, "-2147483648" gives v = 2147483648 and takes the LONG_MIN branch.
    if (neg) return v > static_cast<unsigned long long>(LONG_MAX) ? LONG_MIN : -static_cast<long>(v);
    return v > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX : static_cast<long>(v);
}

// ---- Tokens ----

namespace {

// The read position shared by the parse functions below. It points into the caller's bytes without
// owning them, and p never passes end, which is why p < end is tested before each read.
struct Cursor {
    const char* p;
    const char* end;
    std::string err;
    // Keeps the first reason, which comes from the innermost reader; the outer functions then call
    // Fail with broader words that change nothing. It returns false so that a caller can fail and
    // return in one statement.
    bool Fail(const char* what)
    {
        if (err.empty()) err = what;
        return false;
    }
    // Bytes not yet read. The mesh parsers hold declared counts against this before sizing their
    // vectors, so a few digits in a short file cannot ask for a huge allocation.
    size_t Left() const { return static_cast<size_t>(end - p); }
};

// A comment is skipped up to its newline, which the next round takes as a blank. A single '/'
// starts no comment and ends the skipping.
void SkipSpace(Cursor& c)
{
    while (c.p < c.end) {
        char ch = *c.p;
        if (IsBlank(ch)) {
            ++c.p;
        } else if (ch == '#' || (ch == '/' && c.p + 1 < c.end && c.p[1] == '/')) {
            while (c.p < c.end && *c.p != '\n') ++c.p;
        } else {
            break;
        }
    }
}

// Blanks, comments and the list separators between two values.
void SkipSeparators(Cursor& c)
{
    // Loops because blanks, comments and separators may alternate. Any run of ';' and ',' is
    // accepted, an empty one too, so the exact punctuation of a list is not checked.
    for (;;) {
        SkipSpace(c);
        if (c.p < c.end && (*c.p == ';' || *c.p == ',')) ++c.p;
        else return;
    }
}

bool IsIdentStart(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_'; }
// Digits, '-' and '.' may continue a name but not start one, so "Box-01.x" is one name while "-01"
// is none.
bool IsIdentChar(char ch) { return IsIdentStart(ch) || IsDigit(ch) || ch == '-' || ch == '.'; }

// When no name starts here it returns false without setting a reason, so callers add one that says
// what they expected.
bool ReadIdent(Cursor& c, std::string* out)
{
    SkipSpace(c);
    if (c.p >= c.end || !IsIdentStart(*c.p)) return false;
    const char* s = c.p;
    while (c.p < c.end && IsIdentChar(*c.p) && c.p - s < 256) ++c.p;
    // The loop stops after 256 characters. If the name still goes on it is refused, since cutting
    // it would leave the rest to be read as a second token.
    if (c.p < c.end && IsIdentChar(*c.p)) return c.Fail("name too long");
    out->assign(s, c.p);
    return true;
}

// The message knows only the two braces, which are the only characters callers pass; another one
// would be reported as a missing '}'.
bool Expect(Cursor& c, char ch)
{
    SkipSpace(c);
    if (c.p >= c.end || *c.p != ch) return c.Fail(ch == '{' ? "'{' expected" : "'}' expected");
    ++c.p;
    return true;
}

// Moves past blanks and comments but not past ch itself; a caller that acts on the answer steps
// over it with ++c.p.
bool PeekChar(Cursor& c, char ch)
{
    SkipSpace(c);
    return c.p < c.end && *c.p == ch;
}

bool ReadReal(Cursor& c, float* out)
{
    SkipSeparators(c);
    const char* e;
    const char* why = nullptr;
    const bool ok = XParseFloat(c.p, c.end, &e, out, &why);
    // The cursor follows e on failure too. XParseFloat sets why on both of its failing paths, so
    // Fail gets a real text below.
    c.p = e;
    return ok || c.Fail(why);
}

// limit is the largest value accepted, itself included: callers reading an index pass the list
// size minus one.
bool ReadCount(Cursor& c, size_t* out, size_t limit)
{
    SkipSeparators(c);
    const char* e;
    long v = XParseInt(c.p, c.end, &e);
    if (e == c.p) return c.Fail("count expected");
    // XParseInt stops at a '.', so "3.0" would give 3 and leave ".0" to be taken as the next
    // value. Refusing it keeps the following fields in step.
    if (e < c.end && *e == '.') return c.Fail("integer expected");
    c.p = e;
    // The sign is tested first, because a negative v cast to unsigned would turn into a large
    // number.
    if (v < 0 || static_cast<unsigned long>(v) > limit) return c.Fail("count out of range");
    *out = static_cast<size_t>(v);
    return true;
}

// There are no escape sequences: a backslash is an ordinary character, so "tex\a.bmp" keeps its
// path as written. The cursor ends behind the closing quote.
bool ReadString(Cursor& c, std::string* out)
{
    SkipSeparators(c);
    if (c.p >= c.end || *c.p != '"') return c.Fail("string expected");
    const char* s = ++c.p;
    while (c.p < c.end && *c.p != '"') ++c.p;
    if (c.p >= c.end) return c.Fail("unterminated string");
    if (c.p - s > 1024) return c.Fail("string too long");
    out->assign(s, c.p);
    ++c.p;
    return true;
}

// After the '{' of a block: everything up to its '}'.
bool SkipBlock(Cursor& c)
{
    // Starts at 1 for the '{' the caller has already consumed. With "a { b } }" left to read,
    // depth goes 2, 1, 0 and the cursor stops behind the second '}'.
    int depth = 1;
    while (c.p < c.end) {
        SkipSpace(c);
        if (c.p >= c.end) break;
        char ch = *c.p;
        // Braces inside a quoted string must not change the depth, so the string is passed over
        // whole. SkipSpace does the same for braces in comments.
        if (ch == '"') {
            ++c.p;
            while (c.p < c.end && *c.p != '"') ++c.p;
            if (c.p < c.end) ++c.p;
            continue;
        }
        ++c.p;
        if (ch == '{') {
            if (++depth > XFILE_MAX_DEPTH) return c.Fail("blocks nested too deep");
        } else if (ch == '}') {
            if (--depth == 0) return true;
        }
    }
    return c.Fail("file ends inside a block");
}

// The part between a template name and its '{': an optional object name and GUID.
bool OpenObject(Cursor& c, std::string* name)
{
    // Cleared first so that an unnamed object leaves an empty name, which XFileParse tests before
    // storing a material.
    name->clear();
    SkipSpace(c);
    std::string n;
    if (c.p < c.end && IsIdentStart(*c.p)) {
        if (!ReadIdent(c, &n)) return false;
        *name = n;
    }
    SkipSpace(c);
    // The GUID is passed over up to its '>' and its contents are not looked at; objects are told
    // apart by template name alone.
    if (c.p < c.end && *c.p == '<') {
        while (c.p < c.end && *c.p != '>') ++c.p;
        if (c.p >= c.end) return c.Fail("unterminated GUID");
        ++c.p;
    }
    return Expect(c, '{');
}

// ---- Objects ----

struct RawMesh {
    // In the mesh's own space; EmitMesh applies the frame transforms later.
    std::vector<D3DXVECTOR3> positions;
    // A triangle followed by a quad gives 0, 3, 7: face f owns corners faceStart[f] up to but not
    // including faceStart[f + 1].
    std::vector<uint32_t> faceStart;   // first corner of each face; one extra at the end
    std::vector<uint32_t> corners;     // vertex index of each corner
    std::vector<D3DXVECTOR3> normals;
    // Runs parallel to corners, so one vertex can have a different normal in each face that uses
    // it, while uvs go by vertex.
    std::vector<uint32_t> normalCorners;   // normal index of each corner (empty: none)
    std::vector<D3DXVECTOR2> uvs;          // one per vertex (empty: none)
    std::vector<uint32_t> faceMaterial;    // empty: none
    std::vector<XMaterialData> materials;
};

// Top-level materials by name, filled as the file is read, so a mesh can refer only to materials
// that stand before it.
typedef std::unordered_map<std::string, XMaterialData> NamedMaterials;

// Entered behind the '{' and left behind the matching '}'. The eleven numbers come in fixed order:
// four diffuse, power, three specular, three emissive. Children follow; a second texture name
// replaces the first, and without one texture stays empty.
bool ParseMaterial(Cursor& c, XMaterialData* m, int depth)
{
    for (float& f : m->diffuse) if (!ReadReal(c, &f)) return false;
    if (!ReadReal(c, &m->power)) return false;
    for (float& f : m->specular) if (!ReadReal(c, &f)) return false;
    for (float& f : m->emissive) if (!ReadReal(c, &f)) return false;
    for (;;) {
        SkipSeparators(c);
        if (PeekChar(c, '}')) { ++c.p; return true; }
        std::string kind, name;
        if (!ReadIdent(c, &kind)) return c.Fail("material child expected");
        if (!OpenObject(c, &name)) return false;
        if (kind == "TextureFilename" || kind == "TextureFileName") {
            if (!ReadString(c, &m->texture)) return false;
            SkipSeparators(c);
            if (!Expect(c, '}')) return false;
        } else {
            if (depth + 1 > XFILE_MAX_DEPTH) return c.Fail("blocks nested too deep");
            if (!SkipBlock(c)) return false;
        }
    }
}

// Takes the face count from faceStart, so ParseMesh must have read all faces and added the closing
// entry before calling this.
bool ParseMaterialList(Cursor& c, RawMesh* m, const NamedMaterials& named, int depth)
{
    size_t nMat, nIdx;
    size_t nFaces = m->faceStart.size() - 1;
    if (!ReadCount(c, &nMat, 4096)) return false;
    if (!ReadCount(c, &nIdx, nFaces)) return false;
    // An index needs at least a digit and a separator, two bytes; the extra 1 allows for a last
    // index with no separator.
    if (nIdx > c.Left() / 2 + 1) return c.Fail("material list longer than the file");
    m->faceMaterial.assign(nFaces, 0);
    for (size_t i = 0; i < nIdx; ++i) {
        size_t a;
        // With nMat 0 the limit is 0 instead of a wrapped nMat - 1, so index 0 is the only one
        // accepted.
        if (!ReadCount(c, &a, nMat ? nMat - 1 : 0)) return c.Fail("material index out of range");
        m->faceMaterial[i] = static_cast<uint32_t>(a);
    }
    // A shorter list repeats its last entry for the remaining faces.
    for (size_t i = nIdx; i < nFaces; ++i) m->faceMaterial[i] = nIdx ? m->faceMaterial[nIdx - 1] : 0;
    for (;;) {
        SkipSeparators(c);
        if (PeekChar(c, '}')) { ++c.p; break; }
        if (PeekChar(c, '{')) {   // a reference to a named material
            ++c.p;
            std::string ref;
            if (!ReadIdent(c, &ref)) return c.Fail("material reference expected");
            SkipSpace(c);
            if (c.p < c.end && *c.p == '<') {
                while (c.p < c.end && *c.p != '>') ++c.p;
                if (c.p < c.end) ++c.p;
            }
            if (!Expect(c, '}')) return false;
            auto it = named.find(ref);
            if (it == named.end()) return c.Fail("unknown material reference");
            // The material is copied into the mesh, so a later top-level material of the same name
            // does not change it.
            m->materials.push_back(it->second);
            continue;
        }
        std::string kind, name;
        if (!ReadIdent(c, &kind)) return c.Fail("material expected");
        if (!OpenObject(c, &name)) return false;
        if (kind == "Material") {
            XMaterialData mat;
            if (!ParseMaterial(c, &mat, depth + 1)) return false;
            m->materials.push_back(mat);
        } else if (!SkipBlock(c)) {
            return false;
        }
    }
    // Inline materials and references both count towards nMat, and any surplus is dropped. The
    // indices above were checked against nMat, so the list must end with exactly that many
    // entries.
    if (m->materials.size() < nMat) return c.Fail("fewer materials than the list says");
    m->materials.resize(nMat);
    return true;
}

// Vertices and faces come first in fixed order, then child blocks in any order. The children rely
// on this: normals, texture coordinates and materials are checked against the vertex and face
// counts already read.
bool ParseMesh(Cursor& c, RawMesh* m, const NamedMaterials& named, int depth)
{
    size_t nV, nF;
    if (!ReadCount(c, &nV, XFILE_MAX_VERTICES)) return false;
    // A vertex is three numbers, each at least a digit and a separator, so six bytes. With 600
    // bytes left, a count above 100 is refused before the resize.
    if (nV > c.Left() / 6) return c.Fail("vertex count larger than the file");
    m->positions.resize(nV);
    for (size_t i = 0; i < nV; ++i) {
        D3DXVECTOR3& p = m->positions[i];
        if (!ReadReal(c, &p.x) || !ReadReal(c, &p.y) || !ReadReal(c, &p.z)) return false;
    }
    if (!ReadCount(c, &nF, XFILE_MAX_FACES)) return false;
    // The smallest face is its corner count and three indices, four numbers or eight bytes.
    if (nF > c.Left() / 8 + 1) return c.Fail("face count larger than the file");
    m->faceStart.reserve(nF + 1);
    for (size_t f = 0; f < nF; ++f) {
        size_t n;
        m->faceStart.push_back(static_cast<uint32_t>(m->corners.size()));
        if (!ReadCount(c, &n, 256)) return false;
        if (n < 3) return c.Fail("face with fewer than three corners");
        // Caps the corners at 3 * 1048576 = 3145728, which also keeps the offsets in faceStart
        // well within 32 bits.
        if (m->corners.size() + n > 3 * XFILE_MAX_FACES) return c.Fail("too many corners");
        for (size_t k = 0; k < n; ++k) {
            size_t v;
            // With no vertices the limit becomes 0 and index 0 would pass ReadCount, hence the
            // separate nV test.
            if (!ReadCount(c, &v, nV ? nV - 1 : 0) || nV == 0) return c.Fail("face index out of range");
            m->corners.push_back(static_cast<uint32_t>(v));
        }
    }
    // Closes the last face. A mesh without faces still gets this one entry, so faceStart.size() -
    // 1 is 0 there and does not wrap.
    m->faceStart.push_back(static_cast<uint32_t>(m->corners.size()));
    for (;;) {
        SkipSeparators(c);
        if (PeekChar(c, '}')) { ++c.p; return true; }
        std::string kind, name;
        if (!ReadIdent(c, &kind)) return c.Fail("mesh child expected");
        if (!OpenObject(c, &name)) return false;
        if (depth + 1 > XFILE_MAX_DEPTH) return c.Fail("blocks nested too deep");
        if (kind == "MeshNormals") {
            size_t nN, nFN;
            if (!ReadCount(c, &nN, XFILE_MAX_VERTICES * 4)) return false;
            if (nN > c.Left() / 6) return c.Fail("normal count larger than the file");
            m->normals.resize(nN);
            for (size_t i = 0; i < nN; ++i) {
                D3DXVECTOR3& n = m->normals[i];
                if (!ReadReal(c, &n.x) || !ReadReal(c, &n.y) || !ReadReal(c, &n.z)) return false;
            }
            if (!ReadCount(c, &nFN, XFILE_MAX_FACES)) return false;
            if (nFN != nF) return c.Fail("face-normal count differs from the face count");
            // Uses the same layout as corners, addressed through faceStart. That holds only if
            // both lists have the same faces with the same corner counts, which the tests around
            // it enforce.
            m->normalCorners.resize(m->corners.size());
            for (size_t f = 0; f < nF; ++f) {
                size_t n;
                if (!ReadCount(c, &n, 256)) return false;
                if (n != m->faceStart[f + 1] - m->faceStart[f]) return c.Fail("face-normal corner count differs");
                for (size_t k = 0; k < n; ++k) {
                    size_t ni;
                    if (!ReadCount(c, &ni, nN ? nN - 1 : 0) || nN == 0) return c.Fail("normal index out of range");
                    m->normalCorners[m->faceStart[f] + k] = static_cast<uint32_t>(ni);
                }
            }
            SkipSeparators(c);
            if (!Expect(c, '}')) return false;
        } else if (kind == "MeshTextureCoords") {
            size_t nT;
            if (!ReadCount(c, &nT, XFILE_MAX_VERTICES)) return false;
            // Texture coordinates carry no index list; entry i belongs to vertex i, so the two
            // counts must be equal.
            if (nT != nV) return c.Fail("texture-coordinate count differs from the vertex count");
            m->uvs.resize(nT);
            for (size_t i = 0; i < nT; ++i)
                if (!ReadReal(c, &m->uvs[i].x) || !ReadReal(c, &m->uvs[i].y)) return false;
            // Lists commonly end in ";;", which Expect would not step over.
            SkipSeparators(c);
            if (!Expect(c, '}')) return false;
        } else if (kind == "MeshMaterialList") {
            if (!ParseMaterialList(c, m, named, depth + 1)) return false;
        } else if (!SkipBlock(c)) {
            return false;
        }
    }
}

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Vertices, triangles and materials of one mesh, appended to the output. False (nothing
// appended) when the frames' transform takes a position or normal out of the finite numbers: a
// w column of zeros divides by zero, huge factors overflow.
bool EmitMesh(const RawMesh& m, const D3DXMATRIX& world, XMeshData* out)
{
    // Both offsets are taken before anything is appended. Indices and materials are local to the
    // mesh until these are added, so with 100 vertices already out, its vertex 0 becomes 100.
    const uint32_t base = static_cast<uint32_t>(out->vertices.size());
    const uint32_t matBase = static_cast<uint32_t>(out->materials.size());
    D3DXMATRIX ident;
    D3DXMatrixIdentity(&ident);
    // Compared byte by byte, so a matrix holding -0 counts as not identity and merely goes through
    // the transform. With an identity the file's positions and normals are kept exactly, without
    // renormalising.
    const bool identity = std::memcmp(&ident, &world, sizeof ident) == 0;
    std::vector<D3DXMeshVertex> verts(m.positions.size());
    // The index of the normal each file vertex took first, -1 for none yet. The 64-bit type holds
    // any 32-bit index beside that marker.
    std::vector<int64_t> normalOf(m.positions.size(), -1);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        D3DXVECTOR3 p = m.positions[i];
        if (!identity) D3DXVec3TransformCoord(&p, &m.positions[i], &world);
        if (!Finite(p)) return false;
        verts[i] = {p.x, p.y, p.z, 0, 0, 0, 0, 0};
        if (!m.uvs.empty()) { verts[i].u = m.uvs[i].x; verts[i].v = m.uvs[i].y; }
    }
    // From a vertex and normal index pair to the copy made for it, so corners with the same pair
    // share one copy.
    std::unordered_map<uint64_t, uint32_t> split;
    std::vector<uint32_t> cornerVertex(m.corners.size());
    for (size_t k = 0; k < m.corners.size(); ++k) {
        uint32_t v = m.corners[k];
        cornerVertex[k] = v;
        // Without normals each corner keeps its file vertex, whose normal stays 0, 0, 0.
        if (m.normalCorners.empty()) continue;
        uint32_t ni = m.normalCorners[k];
        D3DXVECTOR3 n = m.normals[ni];
        if (!identity) {
            // Normals through a frame's transform come out unit length again.
            D3DXVec3TransformNormal(&n, &m.normals[ni], &world);
            float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // A normal of length zero is left as it is, as dividing by it would give NaN.
            if (len > 0) { n.x /= len; n.y /= len; n.z /= len; }
            if (!Finite(n) || !std::isfinite(len)) return false;
        }
        // The first corner to use a vertex gives it its normal. In a mesh of 8 vertices, if vertex
        // 5 meets normal 2, then 7, then 7 again, with different values, it keeps 2, the second
        // corner makes copy 8, and the third finds 8 in split.
        if (normalOf[v] < 0) {
            normalOf[v] = ni;
            verts[v].nx = n.x; verts[v].ny = n.y; verts[v].nz = n.z;
            continue;
        }
        if (static_cast<uint32_t>(normalOf[v]) == ni ||
            (verts[v].nx == n.x && verts[v].ny == n.y && verts[v].nz == n.z))
            continue;
        // Vertex in the upper 32 bits, normal index in the lower, so two different pairs cannot
        // share a key.
        uint64_t key = (static_cast<uint64_t>(v) << 32) | ni;
        auto it = split.find(key);
        if (it != split.end()) {
            cornerVertex[k] = it->second;
        } else {
            D3DXMeshVertex copy = verts[v];
            copy.nx = n.x; copy.ny = n.y; copy.nz = n.z;
            uint32_t nvIndex = static_cast<uint32_t>(verts.size());
            verts.push_back(copy);
            split.emplace(key, nvIndex);
            cornerVertex[k] = nvIndex;
        }
    }
    // Both failing returns lie above this point, so the output is touched only when the whole mesh
    // can be added.
    out->vertices.insert(out->vertices.end(), verts.begin(), verts.end());
    const size_t nFaces = m.faceStart.size() - 1;
    for (size_t f = 0; f < nFaces; ++f) {
        uint32_t s = m.faceStart[f], e = m.faceStart[f + 1];
        uint32_t attr = m.faceMaterial.empty() ? 0 : m.faceMaterial[f];
        // Fans the face from its first corner. A quad with s = 3 and e = 7 gives corners 3, 4, 5
        // and 3, 5, 6: n corners make n - 2 triangles, each with the face's material.
        for (uint32_t k = s + 1; k + 1 < e; ++k) {
            out->indices.push_back(base + cornerVertex[s]);
            out->indices.push_back(base + cornerVertex[k]);
            out->indices.push_back(base + cornerVertex[k + 1]);
            out->attributes.push_back(matBase + attr);
        }
    }
    out->materials.insert(out->materials.end(), m.materials.begin(), m.materials.end());
    return true;
}

// One mesh and the product of the transforms around it. Pieces are kept until the file is read,
// since a frame's matrix may stand after its meshes.
struct Piece {
    RawMesh mesh;
    D3DXMATRIX world;
};

bool ParseFrame(Cursor& c, std::vector<Piece>* pieces, const NamedMaterials& named, int depth)
{
    if (depth > XFILE_MAX_DEPTH) return c.Fail("frames nested too deep");
    // Pieces from this position on were added by this frame or frames inside it; earlier ones
    // belong elsewhere and must not get its transform.
    size_t first = pieces->size();
    D3DXMATRIX local;
    D3DXMatrixIdentity(&local);
    for (;;) {
        SkipSeparators(c);
        if (PeekChar(c, '}')) { ++c.p; break; }
        if (PeekChar(c, '{')) {   // a reference to a frame or mesh defined elsewhere
            ++c.p;
            if (!SkipBlock(c)) return false;
            continue;
        }
        std::string kind, name;
        if (!ReadIdent(c, &kind)) return c.Fail("frame child expected");
        if (!OpenObject(c, &name)) return false;
        if (kind == "FrameTransformMatrix") {
            // The sixteen floats are read in a row from _11. A frame without this block keeps the
            // identity, and a second block replaces the first.
            float* f = &local._11;
            for (int i = 0; i < 16; ++i) if (!ReadReal(c, &f[i])) return false;
            SkipSeparators(c);
            if (!Expect(c, '}')) return false;
        } else if (kind == "Frame") {
            if (!ParseFrame(c, pieces, named, depth + 1)) return false;
        } else if (kind == "Mesh") {
            Piece piece;
            D3DXMatrixIdentity(&piece.world);
            if (!ParseMesh(c, &piece.mesh, named, depth + 1)) return false;
            pieces->push_back(std::move(piece));
        } else if (!SkipBlock(c)) {
            return false;
        }
    }
    // Everything inside this frame goes through its transform, after the inner ones.
    for (size_t i = first; i < pieces->size(); ++i) {
        D3DXMATRIX w;
        // D3DX multiplies row vectors from the left, so the inner transform stands first. A mesh
        // in frame B inside frame A gets B when B closes, then B * A when A closes.
        D3DXMatrixMultiply(&w, &(*pieces)[i].world, &local);
        (*pieces)[i].world = w;
    }
    return true;
}

}  // namespace

bool XFileParse(const uint8_t* pData, size_t uSize, XMeshData* pOut, std::string* pError)
{
    *pOut = XMeshData();
    Cursor c{reinterpret_cast<const char*>(pData), reinterpret_cast<const char*>(pData) + uSize, {}};
    // Reports the cursor's reason when there is one, the broader text otherwise, and empties the
    // output so that no half-built mesh reaches the caller.
    auto fail = [&](const char* why) {
        if (pError) *pError = c.err.empty() ? why : c.err;
        *pOut = XMeshData();
        return false;
    };
    // The header is 16 bytes: the magic at 0, the version at 4, the format at 8 and the float size
    // at 12. The version is not checked.
    if (!pData || uSize < 16 || std::memcmp(pData, "xof ", 4) != 0) return fail("not an .X file");
    if (std::memcmp(pData + 8, "txt ", 4) != 0) return fail("only text .X files are read");
    // Both float sizes are accepted and treated alike, since in a text file the numbers are digits
    // either way.
    if (std::memcmp(pData + 12, "0032", 4) != 0 && std::memcmp(pData + 12, "0064", 4) != 0)
        return fail("unknown float size");
    c.p += 16;
    NamedMaterials named;
    std::vector<Piece> pieces;
    for (;;) {
        SkipSeparators(c);
        if (c.p >= c.end) break;
        std::string kind, name;
        if (!ReadIdent(c, &kind)) return fail("object expected");
        // A template has a name before its '{' and describes a layout, not data, so its body is
        // skipped without being used.
        if (kind == "template") {
            if (!ReadIdent(c, &name)) return fail("template name expected");
            if (!Expect(c, '{') || !SkipBlock(c)) return fail("bad template");
            continue;
        }
        if (!OpenObject(c, &name)) return fail("bad object");
        if (kind == "Frame") {
            if (!ParseFrame(c, &pieces, named, 1)) return fail("bad frame");
        } else if (kind == "Mesh") {
            Piece piece;
            D3DXMatrixIdentity(&piece.world);
            if (!ParseMesh(c, &piece.mesh, named, 1)) return fail("bad mesh");
            pieces.push_back(std::move(piece));
        } else if (kind == "Material") {
            XMaterialData m;
            if (!ParseMaterial(c, &m, 1)) return fail("bad material");
            // An unnamed material cannot be referred to and is dropped. A repeated name replaces
            // the earlier entry for the meshes that follow.
            if (!name.empty()) named[name] = m;
        } else if (!SkipBlock(c)) {
            return fail("bad object");
        }
    }
    if (pieces.empty()) return fail("no mesh in the file");
    // Merged meshes share one material list: a mesh without materials beside meshes with them
    // would leave its faces naming another mesh's material, or none at all.
    size_t withMaterials = 0;
    for (const Piece& piece : pieces) withMaterials += piece.mesh.materials.empty() ? 0 : 1;
    if (withMaterials != 0 && withMaterials != pieces.size()) return fail("a mesh without materials beside meshes with them");
    for (const Piece& piece : pieces)
        if (!EmitMesh(piece.mesh, piece.world, pOut)) return fail("a frame's transform leaves a vertex not finite");
    // Without materials the only attribute allowed is 0; otherwise each must index the merged
    // list. Callers can then use attributes as indices without testing them again.
    for (uint32_t a : pOut->attributes)
        if (pOut->materials.empty() ? a != 0 : a >= pOut->materials.size()) return fail("face material out of range");
    // Counted after merging, so it includes the copies made for differing normals: at most 4194304
    // vertices for the whole file.
    if (pOut->vertices.size() > XFILE_MAX_VERTICES * 4) return fail("too many vertices");
    return true;
}

// ---- The library calls ----

HRESULT D3DXLoadMeshFromXInMemory(const uint8_t* pData, size_t uSize, DWORD options, ID3DXBuffer** ppMaterials,
                                  DWORD* pNumMaterials, ID3DXMesh** ppMesh)
{
    (void)options;
    // The outputs are reset before anything can fail, so a caller that ignores the result finds
    // null and 0, not old values.
    if (ppMaterials) *ppMaterials = nullptr;
    if (pNumMaterials) *pNumMaterials = 0;
    if (!ppMesh) return E_FAIL;
    *ppMesh = nullptr;
    XMeshData data;
    std::string err;
    if (!XFileParse(pData, uSize, &data, &err)) return D3DXERR_INVALIDDATA;
    auto* mesh = new D3DXMesh;
    mesh->m_aVertices = std::move(data.vertices);
    mesh->m_aIndices = std::move(data.indices);
    mesh->m_aAttributes = std::move(data.attributes);
    if (!data.materials.empty() && ppMaterials) {
        size_t n = data.materials.size();
        // One block holds the n records and, behind them, the texture names with their terminating
        // zeros. Two materials of which one names "a.bmp" need two records plus 6 bytes.
        size_t bytes = n * sizeof(D3DXMATERIAL);
        for (const XMaterialData& m : data.materials) bytes += m.texture.empty() ? 0 : m.texture.size() + 1;
        // The pTextureFilename pointers set below point into this same buffer, so they are valid
        // only while it lives and its bytes are not moved.
        auto* buf = new D3DXBuffer(bytes);
        auto* mats = static_cast<D3DXMATERIAL*>(buf->GetBufferPointer());
        char* strings = reinterpret_cast<char*>(mats + n);
        for (size_t i = 0; i < n; ++i) {
            const XMaterialData& s = data.materials[i];
            D3DMATERIAL8& d = mats[i].MatD3D;
            d.Diffuse = D3DXCOLOR(s.diffuse[0], s.diffuse[1], s.diffuse[2], s.diffuse[3]);
            // The reader has no ambient colour to pass on, so it is set to zero. Specular and
            // emissive have three components in the file and get alpha 1; only diffuse brings its
            // own.
            d.Ambient = D3DXCOLOR(0, 0, 0, 0);
            d.Specular = D3DXCOLOR(s.specular[0], s.specular[1], s.specular[2], 1.0f);
            d.Emissive = D3DXCOLOR(s.emissive[0], s.emissive[1], s.emissive[2], 1.0f);
            d.Power = s.power;
            mats[i].pTextureFilename = nullptr;
            if (!s.texture.empty()) {
                std::memcpy(strings, s.texture.c_str(), s.texture.size() + 1);
                mats[i].pTextureFilename = strings;
                strings += s.texture.size() + 1;
            }
        }
        *ppMaterials = buf;
        if (pNumMaterials) *pNumMaterials = static_cast<DWORD>(n);
    } else if (pNumMaterials) {
        *pNumMaterials = static_cast<DWORD>(data.materials.size());
    }
    *ppMesh = mesh;
    return S_OK;
}

HRESULT D3DXLoadMeshFromX(const char* pszFile, DWORD options, void* pDevice, ID3DXBuffer** ppAdjacency,
                          ID3DXBuffer** ppMaterials, DWORD* pNumMaterials, ID3DXMesh** ppMesh)
{
    (void)pDevice;
    // No adjacency is computed: the caller gets null here even on success.
    if (ppAdjacency) *ppAdjacency = nullptr;
    if (ppMaterials) *ppMaterials = nullptr;
    if (pNumMaterials) *pNumMaterials = 0;
    if (ppMesh) *ppMesh = nullptr;
    if (!pszFile || !ppMesh) return E_FAIL;
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(pszFile, "rb");
    if (!f) return D3DXERR_FILENOTFOUND;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // The limit is 268435456 bytes, tested after the append, so the vector can pass it by up
        // to one 65536-byte chunk.
        if (bytes.size() > (256u << 20)) break;   // no model is this large
    }
    std::fclose(f);
    // An empty file comes through with size 0, which XFileParse refuses, so it gives
    // D3DXERR_INVALIDDATA and not the file-not-found code.
    return D3DXLoadMeshFromXInMemory(bytes.data(), bytes.size(), options, ppMaterials, pNumMaterials, ppMesh);
}

HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* pFirstPosition, DWORD numVertices, DWORD stride, D3DXVECTOR3* pMin,
                               D3DXVECTOR3* pMax)
{
    // An empty set has no box, so zero points is an error and the outputs stay untouched. A stride
    // below 12 bytes would make neighbouring points overlap.
    if (!pFirstPosition || !pMin || !pMax || numVertices == 0 || stride < sizeof(D3DXVECTOR3)) return E_FAIL;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(pFirstPosition);
    D3DXVECTOR3 lo, hi;
    // Starts from the first point rather than from 0, which would pull the origin into the box. A
    // single point gives equal corners.
    std::memcpy(&lo, b, sizeof lo);
    hi = lo;
    for (DWORD i = 1; i < numVertices; ++i) {
        D3DXVECTOR3 p;
        // Points are copied out bytewise, so the stride need not keep them aligned for float.
        // Widening i first keeps the offset from wrapping at 32 bits where size_t is wider.
        std::memcpy(&p, b + static_cast<size_t>(i) * stride, sizeof p);
        lo.x = std::fmin(lo.x, p.x); lo.y = std::fmin(lo.y, p.y); lo.z = std::fmin(lo.z, p.z);
        hi.x = std::fmax(hi.x, p.x); hi.y = std::fmax(hi.y, p.y); hi.z = std::fmax(hi.z, p.z);
    }
    *pMin = lo;
    *pMax = hi;
    return S_OK;
}

// Two passes: the first averages the points for the centre, the second finds the farthest one. The
// sphere holds the points but need not be the smallest: x values 0, 0 and 3 give centre 1 and
// radius 2, though 1.5 would do.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD numVertices, DWORD stride,
                                  D3DXVECTOR3* pCentre, float* pRadius)
{
    if (!pFirstPosition || !pCentre || !pRadius || numVertices == 0 || stride < sizeof(D3DXVECTOR3)) return E_FAIL;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(pFirstPosition);
    // Summed in double, since a float sum over many vertices would lose the small contributions.
    double sx = 0, sy = 0, sz = 0;
    for (DWORD i = 0; i < numVertices; ++i) {
        D3DXVECTOR3 p;
        std::memcpy(&p, b + static_cast<size_t>(i) * stride, sizeof p);
        sx += p.x; sy += p.y; sz += p.z;
    }
    D3DXVECTOR3 c(static_cast<float>(sx / numVertices), static_cast<float>(sy / numVertices),
                  static_cast<float>(sz / numVertices));
    float r2 = 0;
    for (DWORD i = 0; i < numVertices; ++i) {
        D3DXVECTOR3 p;
        std::memcpy(&p, b + static_cast<size_t>(i) * stride, sizeof p);
        float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
        // Squared distances are enough to find the farthest point, so one square root at the end
        // does.
        r2 = std::fmax(r2, dx * dx + dy * dy + dz * dz);
    }
    *pCentre = c;
    *pRadius = std::sqrt(r2);
    return S_OK;
}
