// The window's resource pictures (hand cursor, icon) through the game's TGA reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/debug.h"
#include "platform/win/sdl/resource_picture.h"

namespace {

// Builds an uncompressed 18-byte TGA header and appends the pixel bytes as given. Neither their
// count nor their encoding is checked against the header, which lets the cases below describe
// short or run-length data.
std::vector<uint8_t> Tga(int type, int w, int h, int bpp, bool topDown, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> t(18 + pixels.size(), 0);
    t[2] = static_cast<uint8_t>(type);
    // Width and height are little-endian 16-bit values: 257 is stored as 1, 1.
    t[12] = static_cast<uint8_t>(w & 255);
    t[13] = static_cast<uint8_t>(w >> 8);
    t[14] = static_cast<uint8_t>(h & 255);
    t[15] = static_cast<uint8_t>(h >> 8);
    t[16] = static_cast<uint8_t>(bpp);
    // Bit 0x20 of the descriptor says that the first stored row is the top one.
    t[17] = topDown ? 0x20 : 0;
    std::copy(pixels.begin(), pixels.end(), t.begin() + 18);
    return t;
}

// Debug lines caught by the hook. The hook lambda captures nothing, so it needs a global to write
// to.
std::vector<std::string> g_lines;

}  // namespace

TEST(ResourcePicture, DecodesTrueColourTopRowFirstAndRefusesTheRest)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool ok;
        std::vector<uint8_t> firstPixel;   // B, G, R, A of the top-left pixel
    };
    // In the run-length rows a packet byte of 0x80 or more repeats one pixel (byte - 127) times:
    // 0x81 fills both pixels of the 2 by 1 picture, while 0x80 gives one pixel where 2 by 2 needs
    // four.
    const Case cases[] = {
        // Bottom-up: the file's second row is the top one.
        {"32 bit bottom-up", Tga(2, 1, 2, 32, false, {1, 2, 3, 4, 5, 6, 7, 8}), true, {5, 6, 7, 8}},
        {"32 bit top-down", Tga(2, 1, 2, 32, true, {1, 2, 3, 4, 5, 6, 7, 8}), true, {1, 2, 3, 4}},
        {"24 bit is opaque", Tga(2, 1, 1, 24, true, {9, 8, 7}), true, {9, 8, 7, 255}},
        {"run-length", Tga(10, 2, 1, 32, true, {0x81, 1, 2, 3, 4}), true, {1, 2, 3, 4}},
        {"short pixels", Tga(2, 2, 2, 32, true, {1, 2, 3, 4}), false, {}},
        {"short run", Tga(10, 2, 2, 32, true, {0x80, 1, 2, 3, 4}), false, {}},
        {"grey", Tga(3, 1, 1, 8, true, {7}), false, {}},
        {"too large", Tga(10, 257, 1, 32, true, {0xFF, 1, 2, 3, 4, 0xFF, 1, 2, 3, 4, 0x81, 1, 2, 3, 4}), false, {}},
        {"header only", std::vector<uint8_t>(10, 0), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourcePicture pic;
        // A stale width shows that a refused file resets the picture instead of leaving old values
        // in it.
        pic.iWidth = 99;
        const char* why = nullptr;
        EXPECT_EQ(DecodeResourcePicture(c.file.data(), c.file.size(), &pic, &why), c.ok);
        if (!c.ok) {
            EXPECT_NE(why, nullptr);
            EXPECT_EQ(pic.iWidth, 0);
            EXPECT_TRUE(pic.bgra.empty());
            continue;
        }
        ASSERT_EQ(pic.bgra.size(), static_cast<size_t>(pic.iWidth * pic.iHeight * 4));
        EXPECT_EQ(std::vector<uint8_t>(pic.bgra.begin(), pic.bgra.begin() + 4), c.firstPixel);
    }
}

TEST(ResourcePicture, FileMissingIsQuietAndDamagedFileSaysWhy)
{
    // The list is global, so lines from an earlier run must go before the emptiness check.
    g_lines.clear();
    SetDebugOutputHook([](const char* t) { g_lines.push_back(t); });
    ResourcePicture pic;
    EXPECT_FALSE(ReadResourcePicture("/nonexistent-kestrane/resources/hand.tga", &pic));
    EXPECT_TRUE(g_lines.empty()) << "no picture: the built-in one is used without a word";
    std::string path = std::string("/tmp/kres_") + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".tga";
    // The header promises 4 * 4 * 4 = 64 pixel bytes but only 3 follow, so the file opens and then
    // fails to decode, which must log one line.
    std::vector<uint8_t> bad = Tga(2, 4, 4, 32, true, {1, 2, 3});
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bad.data(), 1, bad.size(), f);
    std::fclose(f);
    EXPECT_FALSE(ReadResourcePicture(path.c_str(), &pic));
    EXPECT_EQ(g_lines.size(), 1u);
    std::remove(path.c_str());
    // Takes the hook out again so that later tests do not write to g_lines.
    SetDebugOutputHook(nullptr);
}
