// The options record, its defaults and its file.
#include "engine/core/options.h"

#include <cstring>
#include <vector>

#include "engine/core/bytes.h"
#include "platform/win/files.h"

// Holds the settings record and moves it between memory and its file form. Loading fills g_Options
// with defaults, lays the file's bytes over them and then calls the volume hook if one is set;
// saving packs the same record through the same byte offsets. The depth format must be stored
// before LoadOptions runs, since the shadow default is chosen from it. A new field needs its line
// in the serializer, the deserializer and the defaults alike.
GameOptions g_Options;
int32_t g_iOptionsDepthFormat = 0;
HRESULT (*g_pfnApplyVolumeOption)() = nullptr;


void SerializeOptions(const GameOptions& o, uint8_t b[GAMEOPTIONS_SIZE]) {
    using namespace OptionsLayout;
    PutI32(b + MUSIC, o.m_bMusic);
    PutI32(b + SOUNDFX, o.m_bSoundFx);
    PutI32(b + SPARE08, o.m_bSpare08);
    PutI32(b + SPARE0C, o.m_iSpare0C);
    PutI32(b + SPARE10, o.m_iSpare10);
    PutI32(b + SPARE14, o.m_iSpare14);
    PutI32(b + VOLUME, o.m_iVolume);
    PutI32(b + TEXTURE2FOLDER, o.m_bTexture2Folder);
    PutI32(b + SPARE20, o.m_iSpare20);
    PutI32(b + SHADOWMODE, o.m_iShadowMode);
    PutI32(b + SHOWTYPE31, o.m_bShowType31);
    // These four fields take one byte each, at 44 to 47; a four-byte PutI32 here would overwrite
    // the neighbouring flags.
    b[OVERHEADVIEW] = o.m_bOverheadView;
    b[FOLLOWBALL] = o.m_bFollowBall;
    b[CAMERATOSELECTED] = o.m_bCameraToSelected;
    b[PADDING47] = o.m_byPadding47;
    PutI32(b + CAMERABEHINDPLAYER, o.m_bCameraBehindPlayer);
    PutI32(b + INFOPANELSIZE, o.m_iInfoPanelSize);
}

void DeserializeOptions(GameOptions* pOptions, const uint8_t* pData, size_t uSize) {
    if (!pOptions || !pData) return;
    using namespace OptionsLayout;
    // A short file replaces only its leading bytes: overlay it on the record's own bytes.
    uint8_t b[GAMEOPTIONS_SIZE];
    SerializeOptions(*pOptions, b);
    // A 30-byte file, for example, replaces bytes 0 to 29: the field at 28 then takes its two low
    // bytes from the file and its two high bytes from the record.
    std::memcpy(b, pData, uSize < GAMEOPTIONS_SIZE ? uSize : GAMEOPTIONS_SIZE);
    GameOptions& o = *pOptions;
    o.m_bMusic = GetI32(b + MUSIC);
    o.m_bSoundFx = GetI32(b + SOUNDFX);
    o.m_bSpare08 = GetI32(b + SPARE08);
    o.m_iSpare0C = GetI32(b + SPARE0C);
    o.m_iSpare10 = GetI32(b + SPARE10);
    o.m_iSpare14 = GetI32(b + SPARE14);
    o.m_iVolume = GetI32(b + VOLUME);
    o.m_bTexture2Folder = GetI32(b + TEXTURE2FOLDER);
    o.m_iSpare20 = GetI32(b + SPARE20);
    o.m_iShadowMode = GetI32(b + SHADOWMODE);
    o.m_bShowType31 = GetI32(b + SHOWTYPE31);
    o.m_bOverheadView = b[OVERHEADVIEW];
    o.m_bFollowBall = b[FOLLOWBALL];
    o.m_bCameraToSelected = b[CAMERATOSELECTED];
    o.m_byPadding47 = b[PADDING47];
    o.m_bCameraBehindPlayer = GetI32(b + CAMERABEHINDPLAYER);
    o.m_iInfoPanelSize = GetI32(b + INFOPANELSIZE);
}

void SetDefaultOptions(GameOptions* p, int32_t iDepthFormat) {
    if (!p) return;
    *p = GameOptions{};
    p->m_bMusic = 1;
    p->m_bSoundFx = 1;
    p->m_bSpare08 = 1;
    p->m_iSpare0C = 1;
    p->m_iSpare10 = 0;
    p->m_iSpare14 = 2;
    p->m_iVolume = 100;
    p->m_bTexture2Folder = 0;
    p->m_iSpare20 = 0;
    // Format 80 gives mode 0; any other value, the unset 0 included, gives mode 1.
    p->m_iShadowMode = iDepthFormat == D3DFMT_D16_OPTIONS ? 0 : 1;
    p->m_bShowType31 = 1;
    p->m_bOverheadView = 1;
    p->m_bFollowBall = 1;
    p->m_bCameraToSelected = 1;
    p->m_byPadding47 = 0;
    p->m_bCameraBehindPlayer = 0;
    p->m_iInfoPanelSize = 1;
}

void LoadOptions() {
    // Defaults come first because the file may be missing or short, and whatever it does not cover
    // must already hold a usable value.
    SetDefaultOptions(&g_Options, g_iOptionsDepthFormat);
    ReadOptionsFile();
}

int ReadOptionsFile(const char* pszFile) {
    std::vector<uint8_t> data;
    if (!ReadWholeFile(pszFile, data, GAMEOPTIONS_SIZE)) return 0;
    DeserializeOptions(&g_Options, data.data(), data.size());
    // Called after the record is updated, so the new volume is already in g_Options; a failed read
    // returns before this.
    if (g_pfnApplyVolumeOption) g_pfnApplyVolumeOption();
    return 1;
}

int SaveOptionsFile(const char* pszFile) {
    uint8_t b[GAMEOPTIONS_SIZE];
    SerializeOptions(g_Options, b);
    return WriteFileAtomic(pszFile, b, sizeof(b)) ? 1 : 0;
}
