// The adapter, device and mode tables as plain functions over described machines.
#include <gtest/gtest.h>

#include "engine/framework.h"
#include "platform/gfx/null_device.h"

namespace {

// Settings shared by most tests here: a depth buffer of at least 16 bits is required and no
// stencil. Software vertex processing passes the caps rule whatever the shader version, so a
// device without vertex shaders can still be used.
EnumerationSettings GameSettings(bool low = false)
{
    EnumerationSettings s;
    s.useDepthBuffer = true;
    s.minDepthBits = 16;
    s.minStencilBits = 0;
    s.lowDetail = low;
    // The game's rule: hardware or mixed vertex processing needs vertex shaders 1.0.
    s.acceptCaps = [](const D3DCAPS8& c, DWORD b, int32_t) -> HRESULT {
        // The behaviour flags are tested one candidate at a time. With shader version 0.0 the
        // hardware and mixed candidates get E_FAIL and the search goes on to software.
        if ((b & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING)) &&
            c.VertexShaderVersion < D3DVS_VERSION(1, 0))
            return E_FAIL;
        return S_OK;
    };
    return s;
}

GfxDeviceTypeDesc Ref()
{
    GfxDeviceTypeDesc d = NullDefaultAdapter(D3DDEVTYPE_REF).deviceTypes[0];
    return d;
}

// The tests keep this in static storage, off the stack. One object is therefore reused, and each
// build has to overwrite what the last one left.
struct Tables {
    AdapterEntry a[MAX_ADAPTERS];
};

TEST(DeviceTables, OnlyExact800x600ModesOncePerFormatSixteenBitFirst)
{
    GfxAdapterDesc ad = NullDefaultAdapter();
    // Of the six modes, 1024x768 and 640x480 are dropped for their size. The four 800x600 modes
    // differ by refresh rate within two formats and collapse to two entries, with the 16-bit one
    // first although it is listed later.
    ad.modes = {{1024, 768, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8},
                {800, 600, 75, D3DFMT_X8R8G8B8}, {800, 600, 85, D3DFMT_R5G6B5},
                {800, 600, 60, D3DFMT_R5G6B5}, {640, 480, 60, D3DFMT_R5G6B5}};
    static Tables t;
    EnumerationResult r = BuildDeviceTables({ad}, GameSettings(), t.a);
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.adapterCount, 1);
    const DeviceEntry& d = t.a[0].m_aDevices[0];
    ASSERT_EQ(d.m_nModes, 2);
    EXPECT_EQ(d.m_aModes[0].m_Format, D3DFMT_R5G6B5);
    EXPECT_EQ(d.m_aModes[1].m_Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d.m_iCurrentMode, 0);
    EXPECT_EQ(d.m_aModes[0].m_dwBehavior, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_EQ(d.m_aModes[0].m_DepthFormat, D3DFMT_D32);
    EXPECT_TRUE(d.m_bWindowed);
    EXPECT_STREQ(d.m_pszName, "HAL");
    // No fall to the reference device took place, so there is nothing to warn about.
    EXPECT_EQ(r.refWarning, S_OK);
}

TEST(DeviceTables, NoUsableDeviceAnywhere)
{
    GfxAdapterDesc ad = NullDefaultAdapter();
    ad.modes = {{1024, 768, 60, D3DFMT_X8R8G8B8}};
    static Tables t;
    // Two ways to the same error: an adapter without any 800x600 mode, and a machine without
    // adapters.
    EXPECT_EQ(BuildDeviceTables({ad}, GameSettings(), t.a).hr, D3DAPPERR_NOCOMPATIBLEDEVICES);
    EXPECT_EQ(BuildDeviceTables({}, GameSettings(), t.a).hr, D3DAPPERR_NOCOMPATIBLEDEVICES);
}

TEST(DeviceTables, NoDeviceForAWindow)
{
    GfxAdapterDesc ad = NullDefaultAdapter();
    // The HAL still has its modes but cannot render in a window, and there is no REF to take over,
    // so this is an error. With a REF present the same change only produces a warning, as the next
    // test shows.
    ad.deviceTypes[0].caps.Caps2 = 0;
    static Tables t;
    EXPECT_EQ(BuildDeviceTables({ad}, GameSettings(), t.a).hr, D3DAPPERR_NOWINDOWABLEDEVICES);
}

TEST(DeviceTables, TheReferenceDeviceStartsWithTheMatchingReason)
{
    struct Case {
        const char* what;
        void (*shape)(GfxAdapterDesc&);
        HRESULT reason;
    };
    // Each shape function alters a machine that has the HAL at index 0 and the REF at the back.
    // Whatever is taken from the HAL, the REF must stay usable, or the build would fail instead of
    // giving a reason.
    const Case cases[] = {
        {"no HAL", [](GfxAdapterDesc& a) { a.deviceTypes.erase(a.deviceTypes.begin()); }, D3DAPPERR_NOHARDWAREDEVICE},
        {"HAL without usable modes", [](GfxAdapterDesc& a) { a.deviceTypes[0].depthFormats.clear(); },
         D3DAPPERR_HALNOTCOMPATIBLE},
        {"HAL cannot render windowed", [](GfxAdapterDesc& a) { a.deviceTypes[0].caps.Caps2 = 0; },
         D3DAPPERR_NOWINDOWEDHAL},
        {"HAL not in the desktop format",
         [](GfxAdapterDesc& a) {
             // The desktop format is added for the REF alone. The HAL keeps two other formats and
             // can render windowed, so only the missing desktop format is left as the reason.
             a.desktopMode.Format = D3DFMT_A8R8G8B8;
             a.deviceTypes[0].displayFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
             a.deviceTypes.back().displayFormats.push_back(D3DFMT_A8R8G8B8);
         },
         D3DAPPERR_NODESKTOPHAL},
        {"HAL with the desktop format but no behaviour",
         [](GfxAdapterDesc& a) {
             a.desktopMode.Format = D3DFMT_A8R8G8B8;
             a.modes.push_back({800, 600, 60, D3DFMT_A8R8G8B8});
             a.deviceTypes[0].displayFormats.push_back(D3DFMT_A8R8G8B8);
             a.deviceTypes.back().displayFormats.push_back(D3DFMT_A8R8G8B8);
             // The desktop format has no depth buffer on the HAL: keep only what the REF has.
             a.deviceTypes[0].depthFormats.clear();
             // Replaces the list extended above, so the HAL does name the desktop format. With no
             // depth format it still ends up without a mode, and that reason wins over those about
             // the desktop.
             a.deviceTypes[0].displayFormats = {D3DFMT_A8R8G8B8};
         },
         D3DAPPERR_HALNOTCOMPATIBLE},
    };
    for (const Case& c : cases) {
        GfxAdapterDesc ad = NullDefaultAdapter();
        ad.deviceTypes.push_back(Ref());
        c.shape(ad);
        // One table serves all the cases, so anything left over from the case before would show up
        // in the checks below.
        static Tables t;
        EnumerationResult r = BuildDeviceTables({ad}, GameSettings(), t.a);
        ASSERT_EQ(r.hr, S_OK) << c.what;
        // The start device is found in two steps: the result names the adapter, and the adapter
        // entry names its current device.
        const AdapterEntry& a = t.a[r.startAdapter];
        EXPECT_EQ(a.m_aDevices[a.m_iCurrentDevice].m_iType, D3DDEVTYPE_REF) << c.what;
        EXPECT_EQ(r.refWarning, c.reason) << c.what;
    }
}

TEST(DeviceTables, OtherwiseReasonNine)
{
    // A HAL that renders windowed in the desktop format and has modes, but whose desktop format
    // is not usable (no behaviour accepted for it) while the REF's is.
    GfxAdapterDesc ad = NullDefaultAdapter();
    ad.desktopMode.Format = D3DFMT_A8R8G8B8;
    // With the desktop format listed, the HAL passes the check that gives D3DAPPERR_NODESKTOPHAL.
    // Its two other formats keep it from counting as a device without modes.
    ad.deviceTypes[0].displayFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    GfxDeviceTypeDesc ref = Ref();
    ref.displayFormats.push_back(D3DFMT_A8R8G8B8);
    ad.deviceTypes.push_back(ref);
    EnumerationSettings s = GameSettings();
    // Takes the place of the game's rule and refuses just one pairing, the HAL with the desktop
    // format. Every earlier reason has then been ruled out and only the last one remains.
    s.acceptCaps = [](const D3DCAPS8& c, DWORD, int32_t f) -> HRESULT {
        return (c.DeviceType == D3DDEVTYPE_HAL && f == D3DFMT_A8R8G8B8) ? E_FAIL : S_OK;
    };
    static Tables t;
    EnumerationResult r = BuildDeviceTables({ad}, s, t.a);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.refWarning, D3DAPPERR_NOHALTHISMODE);
}

TEST(DeviceTables, BehaviourFallsToSoftwareWithoutVertexShaders)
{
    GfxAdapterDesc ad = NullDefaultAdapter();
    ad.deviceTypes[0].caps.VertexShaderVersion = D3DVS_VERSION(0, 0);
    // Pure device is offered in both halves of the test, but it only goes together with hardware
    // vertex processing. The first half therefore expects plain software and the second expects
    // the two flags combined.
    ad.deviceTypes[0].caps.DevCaps |= D3DDEVCAPS_PUREDEVICE;
    static Tables t;
    ASSERT_EQ(BuildDeviceTables({ad}, GameSettings(), t.a).hr, S_OK);
    EXPECT_EQ(t.a[0].m_aDevices[0].m_aModes[0].m_dwBehavior, D3DCREATE_SOFTWARE_VERTEXPROCESSING);

    // Version 1.1 meets the minimum of 1.0, so hardware processing is accepted when the same table
    // is built again.
    ad.deviceTypes[0].caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    ASSERT_EQ(BuildDeviceTables({ad}, GameSettings(), t.a).hr, S_OK);
    EXPECT_EQ(t.a[0].m_aDevices[0].m_aModes[0].m_dwBehavior,
              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
}

TEST(DeviceTables, TablesAreCapped)
{
    // Twelve must stay above MAX_ADAPTERS, or this no longer tests the cap.
    std::vector<GfxAdapterDesc> many(12, NullDefaultAdapter());
    static Tables t;
    EnumerationResult r = BuildDeviceTables(many, GameSettings(), t.a);
    EXPECT_EQ(r.adapterCount, MAX_ADAPTERS);
}

TEST(DepthFormat, ChoiceTable)
{
    struct Case {
        std::vector<int32_t> supported;
        int minDepth, minStencil;
        bool low;
        bool ok;
        int32_t format;
        bool recorded;
    };
    // The rows read: formats supported, minimum depth, minimum stencil, low detail, then the
    // expected success, format and recorded flag. With a 16-bit minimum the deepest format wins,
    // except that low detail takes D16 even where D32 exists. D32 at a minimum of 24 is chosen but
    // not recorded, unlike in the first row. The last row shows that lacking stencil bits do not
    // rule a format out.
    const Case cases[] = {
        {{D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D32}, 16, 0, false, true, D3DFMT_D32, true},
        {{D3DFMT_D16, D3DFMT_D24S8}, 16, 0, false, true, D3DFMT_D24S8, true},
        {{D3DFMT_D16}, 16, 0, false, true, D3DFMT_D16, true},
        {{D3DFMT_D16, D3DFMT_D32}, 16, 0, true, true, D3DFMT_D16, true},  // dat\low.dat
        {{D3DFMT_D24X8}, 16, 0, false, true, D3DFMT_D24X8, false},        // the second list records nothing
        {{D3DFMT_D15S1, D3DFMT_D24X8}, 16, 0, false, true, D3DFMT_D24X8, false},  // D15S1 holds only 15 bits
        {{D3DFMT_D15S1, D3DFMT_D24X8}, 15, 1, false, true, D3DFMT_D15S1, false},
        {{D3DFMT_D32}, 24, 0, false, true, D3DFMT_D32, false},
        {{}, 16, 0, false, false, D3DFMT_UNKNOWN, false},
        {{D3DFMT_D24S8, D3DFMT_D16}, 16, 8, false, true, D3DFMT_D24S8, true},
        {{D3DFMT_D16}, 16, 8, false, true, D3DFMT_D16, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Declared inside the loop, so no row sees the choice of the row before. A row that finds
        // nothing must still give D3DFMT_UNKNOWN.
        DepthChoice d;
        EXPECT_EQ(ChooseDepthFormat(c.supported, c.minDepth, c.minStencil, c.low, &d), c.ok) << i;
        EXPECT_EQ(d.format, c.format) << i;
        EXPECT_EQ(d.recorded, c.recorded) << i;
    }
    DepthChoice d;
    // Eight stencil bits are asked for both times. D24S8 has them; D16 has none, so it is accepted
    // with stencil off and clearMinStencil set.
    ChooseDepthFormat({D3DFMT_D24S8}, 16, 8, false, &d);
    EXPECT_TRUE(d.stencil);
    ChooseDepthFormat({D3DFMT_D16}, 16, 8, false, &d);
    EXPECT_FALSE(d.stencil);
    EXPECT_TRUE(d.clearMinStencil);
}

TEST(DisplayModes, CompareOrder)
{
    D3DDISPLAYMODE a{800, 600, 60, D3DFMT_R5G6B5}, b{800, 600, 60, D3DFMT_X8R8G8B8};
    EXPECT_EQ(CompareDisplayModes(&a, &b), -1);
    EXPECT_EQ(CompareDisplayModes(&b, &a), 1);
    // The size decides first: 640x480 sorts before 800x600 even with the higher refresh rate. At
    // equal size the 16-bit format comes first, which is the order the mode table relies on.
    D3DDISPLAYMODE c{640, 480, 85, D3DFMT_R5G6B5};
    EXPECT_EQ(CompareDisplayModes(&c, &a), -1);
    D3DDISPLAYMODE e{800, 600, 85, D3DFMT_R5G6B5};
    EXPECT_EQ(CompareDisplayModes(&a, &e), 0);  // refresh rates do not count
}

}  // namespace
