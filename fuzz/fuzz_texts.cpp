// fuzz-libs: kcore
// The language-text reader fed arbitrary bytes, then every loaded text fetched and used as a
// format the way the screens use them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/format.h"
#include "engine/core/texts.h"
#include "platform/win/debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bInit = (SetDebugOutputEnabled(false), true);
    (void)s_bInit;
    InitTextResources();
    LoadTextResourceFromMemory(data, size, "fuzz");
    if (g_iTextCount < 0 || g_iTextCount > MAX_TEXTS) __builtin_trap();
    if (g_pTextPoolNext < g_szTextPool || g_pTextPoolNext > g_szTextPool + TEXT_POOL_SIZE) __builtin_trap();
    char out[128];
    for (int id = -1; id <= g_iTextCount; ++id) {
        const char* a = GetText(id);
        const char* b = GetText2(id);
        if (std::strlen(a) >= TEXT_FETCH_SIZE || std::strcmp(a, b) != 0) __builtin_trap();
        FormatText(out, sizeof(out), a, 11, "Rovers", 2.5);
        FormatText(out, sizeof(out), a, "Harbourside", 7);
    }
    return 0;
}
