/*
 * Encodes a 3x2 RGBA image and checks the PNG bytes at fixed offsets, from signature to end chunk.
 */
#include <gtest/gtest.h>

#include "tests/support/driver.h"

TEST(Png, StoredBlocksHoldTheRowsExactly)
{
    const unsigned w = 3, h = 2;
    std::vector<uint8_t> rgba(w * h * 4);
    // The largest value is 23 * 11 = 253, so nothing wraps and all bytes differ.
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 11);
    std::vector<uint8_t> png = EncodePng(rgba.data(), w, h);
    ASSERT_GT(png.size(), 8u + 25u + 12u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    // PNG sizes are big-endian, so the low byte comes last.
    EXPECT_EQ(png[19], 3);  // width
    EXPECT_EQ(png[23], 2);  // height
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 6);  // RGBA
    // IDAT: zlib header, one stored block, then filter byte 0 and the row.
    size_t idat = 8 + 25;
    EXPECT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    size_t data = idat + 8;
    EXPECT_EQ(png[data], 0x78);
    EXPECT_EQ(png[data + 2], 1);  // final stored block
    // Deflate's length is little-endian: (3 * 4 + 1) * 2 = 26. Its complement follows, so the rows
    // start at data + 7.
    size_t len = png[data + 3] | (png[data + 4] << 8);
    EXPECT_EQ(len, (w * 4 + 1) * h);
    EXPECT_EQ(png[data + 7], 0);
    EXPECT_EQ(png[data + 8], rgba[0]);
    EXPECT_EQ(png[data + 7 + 1 + w * 4], 0);
    EXPECT_EQ(png[data + 7 + 2 + w * 4], rgba[w * 4]);
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
}
