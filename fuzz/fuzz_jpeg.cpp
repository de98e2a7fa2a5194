// fuzz-libs: kjpeg
// The JPEG path on any bytes: parameters, then the whole image as BGR into a buffer of exactly
// width x height x 3, which must be what comes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/jpeg/jpeg_lib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bgr;
    int w = 0, h = 0;
    if (DecodeJpegBGRMemory(data, size, &bgr, &w, &h)) {
        if (w <= 0 || h <= 0 || w > JPEG_MAX_SIDE || h > JPEG_MAX_SIDE || bgr.size() != JpegBgrSize(w, h))
            abort();
    }
    return 0;
}
