// The language texts: up to 10,000 numbered strings read from one language file at start-up.
// A text's number is its ordinal among the quoted runs of the file; the labels mean nothing.
//
// File format (what the reader accepts): records of a label, one space and a double-quoted text,
// each record ending with a line feed (a line feed inside the quotes belongs to the text; CR
// before LF is harmless). Inside a text \n, \r and \t become LF, CR and TAB; any other
// backslash stays as written; a text cannot hold a double quote. Write a literal % as %%, since
// many texts are used as formats (see format.h).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int MAX_TEXTS = 10000;
constexpr int TEXT_POOL_SIZE = 1000000;
constexpr int TEXT_FILE_BUF_SIZE = 1000000;
constexpr int TEXT_FETCH_SIZE = 1000;       // a fetched text holds at most 999 characters
constexpr int TEXT_NOT_FOUND = MAX_TEXTS;   // FindText's "none"

struct TextEntry {
    int32_t m_iTextId;  // the text's number
    char* m_pszText;    // the text in the pool; null when not loaded (or it did not fit)
};

extern TextEntry g_aTextTable[MAX_TEXTS];
extern char g_szTextPool[TEXT_POOL_SIZE];
extern char* g_pTextPoolNext;
extern char g_szTextFileBuf[TEXT_FILE_BUF_SIZE];
extern int32_t g_iTextCount;          // texts loaded so far, also the number of the next text
extern char g_szTextFileName[260];
extern int32_t g_iLanguage;           // the last language asked of LoadLanguage (-1 before)

// Empty table and pool.
void InitTextResources();
// 0 english.txt, 1 polish.txt, 2 russian.txt, anything else english.txt.
void LoadLanguage(int iLanguage);
// The same for a file named by the caller.
void LoadLanguageFile(const char* pszFileName);
// Parses one file (a game path) and appends its texts; a missing file loads nothing.
void LoadTextResource(const char* pszFileName);
// The parser itself over bytes already in memory (at most TEXT_FILE_BUF_SIZE of them are
// taken); pszName is only for the debug output. Returns the number of texts added.
int LoadTextResourceFromMemory(const void* pData, size_t uSize, const char* pszName = "memory");

// Index of the first entry with this number, or TEXT_NOT_FOUND.
int FindText(int iTextId);
// The text copied into a buffer of the function's own (the next call of the same function
// overwrites it), cut at 999 characters; "" when the number is not loaded.
char* GetText(int iTextId);
char* GetText2(int iTextId);
char* GetText3(int iTextId);
char* GetText4(int iTextId);
// The text in the pool itself (never changes once loaded); "" when not loaded.
const char* GetTextStable(int iTextId);
