// The game's own text .X reader: a forward scan for a few key words and the numbers after them,
// filling a slot's own vertex and index arrays (render kind 1, bounds, morph frames, shadows).
// Three dialects: LWS2X exports, PolyTrans exports and plain files.
//
// Every scan stops at the end of the text and every token is bounded. A read that fails after
// the vertex count leaves no own geometry at all, so the slot is drawn through its library mesh
// rather than as zero-filled triangles; face and normal indices outside their lists fail it.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/mesh.h"
#include "engine/core/utils.h"
#include "platform/d3dx/xfile.h"

const char* FindTextInRange(const char* pStart, const char* pszText, const char* pEnd)
{
    if (!pStart || !pszText || !pEnd || pEnd <= pStart) return nullptr;
    size_t n = std::strlen(pszText);
    if (n == 0 || n > 2000) return nullptr;
    if (static_cast<size_t>(pEnd - pStart) < n) return nullptr;
    const char* last = pEnd - n;
    for (const char* p = pStart; p <= last; ++p) {
        p = static_cast<const char*>(std::memchr(p, pszText[0], static_cast<size_t>(last - p) + 1));
        if (!p) return nullptr;
        if (std::memcmp(p, pszText, n) == 0) return p;
    }
    return nullptr;
}

namespace {

constexpr size_t kTokenMax = 259;
constexpr long kMaxOwnVertices = 65536;   // 16-bit indices

enum Dialect { DIALECT_PLAIN, DIALECT_LWS2X, DIALECT_POLYTRANS };

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct Scan {
    const char* base;
    const char* end;
    // Set by a number that does not fit a float (1e39): such a file is refused, never drawn
    // with infinite vertices.
    mutable bool outOfRange = false;

    const char* Find(const char* from, const char* text) const { return FindTextInRange(from, text, end); }
    // The next text outside a template declaration ("template Mesh { <GUID> ... }" names the
    // word without being one).
    const char* FindData(const char* from, const char* text) const
    {
        while (from && from < end) {
            const char* hit = Find(from, text);
            const char* tmpl = Find(from, "template");
            // Only the key word: on its own, followed by the template's name.
            while (tmpl && ((tmpl > base && !IsBlank(tmpl[-1])) || tmpl + 8 >= end || !IsBlank(tmpl[8])))
                tmpl = Find(tmpl + 1, "template");
            if (!hit || !tmpl || tmpl > hit) return hit;
            const char* open = Find(tmpl, "{");
            const char* close = open ? Find(open, "}") : nullptr;
            if (!close) return nullptr;
            from = close + 1;
        }
        return nullptr;
    }
    // To '-' or a digit; null at the end.
    const char* SkipToNumber(const char* p) const
    {
        while (p && p < end && *p != '-' && !(*p >= '0' && *p <= '9')) ++p;
        return (p && p < end) ? p : nullptr;
    }
    const char* SkipToDigit(const char* p) const
    {
        while (p && p < end && !(*p >= '0' && *p <= '9')) ++p;
        return (p && p < end) ? p : nullptr;
    }
    // The run up to one of the separators; *pp moves past that separator. False at the end or
    // for a token longer than the reader's buffer.
    bool Token(const char** pp, const char* seps, std::string* out) const
    {
        const char* p = *pp;
        if (!p) return false;
        const char* s = p;
        while (p < end && !std::strchr(seps, *p)) {
            if (static_cast<size_t>(p - s) >= kTokenMax) return false;
            ++p;
        }
        if (p >= end) return false;
        out->assign(s, p);
        *pp = p + 1;
        return true;
    }
    bool Real(const char** pp, float* out) const
    {
        std::string t;
        if (!Token(pp, ";", &t)) return false;
        *out = static_cast<float>(XParseReal(t.data(), t.data() + t.size(), nullptr));
        if (!std::isfinite(*out)) {
            outOfRange = true;
            return false;
        }
        return true;
    }
    bool Int(const char** pp, const char* seps, long* out) const
    {
        std::string t;
        if (!Token(pp, seps, &t)) return false;
        *out = XParseInt(t.data(), t.data() + t.size(), nullptr);
        return true;
    }
};

}  // namespace

int CMesh::ReadTextXGeometry(const char* pszFile)
{
    int32_t size = 0;
    void* block = ReadWholeFile(pszFile, &size);
    if (!block) return 0;
    int r = ReadTextXGeometryText(static_cast<const char*>(block), static_cast<size_t>(size), pszFile);
    FreeWholeFile(block);
    return r;
}

int CMesh::ReadTextXGeometryText(const char* pText, size_t uLength, const char* pszFile)
{
    if (!pText) return 0;
    if (!pszFile) pszFile = "";
    Scan sc{pText, pText + uLength};
    MeshVertex* pNewVertices = nullptr;
    uint16_t* pNewIndices = nullptr;
    D3DXVECTOR3* pNormals = nullptr;
    // Whatever failed after the vertex count: no own geometry, the library mesh draws the slot.
    auto fail = [&](const char* why) {
        if (why) DebugLogArg(sc.outOfRange ? "Number out of range in" : why, pszFile);
        delete[] pNewVertices;
        delete[] pNewIndices;
        delete[] pNormals;
        return 0;
    };

    Dialect dialect = DIALECT_PLAIN;
    if (FindTextInRange(pText, "LWS2X", pText + (uLength < 55 ? uLength : 55))) dialect = DIALECT_LWS2X;
    else if (sc.Find(pText, "PolyTrans")) dialect = DIALECT_POLYTRANS;

    const char* cur = pText;
    if (dialect != DIALECT_PLAIN) {
        const char* h1 = sc.Find(pText, "Header");
        if (!h1) return fail("Failed to find Header in");
        const char* h2 = sc.Find(h1 + 1, "Header");
        if (!h2) return fail("Failed to find 2nd Header in");
        cur = h2;
    }

    // Vertex count.
    const char* mesh = sc.FindData(cur, "Mesh ");
    const char* brace = mesh ? sc.Find(mesh, "{") : nullptr;
    if (!brace) return fail("Failed to find Mesh in");
    const char* p = sc.SkipToDigit(brace);
    long nV = 0;
    if (!p || !sc.Int(&p, ";", &nV)) return fail("Failed to find Mesh in");
    // The old own geometry goes now, whatever follows.
    delete[] m_pVertices;
    m_pVertices = nullptr;
    delete[] m_pIndices;
    m_pIndices = nullptr;
    m_nVertexCount = 0;
    m_nIndexCount = 0;
    if (nV < 0 || nV > kMaxOwnVertices || static_cast<size_t>(nV) > uLength / 6)
        return fail("Failed malloc of D3DVERTEX in");
    pNewVertices = new (std::nothrow) MeshVertex[nV > 0 ? nV : 1]();
    if (!pNewVertices) return fail("Failed malloc of D3DVERTEX in");

    // The vertex list and, alongside, the texture-coordinate list.
    if (dialect == DIALECT_LWS2X) p = (sc.end - p > 4) ? p + 4 : sc.end;
    else if (dialect == DIALECT_POLYTRANS) p = sc.Find(p, "vertices");
    if (!p) return fail("Failed to find Mesh in");
    const char* tc = nullptr;
    if (dialect == DIALECT_LWS2X) {
        tc = sc.Find(p, "MeshTextureCoords");
        if (tc) tc = (sc.end - tc > 28) ? tc + 28 : nullptr;
    } else if (dialect == DIALECT_POLYTRANS) {
        tc = sc.Find(p, "texture coords");
    } else {
        tc = sc.Find(p, "MeshTextureCoords");
        if (tc) tc = sc.Find(tc, ";");
    }
    if (!tc) return fail("Failed to find Coords in");
    for (long i = 0; i < nV; ++i) {
        MeshVertex& v = pNewVertices[i];
        p = sc.SkipToNumber(p);
        if (!p || !sc.Real(&p, &v.p.x) || !sc.Real(&p, &v.p.y) || !sc.Real(&p, &v.p.z))
            return fail("Unexpected end of vertices in");
        tc = sc.SkipToNumber(tc);
        if (!tc || !sc.Real(&tc, &v.u) || !sc.Real(&tc, &v.v)) return fail("Unexpected end of coords in");
        v.n = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    }

    // Faces.
    p = sc.SkipToDigit(p);
    long nF = 0;
    if (!p || !sc.Int(&p, ";", &nF)) return fail("Failed malloc of INDICIES in");
    if (nF < 0 || static_cast<size_t>(nF) > uLength / 8 + 1 || nF * 3 > 3 * 65536L * 4)
        return fail("Failed malloc of INDICIES in");
    pNewIndices = new (std::nothrow) uint16_t[nF > 0 ? nF * 3 : 1]();
    if (!pNewIndices) return fail("Failed malloc of INDICIES in");
    const char* faces = p;   // plain: the list starts right after the count's ';'
    if (dialect == DIALECT_LWS2X) faces = (sc.end - p > 4) ? p + 4 : sc.end;
    else if (dialect == DIALECT_POLYTRANS) faces = sc.Find(p, "faces");
    if (!faces) return fail("Failed to find normals in");

    // Normals.
    const char* np = sc.Find(faces, "MeshNormals {");
    if (!np) return fail("Failed to find normals in");
    np = sc.SkipToNumber(np);
    std::string tok;
    if (!np || !sc.Token(&np, ";", &tok)) return fail("Failed to find normals in");
    const uint32_t nN = static_cast<uint32_t>(std::atoi(tok.c_str()) & 0xFFFF);
    if (static_cast<size_t>(nN) > uLength / 6 + 1) return fail("Failed to find normals in");
    pNormals = new (std::nothrow) D3DXVECTOR3[nN > 0 ? nN : 1]();
    if (!pNormals) return fail(nullptr);
    // PolyTrans: past the word ending in 's' of its comment ("normals").
    if (dialect == DIALECT_POLYTRANS) {
        np = sc.Find(np, "s");
        if (np) ++np;
    }
    for (uint32_t i = 0; i < nN; ++i) {
        float* comp = &pNormals[i].x;
        for (int k = 0; k < 3; ++k) {
            if (!np || !sc.Real(&np, &comp[k])) return fail("Unexpected end of normals in");
            np = sc.SkipToNumber(np);
        }
    }
    const char* fn = np ? (dialect == DIALECT_POLYTRANS ? sc.Find(np, "s") : sc.Find(np, ";")) : nullptr;
    if (!fn && nF > 0) return fail("Unexpected end of normals in");

    for (long f = 0; f < nF; ++f) {
        long cnt, idx[3];
        faces = sc.SkipToNumber(faces);
        if (!faces || !sc.Int(&faces, ",;", &cnt) || !sc.Int(&faces, ",;", &idx[0]) ||
            !sc.Int(&faces, ",;", &idx[1]) || !sc.Int(&faces, ",;", &idx[2]))
            return fail("Unexpected end of faces in");
        if (cnt != 3) DebugLogArg("Warning: non triangle in", pszFile);
        for (int k = 0; k < 3; ++k) {
            if (idx[k] < 0 || idx[k] >= nV) return fail("Face index out of range in");
            pNewIndices[3 * f + k] = static_cast<uint16_t>(idx[k]);
        }
        long ncnt, nidx[3];
        fn = sc.SkipToNumber(fn);
        if (!fn || !sc.Int(&fn, ",;", &ncnt) || !sc.Int(&fn, ",;", &nidx[0]) || !sc.Int(&fn, ",;", &nidx[1]) ||
            !sc.Int(&fn, ",;", &nidx[2]))
            return fail("Unexpected end of face normals in");
        if (ncnt != 3) DebugLogArg("Warning: non triangle n in", pszFile);
        for (int k = 0; k < 3; ++k) {
            if (nidx[k] < 0 || static_cast<uint32_t>(nidx[k]) >= nN) return fail("Normal index out of range in");
            pNewVertices[idx[k]].n = pNormals[nidx[k]];
        }
    }

    delete[] pNormals;
    m_pVertices = pNewVertices;
    m_nVertexCount = static_cast<int32_t>(nV);
    m_pIndices = pNewIndices;
    m_nIndexCount = static_cast<int32_t>(nF * 3);
    return 1;
}
