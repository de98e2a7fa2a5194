// The fade: one screen-space quad over the interface whose alpha changes with time.
#pragma once
#include <cstdint>

#include "engine/texture_font.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/gfx/device.h"

struct FadeState {
    D3DXCOLOR colour;
    uint8_t direction;   // 0 the overlay fades away, 1 it grows
    float duration;
};

extern FadeState g_Fade;
extern float g_fFadeTime;          // seconds since the fade started; runs while above 0
extern GfxVertexBuffer* g_pFadeVB;
extern ScreenVertex g_aFadeVertices[6];   // the quad as last written

void CreateFadeQuad();
void ReleaseFadeQuad();
void SetFadeRect(float x0, float y0, float x1, float y1);
void SetFadeFullScreen();
void StartFadeIn(float start, float duration);
void StartFadeOut(float start, float duration);
void AdvanceFade();
void UpdateFadeColours();
void DrawFade();
// The ARGB of a colour with its channels as bytes (round half up, clamped).
uint32_t FadeColourToARGB(float r, float g, float b, float a);
