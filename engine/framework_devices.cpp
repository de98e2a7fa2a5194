// Adapters, devices and display modes: the tables, the starting device, creation, reset, the
// window/full-screen toggle, the fall-back to a window, the device dialog and the error box.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/timer.h"
#include "engine/core/utils.h"
#include "engine/framework.h"
#include "platform/gfx/gl/gl_device.h"
#include "platform/ui/ui.h"
#include "platform/win/debug.h"
#include "platform/win/sdl/messages.h"
#include "platform/win/sdl/msgbox.h"
#include "platform/win/sdl/window.h"

namespace {
// Builds a table of adapters, devices and 800x600 modes from what the graphics system reports,
// then creates, resets and replaces the device that the table selects. The current choice lives in
// the tables as indices: the framework holds the adapter, the adapter entry its device, the device
// entry its mode. Enumeration fills these first, device creation reads them, and the dialog edits
// them through a working copy. The windowed state is kept both in the framework and in the device
// entry, so code that switches modes must update the two together. Failures lead to the reference
// device, to a windowed device, or to an error box that can end the program.
GfxSystemFactory g_pfnGfxFactory = nullptr;

bool HasFormat(const std::vector<int32_t>& v, int32_t f) { return std::find(v.begin(), v.end(), f) != v.end(); }
}  // namespace

// The factory is read when Direct3DCreate8 runs, so it must be set before that call; passing null
// brings back the GL system.
void SetGfxSystemFactory(GfxSystemFactory factory) { g_pfnGfxFactory = factory; }

GfxSystem* Direct3DCreate8(UINT sdkVersion)
{
    // Any other version yields null, so the caller has to check the result before using it.
    if (sdkVersion != 120)
        return nullptr;
    // An installed factory takes precedence, and its result is returned as is, even when it is
    // null.
    if (g_pfnGfxFactory)
        return g_pfnGfxFactory();
    return CreateGlSystem();
}

// ---- Plain functions ----

int CompareDisplayModes(const D3DDISPLAYMODE* a, const D3DDISPLAYMODE* b)
{
    // Formats sort in descending order while width and height sort ascending. With equal formats,
    // 640x480 gives -1 against 800x600 and so comes first. The refresh rate takes no part, so
    // modes differing only in that compare as equal.
    if (a->Format > b->Format) return -1;
    if (a->Format < b->Format) return 1;
    if (a->Width < b->Width) return -1;
    if (a->Width > b->Width) return 1;
    if (a->Height < b->Height) return -1;
    if (a->Height > b->Height) return 1;
    return 0;
}

// Tries up to two passes. The first handles requests of at most 16 depth bits with fixed
// preferences; the second walks a table and takes the first format that meets both minimums. On
// failure the output stays at its defaults, because it is cleared on entry.
bool ChooseDepthFormat(const std::vector<int32_t>& supported, int minDepthBits, int minStencilBits,
                       bool lowDetail, DepthChoice* out)
{
    *out = DepthChoice{};
    if (minDepthBits <= 16) {
        if (minStencilBits == 0) {
            // Low detail accepts only D16 here. If D16 is not supported, the search goes on to the
            // second table instead of trying D32 first.
            if (lowDetail) {
                if (HasFormat(supported, D3DFMT_D16)) {
                    *out = {D3DFMT_D16, true, false, false};
                    return true;
                }
            } else {
                // The order is the preference: with D24S8 and D16 both supported but not D32,
                // D24S8 is chosen although no stencil was asked for.
                for (int32_t f : {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D16}) {
                    if (HasFormat(supported, f)) {
                        *out = {f, true, false, false};
                        return true;
                    }
                }
            }
        } else {
            if (HasFormat(supported, D3DFMT_D24S8)) {
                *out = {D3DFMT_D24S8, true, true, false};
                return true;
            }
            // No D24S8, so the stencil request is given up in favour of D16. The last flag tells
            // the caller to drop its stencil minimum to zero.
            if (HasFormat(supported, D3DFMT_D16)) {
                *out = {D3DFMT_D16, true, false, true};
                return true;
            }
        }
    }
    struct Candidate {
        int32_t f;
        int depth, stencil;
    };
    // The order decides between formats that both qualify. For 24 depth and 8 stencil bits, D15S1
    // fails on depth, D24X8 fails on stencil, and D24S8 is taken. D16 is absent, so a request that
    // only D16 could meet must succeed in the first pass.
    const Candidate second[] = {{D3DFMT_D15S1, 15, 1}, {D3DFMT_D24X8, 24, 0}, {D3DFMT_D24S8, 24, 8},
                                {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D32, 32, 0}};
    for (const Candidate& c : second) {
        if (minDepthBits <= c.depth && minStencilBits <= c.stencil && HasFormat(supported, c.f)) {
            *out = {c.f, false, false, false};
            return true;
        }
    }
    return false;
}

// Fills the caller's array, which must hold MAX_ADAPTERS entries, and picks the starting device.
// For each adapter it collects modes, then for each device type it settles a vertex processing
// behaviour and depth format per display format, and finally joins these with the modes. Entries
// beyond the returned adapter count are not meaningful.
EnumerationResult BuildDeviceTables(const std::vector<GfxAdapterDesc>& adapters,
                                    const EnumerationSettings& s, AdapterEntry* tables)
{
    EnumerationResult r;
    // These four record how far hardware devices got across all adapters. They serve only to pick
    // the warning when the reference device ends up as the starting one.
    bool halExists = false, halUsableMode = false, halWindowed = false, halDesktopWindowed = false;
    // A working copy, because a fall-back to D16 clears it. The cleared value then holds for the
    // formats, device types and adapters that follow.
    int minStencil = s.minStencilBits;
    for (const GfxAdapterDesc& ad : adapters) {
        if (r.adapterCount >= MAX_ADAPTERS)
            break;
        AdapterEntry& a = tables[r.adapterCount];
        // Zeroing sets the counts and indices to 0 and clears what a rejected adapter may have
        // left in this slot. It requires the entry to stay plain data, without members that need
        // constructors.
        memset(&a, 0, sizeof a);
        a.m_Identifier = ad.identifier;
        a.m_DesktopMode = ad.desktopMode;

        // Modes of exactly 800x600, each format once whatever the refresh rate.
        std::vector<D3DDISPLAYMODE> modes;
        // The desktop format goes in first, even if the adapter has no 800x600 mode in it, because
        // windowed rendering depends on that format being usable.
        std::vector<int32_t> formats{ad.desktopMode.Format};
        for (const D3DDISPLAYMODE& m : ad.modes) {
            if (m.Width != 800 || m.Height != 600)
                continue;
            bool seen = false;
            for (const D3DDISPLAYMODE& k : modes)
                if (k.Width == m.Width && k.Height == m.Height && k.Format == m.Format)
                    seen = true;
            if (seen)
                continue;
            D3DDISPLAYMODE kept = m;
            // With the rate dropped, 800x600 at 60 Hz and at 75 Hz in one format become a single
            // entry.
            kept.RefreshRate = 0;
            modes.push_back(kept);
            if (!HasFormat(formats, m.Format))
                formats.push_back(m.Format);
        }
        std::stable_sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& x, const D3DDISPLAYMODE& y) {
            return CompareDisplayModes(&x, &y) < 0;
        });

        // HAL is handled before REF, so within an adapter the hardware device gets the lower index
        // and is found first when the starting device is chosen.
        for (int32_t type : {static_cast<int32_t>(D3DDEVTYPE_HAL), static_cast<int32_t>(D3DDEVTYPE_REF)}) {
            const GfxDeviceTypeDesc* td = nullptr;
            for (const GfxDeviceTypeDesc& t : ad.deviceTypes)
                if (t.type == type)
                    td = &t;
            // A type the adapter does not report is skipped, as is one for which the device array
            // has no room.
            if (!td || a.m_nDevices >= MAX_DEVICES_PER_ADAPTER)
                continue;
            DeviceEntry& d = a.m_aDevices[a.m_nDevices];
            memset(&d, 0, sizeof d);
            d.m_iType = type;
            d.m_Caps = td->caps;
            d.m_pszName = type == D3DDEVTYPE_HAL ? "HAL" : "REF";
            bool canWindowed = (td->caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) != 0;
            bool desktopUsable = false;
            std::vector<std::pair<int32_t, std::pair<DWORD, int32_t>>> usable;  // format -> behaviour, depth
            for (int32_t f : formats) {
                if (!HasFormat(td->displayFormats, f))
                    continue;
                if (type == D3DDEVTYPE_HAL) {
                    halExists = true;
                    if (canWindowed) {
                        halWindowed = true;
                        if (f == ad.desktopMode.Format)
                            halDesktopWindowed = true;
                    }
                }
                // Without a callback each behaviour is accepted. With one, the application can
                // refuse a combination of caps, behaviour and format.
                auto accepts = [&](DWORD b) { return !s.acceptCaps || SUCCEEDED(s.acceptCaps(td->caps, b, f)); };
                DWORD behaviour = 0;
                bool found = false;
                // Behaviours are tried from pure hardware through hardware to mixed, and the first
                // one accepted wins. Software processing is the last resort, also for devices
                // without hardware transform. If that is refused too, the format is dropped for
                // this device.
                if (td->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
                    if ((td->caps.DevCaps & D3DDEVCAPS_PUREDEVICE) &&
                        accepts(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE)) {
                        behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
                        found = true;
                    } else if (accepts(D3DCREATE_HARDWARE_VERTEXPROCESSING)) {
                        behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
                        found = true;
                    } else if (accepts(D3DCREATE_MIXED_VERTEXPROCESSING)) {
                        behaviour = D3DCREATE_MIXED_VERTEXPROCESSING;
                        found = true;
                    }
                }
                if (!found && accepts(D3DCREATE_SOFTWARE_VERTEXPROCESSING)) {
                    behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
                    found = true;
                }
                if (!found)
                    continue;
                int32_t depth = D3DFMT_UNKNOWN;
                if (s.useDepthBuffer) {
                    DepthChoice dc;
                    // No suitable depth format also drops the display format, so its modes will
                    // not show up for this device.
                    if (!ChooseDepthFormat(td->depthFormats, s.minDepthBits, minStencil, s.lowDetail, &dc))
                        continue;
                    if (dc.clearMinStencil)
                        minStencil = 0;
                    // Overwritten for each format that gets a depth buffer, so the result
                    // describes the last choice made, not the one belonging to the starting
                    // device.
                    r.lastDepth = dc;
                    depth = dc.format;
                }
                // Each format is stored at most once, as the format list has no duplicates. A mode
                // therefore matches at most one entry below.
                usable.push_back({f, {behaviour, depth}});
                if (f == ad.desktopMode.Format)
                    desktopUsable = true;
            }
            for (const D3DDISPLAYMODE& m : modes) {
                for (const auto& u : usable) {
                    // Modes past the array's capacity are dropped. As the list is sorted, those
                    // are the ones at its end.
                    if (u.first != m.Format || d.m_nModes >= MAX_MODES_PER_DEVICE)
                        continue;
                    d.m_aModes[d.m_nModes++] = {m.Width, m.Height, m.Format, u.second.first, u.second.second};
                    if (type == D3DDEVTYPE_HAL)
                        halUsableMode = true;
                }
            }
            d.m_iCurrentMode = 0;
            // A window needs both the caps bit and an accepted desktop format. Such devices start
            // out windowed, which is what the search for the starting device looks for.
            if (desktopUsable && canWindowed) {
                d.m_bCanRenderWindowed = 1;
                d.m_bWindowed = 1;
            }
            // A device without modes is not counted, so the next type reuses and clears its slot.
            // Each counted device thus has at least one mode, and mode index 0 is valid.
            if (d.m_nModes > 0)
                ++a.m_nDevices;
        }
        // An adapter without devices is not counted either, and its slot is used again.
        if (a.m_nDevices > 0)
            ++r.adapterCount;
    }

    if (r.adapterCount == 0) {
        r.hr = D3DAPPERR_NOCOMPATIBLEDEVICES;
        return r;
    }
    // The first windowed device in table order wins. A reference device on adapter 0 is therefore
    // chosen ahead of a hardware device on adapter 1.
    for (int i = 0; i < r.adapterCount; ++i) {
        AdapterEntry& a = tables[i];
        for (int j = 0; j < a.m_nDevices; ++j) {
            if (!a.m_aDevices[j].m_bWindowed)
                continue;
            a.m_iCurrentDevice = j;
            r.startAdapter = i;
            // The checks run from the broadest cause to the narrowest, and the first that applies
            // is reported. If hardware exists but each of its formats was refused, for example,
            // the result is HALNOTCOMPATIBLE rather than a message about windows.
            if (a.m_aDevices[j].m_iType == D3DDEVTYPE_REF) {
                if (!halExists)
                    r.refWarning = D3DAPPERR_NOHARDWAREDEVICE;
                else if (!halUsableMode)
                    r.refWarning = D3DAPPERR_HALNOTCOMPATIBLE;
                else if (!halWindowed)
                    r.refWarning = D3DAPPERR_NOWINDOWEDHAL;
                else if (!halDesktopWindowed)
                    r.refWarning = D3DAPPERR_NODESKTOPHAL;
                else
                    r.refWarning = D3DAPPERR_NOHALTHISMODE;
            }
            return r;
        }
    }
    // Devices exist but none can start in a window. The tables and the adapter count are still
    // filled in.
    r.hr = D3DAPPERR_NOWINDOWABLEDEVICES;
    return r;
}

// Turns a code into the text of the box and adds an ending that depends on the kind. A code that
// is not listed gets the generic text, and a kind that matches neither test adds nothing.
std::string ErrorBoxText(HRESULT code, int kind)
{
    std::string t;
    // HRESULT is signed and these codes have the top bit set, so the cast lets them match the
    // unsigned case labels.
    switch (static_cast<uint32_t>(code)) {
    case 0x82000001u:
        t = "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
            "correctly installed on your\nsystem.  Also make sure that this program\nwas compiled with "
            "header files that match\nthe installed DirectX DLLs.";
        break;
    case 0x82000003u: t = "Could not find any compatible Direct3D\ndevices."; break;
    case 0x82000004u:
        t = "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change "
            "your desktop settings to a\n16- or 32-bit display mode and re-run this\nsample.";
        break;
    case 0x82000005u: t = "No hardware-accelerated Direct3D devices\nwere found."; break;
    case 0x82000006u:
        t = "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator.";
        break;
    case 0x82000007u:
        t = "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is "
            "running to see a\nlist of available devices and modes.";
        break;
    case 0x82000008u:
        t = "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop "
            "display settings.\nPress F2 while the app is running to see a\nlist of available devices and "
            "modes.";
        break;
    case 0x82000009u:
        t = "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator "
            "with the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist "
            "of available devices and modes.";
        break;
    case 0x8200000au:
        t = "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
        break;
    case 0x8200000bu:
        t = "Could not load required media.";
        // The file name is added only when one was recorded; it has to be set before the box is
        // shown.
        if (g_szMissingMedia[0])
            t += std::string("\n\nThe file ") + g_szMissingMedia + " is missing or damaged.";
        break;
    case 0x8200000cu: t = "Could not reset the Direct3D device."; break;
    case 0x8007000Eu: t = "Not enough memory."; break;
    case 0x8876017Cu: t = "Not enough video memory."; break;
    default: t = "Generic application error. Enable\ndebug output for detailed information."; break;
    }
    if (kind == MSGERR_APPMUSTEXIT)
        t += "\n\nThis sample will now exit.";
    else if (kind == MSGWARN_SWITCHEDTOREF)
        t += "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
             "Direct3D feature set, but runs very slowly.";
    return t;
}

// ---- The device dialog's logic ----

CDeviceDialog::CDeviceDialog(AdapterEntry* adapters, int adapterCount, int currentAdapter, int windowed)
    : m_pAdapters(adapters), m_nAdapters(adapterCount)
{
    // The current adapter and its stored indices are used without range checks, so the tables must
    // hold at least one usable device. The windowed state comes from the caller, not from the
    // device entry.
    m_Old.adapter = currentAdapter;
    const AdapterEntry& a = adapters[currentAdapter];
    m_Old.device = a.m_iCurrentDevice;
    const DeviceEntry& d = a.m_aDevices[m_Old.device];
    m_Old.mode = d.m_iCurrentMode;
    m_Old.windowed = windowed;
    m_Old.multisample = d.m_iMultiSample;
    // Choices change only the new selection. The old one stays as it was, for Ok to compare with
    // and for the caller to see what changed.
    m_New = m_Old;
}

// Indexes without checks. It relies on the Choose methods to reject indices that are out of range.
const DeviceEntry& CDeviceDialog::NewDevice() const { return m_pAdapters[m_New.adapter].m_aDevices[m_New.device]; }

void CDeviceDialog::ChooseAdapter(int index)
{
    if (index < 0 || index >= m_nAdapters)
        return;
    // Device and mode indices belong to one adapter, so they are replaced by those the new adapter
    // remembers. Keeping the old ones could point past the end of its lists.
    m_New.adapter = index;
    m_New.device = m_pAdapters[index].m_iCurrentDevice;
    const DeviceEntry& d = NewDevice();
    m_New.mode = d.m_iCurrentMode;
    m_New.windowed = d.m_bWindowed;
}

void CDeviceDialog::ChooseDevice(int index)
{
    if (index < 0 || index >= m_pAdapters[m_New.adapter].m_nDevices)
        return;
    // The mode index is reloaded for the same reason: the new device may have fewer modes.
    m_New.device = index;
    const DeviceEntry& d = NewDevice();
    m_New.mode = d.m_iCurrentMode;
    m_New.windowed = d.m_bWindowed;
}

void CDeviceDialog::ChooseMode(int index)
{
    if (index < 0 || index >= NewDevice().m_nModes)
        return;
    m_New.mode = index;
}

void CDeviceDialog::ChooseRadio(int id)
{
    if (id == IDC_WINDOW) {
        // A request for a window is ignored when the selected device cannot render into one. Full
        // screen needs no such test.
        if (WindowRadioEnabled())
            m_New.windowed = 1;
    } else if (id == IDC_FULLSCREEN || id == IDC_STEREO) {
        m_New.windowed = 0;
    }
}

// Writes the selection into the shared tables, but not the adapter index, which the caller must
// take from the new selection. Until this runs, the tables are untouched.
int CDeviceDialog::Ok()
{
    // An unchanged selection counts as Cancel, so that confirming it does not cause a needless
    // reset.
    if (m_New == m_Old)
        return IDCANCEL;
    AdapterEntry& a = m_pAdapters[m_New.adapter];
    a.m_iCurrentDevice = m_New.device;
    DeviceEntry& d = a.m_aDevices[m_New.device];
    d.m_iCurrentMode = m_New.mode;
    d.m_bWindowed = m_New.windowed;
    d.m_iMultiSample = m_New.multisample;
    return IDOK;
}

// The strings follow table order, so a position in the list can be passed straight to
// ChooseAdapter. The device and mode lists work the same way.
std::vector<std::string> CDeviceDialog::AdapterStrings() const
{
    std::vector<std::string> v;
    for (int i = 0; i < m_nAdapters; ++i)
        v.emplace_back(m_pAdapters[i].m_Identifier.Description);
    return v;
}

std::vector<std::string> CDeviceDialog::DeviceStrings() const
{
    std::vector<std::string> v;
    const AdapterEntry& a = m_pAdapters[m_New.adapter];
    for (int i = 0; i < a.m_nDevices; ++i)
        v.emplace_back(a.m_aDevices[i].m_pszName ? a.m_aDevices[i].m_pszName : "");
    return v;
}

std::vector<std::string> CDeviceDialog::ModeStrings() const
{
    std::vector<std::string> v;
    const DeviceEntry& d = NewDevice();
    for (int i = 0; i < d.m_nModes; ++i) {
        char buf[64];
        // Gives text such as "800 x 600 x 32". The depth is 32 or 16 only: a format that
        // IsFormat32Bit does not accept is listed as 16.
        snprintf(buf, sizeof buf, "%ld x %ld x %ld", static_cast<long>(d.m_aModes[i].m_dwWidth),
                 static_cast<long>(d.m_aModes[i].m_dwHeight), IsFormat32Bit(d.m_aModes[i].m_Format) ? 32L : 16L);
        v.emplace_back(buf);
    }
    return v;
}

bool CDeviceDialog::WindowRadioEnabled() const { return NewDevice().m_bCanRenderWindowed != 0; }

// One frame of dialog 144 "Select Device" on the dialog layer; IDOK or IDCANCEL once closed.
int DrawDeviceDialog(CDeviceDialog& dlg)
{
    // Zero means that no button has been pressed in this frame.
    int answer = 0;
    UiBeginDialog("Select Device", 380.0f, 250.0f);
    UiBeginGroup("Rendering device");
    // The combo boxes write to these copies. The selection itself changes only through the Choose
    // methods, which check the range and update the dependent fields.
    int adapter = dlg.m_New.adapter, device = dlg.m_New.device, mode = dlg.m_New.mode, stereo = 0;
    UiText("Adapter:");
    UiSameLine(110.0f);
    if (UiComboBox("##adapter", dlg.AdapterStrings(), &adapter))
        dlg.ChooseAdapter(adapter);
    UiText("D3D device:");
    UiSameLine(110.0f);
    if (UiComboBox("##device", dlg.DeviceStrings(), &device))
        dlg.ChooseDevice(device);
    UiEndGroup();
    UiBeginGroup("Rendering mode");
    if (UiRadioButton("Use desktop window", dlg.SelectedRadio() == IDC_WINDOW, dlg.WindowRadioEnabled()))
        dlg.ChooseRadio(IDC_WINDOW);
    if (UiRadioButton("Fullscreen mode", dlg.SelectedRadio() == IDC_FULLSCREEN))
        dlg.ChooseRadio(IDC_FULLSCREEN);
    UiSameLine(160.0f);
    if (UiComboBox("##mode", dlg.ModeStrings(), &mode, dlg.ModeListEnabled()))
        dlg.ChooseMode(mode);
    // Stereo has no function: it counts as full screen, and its list stays empty.
    if (UiRadioButton("Fullscreen stereo", false))
        dlg.ChooseRadio(IDC_STEREO);
    UiSameLine(160.0f);
    UiComboBox("##stereo", {}, &stereo, false);
    UiEndGroup();
    UiButtonRow(2);
    if (UiButton("OK", true))
        answer = dlg.Ok();
    UiSameLine();
    if (UiButton("Cancel", false, true))
        answer = IDCANCEL;
    UiEndDialog();
    return answer;
}

// The dialog, modal on the dialog layer over the game's frame. Where boxes are recorded (tests,
// headless runs) it is recorded as a box whose answer OK confirms the current choice.
int ShowDeviceDialogView(CDeviceDialog& dlg)
{
    if (!UiDialogsShown()) {
        std::string text = "Adapter: " + dlg.AdapterStrings()[dlg.m_New.adapter] +
                           "\nD3D device: " + dlg.DeviceStrings()[dlg.m_New.device];
        int hit = WinChooseButton(WinGetMainWindow(), "Select Device", text.c_str(), {"OK", "Cancel"}, 1, 1);
        // Button 0 is OK, the first in the list; any other result counts as Cancel.
        return hit == 0 ? dlg.Ok() : IDCANCEL;
    }
    int answer = UiRunModal([&dlg] { return DrawDeviceDialog(dlg); });
    // Whatever else the modal loop returns is reduced to Cancel, so callers have two cases to
    // handle.
    return answer == IDOK ? IDOK : IDCANCEL;
}

// Can be pointed at another function to replace the dialog. RunDeviceDialog treats null as Cancel.
DeviceDialogView g_pfnDeviceDialogView = ShowDeviceDialogView;

// ---- The framework's device operations ----

HRESULT CAppFramework::EnumerateAdapters()
{
    m_aAdapterDescs.clear();
    m_pDirect3D->DescribeAdapters(&m_aAdapterDescs);
    EnumerationSettings s;
    s.useDepthBuffer = m_bUseDepthBuffer != 0;
    s.minDepthBits = m_iMinDepthBits;
    s.minStencilBits = m_iMinStencilBits;
    // The mere presence of this file turns on low detail, which limits the first depth choice to
    // D16.
    s.lowDetail = FileExists("dat\\low.dat");
    s.acceptCaps = [this](const D3DCAPS8& caps, DWORD b, int32_t f) { return AcceptDeviceCaps(&caps, b, f); };
    EnumerationResult r = BuildDeviceTables(m_aAdapterDescs, s, m_aAdapters);
    // Stored before the result is checked, so the count matches the tables on failure too.
    m_iAdapterCount = r.adapterCount;
    if (r.lastDepth.stencil)
        *m_pbStencil = 1;
    // D16 was chosen in place of a stencil format, so the minimum is cleared as well. Otherwise
    // later enumerations would ask for stencil bits again.
    if (r.lastDepth.clearMinStencil) {
        *m_pbStencil = 0;
        m_iMinStencilBits = 0;
    }
    if (FAILED(r.hr))
        return r.hr;
    m_iAdapter = r.startAdapter;
    // On success BuildDeviceTables has picked an entry marked as windowed, so this agrees with the
    // tables.
    m_bWindowed = 1;
    // The reference device still works, so this is only a warning and enumeration succeeds.
    if (r.refWarning != S_OK)
        ShowErrorBox(r.refWarning, MSGWARN_SWITCHEDTOREF);
    return S_OK;
}

// Creates the device that the table indices point to, then its resources. It does not release an
// existing device; callers must have done that, or m_pDevice would be overwritten. On success the
// device is marked ready.
HRESULT CAppFramework::CreateDeviceForSelection()
{
    AdapterEntry& a = m_aAdapters[m_iAdapter];
    DeviceEntry& d = a.m_aDevices[a.m_iCurrentDevice];
    ModeEntry& mode = d.m_aModes[d.m_iCurrentMode];
    ApplyWindowStyle();

    // Zeroing matters for windowed mode, where the full-screen refresh rate and presentation
    // interval are not set below and must stay 0.
    memset(&m_PresentParams, 0, sizeof m_PresentParams);
    m_PresentParams.Windowed = d.m_bWindowed;
    m_PresentParams.BackBufferCount = 2;
    m_PresentParams.MultiSampleType = d.m_iMultiSample;
    m_PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_PresentParams.EnableAutoDepthStencil = m_bUseDepthBuffer;
    m_PresentParams.AutoDepthStencilFormat = mode.m_DepthFormat;
    m_PresentParams.hDeviceWindow = m_hWnd;
    // In a window the back buffer takes the size of the client area and the format of the desktop,
    // not those of the selected mode. The depth format still comes from that mode.
    if (d.m_bWindowed) {
        m_PresentParams.BackBufferWidth = static_cast<UINT>(m_rcClient.right - m_rcClient.left);
        m_PresentParams.BackBufferHeight = static_cast<UINT>(m_rcClient.bottom - m_rcClient.top);
        m_PresentParams.BackBufferFormat = a.m_DesktopMode.Format;
    } else {
        m_PresentParams.BackBufferWidth = mode.m_dwWidth;
        m_PresentParams.BackBufferHeight = mode.m_dwHeight;
        m_PresentParams.BackBufferFormat = mode.m_Format;
        m_PresentParams.BackBufferCount = 1;
        m_PresentParams.SwapEffect = D3DSWAPEFFECT_FLIP;
        m_PresentParams.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
        m_PresentParams.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    }

    GfxDevice* dev = nullptr;
    HRESULT hr = m_pDirect3D->CreateDevice(static_cast<UINT>(m_iAdapter), d.m_iType, m_hWndFocus,
                                           mode.m_dwBehavior | D3DCREATE_MULTITHREADED, &m_PresentParams, &dev);
    if (SUCCEEDED(hr)) {
        m_pDevice = dev;
        if (m_bWindowed) {
            WinSetWindowRect(m_hWnd, m_rcWindow);
            WinShowWindow(m_hWnd);
        }
        m_pDevice->GetDeviceCaps(&m_Caps);
        m_pDevice->GetBackBufferDesc(&m_BackBufferDesc);
        // The shadow default looks at the depth format of the device actually in use.
        if (m_bUseDepthBuffer) {
            *m_piDepthFormat = mode.m_DepthFormat;
            *m_pbStencil = (m_iMinStencilBits > 0 && mode.m_DepthFormat == D3DFMT_D24S8) ? 1 : 0;
        }
        // Resources are made in two stages: Create for what lives as long as the device, Restore
        // for what must be remade after each reset.
        hr = CreateDeviceResources();
        if (SUCCEEDED(hr))
            hr = RestoreDeviceResources();
        if (SUCCEEDED(hr)) {
            m_bDeviceReady = 1;
            UiSetDevice(m_pDevice);  // every dialog from here on draws through it
            return S_OK;
        }
        // Undo in reverse order. This also runs when Create failed and Restore was never called,
        // so both clean-up methods must cope with partly made resources.
        ReleaseDeviceResources();
        DestroyDeviceResources();
        UiSetDevice(nullptr);  // its textures go before the device
        m_pDevice->Release();
        m_pDevice = nullptr;
        return hr;
    }

    // Only a failed hardware device gets a second try, on the reference device of adapter 0. The
    // nested call cannot recurse further, because its device is no longer HAL. Failures in making
    // resources do not come here; they have already returned above.
    if (d.m_iType == D3DDEVTYPE_HAL) {
        ShowErrorBox(hr, MSGWARN_SWITCHEDTOREF);
        m_iAdapter = 0;
        AdapterEntry& first = m_aAdapters[0];
        for (int i = 0; i < first.m_nDevices; ++i) {
            if (first.m_aDevices[i].m_iType == D3DDEVTYPE_REF) {
                first.m_iCurrentDevice = i;
                // Keeps the framework's flag equal to the entry's, as creation reads both.
                m_bWindowed = first.m_aDevices[i].m_bWindowed;
                return CreateDeviceForSelection();
            }
        }
    }
    return hr;
}

// Resets with the present parameters as they stand, so callers fill those in first. Callers also
// clear m_bDeviceReady before and set it after success. On failure the resources may remain
// released.
HRESULT CAppFramework::ResetDevice()
{
    // Direct3D 8 refuses a reset while resources in the default pool are still alive, so they must
    // go first.
    HRESULT hr = ReleaseDeviceResources();
    if (FAILED(hr))
        return hr;
    hr = m_pDevice->Reset(&m_PresentParams);
    if (FAILED(hr))
        return hr;
    // The back buffer may have a new size or format, and its description must be current before
    // resources are restored from it.
    m_pDevice->GetBackBufferDesc(&m_BackBufferDesc);
    hr = RestoreDeviceResources();
    if (FAILED(hr))
        return hr;
    // While the application is paused, a single step is requested and the timer is stopped, so
    // time does not run on.
    if (!m_bAnimating) {
        m_bStepOnce = 1;
        AppTimer(TIMER_STOP);
    }
    return S_OK;
}

HRESULT CAppFramework::ToggleWindowMode()
{
    if (!m_pDevice)
        return E_FAIL;
    AdapterEntry& a = m_aAdapters[m_iAdapter];
    DeviceEntry& d = a.m_aDevices[a.m_iCurrentDevice];
    ModeEntry& mode = d.m_aModes[d.m_iCurrentMode];
    bool goingFull = m_bWindowed != 0;
    // This full-screen device has no windowed mode, so a reset cannot help; another device has to
    // be found.
    if (!goingFull && !d.m_bCanRenderWindowed)
        return FallBackToWindowed();

    m_bDeviceReady = 0;
    if (!goingFull) {
        // Nothing to keep when leaving full screen; going full keeps the window's place.
    } else {
        // Must come before the style changes below, which would otherwise affect the saved place.
        // The rectangle is applied again on the way back to a window.
        WinGetWindowRect(m_hWnd, &m_rcWindow);
    }
    // From here on m_bWindowed is the target state, not the old one. The entry follows, so that a
    // later creation sees the same state.
    m_bWindowed = !m_bWindowed;
    d.m_bWindowed = m_bWindowed;
    // Uses the new flag, and runs before the client rectangle is read for the back buffer size.
    ApplyWindowStyle();
    m_PresentParams.Windowed = m_bWindowed;
    m_PresentParams.MultiSampleType = d.m_iMultiSample;
    m_PresentParams.AutoDepthStencilFormat = mode.m_DepthFormat;
    m_PresentParams.hDeviceWindow = m_hWnd;
    if (m_bWindowed) {
        m_PresentParams.BackBufferWidth = static_cast<UINT>(m_rcClient.right - m_rcClient.left);
        m_PresentParams.BackBufferHeight = static_cast<UINT>(m_rcClient.bottom - m_rcClient.top);
        m_PresentParams.BackBufferFormat = a.m_DesktopMode.Format;
    } else {
        m_PresentParams.BackBufferWidth = mode.m_dwWidth;
        m_PresentParams.BackBufferHeight = mode.m_dwHeight;
        m_PresentParams.BackBufferFormat = mode.m_Format;
    }

    HRESULT hr = ResetDevice();
    if (SUCCEEDED(hr)) {
        if (m_bWindowed) {
            WinSetWindowRect(m_hWnd, m_rcWindow);
            WinShowWindow(m_hWnd);
        }
        m_bDeviceReady = 1;
        return S_OK;
    }
    // This retry may call ReleaseDeviceResources a second time with no restore in between, so that
    // method must tolerate being repeated. E_FAIL is returned even if the window comes back,
    // because the requested switch did not happen.
    if (!m_bWindowed) {
        // Full screen failed: back into the window with the device as it was.
        m_bWindowed = 1;
        d.m_bWindowed = 1;
        ApplyWindowStyle();
        m_PresentParams.Windowed = 1;
        m_PresentParams.BackBufferWidth = static_cast<UINT>(m_rcClient.right - m_rcClient.left);
        m_PresentParams.BackBufferHeight = static_cast<UINT>(m_rcClient.bottom - m_rcClient.top);
        m_PresentParams.BackBufferFormat = a.m_DesktopMode.Format;
        if (SUCCEEDED(ResetDevice()))
            m_bDeviceReady = 1;
        else
            FallBackToWindowed();
        return E_FAIL;
    }
    return FallBackToWindowed();
}

// Replaces the device with a windowed one. It keeps the current device if that can render
// windowed, and otherwise takes the first in table order that can. If none can, it returns E_FAIL
// with no box shown and the current device left alone.
HRESULT CAppFramework::FallBackToWindowed()
{
    AdapterEntry* a = &m_aAdapters[m_iAdapter];
    DeviceEntry* d = &a->m_aDevices[a->m_iCurrentDevice];
    if (!d->m_bCanRenderWindowed) {
        bool found = false;
        for (int i = 0; i < m_iAdapterCount && !found; ++i) {
            for (int j = 0; j < m_aAdapters[i].m_nDevices; ++j) {
                if (m_aAdapters[i].m_aDevices[j].m_bCanRenderWindowed) {
                    m_iAdapter = i;
                    m_aAdapters[i].m_iCurrentDevice = j;
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            return E_FAIL;
        // The indices may have moved to another adapter or device, so both pointers are fetched
        // again.
        a = &m_aAdapters[m_iAdapter];
        d = &a->m_aDevices[a->m_iCurrentDevice];
    }
    d->m_bWindowed = 1;
    m_bWindowed = 1;
    m_bDeviceReady = 0;
    if (m_pDevice) {
        ReleaseDeviceResources();
        DestroyDeviceResources();
        // The dialog layer must let go of the device before the release below, or its textures
        // would still hold references and the count would not reach zero.
        UiSetDevice(nullptr);
        // Release returns the references that remain. Anything above 0 means something still holds
        // the device, so no new one is created and the program ends.
        if (m_pDevice->Release() > 0) {
            m_pDevice = nullptr;
            return ShowErrorBox(D3DAPPERR_NONZEROREFCOUNT, MSGERR_APPMUSTEXIT);
        }
        m_pDevice = nullptr;
    }
    HRESULT hr = CreateDeviceForSelection();
    // ShowErrorBox returns the code it was given, so the caller still sees the failure.
    if (FAILED(hr))
        return ShowErrorBox(hr, MSGERR_APPMUSTEXIT);
    m_bDeviceReady = 1;
    return S_OK;
}

HRESULT CAppFramework::RunDeviceDialog()
{
    // The dialog is drawn in the game's own window, so full screen stays as it is. The dialog
    // layer has had the device since it was made; the pause before the dialog does not take it.
    CDeviceDialog dlg(m_aAdapters, m_iAdapterCount, m_iAdapter, m_bWindowed);
    int answer = g_pfnDeviceDialogView ? g_pfnDeviceDialogView(dlg) : IDCANCEL;
    // Covers both Cancel and an OK without changes; in either case the tables are as before.
    if (answer != IDOK)
        return S_OK;

    // Ok has already stored the device, mode and windowed flag in the tables; only the adapter
    // index is left to take over.
    m_iAdapter = dlg.m_New.adapter;
    AdapterEntry& a = m_aAdapters[m_iAdapter];
    DeviceEntry& d = a.m_aDevices[a.m_iCurrentDevice];

    // The same device in another mode is a reset, as Alt+Enter is: the game keeps its content.
    if (dlg.m_New.adapter == dlg.m_Old.adapter && dlg.m_New.device == dlg.m_Old.device && m_pDevice) {
        // Ok stored the wanted state in the entry. It is remembered here and the actual state put
        // back, because ToggleWindowMode flips from the current one. Going from window to full
        // screen, wantWindow is false, the entry returns to 1, and the toggle sets both flags to
        // 0.
        bool wantWindow = d.m_bWindowed != 0;
        d.m_bWindowed = m_bWindowed;
        if (wantWindow == (m_bWindowed != 0)) {
            // Only the full-screen mode changed: in a window nothing shows until full screen;
            // in full screen the device is reset into the new mode.
            if (m_bWindowed)
                return S_OK;
            const ModeEntry& mode = d.m_aModes[d.m_iCurrentMode];
            // Comparing formats is enough: the table holds only 800x600 modes, one per format, so
            // two different modes cannot share a display format.
            if (m_PresentParams.BackBufferFormat == mode.m_Format &&
                m_PresentParams.AutoDepthStencilFormat == mode.m_DepthFormat)
                return S_OK;
            m_bDeviceReady = 0;
            m_PresentParams.BackBufferWidth = mode.m_dwWidth;
            m_PresentParams.BackBufferHeight = mode.m_dwHeight;
            m_PresentParams.BackBufferFormat = mode.m_Format;
            m_PresentParams.AutoDepthStencilFormat = mode.m_DepthFormat;
            if (FAILED(ResetDevice()))
                return ShowErrorBox(D3DAPPERR_RESIZEFAILED, MSGERR_APPMUSTEXIT);
            m_bDeviceReady = 1;
            return S_OK;
        }
        HRESULT hr = ToggleWindowMode();
        if (FAILED(hr))
            return ShowErrorBox(D3DAPPERR_RESIZEFAILED, MSGERR_APPMUSTEXIT);
        return S_OK;
    }

    // Another adapter or device cannot be reached by a reset, so the old device is torn down
    // completely and a new one made. The flag is set first because creation depends on it.
    m_bWindowed = d.m_bWindowed;
    ReleaseDeviceResources();
    DestroyDeviceResources();
    if (m_pDevice) {
        UiSetDevice(nullptr);
        if (m_pDevice->Release() > 0) {
            m_pDevice = nullptr;
            return ShowErrorBox(D3DAPPERR_NONZEROREFCOUNT, MSGERR_APPMUSTEXIT);
        }
        m_pDevice = nullptr;
    }
    HRESULT hr = CreateDeviceForSelection();
    if (FAILED(hr))
        return ShowErrorBox(hr, MSGERR_APPMUSTEXIT);
    return S_OK;
}

// Shows the text and returns the code unchanged, which lets callers report and fail in one
// statement. For the exit kind it also sets the exit code and asks the window to close.
HRESULT CAppFramework::ShowErrorBox(HRESULT code, int kind)
{
    std::string text = ErrorBoxText(code, kind);
    DebugPrintf("%s\n", text.c_str());
    // On the dialog layer while the device can draw it; the system's box before that and while
    // the device is between a failed reset and the next.
    GfxDevice* layerDevice = UiGetDevice();
    if (!m_bDeviceReady)
        UiSetDevice(nullptr);
    UiMessageBox(m_pszTitle, text.c_str(), kind == MSGERR_APPMUSTEXIT ? UI_ICON_ERROR : UI_ICON_WARNING);
    // The device is handed back only if it is still the framework's own. Callers that released it
    // have cleared m_pDevice, and a stale pointer must not return to the dialog layer.
    if (!m_bDeviceReady && m_pDevice == layerDevice)
        UiSetDevice(layerDevice);
    // The close is posted: the caller's chain finishes first and the loop shuts down after it.
    if (kind == MSGERR_APPMUSTEXIT)
        m_iExitCode = 1;
    // Without a window there is nothing to post to; the exit code and the returned error then have
    // to end the program.
    if (kind == MSGERR_APPMUSTEXIT && m_hWnd)
        WinPostMessage(WM_CLOSE, 0, 0);
    return code;
}
