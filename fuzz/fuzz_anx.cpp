// fuzz-libs: kengine
// The .anx reader: a checked image or a refusal, never a read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    AnxImage img;
    const char* why = nullptr;
    if (ParseAnx(bytes.data(), bytes.size(), &img, &why)) {
        if (img.nFrames < 0 || img.nFrames > MORPH_MAX_FRAMES || img.nVertices <= 0) __builtin_trap();
        size_t frames = img.nFrames ? static_cast<size_t>(img.nFrames) : 1;
        const uint8_t* last = img.positions + frames * 12 * static_cast<size_t>(img.nVertices);
        if (last != bytes.data() + bytes.size()) __builtin_trap();
        for (int f = 0; f < img.nFrames; ++f)
            if (img.aDurations[f] < 0) __builtin_trap();
    }
    return 0;
}
