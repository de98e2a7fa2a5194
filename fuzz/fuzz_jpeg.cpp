// fuzz-libs: kjpeg
// The JPEG path on any bytes: parameters, then the whole image as BGR into a buffer of exactly
// width x height x 3, which must be what comes back; the same for the general decoder's read,
// which also converts four-channel pictures. The system library is not instrumented: what this
// covers is our wrapper, its warnings and refusals.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/jpeg/jpeg_lib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bgr;
    int w = 0, h = 0;
    const bool taken = DecodeJpegBGRMemory(data, size, &bgr, &w, &h);
    if (taken) {
        if (w <= 0 || h <= 0 || w > JPEG_MAX_SIDE || h > JPEG_MAX_SIDE || bgr.size() != JpegBgrSize(w, h))
            abort();
    }
    bgr.clear();
    if (DecodeJpegPictureBGRMemory(data, size, &bgr, &w, &h)) {
        if (w <= 0 || h <= 0 || w > JPEG_MAX_SIDE || h > JPEG_MAX_SIDE || bgr.size() != JpegBgrSize(w, h))
            abort();
    } else if (taken) {
        abort();   // what the record's read takes, the general read takes too
    }
    return 0;
}
