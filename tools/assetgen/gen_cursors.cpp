// The pointer pictures: the arrow and the hand the game draws as sprites in full screen
// (32x32 with alpha, hotspot at the top-left corner), and the hand cursor and program icon of
// the resources.
#include <vector>

#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/image.h"

namespace {

using assetgen::Image;
using assetgen::Rgba;

const Rgba kInk = {0, 0, 0, 1};
const Rgba kFill = {1, 1, 1, 1};

Image Arrow()
{
    Image img(32, 32);
    // Outline first, then the white body inside it; the tip is the hotspot (0, 0).
    std::vector<float> outer = {0, 0, 0, 23, 6, 18, 10, 27, 14, 25.5f, 10.5f, 17, 17, 17};
    std::vector<float> inner = {1.5f, 3.5f, 1.5f, 19.5f, 6.2f, 15.5f, 10.8f, 24.8f, 12, 24.2f, 7.8f, 15.3f, 13.2f, 15.3f};
    img.FillPolygon(outer, kInk);
    img.FillPolygon(inner, kFill);
    return img;
}

Image Hand()
{
    Image img(32, 32);
    // A pointing hand: the index fingertip at the top-left corner (the hotspot).
    img.FillRoundRect(0, 0, 7, 17, 3.5f, kInk);
    img.FillRoundRect(0, 10, 21, 30, 5, kInk);
    img.FillRoundRect(6, 8, 12, 17, 3, kInk);
    img.FillRoundRect(11, 9, 17, 17, 3, kInk);
    img.FillRoundRect(16, 10, 22, 18, 3, kInk);
    img.FillRoundRect(1.5f, 1.5f, 5.5f, 17, 2, kFill);
    img.FillRoundRect(1.5f, 11.5f, 19.5f, 28.5f, 4, kFill);
    img.FillRoundRect(7.5f, 9.5f, 10.5f, 16, 1.5f, kFill);
    img.FillRoundRect(12.5f, 10.5f, 15.5f, 16, 1.5f, kFill);
    img.FillRoundRect(17.5f, 11.5f, 20.5f, 17, 1.5f, kFill);
    return img;
}

Image Icon()
{
    Image img(32, 32);
    img.FillCircle(16, 16, 15, {0.1f, 0.45f, 0.15f, 1});
    img.FillCircle(16, 16, 11, kFill);
    img.FillPolygon({16, 10, 21.7f, 14.1f, 19.5f, 20.9f, 12.5f, 20.9f, 10.3f, 14.1f}, kInk);
    img.Ring(16, 16, 11, 1.2f, kInk);
    return img;
}

void Tga(const std::filesystem::path& dir, const char* rel, const Image& img)
{
    std::vector<uint8_t> b = img.EncodeTga32();
    assetgen::WriteFile(dir, rel, std::vector<unsigned char>(b.begin(), b.end()));
}

void GenerateCursors(const std::filesystem::path& dir)
{
    Tga(dir, "interface/cursor.tga", Arrow());
    Tga(dir, "interface/cursor2.tga", Hand());
    Tga(dir, "resources/hand.tga", Hand());
    Tga(dir, "resources/kestrane.tga", Icon());
}

}  // namespace

ASSETGEN_REGISTER("cursors", GenerateCursors);
