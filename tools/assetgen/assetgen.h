// The asset generator's registry. Each generator writes its files under the data folder it is
// given (paths use '/'), and must produce the same bytes on every run.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

using GenerateFn = void (*)(const std::filesystem::path& dataDir);

struct Generator {
    const char* name;
    GenerateFn fn;
};

std::vector<Generator>& Registry();

struct Register {
    Register(const char* name, GenerateFn fn) { Registry().push_back({name, fn}); }
};

// Writes bytes to dataDir/rel, creating folders; only rewrites a file whose bytes changed, so the
// build's timestamps stay quiet.
void WriteFile(const std::filesystem::path& dataDir, const std::string& rel, const std::vector<unsigned char>& bytes);
void WriteFile(const std::filesystem::path& dataDir, const std::string& rel, const std::string& text);

}  // namespace assetgen

#define ASSETGEN_REGISTER(name, fn) static assetgen::Register assetgen_reg_##fn(name, fn)
