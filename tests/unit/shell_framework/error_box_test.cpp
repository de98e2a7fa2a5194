// The framework's error boxes: fixed English texts, suffix by kind.
#include <gtest/gtest.h>

#include "engine/framework.h"

// The texts are compared character by character, line breaks included, so rewrapping a message
// breaks this test. Kind 0 is passed so that only the base text comes back, without a suffix.
TEST(ErrorBox, EveryCodeHasItsText)
{
    struct Case {
        // Kept unsigned because failure codes have the top bit set and do not fit a signed 32-bit
        // literal; the cast to HRESULT is made at the call.
        uint32_t code;
        const char* text;
    };
    // Most rows pair one code with its own text. The last two, E_FAIL and 0x82000002, share the
    // generic one, which shows that a code without its own entry still gets a message rather than
    // an empty box.
    const Case cases[] = {
        {0x82000001u, "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
                      "correctly installed on your\nsystem.  Also make sure that this program\nwas compiled with "
                      "header files that match\nthe installed DirectX DLLs."},
        {0x82000003u, "Could not find any compatible Direct3D\ndevices."},
        {0x82000004u, "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease "
                      "change your desktop settings to a\n16- or 32-bit display mode and re-run this\nsample."},
        {0x82000005u, "No hardware-accelerated Direct3D devices\nwere found."},
        {0x82000006u, "This sample requires functionality that is\nnot available on your Direct3D hardware\n"
                      "accelerator."},
        {0x82000007u, "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is "
                      "running to see a\nlist of available devices and modes."},
        {0x82000008u, "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop "
                      "display settings.\nPress F2 while the app is running to see a\nlist of available devices "
                      "and modes."},
        {0x82000009u, "This sample requires functionality that is\nnot available on your Direct3D hardware\n"
                      "accelerator with the current desktop display\nsettings.\nPress F2 while the app is running "
                      "to see a\nlist of available devices and modes."},
        {0x8200000au, "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
        {0x8200000bu, "Could not load required media."},
        {0x8200000cu, "Could not reset the Direct3D device."},
        {0x8007000Eu, "Not enough memory."},
        {0x8876017Cu, "Not enough video memory."},
        {0x80004005u, "Generic application error. Enable\ndebug output for detailed information."},
        {0x82000002u, "Generic application error. Enable\ndebug output for detailed information."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorBoxText(static_cast<HRESULT>(c.code), 0), c.text) << std::hex << c.code;
}

// The kind only adds to the end: the base text stays as it is and the suffix follows after a blank
// line. The same error code is used throughout, so any difference comes from the kind.
TEST(ErrorBox, SuffixByKind)
{
    const std::string base = "Could not reset the Direct3D device.";
    EXPECT_EQ(ErrorBoxText(D3DAPPERR_RESIZEFAILED, MSGERR_APPMUSTEXIT), base + "\n\nThis sample will now exit.");
    EXPECT_EQ(ErrorBoxText(D3DAPPERR_RESIZEFAILED, MSGWARN_SWITCHEDTOREF),
              base + "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
                     "Direct3D feature set, but runs very slowly.");
    // 7 is neither of the two kinds, so the base text comes back alone, just as it does for 0 in
    // the test above.
    EXPECT_EQ(ErrorBoxText(D3DAPPERR_RESIZEFAILED, 7), base);
}
