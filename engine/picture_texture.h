// The game's own picture loader: a TGA (raw or run-length true colour) or a JPEG file into a new
// 16-bit or 32-bit texture of the size the device accepts, with how much of it the picture
// covers. Mesh slots and sprites both use it; on failure their callers try the general loader.
#pragma once
#include <cstdint>

#include "platform/gfx/device.h"

class CMesh;

struct PictureTexture {
    GfxTexture* pTexture = nullptr;
    int32_t nTexWidth = 0, nTexHeight = 0, nMipLevels = 0;
    int32_t Format = 0;
    float fUScale = 1.0f, fVScale = 1.0f;
};

// 0 with the texture and its figures filled, or 1 with nothing left behind. The name is used
// exactly as given; it is a JPEG when it contains ".jpg", otherwise a TGA.
int LoadPictureTextureFile(GfxDevice* pDevice, const char* pszFile, PictureTexture* pOut);
// The same from the file's bytes (tests and the fuzz target); bJpeg chooses the reader.
int LoadPictureTextureBytes(GfxDevice* pDevice, const uint8_t* pData, size_t uSize, bool bJpeg, PictureTexture* pOut);

// The mesh slot's variant as the picture-mesh loader's hook takes it: CMesh::LoadPictureTexture.
int MeshLoadPictureTexture(CMesh* pMesh, GfxDevice* pDevice, const char* pszFile);
// Installs it as g_pfnLoadMeshPictureTexture.
void InstallPictureHooks();
