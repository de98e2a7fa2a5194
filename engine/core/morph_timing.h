// The morph animations' timing: frame counts and frame durations per animation slot, and the
// step that advances every morph-animated model instance through its frames. Device-free, so the
// match simulation's headless runs advance their players exactly as the drawn game does; the
// frames' vertices and buffers stay with the renderer (engine/scene3d.h).
#pragma once

#include <cstdint>

#include "engine/core/model_instance.h"

constexpr int MORPH_SLOTS = 17;
constexpr int MORPH_MAX_FRAMES = 100;
// The most frames one instance advances in one step (a guard against endless advance).
constexpr int MORPH_MAX_ADVANCE = 1000;

extern int32_t g_anMorphFrames[MORPH_SLOTS];
extern int32_t g_aiMorphDuration[MORPH_MAX_FRAMES][MORPH_SLOTS];

// Advances every instance in use with its morph running by dt seconds: frame, next frame,
// blend and loops done (a slot without frames or durations is left alone).
void AdvanceMorphTiming(float dt);
// The same step for one instance (a caller that knows which instances morph, such as the match
// simulation's headless runs, need not walk the whole pool). The step proper runs only for an
// instance in use with its morph running; that test is made here, where callers see it.
void AdvanceMorphInstanceStep(ModelInstance* pInstance, float dt);
inline void AdvanceMorphInstance(ModelInstance* pInstance, float dt)
{
    if (pInstance && pInstance->m_bInUse && pInstance->m_bMorph)
        AdvanceMorphInstanceStep(pInstance, dt);
}
