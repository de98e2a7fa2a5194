/*
 * Reports a failed call as a debug line and a modal error box, then returns the same code so the
 * call can stand in a return statement.
 */
#include "common/netconnect/net_trace.h"

#include <cstdio>
#include <cstring>

#include "platform/win/debug.h"
#include "platform/win/sdl/msgbox.h"

HRESULT NetTraceError(const char* file, int line, HRESULT hr, const char* call)
{
    // Keeps the part after the last slash: "a/b.cpp" gives "b.cpp".
    const char* base = file ? std::strrchr(file, '/') : nullptr;
    base = base ? base + 1 : (file ? file : "?");
    char text[512];
    std::snprintf(text, sizeof text, "File: %s\nLine: %d\nError Code: 0x%08X\nCalling: %s", base, line,
                  static_cast<unsigned>(hr), call ? call : "?");
    DebugPrintf("%s: %s(%d): %s hr=0x%08x\n", NET_TRACE_CAPTION, base, line, call ? call : "?",
                static_cast<unsigned>(hr));
    WinMessageBox(nullptr, text, NET_TRACE_CAPTION, MB_OK | MB_ICONERROR);
    return hr;
}
