// A running game on the recording device with one empty test screen, for the interface tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/interface_items.h"
#include "engine/screens.h"
#include "engine/sprite.h"
#include "engine/sprite_device.h"
#include "engine/text_entry.h"
#include "platform/gfx/null_device.h"
#include "tests/support/driver.h"

struct UiEvents {
    std::vector<int> msgs;
    std::vector<int> activeAt;   // g_bTextInputActive as each event arrived
};

inline UiEvents& Seen()
{
    static UiEvents e;
    return e;
}

inline void UiRecordEvent(int msg)
{
    Seen().msgs.push_back(msg);
    Seen().activeAt.push_back(g_bTextInputActive);
}

inline int UiTestScreen()
{
    SetEventHandler(UiRecordEvent);
    return 0;
}

inline void UiRegisterScreens()
{
    ClearScreenBuilders();
    for (int s : {2, 3, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28, 29, 30})
        RegisterScreenBuilder(s, UiTestScreen);
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DriverOptions o;
        o.registerScreens = UiRegisterScreens;
        ASSERT_TRUE(driver.Start(o));
        driver.Pump();
        Seen() = UiEvents();
        g_TextColours = {};
        g_iSpriteTexWidth = g_iSpriteTexHeight = 256;
        g_iTextInputSprite = 2000;
        SprLog() = SprDeviceLog();
    }
    void TearDown() override
    {
        g_pfnTextInputKeyState = s_pfnKeys;
        driver.Stop();
    }
    CSprite* S(int n) { return g_App.m_apSprites[n]; }
    CTextureFont* Font(int n) { return g_App.m_apFonts[n]; }

    // The vertex colours of a text sprite's quads (one entry a quad).
    std::vector<uint32_t> QuadColours(int n)
    {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < S(n)->m_aVertices.size(); i += 6)
            out.push_back(S(n)->m_aVertices[i].colour);
        return out;
    }

    GameDriver driver;
    bool (*s_pfnKeys)(int) = g_pfnTextInputKeyState;
};

// A temporary folder for fixture files (short path: sprite names hold 79 characters).
inline std::string FixtureDir()
{
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/k2dXXXXXX";
        dir = mkdtemp(tmpl);
    }
    return dir;
}

inline std::string WriteFixture(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string path = FixtureDir() + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}

// A TGA of the given kind: pixels in file order, bpp 16/24/32, optional run-length packets
// written as given (raw bytes after the header).
inline std::vector<uint8_t> TgaHeader(int type, int w, int h, int bpp, bool topDown, int idLen = 0)
{
    std::vector<uint8_t> t(18, 0);
    t[0] = static_cast<uint8_t>(idLen);
    t[2] = static_cast<uint8_t>(type);
    t[12] = static_cast<uint8_t>(w & 255);
    t[13] = static_cast<uint8_t>(w >> 8);
    t[14] = static_cast<uint8_t>(h & 255);
    t[15] = static_cast<uint8_t>(h >> 8);
    t[16] = static_cast<uint8_t>(bpp);
    t[17] = topDown ? 0x20 : 0;
    for (int i = 0; i < idLen; ++i)
        t.push_back(0xAB);
    return t;
}
