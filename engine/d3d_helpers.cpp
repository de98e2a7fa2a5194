/*
 * Turns files, icons and mouse input into things the renderer can use: a device cursor, textures,
 * vertex shaders, light and material records, and view, projection and rotation matrices. The free
 * functions keep no state between calls, and those that load by name first resolve it through
 * FindMediaFile. ArcBall does keep state: a button press records a starting point, and later mouse
 * moves are measured against it to update its matrices. ViewCamera recomputes its derived vectors
 * and matrices whenever its view or projection parameters are set, so they change only through
 * those two setters.
 */
#include "engine/d3d_helpers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/utils.h"
#include "engine/sprite_device.h"
#include "platform/d3dx/vshader.h"
#include "platform/d3dx/xfile.h"
#include "platform/win/files.h"
#include "platform/win/sdl/messages.h"
#include "platform/win/sdl/window.h"

namespace {
constexpr UINT WM_MBUTTONDOWN_ = 0x0207;
constexpr UINT WM_MBUTTONUP_ = 0x0208;
}  // namespace

// Returns S_OK for any success code of the device, otherwise a failure. The image surface is
// released on each path once it has been created.
HRESULT SetDeviceCursorFromIcon(GfxDevice* pDevice, HCURSOR hCursor)
{
    WinIconInfo info;
    if (!pDevice || !WinGetIconInfo(hCursor, &info) || info.maskWidth <= 0 || info.maskHeight <= 0)
        return E_FAIL;
    // Without a colour bitmap the mask bitmap holds the AND mask above the XOR image.
    const bool mono = !info.hasColour;
    // A monochrome icon stores two pictures in one mask, so a 32 x 64 mask gives a 32 x 32 cursor.
    // The size tests that follow keep the row arithmetic of the copy loop inside both pixel
    // arrays.
    const int w = info.maskWidth, h = mono ? info.maskHeight / 2 : info.maskHeight;
    if (h <= 0 || info.mask.size() < static_cast<size_t>(w) * info.maskHeight ||
        (!mono && (info.colourWidth != w || info.colourHeight != h || info.colour.size() < static_cast<size_t>(w) * h)))
        return E_FAIL;
    GfxTexture* surface = nullptr;
    HRESULT hr = pDevice->CreateImageSurface(static_cast<UINT>(w), static_cast<UINT>(h), D3DFMT_A8R8G8B8, &surface);
    if (FAILED(hr))
        return hr;
    D3DLOCKED_RECT lr{};
    if (FAILED(surface->LockRect(0, &lr, nullptr, 0))) {
        surface->Release();
        return E_FAIL;
    }
    for (int y = 0; y < h; ++y) {
        // Rows are kept bottom-up: the top row y is row (height - 1 - y) of its bitmap.
        uint32_t maskRow = static_cast<uint32_t>(info.maskHeight - 1 - y);
        // For the 32 x 64 monochrome mask, the top row y = 0 takes its AND bits from row 63 and
        // its XOR pixels from row 31. With a colour bitmap both come from row h - 1 - y.
        const uint32_t* and_ = info.mask.data() + static_cast<size_t>(maskRow) * w;
        const uint32_t* col = mono ? info.mask.data() + static_cast<size_t>(h - 1 - y) * w
                                   : info.colour.data() + static_cast<size_t>(h - 1 - y) * w;
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch);
        // A set AND pixel becomes fully transparent whatever its colour, so screen-inverting
        // pixels vanish too. The others are forced opaque because the source alpha is not relied
        // on.
        for (int x = 0; x < w; ++x) out[x] = and_[x] ? 0u : (col[x] | 0xFF000000u);
    }
    surface->UnlockRect(0);
    hr = pDevice->SetCursorProperties(static_cast<UINT>(info.hotX), static_cast<UINT>(info.hotY), surface);
    surface->Release();
    return FAILED(hr) ? hr : S_OK;
}

// Specular, emissive and power stay zero.
void InitMaterial(D3DMATERIAL8& mtrl, float r, float g, float b, float a)
{
    std::memset(&mtrl, 0, sizeof mtrl);
    mtrl.Diffuse = mtrl.Ambient = D3DCOLORVALUE{r, g, b, a};
}

// The one vector (x, y, z) serves both as the position and, normalised, as the direction, so a
// directional light shines from the origin towards that point.
void InitLight(D3DLIGHT8& light, int32_t type, float x, float y, float z)
{
    std::memset(&light, 0, sizeof light);
    light.Type = type;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Position = D3DVECTOR{x, y, z};
    D3DXVECTOR3 dir(x, y, z);
    D3DXVec3Normalize(&dir, &dir);
    light.Direction = D3DVECTOR{dir.x, dir.y, dir.z};
    light.Range = 1000.0f;
}

// The output is cleared before the file search, so a name that is not found leaves a null texture
// and not a stale pointer.
HRESULT CreateTextureFromMedia(GfxDevice* pDevice, const char* pszFile, GfxTexture** ppTexture, int32_t format)
{
    if (!ppTexture)
        return E_INVALIDARG;
    *ppTexture = nullptr;
    char path[MAX_PATH_CHARS];
    HRESULT hr = FindMediaFile(path, pszFile);
    if (FAILED(hr))
        return hr;
    // The picture's own size, the whole mip chain, the triangle filter for both.
    const DWORD filter = KFILTER_TRIANGLE | KFILTER_MIRROR;
    return D3DXCreateTextureFromFileExA(pDevice, path, 0, 0, 0, format, filter, filter, 0, ppTexture);
}

// Expects the key as 0xAARRGGBB. The 16-bit cases drop the low bits of each channel and force
// alpha to opaque: 0xFFFF00FF becomes 0xFC1F in A1R5G5B5 and 0xFF0F in A4R4G4B4. Other formats get
// the key unchanged.
DWORD ColourKeyInFormat(int32_t format, DWORD key)
{
    DWORD r = (key >> 16) & 0xFF, g = (key >> 8) & 0xFF, b = key & 0xFF;
    switch (format) {
    case D3DFMT_A1R5G5B5: return 0x8000 + (r / 8) * 1024 + (g / 8) * 32 + b / 8;
    case D3DFMT_A4R4G4B4: return 0xF000 + (r / 16) * 256 + (g / 16) * 16 + b / 16;
    default: return key;
    }
}

// Clears each pixel equal to the key to zero, which is transparent black. Only the three formats
// listed are accepted, since the loop knows just 4-byte and 2-byte pixels.
HRESULT SetTextureColourKey(GfxTexture* pTexture, DWORD colourKey)
{
    if (!pTexture)
        return E_FAIL;
    int32_t f = pTexture->m_iFormat;
    if (f != D3DFMT_A8R8G8B8 && f != D3DFMT_A1R5G5B5 && f != D3DFMT_A4R4G4B4)
        return E_FAIL;
    uint8_t* bits = nullptr;
    int pitch = 0;
    if (FAILED(SprLockTexture(pTexture, &bits, &pitch)))
        return E_FAIL;
    DWORD key = ColourKeyInFormat(f, colourKey);
    for (UINT y = 0; y < pTexture->m_uHeight; ++y) {
        uint8_t* row = bits + static_cast<size_t>(y) * pitch;
        for (UINT x = 0; x < pTexture->m_uWidth; ++x) {
            if (f == D3DFMT_A8R8G8B8) {
                uint32_t v;
                std::memcpy(&v, row + x * 4, 4);
                // The comparison includes alpha, so the key 0xFFFF00FF does not match a pixel of
                // 0x00FF00FF. In the 16-bit formats, colours that differ only in the dropped bits
                // match as well.
                if (v == key)
                    std::memset(row + x * 4, 0, 4);
            } else {
                uint16_t v;
                std::memcpy(&v, row + x * 2, 2);
                if (v == key)
                    std::memset(row + x * 2, 0, 2);
            }
        }
    }
    SprUnlockTexture(pTexture);
    return S_OK;
}

// The file holds shader assembly source, which is assembled on each call. The code buffer is
// needed only until the device has made the shader, and is released whether or not that succeeded.
HRESULT CreateVertexShaderFromFile(GfxDevice* pDevice, const char* pszFile, const DWORD* pDeclaration, DWORD* pHandle)
{
    if (!pDevice || !pHandle)
        return E_INVALIDARG;
    char path[MAX_PATH_CHARS];
    HRESULT hr = FindMediaFile(path, pszFile);
    if (FAILED(hr))
        return hr;
    std::vector<uint8_t> text;
    if (!ReadWholeFile(path, text) || text.empty())
        return E_FAIL;
    ID3DXBuffer* code = nullptr;
    hr = D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), 0, nullptr, &code, nullptr);
    if (FAILED(hr))
        return hr;
    hr = pDevice->CreateVertexShader(pDeclaration, static_cast<const DWORD*>(code->GetBufferPointer()), pHandle, 0);
    code->Release();
    return hr;
}

// Faces 0 to 5 are +X, -X, +Y, -Y, +Z and -Z, and any other number gives the +Z view. The two Y
// faces need their own up vector, because (0, 1, 0) would be parallel to the line of sight and
// leave the look-at matrix undefined.
D3DXMATRIX GetCubeMapViewMatrix(DWORD face)
{
    D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
    switch (face) {
    case 0: at = D3DXVECTOR3(1, 0, 0); break;
    case 1: at = D3DXVECTOR3(-1, 0, 0); break;
    case 2: at = D3DXVECTOR3(0, 1, 0); up = D3DXVECTOR3(0, 0, -1); break;
    case 3: at = D3DXVECTOR3(0, -1, 0); up = D3DXVECTOR3(0, 0, 1); break;
    case 4: at = D3DXVECTOR3(0, 0, 1); break;
    case 5: at = D3DXVECTOR3(0, 0, -1); break;
    default: break;
    }
    D3DXMATRIX m;
    D3DXMatrixLookAtLH(&m, &eye, &at, &up);
    return m;
}

D3DXQUATERNION TrackballRotation(int px, int py, int width, int height, float radius)
{
    D3DXQUATERNION q(0, 0, 0, 1);
    // Written as a negated test so that a NaN radius is refused as well.
    if (width <= 0 || height <= 0 || !(radius > 0.0f))
        return q;
    float x = 2.0f * px / width - 1.0f;
    float y = 2.0f * py / height - 1.0f;
    if (x == 0.0f && y == 0.0f)
        return q;
    float d2 = x * x + y * y;
    float d = std::sqrt(d2);
    // On the sphere near the centre, on the hyperbola beyond, so the rotation goes on smoothly.
    float z = d < radius * 0.70710678f ? std::sqrt(radius * radius - d2) : radius * radius / (2.0f * d);
    D3DXVECTOR3 p(x, y, z), top(0, 0, radius), axis;
    D3DXVec3Cross(&axis, &p, &top);
    D3DXVECTOR3 gap(top.x - p.x, top.y - p.y, top.z - p.z);
    // Half the chord over the radius is the sine of half the angle. At (600, 300) in 800 x 600
    // with radius 1, p is (0.5, 0, 0.866), t is 0.259 and the rotation is 30 degrees. Points on
    // the hyperbola can lie further away than the sphere's diameter, hence the clamp before asin.
    float t = D3DXVec3Length(&gap) / (2.0f * radius);
    t = t > 1.0f ? 1.0f : t < -1.0f ? -1.0f : t;
    if (D3DXVec3LengthSq(&axis) == 0.0f)
        return q;
    D3DXQuaternionRotationAxis(&q, &axis, 2.0f * std::asin(t));
    return q;
}

// The cursor position is always scaled as if the area were 800 x 600.
D3DXQUATERNION GetRotationFromCursor(HWND wnd, float radius)
{
    POINT pt{0, 0};
    WinGetCursorPos(wnd, &pt);
    return TrackballRotation(pt.x, pt.y, 800, 600, radius);
}

// ---- ArcBall ----

ArcBall::ArcBall()
{
    D3DXQuaternionIdentity(&m_qDown);
    D3DXQuaternionIdentity(&m_qNow);
    D3DXMatrixIdentity(&m_matRotation);
    D3DXMatrixIdentity(&m_matRotationDelta);
    D3DXMatrixIdentity(&m_matTranslation);
    D3DXMatrixIdentity(&m_matTranslationDelta);
    m_vDown = D3DXVECTOR3(0, 0, 1);
    SetWindow(800, 600);
}

// Width, height and radius must not be zero, since ScreenToVector divides by them.
void ArcBall::SetWindow(int width, int height, float radius)
{
    m_iWidth = width;
    m_iHeight = height;
    m_fRadius = radius;
}

// Maps a pixel to a unit vector on the half sphere facing the viewer, with y flipped because
// screen rows grow downwards. Points outside the ball are pulled to its rim, where z is 0.
D3DXVECTOR3 ArcBall::ScreenToVector(int px, int py) const
{
    float x = (px - m_iWidth / 2.0f) / (m_fRadius * m_iWidth / 2.0f);
    float y = (m_iHeight / 2.0f - py) / (m_fRadius * m_iHeight / 2.0f);
    float z = 0.0f;
    float mag = x * x + y * y;
    if (mag > 1.0f) {
        float scale = 1.0f / std::sqrt(mag);  // onto the rim
        x *= scale;
        y *= scale;
    } else {
        z = std::sqrt(1.0f - mag);
    }
    return D3DXVECTOR3(x, y, z);
}

bool ArcBall::HandleMouseMessages(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    int x = MouseLParamX(lParam), y = MouseLParamY(lParam);
    switch (msg) {
    case WM_LBUTTONDOWN:
        m_bDrag = true;
        m_vDown = ScreenToVector(x, y);
        // Each move of the drag is composed with this saved rotation, not with the previous move,
        // so rounding errors do not build up.
        m_qDown = m_qNow;
        return true;
    case WM_LBUTTONUP:
        m_bDrag = false;
        return true;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN_:
        m_iLastX = x;
        m_iLastY = y;
        return true;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP_:
        return true;
    case WM_MOUSEMOVE: {
        if (wParam & MK_LBUTTON) {
            if (m_bDrag) {
                // The arc from the press point: axis and cosine of the half angle between them.
                D3DXVECTOR3 cur = ScreenToVector(x, y), part;
                D3DXVec3Cross(&part, &m_vDown, &cur);
                // With unit vectors at angle a, the cross product has length sin(a) and the dot
                // product is cos(a), which makes a quaternion turning by 2a. Dragging across 30
                // degrees of the ball therefore turns the object by 60.
                D3DXQUATERNION arc(part.x, part.y, part.z, D3DXVec3Dot(&m_vDown, &cur));
                D3DXQUATERNION before = m_qNow, inv;
                D3DXQuaternionMultiply(&m_qNow, &m_qDown, &arc);
                // The conjugate is the inverse only for unit quaternions. Undoing the old rotation
                // and then applying the new one leaves just the step made by this move.
                D3DXQuaternionConjugate(&inv, &before);
                D3DXQUATERNION delta;
                D3DXQuaternionMultiply(&delta, &inv, &m_qNow);
                D3DXMatrixRotationQuaternion(&m_matRotationDelta, &delta);
                D3DXMatrixRotationQuaternion(&m_matRotation, &m_qNow);
            }
        } else if (wParam & (MK_RBUTTON | MK_MBUTTON)) {
            float dx = (m_iLastX - x) * m_fRadiusTranslation / m_iWidth;
            float dy = (m_iLastY - y) * m_fRadiusTranslation / m_iHeight;
            // The right button pans and wins when both are held; the middle button moves along z.
            // Dragging 80 pixels right in a width of 800, with m_fRadiusTranslation at 1, gives dx
            // = -0.1 and a shift of +0.2 in x.
            if (wParam & MK_RBUTTON)
                D3DXMatrixTranslation(&m_matTranslationDelta, -2.0f * dx, 2.0f * dy, 0.0f);
            else
                D3DXMatrixTranslation(&m_matTranslationDelta, 0.0f, 0.0f, 5.0f * dy);
            D3DXMATRIX t = m_matTranslation;
            D3DXMatrixMultiply(&m_matTranslation, &t, &m_matTranslationDelta);
        }
        // Updated on every move, with or without a button, so the next translation step covers
        // only the latest movement.
        m_iLastX = x;
        m_iLastY = y;
        return true;
    }
    default:
        return false;
    }
}

// ---- ViewCamera ----

ViewCamera::ViewCamera()
{
    SetViewParams(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    SetProjParams(D3DX_PI / 4.0f, 1.0f, 1.0f, 1000.0f);
}

// The eye and the look-at point must differ, and up must not be parallel to the line between them,
// or the view matrix has no valid axes.
void ViewCamera::SetViewParams(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt, const D3DXVECTOR3& up)
{
    m_vEyePt = eye;
    m_vLookatPt = lookAt;
    m_vUpVec = up;
    D3DXVECTOR3 view(lookAt.x - eye.x, lookAt.y - eye.y, lookAt.z - eye.z);
    D3DXVec3Normalize(&m_vView, &view);
    // View x up points to the camera's left in this left-handed system: (0, 0, 1) x (0, 1, 0) is
    // (-1, 0, 0). It is not normalised, so it is shorter than 1 when up is not perpendicular to
    // the view.
    D3DXVec3Cross(&m_vCross, &m_vView, &m_vUpVec);
    D3DXMatrixLookAtLH(&m_matView, &m_vEyePt, &m_vLookatPt, &m_vUpVec);
    // The inverse view without its translation turns a quad to face the camera.
    D3DXMatrixInverse(&m_matBillboard, nullptr, &m_matView);
    m_matBillboard._41 = m_matBillboard._42 = m_matBillboard._43 = 0.0f;
}

// The field of view is vertical and in radians, and aspect is width over height. The near and far
// planes must differ, since the projection divides by their distance.
void ViewCamera::SetProjParams(float fov, float aspect, float nearPlane, float farPlane)
{
    m_fFOV = fov;
    m_fAspect = aspect;
    m_fNearPlane = nearPlane;
    m_fFarPlane = farPlane;
    D3DXMatrixPerspectiveFovLH(&m_matProj, fov, aspect, nearPlane, farPlane);
}
