// fuzz-libs: kcore
// The options record: the file's bytes over the defaults, then written and read again, in memory
// and through the game's own file calls in a private folder: the file as given (any length,
// empty and longer than the record included), no saves folder at all, and a folder where the
// file should be. A file that cannot be read changes nothing; a save that fails leaves what was
// there.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/options.h"

namespace {

std::vector<uint8_t> Record(const GameOptions& o)
{
    std::vector<uint8_t> b(GAMEOPTIONS_SIZE);
    SerializeOptions(o, b.data());
    return b;
}

std::vector<uint8_t> FileBytes(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A folder of this process's own to play in, made once and removed at exit. Named by absolute
// paths: the fuzzer's own files stay where it was started.
char g_szFolder[] = "/tmp/kestrane-fuzz-options-XXXXXX";

const std::string& Folder()
{
    static std::string s_Folder;
    if (s_Folder.empty()) {
        if (!mkdtemp(g_szFolder)) __builtin_trap();
        s_Folder = g_szFolder;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(g_szFolder, ec);
        });
    }
    return s_Folder;
}

void FileRound(const uint8_t* data, size_t size, const GameOptions& expect)
{
    namespace fs = std::filesystem;
    const std::string saves = Folder() + "/saves", file = saves + "/kestrane.opt";
    const char* name = file.c_str();
    std::error_code ec;
    fs::remove_all(saves, ec);

    // No saves folder: nothing read, nothing changed, nothing written.
    SetDefaultOptions(&g_Options, 0);
    const std::vector<uint8_t> defaults = Record(g_Options);
    if (ReadOptionsFile(name) != 0 || Record(g_Options) != defaults) __builtin_trap();
    if (SaveOptionsFile(name) != 0 || fs::exists(saves)) __builtin_trap();

    // The file as given: read over the defaults, saved whole.
    fs::create_directory(saves);
    {
        std::ofstream f(file, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (ReadOptionsFile(name) != 1 || Record(g_Options) != Record(expect)) __builtin_trap();
    if (SaveOptionsFile(name) != 1 || FileBytes(name) != Record(expect)) __builtin_trap();

    // A folder where the file should be: no read, and the save leaves the folder as it was.
    fs::remove(file);
    fs::create_directories(file);
    const std::string keep = file + "/keep";
    { std::ofstream(keep) << "k"; }
    SetDefaultOptions(&g_Options, 0);
    if (ReadOptionsFile(name) != 0 || Record(g_Options) != defaults) __builtin_trap();
    if (SaveOptionsFile(name) != 0 || FileBytes(keep.c_str()) != std::vector<uint8_t>{'k'}) __builtin_trap();
    int entries = 0;
    for (const auto& e : fs::directory_iterator(saves)) (void)e, ++entries;
    if (entries != 1) __builtin_trap();   // no temporary left behind
    fs::remove_all(saves, ec);
}

}  // namespace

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

    GameOptions fromFile;
    SetDefaultOptions(&fromFile, 0);
    DeserializeOptions(&fromFile, data, size);
    FileRound(data, size, fromFile);
    return 0;
}
