// The front end's shipped pictures: each decodes at the size its sprites ask for, and the parts
// the sprites cut out of the sheets hold the art (no clear pixels inside the bar, the knob's
// middle and the box's panel).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3dx/d3dx_texture.h"
#include "platform/win/files.h"

namespace {

D3DXImage Decode(const char* file)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(file, bytes)) << file;
    D3DXImage img;
    EXPECT_TRUE(D3DXDecodeImage(bytes.data(), bytes.size(), &img)) << file;
    return img;
}

uint8_t Alpha(const D3DXImage& img, int x, int y) { return img.Pixels()[(size_t(y) * img.iWidth + x) * 4 + 3]; }

TEST(FrontendPictures, EachDecodesAtTheSizeItsSpritesAskFor)
{
    struct Case {
        const char* file;
        int w, h;
    };
    for (const Case& c : {Case{"interface\\plain.jpg", 800, 600}, Case{"interface\\start.jpg", 800, 600},
                          Case{"interface\\title.jpg", 800, 600}, Case{"interface\\controls.tga", 256, 256},
                          Case{"interface\\conf.tga", 512, 256}}) {
        D3DXImage img = Decode(c.file);
        EXPECT_EQ(img.iWidth, c.w) << c.file;
        EXPECT_EQ(img.iHeight, c.h) << c.file;
    }
}

TEST(FrontendPictures, TheSlidersAndTheBoxsRectanglesHoldTheArt)
{
    D3DXImage controls = Decode("interface\\controls.tga");
    ASSERT_EQ(controls.iWidth, 256);
    for (int y = 134; y < 142; ++y)
        for (int x = 2; x < 170; ++x)
            ASSERT_EQ(Alpha(controls, x, y), 255) << "bar " << x << "," << y;
    for (int y = 232; y < 250; ++y)
        EXPECT_EQ(Alpha(controls, 127, y), 255) << "knob " << y;
    EXPECT_EQ(Alpha(controls, 100, 100), 0) << "the rest of the sheet is clear";

    D3DXImage conf = Decode("interface\\conf.tga");
    ASSERT_EQ(conf.iWidth, 512);
    for (int y = 20; y < 212; y += 4)
        for (int x = 20; x < 381; x += 4)
            ASSERT_EQ(Alpha(conf, x, y), 255) << "panel " << x << "," << y;
    EXPECT_EQ(Alpha(conf, 450, 100), 0) << "outside the panel's rectangle";
}

}  // namespace
