// The program's resource pictures (the hand cursor and the window icon): TGA files under the
// data folder's "resources" folder, read with the game's own TGA reader. Plain data, no SDL.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Largest side a cursor or icon picture may have.
constexpr int RESOURCE_PICTURE_MAX_SIDE = 256;

struct ResourcePicture {
    int iWidth = 0;
    int iHeight = 0;
    std::vector<uint8_t> bgra;   // rows top first, 4 bytes a pixel: B, G, R, A
};

// The picture of a game path ("resources\hand.tga"). False, with a debug line when the file
// exists but cannot be taken (damaged, not true colour, larger than the limit); out is then
// empty.
bool ReadResourcePicture(const char* pszWinPath, ResourcePicture* pOut);
// The same from the file's bytes.
bool DecodeResourcePicture(const uint8_t* pData, size_t uSize, ResourcePicture* pOut, const char** ppszWhy);
