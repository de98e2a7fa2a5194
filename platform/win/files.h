// Files as the game names them. Game paths are Windows paths relative to the current directory
// ("interface\Font1E.tga", "saves\kestrane.opt"); the data names mix case, so a name is looked
// up exactly first and then, one path component at a time, case-insensitively.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The Linux path for a game path: '\' becomes '/', the exact name is used when it exists,
// otherwise each component is matched case-insensitively in its folder (the first match in
// name order when several differ only in case). Components that match nothing keep their
// spelling, so the result also names a file that is about to be created. Absolute paths are
// resolved the same way from the root. A null or empty name gives an empty string.
std::string ResolveGamePath(const char* pszWinPath);

// True when the game path names an existing regular file.
bool GamePathIsFile(const char* pszWinPath);

// Reads the whole file (at most uMaxBytes of it) into out. False when the file cannot be opened
// or read (out is then empty). *pbTruncated, when given, tells whether the file was longer.
constexpr size_t WHOLE_FILE_DEFAULT_LIMIT = 64u * 1024u * 1024u;
bool ReadWholeFile(const char* pszWinPath, std::vector<uint8_t>& out,
                   size_t uMaxBytes = WHOLE_FILE_DEFAULT_LIMIT, bool* pbTruncated = nullptr);

// Writes the bytes to a temporary file next to the target and renames it over the target only
// when everything was written and flushed; on any failure the old file stays as it was and the
// temporary file is removed. The folder must exist.
bool WriteFileAtomic(const char* pszWinPath, const void* pData, size_t uSize);
// The same for a Linux path used as it stands (no resolution).
bool WriteFileAtomicNative(const std::string& path, const void* pData, size_t uSize);
