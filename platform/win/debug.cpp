// Debug output to standard error, behind the debug flag.
#include "platform/win/debug.h"

#include <cstdio>
#include <mutex>

#include "platform/win/files.h"

namespace {
// -1: not decided yet (look for the flag file on first use).
int s_iEnabled = -1;
DebugOutputHook s_pfnHook = nullptr;
std::mutex s_Mutex;  // the network threads trace too
}  // namespace

void SetDebugOutputEnabled(bool bEnabled) {
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_iEnabled = bEnabled ? 1 : 0;
}

bool IsDebugOutputEnabled() {
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_iEnabled < 0) s_iEnabled = GamePathIsFile("dat\\debug.dat") ? 1 : 0;
    return s_iEnabled == 1;
}

void SetDebugOutputHook(DebugOutputHook pfnHook) {
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_pfnHook = pfnHook;
}

void OutputDebugStringA(const char* pszText) {
    if (!pszText) return;
    bool bWrite = IsDebugOutputEnabled();
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_pfnHook) s_pfnHook(pszText);
    if (bWrite) {
        std::fputs(pszText, stderr);
        std::fflush(stderr);
    }
}

void DebugPrintfV(const char* pszFormat, va_list args) {
    if (!pszFormat) return;
    char szBuf[512];
    std::vsnprintf(szBuf, sizeof(szBuf), pszFormat, args);
    OutputDebugStringA(szBuf);
}

void DebugPrintf(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    DebugPrintfV(pszFormat, args);
    va_end(args);
}
