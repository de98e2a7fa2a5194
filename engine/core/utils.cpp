// Small shared services (see utils.h).
#include "engine/core/utils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/mathfn.h"
#include "engine/core/texts.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"

// Gathers services used across the engine: whole-file blocks, media paths, character conversion,
// debug lines, matrices, mesh export and number text. File reads go through ReadBlock;
// ReadWholeFile hands the block to its caller, while ReadShaderFile keeps it in the three globals
// here until the next shader read or FreeShaderFile. Media lookups build each candidate path with
// CopyFits and test it before accepting it. The matrices are meant for row vectors, with
// translation in the fourth row. The media root and the number formatters return static buffers
// that the next call of the same function overwrites.
void* g_hShaderFileMem = nullptr;
char* g_pShaderFileData = nullptr;
int32_t g_iShaderFileSize = 0;

// ---- Files ----

bool FileExists(const char* pszName) { return GamePathIsFile(pszName); }

namespace {
// 0 ok, 1 cannot open, 2 other failure (empty, too large, no memory).
int ReadBlock(const char* pszName, void** ppBlock, int32_t* piSize) {
    *ppBlock = nullptr;
    std::vector<uint8_t> data;
    bool bTruncated = false;
    if (!pszName || !ReadWholeFile(pszName, data, WHOLE_FILE_DEFAULT_LIMIT, &bTruncated)) return 1;
    // A cut-off file counts as a failure, so callers never get part of one. The size bound keeps
    // the length, and the extra byte added below, within int32_t.
    if (data.empty() || bTruncated || data.size() > 0x7FFFFFFE) return 2;
    // The extra byte stays zero from calloc, so text can be read as a C string; the reported size
    // leaves it out.
    void* p = std::calloc(data.size() + 1, 1);
    if (!p) return 2;
    std::memcpy(p, data.data(), data.size());
    *ppBlock = p;
    *piSize = static_cast<int32_t>(data.size());
    return 0;
}
}  // namespace

// Returns a block the caller owns and releases with FreeWholeFile, or null on failure. The size is
// set to 0 only when the file cannot be opened; for an empty or oversized file it is left as it
// was, so test the pointer and not the size.
void* ReadWholeFile(const char* pszName, int32_t* piSize) {
    void* p = nullptr;
    int32_t iSize = 0;
    int r = ReadBlock(pszName, &p, &iSize);
    if (r == 1) {
        if (piSize) *piSize = 0;
        return nullptr;
    }
    if (r == 0 && piSize) *piSize = iSize;
    return p;
}

void FreeWholeFile(void* pBlock) { std::free(pBlock); }

bool ReadShaderFile(const char* pszName) {
    // The old block goes first, so a failed read leaves the globals null and the size 0 instead of
    // showing the previous shader.
    FreeShaderFile();
    void* p = nullptr;
    int32_t iSize = 0;
    if (ReadBlock(pszName, &p, &iSize) != 0) return false;
    g_hShaderFileMem = p;
    g_pShaderFileData = static_cast<char*>(p);
    g_iShaderFileSize = iSize;
    return true;
}

void FreeShaderFile() {
    // Both pointers name the same block, so it is freed once. Freeing null does nothing, which
    // makes repeated calls harmless.
    std::free(g_hShaderFileMem);
    g_hShaderFileMem = nullptr;
    g_pShaderFileData = nullptr;
    g_iShaderFileSize = 0;
}

// ---- Mouse ----

bool MouseInRectAt(int iMouseX, int iMouseY, int iLeft, int iTop, int iRight, int iBottom) {
    // All four edges belong to the rectangle: left 10 and right 20 cover 11 columns.
    return iMouseX >= iLeft && iMouseX <= iRight && iMouseY >= iTop && iMouseY <= iBottom;
}

// ---- Media files ----

namespace {
bool s_bMediaRootOverride = false;
std::string s_MediaRootOverride;

// Joins two strings, the second of which may be null, into a buffer of MAX_PATH_CHARS. When the
// result and its terminator do not fit, it returns false and leaves the buffer untouched.
bool CopyFits(char* pszOut, const char* pszA, const char* pszB) {
    size_t a = std::strlen(pszA), b = pszB ? std::strlen(pszB) : 0;
    if (a + b >= MAX_PATH_CHARS) return false;
    std::memcpy(pszOut, pszA, a);
    if (b) std::memcpy(pszOut + a, pszB, b);
    pszOut[a + b] = 0;
    return true;
}
}  // namespace

void SetMediaRootForTests(const char* pszRoot) {
    // The flag is separate from the string so that an empty root can be an override too: it turns
    // the media folder off, while null goes back to the registry.
    s_bMediaRootOverride = pszRoot != nullptr;
    s_MediaRootOverride = pszRoot ? pszRoot : "";
}

const char* GetMediaRootPath() {
    static char s_szRoot[MAX_PATH_CHARS];
    s_szRoot[0] = 0;
    if (s_bMediaRootOverride) {
        // An override is used exactly as given, without the Media folder added, so it must end
        // with its own separator. One that is too long leaves the root empty.
        CopyFits(s_szRoot, s_MediaRootOverride.c_str(), nullptr);
        return s_szRoot;
    }
    char szValue[MAX_PATH_CHARS];
    if (!RegReadString(DIRECTX_REGISTRY_KEY, DIRECTX_MEDIA_PATH_VALUE, szValue, sizeof(szValue), "")) return s_szRoot;
    if (!CopyFits(s_szRoot, szValue, "\\Media\\")) s_szRoot[0] = 0;
    return s_szRoot;
}

// Tries the name as given, then the name under the media root. The output buffer must hold
// MAX_PATH_CHARS characters. When neither is a file, the buffer holds the plain name again,
// because the second attempt may have left a full path in it.
HRESULT FindMediaFile(char* pszPath, const char* pszName) {
    if (!pszPath || !pszName) return E_INVALIDARG;
    if (CopyFits(pszPath, pszName, nullptr) && GamePathIsFile(pszPath)) return S_OK;
    const char* pszRoot = GetMediaRootPath();
    if (*pszRoot && CopyFits(pszPath, pszRoot, pszName) && GamePathIsFile(pszPath)) return S_OK;
    // Back to the name, cut to the buffer when it is longer.
    size_t n = strnlen(pszName, MAX_PATH_CHARS - 1);
    std::memcpy(pszPath, pszName, n);
    pszPath[n] = 0;
    return E_FAIL;
}

// ---- Strings ----

void AnsiToWide(wchar_t* pwszOut, const char* pszText, int iCount) {
    if (!pwszOut || !pszText) return;
    // -1 means the whole text with its terminator. Otherwise iCount is the output size in
    // characters, terminator included: "abcdef" with 4 gives "abc".
    if (iCount == -1) iCount = static_cast<int>(std::strlen(pszText)) + 1;
    if (iCount <= 0) return;
    for (int i = 0; i < iCount - 1; ++i) {
        // The step through unsigned char stops bytes above 127 from being sign-extended: 0xE9
        // becomes 0x00E9.
        pwszOut[i] = static_cast<wchar_t>(static_cast<unsigned char>(pszText[i]));
        if (!pszText[i]) break;
    }
    // The last place is written even when the text ended earlier, so the buffer must really hold
    // iCount characters.
    pwszOut[iCount - 1] = 0;
}

void WideToAnsi(char* pszOut, const wchar_t* pwszText, int iCount) {
    if (!pszOut || !pwszText) return;
    if (iCount == -1) iCount = static_cast<int>(std::wcslen(pwszText)) + 1;
    if (iCount <= 0) return;
    for (int i = 0; i < iCount - 1; ++i) {
        wchar_t w = pwszText[i];
        // Only codes 0 to 255 fit in one byte; others become a question mark. The lower bound
        // matters where wchar_t is signed.
        pszOut[i] = (w >= 0 && w <= 255) ? static_cast<char>(static_cast<unsigned char>(w)) : '?';
        if (!w) break;
    }
    pszOut[iCount - 1] = 0;
}

void StringToWide(wchar_t* pwszOut, const char* pszText, int iCount) { AnsiToWide(pwszOut, pszText, iCount); }
void WideToString(char* pszOut, const wchar_t* pwszText, int iCount) { WideToAnsi(pszOut, pwszText, iCount); }

void CopyString(char* pszOut, const char* pszText, int iCount) {
    if (!pszOut || !pszText) return;
    if (iCount == -1) {
        // memmove, so the source and the destination may overlap.
        std::memmove(pszOut, pszText, std::strlen(pszText) + 1);
        return;
    }
    for (int i = 0; i < iCount; ++i) {
        pszOut[i] = pszText[i];
        if (!pszText[i]) break;
    }
}

// ---- Debug output ----

void DebugLog(const char* pszMessage) { DebugPrintf("%s\n", pszMessage ? pszMessage : ""); }
void DebugLogArg(const char* pszMessage, const char* pszArg) {
    DebugPrintf("%s %s\n", pszMessage ? pszMessage : "", pszArg ? pszArg : "");
}
void DebugLogStr(const char* pszName, const char* pszValue) {
    DebugPrintf("%s: %s\n", pszName ? pszName : "", pszValue ? pszValue : "");
}
void DebugInt(const char* pszName, int iValue) { DebugPrintf("%s: %d\n", pszName ? pszName : "", iValue); }
void DebugFloat(const char* pszName, float fValue) {
    DebugPrintf("%s: %.2f\n", pszName ? pszName : "", static_cast<double>(fValue));
}
void DebugFloat2(const char* pszName, float fA, float fB) {
    DebugPrintf("%s: %.2f %.2f\n", pszName ? pszName : "", static_cast<double>(fA), static_cast<double>(fB));
}
// Builds one line of source, line number and message, with the result code if bHasResult is set.
// The message is appended to a growing string, so only the source prefix is subject to the
// 512-byte buffer.
void DebugTrace(const char* pszSource, long lLine, const char* pszMessage, HRESULT hr, bool bHasResult) {
    std::string s;
    char sz[512];
    std::snprintf(sz, sizeof(sz), "%s(%ld): ", pszSource ? pszSource : "", lLine);
    s += sz;
    s += pszMessage ? pszMessage : "";
    if (bHasResult) {
        // Narrowed to 32 bits first, so a negative HRESULT prints as eight hex digits even where
        // long is 64 bits wide.
        std::snprintf(sz, sizeof(sz), "(hr=%08lx)\n", static_cast<unsigned long>(static_cast<uint32_t>(hr)));
        s += sz;
    } else {
        s += "\n";
    }
    OutputDebugStringA(s.c_str());
}

// ---- Matrices and comparisons ----

namespace {
D3DXMATRIX* Identity(D3DXMATRIX* p) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) p->m[r][c] = r == c ? 1.0f : 0.0f;
    return p;
}
}  // namespace

// KSin/KCos: the same bits on every machine (the model world matrices use these).
D3DXMATRIX* MatrixRotationX(D3DXMATRIX* pOut, float fAngle) {
    // For a row vector, a quarter turn takes +Y to +Z.
    float s = KSin(fAngle), c = KCos(fAngle);
    Identity(pOut);
    pOut->m[1][1] = c;
    pOut->m[1][2] = s;
    pOut->m[2][1] = -s;
    pOut->m[2][2] = c;
    return pOut;
}

D3DXMATRIX* MatrixRotationY(D3DXMATRIX* pOut, float fAngle) {
    // The signs sit opposite to those of the other two axes: a quarter turn takes +Z to +X.
    float s = KSin(fAngle), c = KCos(fAngle);
    Identity(pOut);
    pOut->m[0][0] = c;
    pOut->m[0][2] = -s;
    pOut->m[2][0] = s;
    pOut->m[2][2] = c;
    return pOut;
}

D3DXMATRIX* MatrixRotationZ(D3DXMATRIX* pOut, float fAngle) {
    // A quarter turn takes +X to +Y.
    float s = KSin(fAngle), c = KCos(fAngle);
    Identity(pOut);
    pOut->m[0][0] = c;
    pOut->m[0][1] = s;
    pOut->m[1][0] = -s;
    pOut->m[1][1] = c;
    return pOut;
}

HRESULT TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
    if (!pOut || !pV || !pM) return E_INVALIDARG;
    // The input is copied out before anything is written, so pOut and pV may be the same vector,
    // as TransformMeshPositions needs.
    const float x = pV->x, y = pV->y, z = pV->z;
    const auto& m = pM->m;
    float w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    // The division by w would blow up near zero, so such a point is refused and pOut keeps its old
    // value.
    if (std::fabs(w) < 0.00001f) return E_INVALIDARG;
    float ox = (x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]) / w;
    float oy = (x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1]) / w;
    float oz = (x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]) / w;
    pOut->x = ox;
    pOut->y = oy;
    pOut->z = oz;
    return S_OK;
}

D3DXMATRIX* MatrixMultiplyBA(D3DXMATRIX* pOut, const D3DXMATRIX* pA, const D3DXMATRIX* pB) {
    // Collected in a local matrix so that pOut may also be pA or pB. The product is B times A, so
    // a row vector is transformed by B first and by A second.
    D3DXMATRIX t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += pB->m[r][k] * pA->m[k][c];
            t.m[r][c] = s;
        }
    *pOut = t;
    return pOut;
}

// The bound is exclusive here, while the two comparisons below also accept a difference of exactly
// 0.001.
bool NearlyEqual(float fA, float fB) { return std::fabs(fA - fB) < 0.001f; }

bool NearlyEqual3(float fAx, float fAy, float fAz, float fBx, float fBy, float fBz) {
    return std::fabs(fAx - fBx) <= 0.001f && std::fabs(fAy - fBy) <= 0.001f && std::fabs(fAz - fBz) <= 0.001f;
}

// Compares positions on the ground plane only; the Y values are ignored.
bool NearlyEqualXZ(float fAx, float fAy, float fAz, float fBx, float fBy, float fBz) {
    return std::fabs(fAx - fBx) <= 0.001f && std::fabs(fAz - fBz) <= 0.001f;
}

// ---- Mesh helpers ----

void TransformMeshPositions(D3DXVECTOR3* pPositions, int iCount, const D3DXMATRIX* pM) {
    if (!pPositions || !pM) return;
    // Works in place. A point that TransformCoord refuses keeps its old position, and the loop
    // carries on.
    for (int i = 0; i < iCount; ++i) TransformCoord(&pPositions[i], &pPositions[i], pM);
}

// Writes the mesh as a text-format X file with one material, and returns 1 only if every write and
// the close succeeded. A count may be zero, and its array may then be null.
int WriteMeshAsTextX(const char* pszFile, const TextXVertex* pV, int iVertexCount, const uint32_t* piIndices,
                     int iIndexCount) {
    if (!pszFile || iVertexCount < 0 || iIndexCount < 0 || (iVertexCount && !pV) || (iIndexCount && !piIndices))
        return 0;
    FILE* f = std::fopen(ResolveGamePath(pszFile).c_str(), "w");
    if (!f) return 0;
    // Three indices make a face; one or two left over at the end are dropped.
    const int iFaces = iIndexCount / 3;
    // Writes either the positions or the normals, as both are lists of three-part vectors. Entries
    // are separated by a comma and the last one ends with a second semicolon.
    auto positions = [&](bool bNormals) {
        std::fprintf(f, " %d;\n", iVertexCount);
        for (int i = 0; i < iVertexCount; ++i) {
            const D3DXVECTOR3& p = bNormals ? pV[i].normal : pV[i].pos;
            std::fprintf(f, i + 1 < iVertexCount ? "%f;%f;%f;,\n" : "%f;%f;%f;;\n \n", static_cast<double>(p.x),
                         static_cast<double>(p.y), static_cast<double>(p.z));
        }
    };
    auto faces = [&]() {
        std::fprintf(f, " %d;\n", iFaces);
        for (int i = 0; i < iFaces; ++i)
            std::fprintf(f, i + 1 < iFaces ? "3;%d,%d,%d;,\n" : "3;%d,%d,%d;;\n", static_cast<int>(piIndices[3 * i]),
                         static_cast<int>(piIndices[3 * i + 1]), static_cast<int>(piIndices[3 * i + 2]));
    };
    std::fputs("xof 0302txt 0032\nHeader {\n 1;\n 0;\n 1;\n}\nMesh ", f);
    std::fputs("{\n", f);
    positions(false);
    faces();
    std::fputs("MeshMaterialList {\n 1;\n", f);
    std::fprintf(f, " %d;\n", iFaces);
    // Gives each face material 0; the loop stops one short because the last entry, with its
    // closing semicolons, is written with the material below.
    for (int i = 0; i + 1 < iFaces; ++i) std::fputs(" 0,\n", f);
    std::fputs(" 0;;\nMaterial {\n 1.000000;1.000000;1.000000;1.000000;;\n6.000000;\n 0.500000;0.500000;0.500000;;\n"
               " 0.023529;0.023529;0.023529;;\n }\n}\n \n",
               f);
    std::fputs("MeshNormals {\n", f);
    positions(true);
    // The normals section needs its own face list; the same indices serve because each vertex
    // carries one normal.
    faces();
    std::fputs("}\n", f);
    std::fputs("MeshTextureCoords {\n", f);
    std::fprintf(f, " %d;\n", iVertexCount);
    for (int i = 0; i < iVertexCount; ++i)
        std::fprintf(f, i + 1 < iVertexCount ? "%f;%f;,\n" : "%f;%f;;\n", static_cast<double>(pV[i].u),
                     static_cast<double>(pV[i].v));
    std::fputs("}\n", f);
    std::fputs("}\n", f);
    bool bOk = std::ferror(f) == 0;
    // Buffered data may reach the disk only at the close, so a failure there counts as a failed
    // write.
    if (std::fclose(f) != 0) bOk = false;
    return bOk ? 1 : 0;
}

// ---- Number formatters ----

namespace {
// The digits of |v| with cSep every three from the right.
std::string Grouped(int iValue, char cSep) {
    // Widened to 64 bits before negating, since the magnitude of -2147483648 does not fit in an
    // int.
    unsigned long long u = iValue < 0 ? static_cast<unsigned long long>(-static_cast<long long>(iValue))
                                      : static_cast<unsigned long long>(iValue);
    std::string digits = std::to_string(u);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three: 1234567
        // gets one before the 2 and one before the 5, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += cSep;
        out += digits[i];
    }
    return out;
}

const char* Keep(char* pszBuf, size_t uCap, const std::string& s) {
    std::snprintf(pszBuf, uCap, "%s", s.c_str());
    return pszBuf;
}
}  // namespace

const char* FormatNumberCommas(int iValue) {
    static char s_sz[32];
    return Keep(s_sz, sizeof(s_sz), Grouped(iValue, ','));
}

const char* FormatNumberDollars(int iValue) {
    static char s_sz[32];
    // The minus follows the dollar sign here: -1234 gives $-1,234.
    return Keep(s_sz, sizeof(s_sz), (iValue < 0 ? "$-" : "$") + Grouped(iValue, ','));
}

const char* FormatNumberLocal(int iValue) {
    static char s_sz[32];
    // Language 1, the Polish texts, groups with spaces and puts the currency last: -1234 gives "-
    // 1 234 $". Other languages give -$1,234.
    if (g_iLanguage == 1) return Keep(s_sz, sizeof(s_sz), (iValue < 0 ? "- " : "") + Grouped(iValue, ' ') + " $");
    return Keep(s_sz, sizeof(s_sz), (iValue < 0 ? "-$" : "$") + Grouped(iValue, ','));
}
