// The player's settings: one 56-byte record, kept in g_Options and stored as it stands in
// "saves\kestrane.opt" (no header, version or checksum). Nothing is converted, validated or
// clamped on reading; the consumers bound what they use.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/win/wintypes.h"

constexpr size_t GAMEOPTIONS_SIZE = 56;
constexpr const char* OPTIONS_FILE_NAME = "saves\\kestrane.opt";
constexpr int32_t D3DFMT_D16_OPTIONS = 80;  // the depth format that turns shadows off by default

struct GameOptions {
    int32_t m_bMusic;               //  0  tunes play only when non-zero
    int32_t m_bSoundFx;             //  4  effects play only when non-zero
    int32_t m_bSpare08;             //  8  reserved
    int32_t m_iSpare0C;             // 12  reserved
    int32_t m_iSpare10;             // 16  reserved
    int32_t m_iSpare14;             // 20  reserved
    int32_t m_iVolume;              // 24  0-100
    int32_t m_bTexture2Folder;      // 28  acts only when exactly 1
    int32_t m_iSpare20;             // 32  reserved
    int32_t m_iShadowMode;          // 36  0 off, 1 ground only, other all
    int32_t m_bShowType31;          // 40  show the level objects of type 31
    uint8_t m_bOverheadView;        // 44
    uint8_t m_bFollowBall;          // 45
    uint8_t m_bCameraToSelected;    // 46
    uint8_t m_byPadding47;          // 47  never set by the game; kept as the file had it
    int32_t m_bCameraBehindPlayer;  // 48
    int32_t m_iInfoPanelSize;       // 52  0-3
};

extern GameOptions g_Options;

// The depth format of the device in use (the engine records it here before LoadOptions); it
// decides the shadow default. 0 until set.
extern int32_t g_iOptionsDepthFormat;

// Called after the file has been read (the sound front sets it to ApplyVolumeOption); its
// result is ignored.
extern HRESULT (*g_pfnApplyVolumeOption)();

// The defaults: music, effects, volume 100, shadows on (off with a D16 depth format), overhead
// view, follow ball and camera-to-selected on, info panel size 1.
void SetDefaultOptions(GameOptions* pOptions, int32_t iDepthFormat);

// Defaults for g_iOptionsDepthFormat, then the file.
void LoadOptions();
// Reads up to 56 bytes of the file over the start of g_Options and applies the volume; 0 when
// the file cannot be opened (the record and the volume are left alone), else 1.
int ReadOptionsFile(const char* pszFile = OPTIONS_FILE_NAME);
// Writes the 56 bytes through a temporary file renamed over the old one; 0 when that fails
// (the old file is then untouched), else 1.
int SaveOptionsFile(const char* pszFile = OPTIONS_FILE_NAME);

// The record as file bytes, little-endian, field by field; the padding byte included.
void SerializeOptions(const GameOptions& options, uint8_t abyOut[GAMEOPTIONS_SIZE]);
// The first uSize bytes (at most 56) replace the record's leading bytes; the rest is kept.
void DeserializeOptions(GameOptions* pOptions, const uint8_t* pData, size_t uSize);

// Byte offsets of the fields in the file (the serializer and its test use them).
namespace OptionsLayout {
constexpr size_t MUSIC = 0, SOUNDFX = 4, SPARE08 = 8, SPARE0C = 12, SPARE10 = 16, SPARE14 = 20,
                 VOLUME = 24, TEXTURE2FOLDER = 28, SPARE20 = 32, SHADOWMODE = 36, SHOWTYPE31 = 40,
                 OVERHEADVIEW = 44, FOLLOWBALL = 45, CAMERATOSELECTED = 46, PADDING47 = 47,
                 CAMERABEHINDPLAYER = 48, INFOPANELSIZE = 52;
}
