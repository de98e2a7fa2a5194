// Small shared services: the flag-file test and whole-file reads, the media-file search, string
// conversions, debug output helpers, the game's own rotation, transform and product matrices,
// tolerant float comparisons, and a few helpers the game keeps but does not call.
// (Centring the window and the cursor, and MouseInRect over the live mouse position, belong to
// the window layer; MouseInRectAt is the test they share.)
#pragma once
#include <cstddef>
#include <cstdint>
#include <cwchar>

#include "platform/d3dx/d3dx_math.h"
#include "platform/win/wintypes.h"

constexpr int MAX_PATH_CHARS = 260;

// ---- Files ----
// The file exists and opens for reading (a folder is not a file).
bool FileExists(const char* pszName);
// The whole file in a zero-filled block of its size plus one NUL byte the file does not hold
// (so text parsers cannot run past the end); null for a missing, empty or unreadable file or
// one larger than WHOLE_FILE_DEFAULT_LIMIT. *piSize, when given, gets the bytes read, or 0
// when the file cannot be opened; after the other failures it is left unchanged. Free the
// block with FreeWholeFile.
void* ReadWholeFile(const char* pszName, int32_t* piSize);
void FreeWholeFile(void* pBlock);
// The shader loader's copy of one file, kept in the three globals until FreeShaderFile.
extern void* g_hShaderFileMem;
extern char* g_pShaderFileData;
extern int32_t g_iShaderFileSize;
bool ReadShaderFile(const char* pszName);
void FreeShaderFile();

// ---- Mouse ----
// (iMouseX, iMouseY) within left..right and top..bottom, edges included.
bool MouseInRectAt(int iMouseX, int iMouseY, int iLeft, int iTop, int iRight, int iBottom);

// ---- Media files ----
// The DirectX media folder with "\Media\" appended, or "" (it is never present here).
const char* GetMediaRootPath();
// pszPath (MAX_PATH_CHARS) := the name when that file opens, else media root + name when that
// opens, else the name and E_FAIL. A path that does not fit counts as not found; null
// arguments give E_INVALIDARG.
HRESULT FindMediaFile(char* pszPath, const char* pszName);
// Tests put a media folder in place of the registry's (nullptr: back to the registry).
void SetMediaRootForTests(const char* pszRoot);

// ---- Strings ----
// 8-bit text to wide and back. Bytes are taken as code points 0-255 (Latin-1); wide characters
// beyond 255 become '?'. iCount -1 means the source length plus one; at most iCount - 1
// characters are converted and the terminator goes at index iCount - 1. Null pointers: nothing.
void AnsiToWide(wchar_t* pwszOut, const char* pszText, int iCount);
void WideToAnsi(char* pszOut, const wchar_t* pwszText, int iCount);
void StringToWide(wchar_t* pwszOut, const char* pszText, int iCount);
void WideToString(char* pszOut, const wchar_t* pwszText, int iCount);
// iCount -1 copies the whole string with its terminator; otherwise at most iCount characters,
// with no terminator added when the text is longer (the caller terminates).
void CopyString(char* pszOut, const char* pszText, int iCount);

// ---- Debug output ----
void DebugLog(const char* pszMessage);                             // message + LF
void DebugLogArg(const char* pszMessage, const char* pszArg);      // "%s %s\n"
void DebugLogStr(const char* pszName, const char* pszValue);       // "%s: %s\n"
void DebugInt(const char* pszName, int iValue);                    // "%s: %d\n"
void DebugFloat(const char* pszName, float fValue);                // "%s: %.2f\n"
void DebugFloat2(const char* pszName, float fA, float fB);         // "%s: %.2f %.2f\n"
// "%s(%ld): " + message, then "(hr=%08lx)\n" when a result code is given, else "\n".
void DebugTrace(const char* pszSource, long lLine, const char* pszMessage, HRESULT hr = S_OK,
                bool bHasResult = false);

// ---- Matrices and comparisons ----
// Identity with one rotation, left-handed (as the utility library's).
D3DXMATRIX* MatrixRotationX(D3DXMATRIX* pOut, float fAngle);
D3DXMATRIX* MatrixRotationY(D3DXMATRIX* pOut, float fAngle);
D3DXMATRIX* MatrixRotationZ(D3DXMATRIX* pOut, float fAngle);
// (x, y, z, 1) * M divided by w; |w| < 0.00001 gives E_INVALIDARG with the output untouched.
// The output may be the input.
HRESULT TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
// out := b x a (b applied first, then a); the output may be either operand.
D3DXMATRIX* MatrixMultiplyBA(D3DXMATRIX* pOut, const D3DXMATRIX* pA, const D3DXMATRIX* pB);
bool NearlyEqual(float fA, float fB);  // |a - b| < 0.001
bool NearlyEqual3(float fAx, float fAy, float fAz, float fBx, float fBy, float fBz);   // each <= 0.001
bool NearlyEqualXZ(float fAx, float fAy, float fAz, float fBx, float fBy, float fBz);  // x, z <= 0.001

// ---- Mesh helpers (kept, not called by the game) ----
// Every position through TransformCoord (positions whose w vanishes stay as they are).
void TransformMeshPositions(D3DXVECTOR3* pPositions, int iCount, const D3DXMATRIX* pM);
struct TextXVertex {
    D3DXVECTOR3 pos;
    D3DXVECTOR3 normal;
    float u, v;
};
// A mesh as a text .X file (one white material for every face); 0 when the file cannot be
// created, else 1. The index count is taken in whole triangles.
int WriteMeshAsTextX(const char* pszFile, const TextXVertex* pVertices, int iVertexCount,
                     const uint32_t* piIndices, int iIndexCount);

// ---- Number formatters (kept, not called by the game) ----
// The absolute value with a separator every three digits, in a static buffer of each.
const char* FormatNumberCommas(int iValue);   // "1,234,567"
const char* FormatNumberDollars(int iValue);  // "$1,234", "$-1,234"
// "," and "$" in front ("-$1,234" for negatives); with the Polish texts loaded a space
// separator and " $" behind ("1 234 $", "- 1 234 $").
const char* FormatNumberLocal(int iValue);
