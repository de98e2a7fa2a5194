// The language-text reader and the fetch functions.
#include "engine/core/texts.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win/debug.h"
#include "platform/win/files.h"

TextEntry g_aTextTable[MAX_TEXTS];
char g_szTextPool[TEXT_POOL_SIZE];
char* g_pTextPoolNext = g_szTextPool;
char g_szTextFileBuf[TEXT_FILE_BUF_SIZE];
int32_t g_iTextCount = 0;
char g_szTextFileName[260];
int32_t g_iLanguage = -1;

namespace {

char s_szFetch1[TEXT_FETCH_SIZE];
char s_szFetch2[TEXT_FETCH_SIZE];
char s_szFetch3[TEXT_FETCH_SIZE];
char s_szFetch4[TEXT_FETCH_SIZE];

// Pass 1: records are counted by lines (label, space, the rest up to a line feed that is not
// inside quotes). Every scan stops at the end of the data; a last record without its line feed
// still counts, so its text loads.
int CountRecords(const char* p, const char* end) {
    int iCount = 0;
    while (p < end) {
        const char* sp = static_cast<const char*>(std::memchr(p, ' ', static_cast<size_t>(end - p)));
        if (!sp) break;
        p = sp + 1;
        bool bInQuotes = false;
        while (p < end && (bInQuotes || *p != '\n')) {
            if (*p == '"') bInQuotes = !bInQuotes;
            ++p;
        }
        ++iCount;          // a line feed, or the end of the data
        if (p < end) ++p;  // over the line feed
    }
    return iCount;
}

// Pass 2: the k-th quoted run is text number g_iTextCount + k.
int ReadTexts(const char* p, const char* end, int iRecords, const char* pszName) {
    int iRead = 0;
    char* const pPoolEnd = g_szTextPool + TEXT_POOL_SIZE;
    for (int i = 0; i < iRecords; ++i) {
        int iNumber = g_iTextCount + iRead;
        if (iNumber >= MAX_TEXTS) {
            DebugPrintf("Text table full: texts after %d of < %s > are not loaded.\n", MAX_TEXTS, pszName);
            break;
        }
        const char* q = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
        if (!q) break;
        p = q + 1;
        char* pOut = g_pTextPoolNext;
        bool bFits = true;
        bool bClosed = false;
        while (p < end) {
            char c = *p;
            if (c == '"') {
                bClosed = true;
                ++p;
                break;
            }
            if (c == '\\' && p + 1 < end && (p[1] == 'n' || p[1] == 'r' || p[1] == 't')) {
                c = p[1] == 'n' ? '\n' : p[1] == 'r' ? '\r' : '\t';
                p += 2;
            } else {
                ++p;
            }
            // One byte is kept for the terminator.
            if (bFits && pOut + 1 < pPoolEnd) *pOut++ = c;
            else bFits = false;
        }
        if (!bClosed) {
            // The end of the data came before the closing quote: the text is damaged.
            DebugPrintf("Unterminated text %d in < %s >: not loaded.\n", iNumber, pszName);
            break;
        }
        TextEntry& e = g_aTextTable[iNumber];
        e.m_iTextId = iNumber;
        if (bFits) {
            *pOut++ = 0;
            e.m_pszText = g_pTextPoolNext;
            g_pTextPoolNext = pOut;
        } else {
            // Keeps its number so the later texts keep theirs; it reads as empty.
            e.m_pszText = nullptr;
            DebugPrintf("Text pool full: text %d of < %s > is left empty.\n", iNumber, pszName);
        }
        ++iRead;
    }
    return iRead;
}

int ParseTextFileBuf(size_t uSize, const char* pszName) {
    DebugPrintf("\n\nLoading Text Resource < %s >.\n", pszName);
    const char* begin = g_szTextFileBuf;
    const char* end = g_szTextFileBuf + uSize;
    int iRecords = CountRecords(begin, end);
    int iRead = ReadTexts(begin, end, iRecords, pszName);
    g_iTextCount += iRead;
    OutputDebugStringA("Loading Text Resource - Complete.\n");
    DebugPrintf("Resource Strings Loaded : %d\n\n", g_iTextCount < 0 ? 0 : g_iTextCount);
    return iRead;
}

char* FetchInto(char* pszBuf, int iTextId) {
    int i = FindText(iTextId);
    const char* src = i < MAX_TEXTS ? g_aTextTable[i].m_pszText : nullptr;
    if (!src) {
        pszBuf[0] = 0;
        return pszBuf;
    }
    size_t n = strnlen(src, TEXT_FETCH_SIZE - 1);
    std::memcpy(pszBuf, src, n);
    pszBuf[n] = 0;
    return pszBuf;
}

void CopyName(const char* pszFileName) {
    std::snprintf(g_szTextFileName, sizeof(g_szTextFileName), "%s", pszFileName ? pszFileName : "");
}

}  // namespace

void InitTextResources() {
    std::memset(g_aTextTable, 0, sizeof(g_aTextTable));
    g_pTextPoolNext = g_szTextPool;
    g_iTextCount = 0;
}

void LoadLanguage(int iLanguage) {
    g_iLanguage = iLanguage;
    const char* pszFile = iLanguage == 1 ? "polish.txt" : iLanguage == 2 ? "russian.txt" : "english.txt";
    CopyName(pszFile);
    LoadTextResource(g_szTextFileName);
}

void LoadLanguageFile(const char* pszFileName) {
    CopyName(pszFileName);
    LoadTextResource(g_szTextFileName);
}

int LoadTextResourceFromMemory(const void* pData, size_t uSize, const char* pszName) {
    if (!pData || uSize == 0) return 0;
    if (uSize > TEXT_FILE_BUF_SIZE) uSize = TEXT_FILE_BUF_SIZE;
    std::memmove(g_szTextFileBuf, pData, uSize);
    return ParseTextFileBuf(uSize, pszName ? pszName : "");
}

void LoadTextResource(const char* pszFileName) {
    std::vector<uint8_t> data;
    bool bTruncated = false;
    if (!pszFileName || !ReadWholeFile(pszFileName, data, TEXT_FILE_BUF_SIZE, &bTruncated)) return;
    if (data.empty()) return;
    if (bTruncated)
        DebugPrintf("Text file < %s > is larger than %d bytes: only the first are read.\n", pszFileName, TEXT_FILE_BUF_SIZE);
    LoadTextResourceFromMemory(data.data(), data.size(), pszFileName);
}

int FindText(int iTextId) {
    // Entries past the loaded ones are all unloaded (id 0), so only the first of them can match.
    int n = g_iTextCount < MAX_TEXTS ? g_iTextCount : MAX_TEXTS;
    for (int i = 0; i < n; ++i)
        if (g_aTextTable[i].m_iTextId == iTextId) return i;
    if (iTextId == 0 && n < MAX_TEXTS) return n;
    return TEXT_NOT_FOUND;
}

char* GetText(int iTextId) { return FetchInto(s_szFetch1, iTextId); }
char* GetText2(int iTextId) { return FetchInto(s_szFetch2, iTextId); }
char* GetText3(int iTextId) { return FetchInto(s_szFetch3, iTextId); }
char* GetText4(int iTextId) { return FetchInto(s_szFetch4, iTextId); }

const char* GetTextStable(int iTextId) {
    int i = FindText(iTextId);
    const char* src = i < MAX_TEXTS ? g_aTextTable[i].m_pszText : nullptr;
    return src ? src : "";
}
