// The network code's report of a failed call: a line in the debug output and the box
// "Unexpected error encountered" naming the file, line, code and call. Main thread only, with no
// lock held: the box is modal.
#pragma once

#include "platform/win/wintypes.h"

constexpr const char* NET_TRACE_CAPTION = "Unexpected error encountered";

// Returns hr, which the caller passes on.
HRESULT NetTraceError(const char* file, int line, HRESULT hr, const char* call);

#define NET_TRACE_ERR(call, hr) NetTraceError(__FILE__, __LINE__, (hr), (call))
