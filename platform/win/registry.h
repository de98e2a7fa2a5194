// The registry, as far as the game needs one: a small file "registry" under
// $XDG_CONFIG_HOME/kestrane (or ~/.config/kestrane) holds the values written, one per line.
// The game writes its install path there and never reads it back; the DirectX media folder the
// media search asks for is never present, so it reads as empty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr const char* KESTRANE_REGISTRY_KEY = "SOFTWARE\\Quendrix\\Kestrane";
constexpr const char* KESTRANE_REGISTRY_PATH_VALUE = "Path";
constexpr const char* DIRECTX_REGISTRY_KEY = "Software\\Microsoft\\DirectX";
constexpr const char* DIRECTX_MEDIA_PATH_VALUE = "DX8SDK Samples Path";

// The file the values live in (empty when neither variable gives a home).
std::string RegistryFilePath();

// Writes replace the value of the same key and name (key names compare case-insensitively, as
// the registry's do); the file is rewritten through a temporary file. False when it cannot be.
bool RegWriteString(const char* pszKey, const char* pszName, const char* pszValue);
bool RegWriteDword(const char* pszKey, const char* pszName, uint32_t uValue);
bool RegWriteBinary16(const char* pszKey, const char* pszName, const uint8_t abyValue[16]);

// Reads give the default (and false) when the value is missing or of another kind. A string is
// cut to fit uCap - 1 characters.
bool RegReadString(const char* pszKey, const char* pszName, char* pszOut, size_t uCap, const char* pszDefault);
bool RegReadDword(const char* pszKey, const char* pszName, uint32_t* puOut, uint32_t uDefault);
bool RegReadBinary16(const char* pszKey, const char* pszName, uint8_t abyOut[16], const uint8_t abyDefault[16]);

// The install path write of start-up: "Path" under SOFTWARE\Quendrix\Kestrane.
bool RegWriteInstallPath(const char* pszPath);
