// fuzz-libs: kcore
// The options reader: the file's bytes over the defaults, then saved and read again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/options.h"
#include "platform/win/files.h"

namespace {
std::string s_Dir;
void RemoveDir() {
    std::remove((s_Dir + "/kestrane.opt").c_str());
    ::rmdir(s_Dir.c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (s_Dir.empty()) {
        char tmpl[] = "/tmp/fuzz_options_XXXXXX";
        if (!mkdtemp(tmpl)) return 0;
        s_Dir = tmpl;
        std::atexit(RemoveDir);
    }
    const std::string file = s_Dir + "/kestrane.opt";
    if (!WriteFileAtomicNative(file, data, size)) return 0;

    SetDefaultOptions(&g_Options, static_cast<int32_t>(size & 0xFF));
    uint8_t before[GAMEOPTIONS_SIZE];
    SerializeOptions(g_Options, before);
    if (ReadOptionsFile(file.c_str()) != 1) __builtin_trap();
    uint8_t after[GAMEOPTIONS_SIZE];
    SerializeOptions(g_Options, after);
    size_t used = size < GAMEOPTIONS_SIZE ? size : GAMEOPTIONS_SIZE;
    // The file's leading bytes, then the defaults: nothing else.
    if (std::memcmp(after, data, used) != 0) __builtin_trap();
    if (std::memcmp(after + used, before + used, GAMEOPTIONS_SIZE - used) != 0) __builtin_trap();

    if (SaveOptionsFile(file.c_str()) != 1) __builtin_trap();
    GameOptions saved = g_Options;
    SetDefaultOptions(&g_Options, 0);
    if (ReadOptionsFile(file.c_str()) != 1) __builtin_trap();
    uint8_t a[GAMEOPTIONS_SIZE], b[GAMEOPTIONS_SIZE];
    SerializeOptions(saved, a);
    SerializeOptions(g_Options, b);
    if (std::memcmp(a, b, GAMEOPTIONS_SIZE) != 0) __builtin_trap();
    return 0;
}
