/*
 * Draws a translucent rectangle over the screen and varies its opacity with time. The six vertices
 * live in g_aFadeVertices and go whole to the vertex buffer after each change of position or
 * colour. CreateFadeQuad must come first, since placing and drawing do nothing without the buffer.
 * StartFadeIn or StartFadeOut then sets g_Fade and the clock, AdvanceFade moves the clock by the
 * frame time, and DrawFade turns the clock into an alpha before drawing.
 */
#include "engine/fade.h"

#include "engine/app.h"
#include "engine/sprite_device.h"

FadeState g_Fade = {D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f), 0, 0.0f};
float g_fFadeTime = 0.0f;
GfxVertexBuffer* g_pFadeVB = nullptr;
ScreenVertex g_aFadeVertices[6];

namespace {
GfxDevice* FadeDevice() { return GameAppExists() ? g_App.m_pDevice : nullptr; }

void UploadFade()
{
    if (g_pFadeVB)
        SprFillVertexBuffer(g_pFadeVB, g_aFadeVertices, sizeof g_aFadeVertices);
}

uint8_t ChannelByte(float c)
{
    if (c >= 1.0f)
        return 255;
    if (c <= 0.0f)
        return 0;
    // Adding 0.5 before the cast rounds half up: 0.5 gives 127.5 + 0.5 = 128. The range tests
    // above keep the product inside a byte.
    return static_cast<uint8_t>(static_cast<int>(c * 255.0f + 0.5f));
}
}  // namespace

uint32_t FadeColourToARGB(float r, float g, float b, float a)
{
    return (static_cast<uint32_t>(ChannelByte(a)) << 24) | (static_cast<uint32_t>(ChannelByte(r)) << 16) |
           (static_cast<uint32_t>(ChannelByte(g)) << 8) | ChannelByte(b);
}

void CreateFadeQuad()
{
    g_fFadeTime = 0.0f;
    // A second call drops the earlier buffer first, so it is not leaked.
    SprReleaseVertexBuffer(&g_pFadeVB);
    if (FAILED(SprCreateVertexBuffer(FadeDevice(), sizeof g_aFadeVertices, 0, KFVF_SCREENVERTEX, KPOOL_MANAGED,
                                     &g_pFadeVB)))
        return;
    // Two triangles in the same corner order as the positions in SetFadeRect; the two tables must
    // change together.
    static const float uv[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
        g_aFadeVertices[i] = ScreenVertex(0.0f, 0.0f, 0xC8000000u, uv[i][0], uv[i][1]);
        g_aFadeVertices[i].z = 0.0f;
    }
    SetFadeFullScreen();
}

void ReleaseFadeQuad() { SprReleaseVertexBuffer(&g_pFadeVB); }

void SetFadeRect(float x0, float y0, float x1, float y1)
{
    if (!g_pFadeVB)
        return;
    const float pos[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 6; ++i) {
        g_aFadeVertices[i].x = pos[i][0];
        g_aFadeVertices[i].y = pos[i][1];
        g_aFadeVertices[i].z = 0.0f;
        g_aFadeVertices[i].rhw = 1.0f;
    }
    UploadFade();
}

void SetFadeFullScreen() { SetFadeRect(0.0f, 0.0f, 800.0f, 600.0f); }

void StartFadeIn(float start, float duration)
{
    g_fFadeTime = start;
    g_Fade.duration = duration;
    g_Fade.colour = D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f);
    g_Fade.direction = 0;
}

void StartFadeOut(float start, float duration)
{
    StartFadeIn(start, duration);
    g_Fade.direction = 1;
}

void AdvanceFade()
{
    // The measured frame time, also on the reference device's fixed step.
    g_fFadeTime += GameAppExists() ? g_App.m_fFrameTime : 0.0f;
    if (g_fFadeTime > g_Fade.duration)
        g_fFadeTime = 0.0f;
}

void UpdateFadeColours()
{
    float d = g_Fade.duration;
    // A zero duration gives alpha 0 and avoids the division. With a duration of 2 and a time of
    // 0.5, direction 0 gives 0.75 (alpha byte 191) and direction 1 gives 0.25 (alpha byte 64).
    float factor = d > 0.0f ? (g_Fade.direction == 1 ? g_fFadeTime / d : (d - g_fFadeTime) / d) : 0.0f;
    float a = g_Fade.colour.a * factor;
    if (a > 1.0f)
        a = 1.0f;
    uint32_t argb = FadeColourToARGB(g_Fade.colour.r, g_Fade.colour.g, g_Fade.colour.b, a);
    for (ScreenVertex& v : g_aFadeVertices)
        v.colour = argb;
    UploadFade();
}

void DrawFade()
{
    GfxDevice* dev = FadeDevice();
    if (!dev || !g_pFadeVB)
        return;
    // Colour and alpha come from the vertices rather than a texture; both stages are put back to
    // the texture at the end for whatever is drawn next.
    SprSetTextureStageState(dev, 0, KTSS_COLORARG1, KTA_DIFFUSE);
    SprSetTextureStageState(dev, 0, KTSS_ALPHAARG1, KTA_DIFFUSE);
    UpdateFadeColours();
    // Through the blend-mode cache, so the cache still knows what the device has.
    if (g_pfnSetBlendMode) {
        g_pfnSetBlendMode(1);
    } else {
        SprSetRenderState(dev, KRS_ALPHABLENDENABLE, 1);
        SprSetRenderState(dev, KRS_SRCBLEND, KBLEND_SRCALPHA);
        SprSetRenderState(dev, KRS_DESTBLEND, KBLEND_INVSRCALPHA);
    }
    SprDrawTriangles(dev, KFVF_SCREENVERTEX, g_pFadeVB, sizeof(ScreenVertex), 2);
    if (g_pfnSetBlendMode)
        g_pfnSetBlendMode(0);
    else
        SprSetRenderState(dev, KRS_ALPHABLENDENABLE, 0);
    SprSetTextureStageState(dev, 0, KTSS_COLORARG1, KTA_TEXTURE);
    SprSetTextureStageState(dev, 0, KTSS_ALPHAARG1, KTA_TEXTURE);
}
