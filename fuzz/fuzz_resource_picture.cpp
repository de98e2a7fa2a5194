// fuzz-libs: kwin
// The hand cursor and window icon pictures: a checked picture of at most the resource size, or
// a refusal with its reason.
#include <cstddef>
#include <cstdint>

#include "platform/win/sdl/resource_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResourcePicture pic;
    const char* why = nullptr;
    if (DecodeResourcePicture(data, size, &pic, &why)) {
        if (pic.iWidth <= 0 || pic.iHeight <= 0 || pic.iWidth > RESOURCE_PICTURE_MAX_SIDE ||
            pic.iHeight > RESOURCE_PICTURE_MAX_SIDE)
            __builtin_trap();
        if (pic.bgra.size() != static_cast<size_t>(pic.iWidth) * static_cast<size_t>(pic.iHeight) * 4u) __builtin_trap();
    } else if (!why || !pic.bgra.empty()) {
        __builtin_trap();
    }
    return 0;
}
