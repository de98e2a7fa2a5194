// fuzz-libs: kcore
// The options record: the file's bytes over the defaults, then written and read again, all in
// memory (the file calls add only a read and a rename around the same code).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameOptions o;
    SetDefaultOptions(&o, static_cast<int32_t>(size & 0xFF));
    uint8_t before[GAMEOPTIONS_SIZE];
    SerializeOptions(o, before);
    size_t used = size < GAMEOPTIONS_SIZE ? size : GAMEOPTIONS_SIZE;
    DeserializeOptions(&o, data, used);
    uint8_t after[GAMEOPTIONS_SIZE];
    SerializeOptions(o, after);
    // The file's leading bytes, then the defaults: nothing else.
    if (std::memcmp(after, data, used) != 0) __builtin_trap();
    if (std::memcmp(after + used, before + used, GAMEOPTIONS_SIZE - used) != 0) __builtin_trap();
    // What is saved reads back the same.
    GameOptions again;
    SetDefaultOptions(&again, 0);
    DeserializeOptions(&again, after, GAMEOPTIONS_SIZE);
    uint8_t b[GAMEOPTIONS_SIZE];
    SerializeOptions(again, b);
    if (std::memcmp(after, b, GAMEOPTIONS_SIZE) != 0) __builtin_trap();
    return 0;
}
