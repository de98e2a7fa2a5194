// Debug output: what the game sends to the debugger goes to standard error here. The lines are
// written only while debug output is enabled; by default it is enabled when the flag file
// "dat\debug.dat" exists in the current directory (checked on first use), and the framework
// sets it explicitly once it has read its flags. A hook sees every line whether or not it is
// written, so tests can read what was reported.
#pragma once
#include <cstdarg>

// Writes the text unchanged (no line feed added).
void OutputDebugStringA(const char* pszText);

// printf-style output into a 512-character buffer (longer output is cut), then written as
// OutputDebugStringA does. Only program literals are ever passed as the format: outside text
// (peer names, chat, file names) goes in as a %s argument.
void DebugPrintf(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
void DebugPrintfV(const char* pszFormat, va_list args);

void SetDebugOutputEnabled(bool bEnabled);
bool IsDebugOutputEnabled();

// Every line passed to OutputDebugStringA, enabled or not; nullptr removes the hook.
typedef void (*DebugOutputHook)(const char* pszText);
void SetDebugOutputHook(DebugOutputHook pfnHook);
