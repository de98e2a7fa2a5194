// The framework's Direct3D conveniences against values worked out by hand.
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <vector>

#include "engine/d3d_helpers.h"
#include "engine/sprite_device.h"
#include "platform/win/sdl/messages.h"
#include "platform/win/sdl/window.h"
#include "scene_fixture.h"

namespace {
void ExpectMatrix(const D3DXMATRIX& m, const float (&want)[16], float tol = 1e-5f)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i / 4][i % 4], want[i], tol) << "element " << i;
}
}  // namespace

TEST(D3dHelpers, MaterialAndLight)
{
    D3DMATERIAL8 m;
    InitMaterial(m, 0.5f, 0.25f, 1.0f, 0.75f);
    EXPECT_EQ(m.Diffuse.g, 0.25f);
    EXPECT_EQ(m.Ambient.a, 0.75f);
    EXPECT_EQ(m.Specular.r, 0.0f);
    EXPECT_EQ(m.Power, 0.0f);
    D3DLIGHT8 l;
    InitLight(l, D3DLIGHT_DIRECTIONAL, 3.0f, 0.0f, 4.0f);
    EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_NEAR(l.Direction.x, 0.6f, 1e-6f);
    EXPECT_NEAR(l.Direction.z, 0.8f, 1e-6f);
    EXPECT_EQ(l.Position.x, 3.0f);
    EXPECT_EQ(l.Range, 1000.0f);
    EXPECT_EQ(l.Diffuse.a, 0.0f);
}

// The trackball at (600, 300) of 800x600: x 0.5, y 0 lies on the sphere at z = sqrt(0.75); the
// rotation is 30 degrees about -y.
TEST(D3dHelpers, TrackballRotation)
{
    D3DXQUATERNION c = TrackballRotation(400, 300, 800, 600, 1.0f);
    EXPECT_EQ(c, D3DXQUATERNION(0, 0, 0, 1)) << "identity at the centre";
    D3DXQUATERNION q = TrackballRotation(600, 300, 800, 600, 1.0f);
    EXPECT_NEAR(q.x, 0.0f, 1e-5f);
    EXPECT_NEAR(q.y, -0.258819f, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
    EXPECT_NEAR(q.w, 0.965926f, 1e-5f);
    // Far out the point rides the hyperbola: at (800, 300) x is 1, z = 1/2, and the half angle's
    // sine is |(0,0,1) - (1,0,0.5)| / 2.
    D3DXQUATERNION h = TrackballRotation(800, 300, 800, 600, 1.0f);
    float s = std::sqrt(1.25f) / 2.0f;
    EXPECT_NEAR(std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z), s, 1e-5f);
}

TEST(D3dHelpers, ArcBallRotatesAndTranslates)
{
    ArcBall a;
    a.SetWindow(800, 600, 1.0f);
    D3DXVECTOR3 rim = a.ScreenToVector(800, 0);
    EXPECT_NEAR(rim.x, 0.707107f, 1e-5f) << "beyond the ball, onto its rim";
    EXPECT_NEAR(rim.y, 0.707107f, 1e-5f);
    EXPECT_EQ(rim.z, 0.0f);
    // A drag from the centre to the right edge: a quarter arc, twice that as the rotation.
    EXPECT_TRUE(a.HandleMouseMessages(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(400, 300)));
    EXPECT_TRUE(a.IsBeingDragged());
    EXPECT_TRUE(a.HandleMouseMessages(nullptr, WM_MOUSEMOVE, MK_LBUTTON, MakeMouseLParam(800, 300)));
    const float halfTurnY[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    ExpectMatrix(*a.GetRotationMatrix(), halfTurnY);
    EXPECT_TRUE(a.HandleMouseMessages(nullptr, WM_LBUTTONUP, 0, MakeMouseLParam(800, 300)));
    EXPECT_FALSE(a.IsBeingDragged());
    ExpectMatrix(*a.GetRotationMatrix(), halfTurnY);  // the release keeps it
    // Right button: 80 pixels right moves x by 2 x 80 / 800.
    a.HandleMouseMessages(nullptr, WM_RBUTTONDOWN, MK_RBUTTON, MakeMouseLParam(400, 300));
    a.HandleMouseMessages(nullptr, WM_MOUSEMOVE, MK_RBUTTON, MakeMouseLParam(480, 300));
    EXPECT_NEAR(a.GetTranslationMatrix()->_41, 0.2f, 1e-6f);
    EXPECT_NEAR(a.GetTranslationDeltaMatrix()->_41, 0.2f, 1e-6f);
    // Middle button: 60 pixels up moves z by 5 x 60 / 600.
    a.HandleMouseMessages(nullptr, 0x0207, MK_MBUTTON, MakeMouseLParam(480, 300));
    a.HandleMouseMessages(nullptr, WM_MOUSEMOVE, MK_MBUTTON, MakeMouseLParam(480, 240));
    EXPECT_NEAR(a.GetTranslationMatrix()->_43, 0.5f, 1e-6f);
    EXPECT_NEAR(a.GetTranslationMatrix()->_41, 0.2f, 1e-6f);
    EXPECT_FALSE(a.HandleMouseMessages(nullptr, WM_KEYDOWN, 0, 0));
}

TEST(D3dHelpers, ViewCameraMatrices)
{
    ViewCamera cam;
    // The defaults: at the origin looking down +z; a quarter-turn field of view, aspect 1, 1-1000.
    const float ident[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ExpectMatrix(cam.m_matView, ident);
    const float proj[16] = {2.414214f, 0, 0, 0, 0, 2.414214f, 0, 0, 0, 0, 1000.0f / 999.0f, 1, 0, 0, -1000.0f / 999.0f, 0};
    ExpectMatrix(cam.m_matProj, proj);
    EXPECT_NEAR(cam.m_vCross.x, -1.0f, 1e-6f);
    // Five back from the origin: the view moves the world five forward; the billboard is plain.
    cam.SetViewParams(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    const float back[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    ExpectMatrix(cam.m_matView, back);
    ExpectMatrix(cam.m_matBillboard, ident);
    // Looking along +x from (1, 2, 3): x' = -z, z' = x; the billboard is the inverse turn.
    cam.SetViewParams(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(2, 2, 3), D3DXVECTOR3(0, 1, 0));
    const float alongX[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 3, -2, -1, 1};
    ExpectMatrix(cam.m_matView, alongX);
    const float bill[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    ExpectMatrix(cam.m_matBillboard, bill);
}

TEST(D3dHelpers, CubeMapViews)
{
    const float plusY[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    ExpectMatrix(GetCubeMapViewMatrix(2), plusY);
    const float minusX[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    ExpectMatrix(GetCubeMapViewMatrix(1), minusX);
    const float ident[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ExpectMatrix(GetCubeMapViewMatrix(4), ident);
}

class ColourKeyTest : public SceneTest {};

namespace {
// A top-down 32-bit TGA of w x h RGBA pixels, written into the test's own folder.
void WriteTga(const char* name, int w, int h, std::initializer_list<int> rgba)
{
    std::vector<uint8_t> f(18, 0);
    f[2] = 2;
    f[12] = static_cast<uint8_t>(w);
    f[14] = static_cast<uint8_t>(h);
    f[16] = 32;
    f[17] = 0x28;   // top row first, 8 alpha bits
    std::vector<int> px(rgba);
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        for (int c : {px[i + 2], px[i + 1], px[i], px[i + 3]}) f.push_back(static_cast<uint8_t>(c));
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}
}  // namespace

// A texture from the media folder has the whole mip chain, each level the triangle filter's
// average of the one above, in the format asked for (or A8R8G8B8 for one the device lacks).
TEST_F(ColourKeyTest, TextureFromMediaHasEveryLevelInTheGivenFormat)
{
    WriteTga("pic.tga", 4, 2,
             {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255,
              0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255});
    const struct {
        int32_t asked, made;
        int alpha;   // of the last level: the average 223 as the format keeps it
    } cases[] = {
        {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 223}, {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 255},
        {D3DFMT_R5G6B5, D3DFMT_R5G6B5, 255},     {D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, 221},
        {D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, 255}, {D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, 255},
        {0, D3DFMT_A8R8G8B8, 223},               {0x31545844 /* DXT1 */, D3DFMT_A8R8G8B8, 223},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        GfxTexture* t = nullptr;
        ASSERT_EQ(CreateTextureFromMedia(m_pDevice, "pic.tga", &t, c.asked), S_OK);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_iFormat, c.made);
        ASSERT_EQ(t->GetLevelCount(), 3u) << "4 x 2, 2 x 1, 1 x 1";
        D3DSURFACE_DESC d{};
        ASSERT_EQ(t->GetLevelDesc(1, &d), S_OK);
        EXPECT_EQ(d.Width, 2u);
        EXPECT_EQ(d.Height, 1u);
        if (c.made == D3DFMT_A8R8G8B8) {
            EXPECT_EQ(t->ReadTexel(0, 2, 1), 0x00000000u) << "level 0 as the picture";
            EXPECT_EQ(t->ReadTexel(0, 1, 0), 0xFF00FF00u);
            EXPECT_EQ(t->ReadTexel(1, 0, 0), 0xFF808040u) << "the average of the 2 x 2 block";
            EXPECT_EQ(t->ReadTexel(1, 1, 0), 0xBF8080BFu);
        }
        const uint32_t last = t->ReadTexel(2, 0, 0);
        EXPECT_NEAR(static_cast<int>(last >> 24), c.alpha, 1);
        for (int shift : {16, 8, 0}) EXPECT_NEAR(static_cast<int>((last >> shift) & 0xFF), 128, 9) << shift;
        t->Release();
    }
    GfxTexture* t = reinterpret_cast<GfxTexture*>(1);
    EXPECT_TRUE(FAILED(CreateTextureFromMedia(m_pDevice, "missing.tga", &t, D3DFMT_A8R8G8B8)));
    EXPECT_EQ(t, nullptr);
    std::ofstream("junk.tga") << "not a picture";
    EXPECT_TRUE(FAILED(CreateTextureFromMedia(m_pDevice, "junk.tga", &t, D3DFMT_A8R8G8B8)));
    EXPECT_EQ(t, nullptr);
}

// The filters of the extended loader on a 3 x 1 row of reds 0, 90, 180: the triangle filter
// weighs each texel by the part of it a new texel covers; point takes the nearest; none copies
// one to one and leaves the rest clear; the colour key clears its texel before any filter.
TEST_F(ColourKeyTest, ExtendedLoaderFilters)
{
    WriteTga("row.tga", 3, 1, {0, 0, 0, 255, 90, 0, 0, 255, 180, 0, 0, 255});
    const struct {
        UINT width;
        DWORD filter, key;
        std::vector<uint32_t> texels;
    } cases[] = {
        {2, KFILTER_TRIANGLE, 0, {0xFF1E0000u, 0xFF960000u}},   // (2 x 0 + 90) / 3, (90 + 2 x 180) / 3
        {2, KFILTER_TRIANGLE | KFILTER_MIRROR, 0, {0xFF1E0000u, 0xFF960000u}},
        {6, KFILTER_TRIANGLE, 0, {0xFF000000u, 0xFF000000u, 0xFF5A0000u, 0xFF5A0000u, 0xFFB40000u, 0xFFB40000u}},
        {2, KFILTER_POINT, 0, {0xFF000000u, 0xFF5A0000u}},
        {4, KFILTER_NONE, 0, {0xFF000000u, 0xFF5A0000u, 0xFFB40000u, 0x00000000u}},
        {3, KFILTER_TRIANGLE, 0xFF5A0000u, {0xFF000000u, 0x00000000u, 0xFFB40000u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, filter " << c.filter);
        GfxTexture* t = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileExA(m_pDevice, "row.tga", c.width, 1, 1, D3DFMT_A8R8G8B8, c.filter, c.filter,
                                               c.key, &t),
                  S_OK);
        ASSERT_EQ(t->m_uWidth, c.width);
        EXPECT_EQ(t->GetLevelCount(), 1u);
        for (UINT x = 0; x < c.width; ++x) EXPECT_EQ(t->ReadTexel(0, x, 0), c.texels[x]) << "texel " << x;
        t->Release();
    }
}

// The A1R5G5B5 key from (255, 0, 255) carries the alpha bit: 0xFC1F goes, 0x7C1F stays.
TEST_F(ColourKeyTest, KeysInEachFormat)
{
    EXPECT_EQ(ColourKeyInFormat(D3DFMT_A1R5G5B5, 0xFFFF00FF), 0xFC1Fu);
    EXPECT_EQ(ColourKeyInFormat(D3DFMT_A4R4G4B4, 0xFFFF00FF), 0xFF0Fu);
    EXPECT_EQ(ColourKeyInFormat(D3DFMT_A8R8G8B8, 0xFFFF00FF), 0xFFFF00FFu);
    GfxTexture* t = nullptr;
    // On a texture: the key's texels go, the same colour with another alpha stays.
    ASSERT_EQ(SprCreateTexture(m_pDevice, 2, 1, D3DFMT_A8R8G8B8, &t), S_OK);
    uint8_t* bits = nullptr;
    int pitch = 0;
    ASSERT_EQ(SprLockTexture(t, &bits, &pitch), S_OK);
    const uint32_t px[2] = {0xFFFF00FF, 0x7FFF00FF};
    std::memcpy(bits, px, 8);
    SprUnlockTexture(t);
    EXPECT_EQ(SetTextureColourKey(t, 0xFFFF00FF), S_OK);
    ASSERT_EQ(SprLockTexture(t, &bits, &pitch), S_OK);
    uint32_t out[2];
    std::memcpy(out, bits, 8);
    SprUnlockTexture(t);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 0x7FFF00FFu);
    SprReleaseTexture(&t);
    ASSERT_EQ(SprCreateTexture(m_pDevice, 2, 2, D3DFMT_R5G6B5, &t), S_OK);
    EXPECT_EQ(SetTextureColourKey(t, 0), E_FAIL) << "no key in other formats";
    SprReleaseTexture(&t);
}

// The game's built-in hand is a 32 x 64 monochrome cursor: a 32 x 32 device cursor, clear where
// its AND mask is set, black and white where the XOR image says.
TEST_F(ColourKeyTest, DeviceCursorFromTheMonochromeHand)
{
    HCURSOR hand = nullptr;
    WinIconInfo info;
    if (WinInitVideo())
        hand = WinLoadHandCursor();
    if (!hand)
        GTEST_SKIP() << "no video to make cursors with";
    ASSERT_TRUE(WinGetIconInfo(hand, &info));
    if (info.hasColour) {
        WinFreeCursor(hand);
        GTEST_SKIP() << "a hand picture in the data folder";
    }
    EXPECT_EQ(info.maskHeight, 64);
    ASSERT_EQ(SetDeviceCursorFromIcon(m_pDevice, hand), S_OK);
    EXPECT_EQ(m_pDevice->m_uCursorWidth, 32u);
    EXPECT_EQ(m_pDevice->m_uCursorHeight, 32u);
    EXPECT_EQ(m_pDevice->m_uCursorHotX, 0u);
    const std::vector<uint32_t>& px = m_pDevice->m_aCursorPixels;
    EXPECT_EQ(px[0], 0xFF000000u) << "the outline's corner, black";
    EXPECT_EQ(px[1 * 32 + 1], 0xFFFFFFFFu) << "inside, white";
    EXPECT_EQ(px[0 * 32 + 31], 0u) << "clear beside the hand";
    EXPECT_EQ(px[31 * 32 + 0], 0u) << "clear below it";
    WinFreeCursor(hand);
    // The system's arrow has no bitmaps to read: nothing is set.
    HCURSOR arrow = WinLoadArrowCursor();
    m_pDevice->m_uCursorWidth = 7;
    EXPECT_EQ(SetDeviceCursorFromIcon(m_pDevice, arrow), E_FAIL);
    EXPECT_EQ(m_pDevice->m_uCursorWidth, 7u);
    WinFreeCursor(arrow);
    EXPECT_EQ(SetDeviceCursorFromIcon(m_pDevice, nullptr), E_FAIL);
}
