// The framework's Direct3D conveniences: materials, lights, textures from the media folder, colour
// keys, vertex shaders from files, cube-map views, a trackball, an arcball and a view camera.
// The game itself uses none of them; they are here so the engine's toolbox is whole.
#pragma once
#include <cstdint>

#include "platform/d3dx/d3dx_math.h"
#include "platform/gfx/device.h"
#include "platform/win/wintypes.h"

// A cursor (or icon) as the device's cursor: E_FAIL when its bitmaps cannot be read, the
// device's error when the picture cannot be made; no cursor is set then.
HRESULT SetDeviceCursorFromIcon(GfxDevice* pDevice, HCURSOR hCursor);

void InitMaterial(D3DMATERIAL8& mtrl, float r = 0.0f, float g = 0.0f, float b = 0.0f, float a = 1.0f);
void InitLight(D3DLIGHT8& light, int32_t type, float x = 0.0f, float y = 0.0f, float z = 0.0f);

// The file through the media search, loaded as a managed texture of the picture's size (as the
// device allows it) with the whole mip chain, in the given format (A8R8G8B8, X8R8G8B8, R5G6B5,
// X1R5G5B5, A1R5G5B5 or A4R4G4B4; anything else is made A8R8G8B8), every level filtered by the
// triangle filter from the one above; no colour key.
HRESULT CreateTextureFromMedia(GfxDevice* pDevice, const char* pszFile, GfxTexture** ppTexture, int32_t format);
// Every texel of level 0 equal to the key (0xAARRGGBB, put in the texture's format) becomes 0.
HRESULT SetTextureColourKey(GfxTexture* pTexture, DWORD colourKey);
// The key a colour gives in a 16-bit format (A1R5G5B5 keeps its alpha bit set), or the colour.
DWORD ColourKeyInFormat(int32_t format, DWORD colourKey);
// The file through the media search, assembled and made a vertex shader of the device.
HRESULT CreateVertexShaderFromFile(GfxDevice* pDevice, const char* pszFile, const DWORD* pDeclaration, DWORD* pHandle);

// The view from the origin toward face 0-5 (+x, -x, +y, -y, +z, -z) of a cube map.
D3DXMATRIX GetCubeMapViewMatrix(DWORD face);

// The trackball rotation for a point of a width x height client area (identity at its centre).
D3DXQUATERNION TrackballRotation(int px, int py, int width, int height, float radius);
// The same for the mouse over the window, in its 800x600 layout.
D3DXQUATERNION GetRotationFromCursor(HWND wnd, float radius = 1.0f);

// The arcball: drags with the left button rotate, with the right button translate in the screen
// plane, with the middle button move along z.
class ArcBall {
public:
    ArcBall();
    void SetWindow(int width, int height, float radius = 0.9f);
    void SetTranslationRadius(float radius) { m_fRadiusTranslation = radius; }
    // True when the message was the arcball's.
    bool HandleMouseMessages(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The point of the window on the unit sphere.
    D3DXVECTOR3 ScreenToVector(int px, int py) const;

    const D3DXMATRIX* GetRotationMatrix() const { return &m_matRotation; }
    const D3DXMATRIX* GetRotationDeltaMatrix() const { return &m_matRotationDelta; }
    const D3DXMATRIX* GetTranslationMatrix() const { return &m_matTranslation; }
    const D3DXMATRIX* GetTranslationDeltaMatrix() const { return &m_matTranslationDelta; }
    bool IsBeingDragged() const { return m_bDrag; }

    int m_iWidth = 0, m_iHeight = 0;
    float m_fRadius = 1.0f;
    float m_fRadiusTranslation = 1.0f;
    D3DXQUATERNION m_qDown;  // the rotation when the left button went down
    D3DXQUATERNION m_qNow;   // the rotation now
    D3DXMATRIX m_matRotation, m_matRotationDelta;
    D3DXMATRIX m_matTranslation, m_matTranslationDelta;
    bool m_bDrag = false;

private:
    D3DXVECTOR3 m_vDown;  // the point on the sphere where the drag began
    int m_iLastX = 0, m_iLastY = 0;
};

// A camera from its eye, look-at point and up vector, with its perspective projection.
class ViewCamera {
public:
    ViewCamera();
    void SetViewParams(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt, const D3DXVECTOR3& up);
    void SetProjParams(float fov, float aspect, float nearPlane, float farPlane);

    D3DXVECTOR3 m_vEyePt, m_vLookatPt, m_vUpVec;
    D3DXVECTOR3 m_vView, m_vCross;
    D3DXMATRIX m_matView, m_matBillboard;
    float m_fFOV, m_fAspect, m_fNearPlane, m_fFarPlane;
    D3DXMATRIX m_matProj;
};
