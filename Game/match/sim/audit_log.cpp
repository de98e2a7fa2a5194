// The audit log: labelled numbers into numbered text files, for tracing during development.
#include "Game/match/sim/audit_log.h"

#include <clocale>
#include <cstdarg>
#include <locale.h>

#include "engine/core/utils.h"

int32_t g_iAuditCounter = 0;
uint8_t g_bAuditOpen = 0;
FILE* g_pAuditFile = nullptr;

// %f must write a point whatever locale the program runs in.
static void AuditPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void AuditPrintf(const char* format, ...)
{
    // With no file open the text is dropped here, so the functions below need no check of their
    // own.
    if (!g_bAuditOpen || !g_pAuditFile)
        return;
    // Built once, on the first write, and kept. If newlocale fails, the text goes out in the
    // current locale instead.
    static locale_t s_cLocale = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    locale_t old = s_cLocale ? uselocale(s_cLocale) : (locale_t)0;
    va_list args;
    va_start(args, format);
    vfprintf(g_pAuditFile, format, args);
    va_end(args);
    if (s_cLocale)
        uselocale(old);
}

void OpenAuditFile()
{
    // CloseAuditFile ends the running log before its handle is replaced.
    if (g_bAuditOpen)
        CloseAuditFile();
    char name[32];
    snprintf(name, sizeof(name), "Audit%d.obj", (int)g_iAuditCounter);
    FILE* f = fopen(name, "w");
    if (!f)
        return;
    // State changes only once fopen has succeeded, so a failed open leaves the counter alone and
    // the next try uses the same name.
    g_pAuditFile = f;
    DebugInt("Audit Started", g_iAuditCounter);
    g_iAuditCounter += 1;
    g_bAuditOpen = 1;
}

void CloseAuditFile()
{
    if (!g_bAuditOpen)
        return;
    // Written before the flag is cleared, because AuditPrintf drops text once g_bAuditOpen is 0.
    AuditPrintf("\n");
    g_bAuditOpen = 0;
    if (g_pAuditFile)
        fclose(g_pAuditFile);
    g_pAuditFile = nullptr;
    // The counter already names the next file.
    DebugInt("Audit End...", g_iAuditCounter - 1);
}

void AuditFloat(const char* label, float value)
{
    AuditPrintf("%s %f ", label ? label : "", value);
}

void AuditVector(const char* label, float x, float y, float z)
{
    AuditPrintf("%s %f,%f,%f ", label ? label : "", x, y, z);
}

void AuditInt(const char* label, int value)
{
    AuditPrintf("%s %d ", label ? label : "", value);
}

void AuditNewLine()
{
    AuditPrintf("\n");
}
