/*
 * Drives a null graphics system and its device through the D3D8-style interface and checks the
 * results. MakeDevice gets a device from a NullSystem, and the tests call it through GfxDevice.
 * Where a test needs a failure or a count, it sets or reads public members of the NullSystem or of
 * the NullDevice behind m_pLastDevice. Each device is released before its system goes out of
 * scope.
 */
#include <gtest/gtest.h>

#include "platform/gfx/null_device.h"

namespace {

GfxDevice* MakeDevice(NullSystem& sys)
{
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = 1;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    GfxDevice* dev = nullptr;
    EXPECT_EQ(sys.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), S_OK);
    return dev;
}

TEST(NullDevice, ClearFillsTheViewportOnlyAndReadsBackAsRgba)
{
    NullSystem sys;
    GfxDevice* dev = MakeDevice(sys);
    ASSERT_NE(dev, nullptr);
    // The viewport covers x 10 to 109 and y 20 to 69, so the pixels probed below lie just inside
    // and just outside its edges.
    D3DVIEWPORT8 vp{10, 20, 100, 50, 0.0f, 1.0f};
    ASSERT_EQ(dev->SetViewport(&vp), S_OK);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), S_OK);
    std::vector<uint8_t> rgba;
    UINT w = 0, h = 0;
    ASSERT_EQ(dev->ReadBackBuffer(&rgba, &w, &h), S_OK);
    ASSERT_EQ(w, 800u);
    ASSERT_EQ(h, 600u);
    auto px = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * 800 + x) * 4]; };
    // The clear colour is ARGB 0xFF102030, while the read-back bytes come as R, G, B, A.
    EXPECT_EQ(px(10, 20)[0], 0x10);
    EXPECT_EQ(px(10, 20)[1], 0x20);
    EXPECT_EQ(px(10, 20)[2], 0x30);
    EXPECT_EQ(px(10, 20)[3], 0xFF);
    EXPECT_EQ(px(109, 69)[0], 0x10);
    // Alpha tells the areas apart: untouched pixels still read 0, cleared ones 0xFF.
    EXPECT_EQ(px(110, 69)[3], 0x00);
    EXPECT_EQ(px(9, 20)[3], 0x00);
    EXPECT_EQ(px(10, 70)[3], 0x00);
    dev->Release();
}

TEST(NullDevice, ScriptedStatesAndCounts)
{
    NullSystem sys;
    GfxDevice* dev = MakeDevice(sys);
    NullDevice* nd = sys.m_pLastDevice;
    ASSERT_EQ(nd, dev);
    nd->m_hrCooperative = D3DERR_DEVICENOTRESET;
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = 0;
    // A successful Reset also puts the cooperative level back to S_OK, as the next check shows.
    EXPECT_EQ(dev->Reset(&pp), S_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), S_OK);
    nd->m_hrReset = E_FAIL;
    EXPECT_EQ(dev->Reset(&pp), E_FAIL);
    EXPECT_EQ(dev->BeginScene(), S_OK);
    EXPECT_EQ(dev->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->EndScene(), S_OK);
    EXPECT_EQ(dev->EndScene(), D3DERR_INVALIDCALL);
    dev->Present();
    dev->Present();
    EXPECT_EQ(nd->Count(NullOp::Present), 2);
    // The failed Reset is counted too.
    EXPECT_EQ(nd->Count(NullOp::Reset), 2);
    dev->Release();
    EXPECT_EQ(sys.m_pLastDevice, nullptr);
}

TEST(NullDevice, CreationFailsWhenScriptedOrTypeMissing)
{
    NullSystem sys;
    D3DPRESENT_PARAMETERS pp{};
    GfxDevice* dev = nullptr;
    EXPECT_EQ(sys.CreateDevice(0, D3DDEVTYPE_REF, nullptr, 0, &pp, &dev), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(dev, nullptr);
    // The scripted failure is used up by one call: the next create fails, the one after it
    // succeeds.
    sys.m_nFailCreates = 1;
    sys.m_hrFailCreate = E_OUTOFMEMORY;
    EXPECT_EQ(sys.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &dev), E_OUTOFMEMORY);
    EXPECT_EQ(sys.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &dev), S_OK);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->Release(), 0u);
    EXPECT_EQ(sys.CreateDevice(5, D3DDEVTYPE_HAL, nullptr, 0, &pp, &dev), D3DERR_INVALIDCALL);
}

}  // namespace
