// assetgen DATA_DIR [NAME...]: runs every registered generator (or only the named ones).
#include "tools/assetgen/assetgen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace assetgen {

// The vector is built on the first call, so it can be filled during static initialisation whatever
// order the initialisers run in.
std::vector<Generator>& Registry() {
    static std::vector<Generator> gens;
    return gens;
}

void WriteFile(const std::filesystem::path& dataDir, const std::string& rel, const std::vector<unsigned char>& bytes) {
    std::filesystem::path p = dataDir / rel;
    std::filesystem::create_directories(p.parent_path());
    {
        // Identical contents end the call here, so an unchanged file keeps its modification time.
        std::ifstream in(p, std::ios::binary);
        if (in) {
            std::vector<unsigned char> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes) return;
        }
    }
    // The temporary file sits beside its target, so the rename stays within one directory. The
    // inner block closes the stream before that rename.
    std::filesystem::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", tmp.string().c_str());
            std::exit(1);
        }
    }
    std::filesystem::rename(tmp, p);
}

void WriteFile(const std::filesystem::path& dataDir, const std::string& rel, const std::string& text) {
    WriteFile(dataDir, rel, std::vector<unsigned char>(text.begin(), text.end()));
}

}  // namespace assetgen

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: assetgen DATA_DIR [GENERATOR...]\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    auto& gens = assetgen::Registry();
    // Sorting makes the run order independent of registration order. Names on the command line
    // only select: they do not set the order, and repeating one does not run it twice.
    std::sort(gens.begin(), gens.end(), [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const auto& g : gens) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], g.name) == 0;
        if (!wanted) continue;
        g.fn(out);
    }
    return 0;
}
