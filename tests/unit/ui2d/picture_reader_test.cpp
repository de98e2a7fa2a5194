// The game's own picture loader: TGA kinds, origins, run-length packets, broken files; JPEG.
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "engine/picture_texture.h"
#include "platform/d3dx/d3dx_texture.h"
#include "platform/d3dx/tga_reader.h"
#include "platform/jpeg/jpeg_lib.h"
#include "tests/unit/ui2d/ui2d_fixture.h"

// After the game's own headers: the library's TRUE and FALSE are macros.
#include <jpeglib.h>

namespace {

// Texel (x, y) of a loaded picture as 16 or 32 bits.
uint32_t Texel(const PictureTexture& t, int x, int y)
{
    uint8_t* bits;
    int pitch;
    // A failed lock gives a value that matches no expected texel, so the comparison fails and
    // nothing is read through an unset pointer.
    if (FAILED(SprLockTexture(t.pTexture, &bits, &pitch)))
        return 0xDEADBEEF;
    uint32_t v = 0;
    // Rows are found by the pitch, which may be wider than the texels in them. A 16-bit texel
    // fills the low half of the zeroed v, as the bytes are little-endian.
    memcpy(&v, bits + y * pitch + x * (t.Format == D3DFMT_A8R8G8B8 ? 4 : 2), t.Format == D3DFMT_A8R8G8B8 ? 4 : 2);
    SprUnlockTexture(t.pTexture);
    return v;
}

// Taking int spares the callers a cast for bytes above 127; only the low 8 bits of each value are
// kept.
void Px(std::vector<uint8_t>& t, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        t.push_back(static_cast<uint8_t>(b));
}

// Tests here load through Load, which notes the textures it made, so they must not release those
// themselves. A texture made by calling the loaders directly is not noted and has to be released
// by the test.
class PictureTest : public UiTest {
protected:
    int Load(const std::vector<uint8_t>& bytes, PictureTexture* t, bool jpeg = false)
    {
        int r = LoadPictureTextureBytes(g_App.m_pDevice, bytes.data(), bytes.size(), jpeg, t);
        // Zero means success, and only then is there a texture to note.
        if (r == 0)
            m_aLoaded.push_back(t->pTexture);
        return r;
    }
    void TearDown() override
    {
        // The entries are taken by reference because SprReleaseTexture wants the address of the
        // pointer. The textures go before the base fixture is torn down.
        for (GfxTexture*& t : m_aLoaded)
            SprReleaseTexture(&t);
        UiTest::TearDown();
    }
    std::vector<GfxTexture*> m_aLoaded;
};

TEST(TgaTexels, ConversionTable)
{
    // Green has six bits but is cut to five like the others and doubled, so its lowest bit stays
    // clear: white is 31, 62, 31, which is 0xFFDF and not 0xFFFF. For 8, 8, 8 the parts are 1, 2,
    // 1, which is 0x0841.
    EXPECT_EQ(TgaBgrTo565(255, 255, 255), 0xFFDF);
    EXPECT_EQ(TgaBgrTo565(8, 8, 8), 0x0841);
    EXPECT_EQ(Tga555To565(0x7FFF), 0xFFDF) << "16-bit white converted, not copied";
    EXPECT_EQ(Tga555To565(0x7C00), 0xF800);
    EXPECT_EQ(Tga555To565(0x001F), 0x001F);
}

TEST_F(PictureTest, EachKindAndOrigin)
{
    // The two opposite corners tell the row order: a picture read upside down or mirrored puts
    // another colour in at least one of them wherever the four corners differ.
    struct Case { const char* what; std::vector<uint8_t> file; int32_t format; uint32_t topLeft, bottomRight; };
    std::vector<Case> cases;
    {   // 2x2, 24-bit, bottom-up: the first file row is the bottom row.
        std::vector<uint8_t> t = TgaHeader(2, 2, 2, 24, false);
        // The file holds blue, black, then red, green. Bottom-up, the second pair is the top row,
        // so the top left is red and the bottom right black.
        Px(t, {255, 0, 0, 0, 0, 0, /* row 2: */ 0, 0, 255, 0, 255, 0});
        cases.push_back({"24-bit bottom-up", t, D3DFMT_R5G6B5, 0xF800, 0x0000});
    }
    {
        std::vector<uint8_t> t = TgaHeader(2, 2, 2, 24, true, 3);
        // The same pixels read top-down put blue at the top left and green at the bottom right.
        // Full green is 0x07C0, not 0x07E0, as its sixth bit stays clear. The three ID bytes must
        // be stepped over, or the colours shift.
        Px(t, {255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0});
        cases.push_back({"24-bit top-down with an image ID", t, D3DFMT_R5G6B5, 0x001F, 0x07C0});
    }
    {
        std::vector<uint8_t> t = TgaHeader(2, 2, 1, 32, true);
        // The four bytes are kept in file order, so 1, 2, 3, 4 read back as the little-endian
        // number 0x04030201.
        Px(t, {1, 2, 3, 4, 5, 6, 7, 8});
        cases.push_back({"32-bit keeps B,G,R,A", t, D3DFMT_A8R8G8B8, 0x04030201, 0x08070605});
    }
    {
        std::vector<uint8_t> t = TgaHeader(2, 1, 1, 16, true);
        // The bytes make 0x7C00, the red of a 5-5-5 pixel. Copied unconverted it would stay 0x7C00
        // and not become 0xF800. With one pixel both corners are the same texel.
        Px(t, {0x00, 0x7C});
        cases.push_back({"16-bit red converted", t, D3DFMT_R5G6B5, 0xF800, 0xF800});
    }
    {   // RLE: 0x83 + one pixel = 4 copies; 0x01 + two raw pixels.
        std::vector<uint8_t> t = TgaHeader(10, 3, 2, 24, true);
        // The picture is 3 wide, so the four red copies fill the first row and the first pixel of
        // the second; blue and green follow. A reader that ended packets with the row would lose
        // its place here.
        Px(t, {0x83, 0, 0, 255, 0x01, 255, 0, 0, 0, 255, 0});
        cases.push_back({"run-length packets, one across the row end", t, D3DFMT_R5G6B5, 0xF800, 0x07C0});
    }
    {
        std::vector<uint8_t> t = TgaHeader(10, 2, 1, 32, false);
        Px(t, {0x81, 9, 8, 7, 6});
        cases.push_back({"run-length 32-bit", t, D3DFMT_A8R8G8B8, 0x06070809, 0x06070809});
    }
    for (const Case& c : cases) {
        PictureTexture t;
        ASSERT_EQ(Load(c.file, &t), 0) << c.what;
        EXPECT_EQ(t.Format, c.format) << c.what;
        EXPECT_EQ(Texel(t, 0, 0), c.topLeft) << c.what;
        EXPECT_EQ(Texel(t, t.nTexWidth - 1, t.nTexHeight - 1), c.bottomRight) << c.what;
        // The device takes any size at this point, so the texture is exactly the picture's size
        // and the corner read above by texture size is the picture's own corner.
        EXPECT_FLOAT_EQ(t.fUScale, 1.0f) << c.what;
    }
}

TEST_F(PictureTest, BottomUpFourRowsLandsFirstRowLast)
{
    std::vector<uint8_t> t = TgaHeader(2, 1, 4, 24, false);
    // Only the first of the four rows is white. With more than two rows, a swap of neighbouring
    // rows shows as well as a missing flip.
    Px(t, {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    PictureTexture p;
    ASSERT_EQ(Load(t, &p), 0);
    EXPECT_EQ(Texel(p, 0, 3), 0xFFDFu);
    EXPECT_EQ(Texel(p, 0, 0), 0u);
}

TEST_F(PictureTest, PowerOfTwoDeviceGivesALargerTextureAndScales)
{
    NullDevice* dev = driver.Null();
    ASSERT_NE(dev, nullptr);
    // The bit is set on the null device itself, which the loader asks for its limits, and is
    // cleared at the end of the test.
    dev->m_Caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    std::vector<uint8_t> t = TgaHeader(2, 100, 50, 24, true);
    // 0x80 in every byte makes each texel of the picture non-zero, so it can be told from the
    // zeros outside it.
    t.resize(t.size() + 100 * 50 * 3, 0x80);
    PictureTexture p;
    ASSERT_EQ(Load(t, &p), 0);
    EXPECT_EQ(p.nTexWidth, 128);
    EXPECT_EQ(p.nTexHeight, 64);
    // The sizes go up to the next power of two and the scales give the share in use: 100 / 128 and
    // 50 / 64 are both 0.78125.
    EXPECT_FLOAT_EQ(p.fUScale, 0.78125f);
    EXPECT_FLOAT_EQ(p.fVScale, 0.78125f);
    EXPECT_EQ(Texel(p, 100, 0), 0u) << "texels outside the picture stay as created";
    EXPECT_NE(Texel(p, 99, 49), 0u);
    dev->m_Caps.TextureCaps &= ~D3DPTEXTURECAPS_POW2;
}

TEST_F(PictureTest, LargerThanTheDeviceIsCroppedNotOverrun)
{
    NullDevice* dev = driver.Null();
    DWORD oldW = dev->m_Caps.MaxTextureWidth, oldH = dev->m_Caps.MaxTextureHeight;
    dev->m_Caps.MaxTextureWidth = dev->m_Caps.MaxTextureHeight = 4;
    // The 9 x 9 picture is larger than the 4 x 4 limit both ways and is packed as well as
    // bottom-up, so skipping what does not fit has to work along with unpacking and row order.
    std::vector<uint8_t> t = TgaHeader(10, 9, 9, 24, false);
    Px(t, {0xFF, 1, 2, 3});   // one packet of 128 (cut at the 81st pixel)
    PictureTexture p;
    ASSERT_EQ(Load(t, &p), 0);
    EXPECT_EQ(p.nTexWidth, 4);
    EXPECT_EQ(p.nTexHeight, 4);
    // The part that fits fills the whole texture, so nothing is left over to scale away.
    EXPECT_FLOAT_EQ(p.fUScale, 1.0f);
    dev->m_Caps.MaxTextureWidth = oldW;
    dev->m_Caps.MaxTextureHeight = oldH;
}

TEST_F(PictureTest, BrokenAndUnreadableFilesFailCleanly)
{
    struct Case { const char* what; std::vector<uint8_t> file; };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"short header", {0, 0, 2, 0, 0}});
    {
        // Type 3 is grey. Its four pixel bytes are there, so it is refused for its kind and not
        // for missing data; the callers can then try the general loader.
        std::vector<uint8_t> t = TgaHeader(3, 2, 2, 8, true);
        t.resize(t.size() + 4);
        cases.push_back({"grey is left to the general loader", t});
    }
    {
        std::vector<uint8_t> t = TgaHeader(1, 2, 2, 8, true);
        cases.push_back({"colour-mapped", t});
    }
    {
        std::vector<uint8_t> t = TgaHeader(2, 2, 2, 8, true);
        // Eight bytes are more than 2 x 2 pixels of 8 bits need, which leaves the depth as the
        // reason to refuse.
        t.resize(t.size() + 8);
        cases.push_back({"8 bits in a true-colour type", t});
    }
    {
        std::vector<uint8_t> t = TgaHeader(2, 0, 2, 24, true);
        cases.push_back({"zero width", t});
    }
    {
        std::vector<uint8_t> t = TgaHeader(2, 2, 2, 24, true, 200);
        // The header says 200 ID bytes follow, but the file stops at 100, so skipping the ID would
        // lead past the end.
        cases.push_back({"image ID beyond the end", std::vector<uint8_t>(t.begin(), t.begin() + 100)});
    }
    {
        std::vector<uint8_t> t = TgaHeader(2, 2, 2, 24, true);
        // Byte 1 says there is a colour map, bytes 5 and 6 give it 65535 entries and byte 7 makes
        // them 24 bits: 196605 bytes to skip in a file of a few dozen.
        t[1] = 1;
        t[5] = 0xFF;
        t[6] = 0xFF;
        t[7] = 24;
        cases.push_back({"colour map beyond the end", t});
    }
    {
        std::vector<uint8_t> t = TgaHeader(10, 4, 4, 24, true);
        // The first packet gives 4 of the 16 pixels. 0x05 then promises six raw pixels, or 18
        // bytes, and two are there.
        Px(t, {0x83, 1, 2, 3, 0x05, 1, 2});
        cases.push_back({"run-length data ends early", t});
    }
    for (const Case& c : cases) {
        PictureTexture p;
        EXPECT_EQ(Load(c.file, &p), 1) << c.what;
        // A failure leaves no texture behind in the caller's struct, so there is nothing to
        // release.
        EXPECT_EQ(p.pTexture, nullptr) << c.what;
    }
    // Every truncation of a good file fails (or still reads, when only the end is missing).
    std::vector<uint8_t> good = TgaHeader(2, 3, 3, 32, false);
    // 3 x 3 pixels of 4 bytes are the 36 bytes added.
    good.resize(good.size() + 36, 0x11);
    // The loop stops before the full length, so each cut lacks at least one byte and must fail,
    // including the empty file and the one missing just its last byte.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        PictureTexture p;
        EXPECT_EQ(Load(cut, &p), 1) << n;
    }
}

// Encodes tightly packed rows (pitch 0) at quality 95. On failure the result is empty, so callers
// check for that before relying on it.
std::vector<uint8_t> EncodeJpeg(int w, int h, int pixelFormat, const std::vector<uint8_t>& px, int samp)
{
    tjhandle j = tjInitCompress();
    // A null buffer makes the library allocate one itself, which has to go back through tjFree.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> out;
    if (tjCompress2(j, px.data(), w, 0, h, pixelFormat, &buf, &size, samp, 95, 0) == 0)
        out.assign(buf, buf + size);
    tjFree(buf);
    tjDestroy(j);
    return out;
}

TEST_F(PictureTest, JpegColourAndGreyDecodeToBgrThen565)
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 16 * 16; ++i)
        Px(rgb, {200, 40, 40});
    std::vector<uint8_t> colour = EncodeJpeg(16, 16, TJPF_RGB, rgb, TJSAMP_444);
    ASSERT_FALSE(colour.empty());
    std::vector<uint8_t> bgr;
    int w = 0, h = 0;
    ASSERT_TRUE(DecodeJpegBGRMemory(colour.data(), colour.size(), &bgr, &w, &h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    // The decoder gives blue first: index 0 is the 40 and index 2 the 200. The margins are there
    // because JPEG loses a little.
    EXPECT_NEAR(bgr[0], 40, 6);
    EXPECT_NEAR(bgr[2], 200, 6);
    PictureTexture p;
    ASSERT_EQ(Load(colour, &p, true), 0);
    EXPECT_EQ(p.Format, D3DFMT_R5G6B5);
    uint32_t t = Texel(p, 5, 5);
    // The top five bits are red: 200 >> 3 = 25, give or take one step for the loss.
    EXPECT_NEAR(static_cast<int>(t >> 11), 200 >> 3, 1);

    std::vector<uint8_t> grey(8 * 8, 128);
    std::vector<uint8_t> g = EncodeJpeg(8, 8, TJPF_GRAY, grey, TJSAMP_GRAY);
    // A picture with one channel still comes out with three bytes per pixel, the grey repeated in
    // each.
    ASSERT_TRUE(DecodeJpegBGRMemory(g.data(), g.size(), &bgr, &w, &h));
    EXPECT_NEAR(bgr[0], 128, 3);
    EXPECT_NEAR(bgr[1], 128, 3);
    EXPECT_NEAR(bgr[2], 128, 3);

    std::vector<uint8_t> cmyk(8 * 8 * 4, 100);
    std::vector<uint8_t> k = EncodeJpeg(8, 8, TJPF_CMYK, cmyk, TJSAMP_444);
    ASSERT_FALSE(k.empty());
    EXPECT_FALSE(DecodeJpegBGRMemory(k.data(), k.size(), &bgr, &w, &h)) << "four channels are refused";
    // Forty bytes end among the headers, well before any picture data.
    std::vector<uint8_t> cut(colour.begin(), colour.begin() + 40);
    EXPECT_FALSE(DecodeJpegBGRMemory(cut.data(), cut.size(), &bgr, &w, &h));
}

// How a 16x16 picture of one colour goes through the library's own encoder.
struct LibraryEncoding {
    int hs = 2, vs = 2;                  // luma sampling factors (4 x 2 is 4:1:0)
    J_COLOR_SPACE in = JCS_RGB;          // with three or four samples of pixel
    J_COLOR_SPACE stored = JCS_UNKNOWN;  // the file's colour space; unknown: the library's choice
    bool adobe = true;                   // whether an Adobe marker is written where the library would
    // One pixel, repeated over the picture. Its length is also the number of input channels, so it
    // must agree with the colour space above: three values for RGB, four for CMYK.
    std::vector<uint8_t> pixel = {200, 40, 40};
};

// Drives the library directly, since the simple TurboJPEG call used by EncodeJpeg has no say over
// free sampling factors or the Adobe marker. The settings build on one another, so their order
// matters.
std::vector<uint8_t> EncodeWithLibrary(const LibraryEncoding& e)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before the compressor is created. The standard one ends
    // the process on an error, so a bad combination of settings stops the test program and returns
    // no empty result.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // With a null buffer and size zero the library allocates with malloc and grows the memory as
    // needed, which is why it is given back with free below.
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = 16;
    c.image_height = 16;
    c.input_components = static_cast<int>(e.pixel.size());
    c.in_color_space = e.in;
    // The defaults depend on the input colour space, so that is set first. They also fill in what
    // the lines below change, so those changes have to come after.
    jpeg_set_defaults(&c);
    if (e.stored != JCS_UNKNOWN)
        jpeg_set_colorspace(&c, e.stored);
    // Choosing the stored colour space sets the marker flag again, so it is cleared only
    // afterwards.
    if (!e.adobe)
        c.write_Adobe_marker = FALSE;
    // Only the first channel's factors are raised; with the others at one, 2 x 2 means colour at
    // half size both ways. Setting the colour space resets these too, so they follow it.
    c.comp_info[0].h_samp_factor = e.hs;
    c.comp_info[0].v_samp_factor = e.vs;
    jpeg_set_quality(&c, 98, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row;
    // One row serves for all 16 lines, as the picture has a single colour.
    for (int i = 0; i < 16; ++i)
        row.insert(row.end(), e.pixel.begin(), e.pixel.end());
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // The buffer and its size are final only after jpeg_finish_compress, and the bytes are copied
    // out before the free.
    std::vector<uint8_t> out(buf, buf + size);
    jpeg_destroy_compress(&c);
    free(buf);
    return out;
}

std::vector<uint8_t> EncodeJpegSampled(int hs, int vs)
{
    LibraryEncoding e;
    e.hs = hs;
    e.vs = vs;
    return EncodeWithLibrary(e);
}

// Gives the offset of the marker's 0xFF byte. The search starts after the two bytes that open the
// file, so 0 can only mean that nothing was found. It compares bytes one by one and does not
// follow segment lengths.
size_t FindMarker(const std::vector<uint8_t>& f, uint8_t code)
{
    for (size_t i = 2; i + 1 < f.size(); ++i)
        if (f[i] == 0xFF && f[i + 1] == code)
            return i;
    return 0;
}

// The library's warnings (stray bytes before a marker, data that ends early) still give the
// whole picture, as its own tools show it; only real errors are refused.
TEST(Jpeg, WarningsAndFourOneZeroDecodeRealErrorsDoNot)
{
    std::vector<uint8_t> bgr;
    int w = 0, h = 0;
    std::vector<uint8_t> s410 = EncodeJpegSampled(4, 2);
    ASSERT_TRUE(DecodeJpegBGRMemory(s410.data(), s410.size(), &bgr, &w, &h)) << "4:1:0";
    EXPECT_EQ(w, 16);
    EXPECT_NEAR(bgr[2], 200, 8);

    std::vector<uint8_t> good = EncodeJpegSampled(2, 2);
    // 0xC0 is the baseline frame header, which holds the picture's size.
    size_t sof = FindMarker(good, 0xC0);
    ASSERT_GT(sof, 0u);
    std::vector<uint8_t> stray = good;
    stray.insert(stray.begin() + static_cast<long>(sof), {0x12, 0x34, 0x56});
    ASSERT_TRUE(DecodeJpegBGRMemory(stray.data(), stray.size(), &bgr, &w, &h)) << "extraneous bytes";
    EXPECT_NEAR(bgr[2], 200, 8);

    std::vector<uint8_t> early(good.begin(), good.end() - 2);  // no end-of-image marker
    ASSERT_TRUE(DecodeJpegBGRMemory(early.data(), early.size(), &bgr, &w, &h)) << "premature end";
    EXPECT_EQ(h, 16);

    std::vector<uint8_t> precision = good;
    // From the 0xFF: two marker bytes, two length bytes, then the precision, which is offset 4.
    precision[sof + 4] = 13;  // sample precision no decoder offers
    EXPECT_FALSE(DecodeJpegBGRMemory(precision.data(), precision.size(), &bgr, &w, &h));
    // 0xDA starts the scan, so this file has its headers and not a byte of picture data.
    std::vector<uint8_t> noScan(good.begin(), good.begin() + static_cast<long>(FindMarker(good, 0xDA)));
    EXPECT_FALSE(DecodeJpegBGRMemory(noScan.data(), noScan.size(), &bgr, &w, &h)) << "no image at all";
}

// The general decoder finds the frame size as the library finds its markers, so it takes what
// the library takes: stray bytes and fill bytes before a marker, stuffed 0xFF 0x00 pairs,
// restart markers and segments claiming a length below two between the headers.
TEST(JpegPicture, MarkersAreFoundAsTheLibraryFindsThem)
{
    // Good is never changed; the cases work on copies, so the offset found once holds for them
    // all.
    const std::vector<uint8_t> good = EncodeJpegSampled(2, 2);
    const size_t sof = FindMarker(good, 0xC0);
    ASSERT_GT(sof, 0u);
    const struct {
        const char* what;
        std::vector<uint8_t> before;   // inserted before the frame header's marker
        bool taken;
    } cases[] = {
        {"nothing", {}, true},
        {"stray bytes", {0x12, 0x34, 0x56}, true},
        {"fill bytes", {0xFF, 0xFF, 0xFF}, true},
        {"stray bytes then fill", {0x00, 0x07, 0xFF, 0xFF}, true},
        {"stuffed pair", {0xFF, 0x00}, true},
        {"restart marker", {0xFF, 0xD0}, true},
        {"a segment whose length is below two", {0xFF, 0xE1, 0x00, 0x01}, true},
        {"one whose length is zero, then stray bytes", {0xFF, 0xFE, 0x00, 0x00, 0x42}, true},
        {"second image start", {0xFF, 0xD8}, false},
        {"end of image", {0xFF, 0xD9}, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> f = good;
        // The bytes go in directly before the frame header's 0xFF, so the decoder has to get
        // across them to learn the size.
        f.insert(f.begin() + static_cast<long>(sof), c.before.begin(), c.before.end());
        D3DXImage img;
        ASSERT_EQ(D3DXDecodeImage(f.data(), f.size(), &img), c.taken) << c.what;
        if (!c.taken)
            continue;
        EXPECT_EQ(img.iWidth, 16) << c.what;
        EXPECT_EQ(img.iHeight, 16) << c.what;
        // This decoder gives red first and four bytes per pixel, unlike DecodeJpegBGRMemory, where
        // red is at index 2. A JPEG has no alpha, so it comes out as 0xFF.
        EXPECT_NEAR(img.Pixels()[0], 200, 8) << c.what;
        EXPECT_EQ(img.Pixels()[3], 0xFF) << c.what;
    }
}

// Four-channel JPEGs come out of the general decoder as RGB: ink taken away from white, the
// samples inverted when the file has an Adobe marker (as the programs that write such files
// store them). The game's own loader keeps refusing them, and falls back on this decoder.
TEST(JpegPicture, FourChannelPicturesComeOutAsRgb)
{
    const struct {
        const char* what;
        J_COLOR_SPACE stored;
        bool adobe;
        std::vector<uint8_t> cmyk;
    } cases[] = {
        {"Adobe CMYK (inverted)", JCS_CMYK, true, {255, 128, 0, 255}},
        {"Adobe YCCK (inverted)", JCS_YCCK, true, {255, 128, 0, 255}},
        {"plain CMYK", JCS_CMYK, false, {0, 127, 255, 0}},
        {"half black, inverted", JCS_CMYK, true, {255, 255, 255, 128}},
    };
    // Entry k belongs to case k. Inverted samples give channel * black / 255: 128 * 255 / 255 =
    // 128, and 255 * 128 / 255 = 128 for half black. Plain ones are first taken from 255: 255 -
    // 127 = 128. The first three cases are therefore one colour stored in three ways.
    const int expect[][3] = {{255, 128, 0}, {255, 128, 0}, {255, 128, 0}, {128, 128, 128}};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        LibraryEncoding e;
        e.in = JCS_CMYK;
        e.stored = c.stored;
        e.adobe = c.adobe;
        // The first channel goes back to one sample like the others, so no channel is stored at a
        // lower resolution than another.
        e.hs = e.vs = 1;
        e.pixel = c.cmyk;
        std::vector<uint8_t> f = EncodeWithLibrary(e);
        ASSERT_FALSE(f.empty()) << c.what;
        D3DXImage img;
        ASSERT_TRUE(D3DXDecodeImage(f.data(), f.size(), &img)) << c.what;
        ASSERT_EQ(img.iWidth, 16);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(img.Pixels()[ch], expect[k][ch], 6) << c.what << " channel " << ch;
        EXPECT_EQ(img.Pixels()[3], 0xFF);
        std::vector<uint8_t> bgr;
        int w = 0, h = 0;
        EXPECT_FALSE(DecodeJpegBGRMemory(f.data(), f.size(), &bgr, &w, &h)) << "the game's record refuses " << c.what;
        // Cut anywhere, refused or whole, never more than the file holds.
        for (size_t n = 0; n < f.size(); n += 37) {
            D3DXImage part;
            if (D3DXDecodeImage(f.data(), n, &part)) {
                // A cut file that is accepted must still give the full 16 x 16 picture at four
                // bytes per pixel, 1024 bytes, and not a shorter buffer.
                EXPECT_EQ(part.Bytes(), 16u * 16u * 4u);
            }
        }
    }
}

// A header claiming more than its file can hold is refused before anything is decoded: no
// 64 MB black picture from 18 bytes.
TEST(PictureSize, HeadersClaimingMoreThanTheFileHoldsAreRefused)
{
    // Writes the 18 header bytes by hand so that the claimed size and the data can disagree. Width
    // and height are stored low byte first: 4096 becomes 0x00, 0x10. The 0x20 in byte 17 makes the
    // picture top-down.
    auto tga = [](int type, int w, int h, int bits, std::vector<uint8_t> pixels) {
        std::vector<uint8_t> f(18, 0);
        f[2] = static_cast<uint8_t>(type);
        f[12] = static_cast<uint8_t>(w & 0xFF);
        f[13] = static_cast<uint8_t>(w >> 8);
        f[14] = static_cast<uint8_t>(h & 0xFF);
        f[15] = static_cast<uint8_t>(h >> 8);
        f[16] = static_cast<uint8_t>(bits);
        f[17] = 0x20;
        f.insert(f.end(), pixels.begin(), pixels.end());
        return f;
    };
    TgaInfo info;
    // One image object is used for the whole test, so a refused file also has to clear what the
    // decode before it left there.
    D3DXImage img;
    // One run-length packet of 16 red pixels: a whole 4x4 picture.
    std::vector<uint8_t> rle = tga(10, 4, 4, 24, {0x8F, 0, 0, 255});
    EXPECT_TRUE(TgaReadHeader(rle.data(), rle.size(), &info, nullptr));
    ASSERT_TRUE(D3DXDecodeImage(rle.data(), rle.size(), &img));
    // Pixel 15 is the last of the sixteen, so the packet filled the whole picture; its first byte
    // is red.
    EXPECT_EQ(img.Pixels()[15 * 4], 255);
    EXPECT_EQ(img.Bytes(), 64u);
    // The same header claiming 4096 x 4096 from 18 bytes, and a 5x4 picture one packet short.
    std::vector<uint8_t> huge = tga(10, 4096, 4096, 24, {});
    // A packet gives at most 128 pixels, so 16777216 pixels need at least 131072 packets, and none
    // is there. The header check can refuse it by counting alone.
    EXPECT_FALSE(TgaReadHeader(huge.data(), huge.size(), &info, nullptr));
    EXPECT_FALSE(D3DXDecodeImage(huge.data(), huge.size(), &img));
    EXPECT_EQ(img.Pixels(), nullptr);
    // 16 x 9 is 144 pixels and the one packet gives 128. At least two packets are needed, so a
    // count rounded down would let this through.
    std::vector<uint8_t> shortRle = tga(10, 16, 9, 24, {0xFF, 0, 0, 255});
    EXPECT_FALSE(TgaReadHeader(shortRle.data(), shortRle.size(), &info, nullptr));
    EXPECT_FALSE(D3DXDecodeImage(shortRle.data(), shortRle.size(), &img));
    // Raw pixels cut short.
    std::vector<uint8_t> raw = tga(2, 2, 2, 24, std::vector<uint8_t>(12, 7));
    EXPECT_TRUE(D3DXDecodeImage(raw.data(), raw.size(), &img));
    raw.pop_back();
    EXPECT_FALSE(D3DXDecodeImage(raw.data(), raw.size(), &img));

    // A 54-byte BMP claiming 4096 x 4096 at 24 bits, and the same at 2 x 2 with its rows.
    auto bmp = [](int w, int h, size_t pixelBytes) {
        std::vector<uint8_t> f(54 + pixelBytes, 0);
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        f[0] = 'B';
        f[1] = 'M';
        put32(2, static_cast<uint32_t>(f.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, static_cast<uint32_t>(w));
        put32(22, static_cast<uint32_t>(h));
        f[26] = 1;
        f[28] = 24;
        return f;
    };
    // The rows would need 4096 * 3 * 4096 = 50331648 bytes, and there are none.
    std::vector<uint8_t> bigBmp = bmp(4096, 4096, 0);
    EXPECT_FALSE(D3DXDecodeImage(bigBmp.data(), bigBmp.size(), &img));
    // Rows are padded to a multiple of four: two pixels are 6 bytes, stored as 8, so two rows take
    // 16.
    std::vector<uint8_t> smallBmp = bmp(2, 2, 16);
    EXPECT_TRUE(D3DXDecodeImage(smallBmp.data(), smallBmp.size(), &img));
    // Sixty bytes leave 6 of the 16 pixel bytes, less than one padded row.
    smallBmp.resize(60);
    EXPECT_FALSE(D3DXDecodeImage(smallBmp.data(), smallBmp.size(), &img));
}

TEST(JpegSize, OverflowIsCaught)
{
    EXPECT_EQ(JpegBgrSize(10, 10), 300u);
    EXPECT_EQ(JpegBgrSize(0, 10), 0u);
    // Zero stands for a size that cannot be used, so a caller has to check for it before
    // allocating.
    EXPECT_EQ(JpegBgrSize(-1, 10), 0u);
    // The cast comes before the multiplication, since 65535 * 65535 does not fit in an int. The
    // result is 12884508675, beyond 32 bits.
    EXPECT_EQ(JpegBgrSize(65535, 65535), static_cast<size_t>(65535) * 65535 * 3) << "fits in 64 bits";
}

TEST_F(PictureTest, NamesWithJpgReadAsJpegOthersAsTga)
{
    std::vector<uint8_t> rgb(4 * 4 * 3, 90);
    std::string jpg = WriteFixture("pic.jpg", EncodeJpeg(4, 4, TJPF_RGB, rgb, TJSAMP_444));
    std::string upper = WriteFixture("PIC.JPG", EncodeJpeg(4, 4, TJPF_RGB, rgb, TJSAMP_444));
    PictureTexture p;
    EXPECT_EQ(LoadPictureTextureFile(g_App.m_pDevice, jpg.c_str(), &p), 0);
    // This texture did not go through the fixture's Load, so it is released here, before p is used
    // again.
    SprReleaseTexture(&p.pTexture);
    // The ending is compared with its case: ".JPG" does not count as ".jpg", so JPEG bytes reach
    // the TGA reader and are refused.
    EXPECT_EQ(LoadPictureTextureFile(g_App.m_pDevice, upper.c_str(), &p), 1) << "read as TGA, and refused";
    // The general loader (the callers' fallback) reads it whatever its name.
    GfxTexture* tex = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileA(g_App.m_pDevice, upper.c_str(), &tex), S_OK);
    SprReleaseTexture(&tex);
    CSprite* s = S(80);
    // The sprite still loads, as a refusal by the game's loader sends it to the general one.
    // m_bOwnTexture tells afterwards which of the two made the texture.
    EXPECT_EQ(s->Load(g_App.m_pDevice, &g_App.m_Caps, upper.c_str(), 0, SpriteRect{0, 4, 4, 0}, 4, 4, 0, 1), 0);
    EXPECT_EQ(s->m_bOwnTexture, 0) << "loaded by the general loader";
}

}  // namespace
