// The "Select Device" logic.
#include <gtest/gtest.h>

#include "engine/framework.h"
#include "platform/gfx/null_device.h"

namespace {

struct Fixture {
    AdapterEntry a[MAX_ADAPTERS];
    int count = 0;
};

// The tables are static, so the pointer stays valid after the return, but each call hands out the
// same storage and rebuilds it. Do not keep a result across a second Build.
Fixture* Build(bool withRef, bool halWindowed = true)
{
    static Fixture f;
    GfxAdapterDesc ad = NullDefaultAdapter();
    // Without the Caps2 bits the HAL no longer reports that it can render in a window.
    if (!halWindowed)
        ad.deviceTypes[0].caps.Caps2 = 0;
    if (withRef)
        ad.deviceTypes.push_back(NullDefaultAdapter(D3DDEVTYPE_REF).deviceTypes[0]);
    EnumerationSettings s;
    f.count = BuildDeviceTables({ad}, s, f.a).adapterCount;
    return &f;
}

TEST(DeviceDialog, OkWithoutAChangeIsCancel)
{
    Fixture* f = Build(true);
    // Opened on adapter 0 and in a window, so choosing the window radio alone changes nothing.
    CDeviceDialog d(f->a, f->count, 0, 1);
    EXPECT_EQ(d.Ok(), IDCANCEL);
    // Going there and back is no change either.
    d.ChooseRadio(IDC_FULLSCREEN);
    d.ChooseRadio(IDC_WINDOW);
    EXPECT_EQ(d.Ok(), IDCANCEL);
}

TEST(DeviceDialog, OkWithAChangeStoresTheSelection)
{
    Fixture* f = Build(true);
    CDeviceDialog d(f->a, f->count, 0, 1);
    d.ChooseRadio(IDC_STEREO);  // counts as full screen
    EXPECT_EQ(d.m_New.windowed, 0);
    d.ChooseMode(1);
    EXPECT_EQ(d.Ok(), IDOK);
    // Ok writes the choice back into the tables the dialog was built from; the caller reads it
    // there, not from the dialog object.
    EXPECT_EQ(f->a[0].m_aDevices[0].m_iCurrentMode, 1);
    EXPECT_EQ(f->a[0].m_aDevices[0].m_bWindowed, 0);

    // A second dialog over the same, already changed tables: choosing another device is enough for
    // IDOK, and its index is stored in the adapter entry.
    CDeviceDialog d2(f->a, f->count, 0, 1);
    d2.ChooseDevice(1);
    EXPECT_EQ(d2.Ok(), IDOK);
    EXPECT_EQ(f->a[0].m_iCurrentDevice, 1);
}

TEST(DeviceDialog, ListsAndEnabledControls)
{
    Fixture* f = Build(true, false);
    f->a[0].m_iCurrentDevice = 1;  // on the REF, which renders windowed
    CDeviceDialog d(f->a, f->count, 0, 1);
    EXPECT_EQ(d.AdapterStrings(), std::vector<std::string>{"Null device"});
    EXPECT_EQ(d.DeviceStrings(), (std::vector<std::string>{"HAL", "REF"}));
    EXPECT_EQ(d.ModeStrings(), (std::vector<std::string>{"800 x 600 x 16", "800 x 600 x 32"}));
    EXPECT_TRUE(d.WindowRadioEnabled());
    EXPECT_FALSE(d.ModeListEnabled());
    EXPECT_EQ(d.SelectedRadio(), IDC_WINDOW);
    d.ChooseDevice(0);  // the HAL cannot render windowed
    // Moving to a device that cannot render windowed forces the selection to full screen, which in
    // turn enables the mode list.
    EXPECT_FALSE(d.WindowRadioEnabled());
    EXPECT_EQ(d.m_New.windowed, 0);
    EXPECT_TRUE(d.ModeListEnabled());
    d.ChooseRadio(IDC_WINDOW);  // disabled: no effect
    EXPECT_EQ(d.SelectedRadio(), IDC_FULLSCREEN);
    d.ChooseMode(7);  // out of range: ignored
    EXPECT_EQ(d.m_New.mode, 0);
}

}  // namespace
