// The morph animations' timing over the model-instance pool.
#include "engine/core/morph_timing.h"

#include "engine/core/model_instance.h"

int32_t g_anMorphFrames[MORPH_SLOTS];
int32_t g_aiMorphDuration[MORPH_MAX_FRAMES][MORPH_SLOTS];

void AdvanceMorphInstance(ModelInstance* r, float dt)
{
    {
        if (!r || !r->m_bInUse || !r->m_bMorph) return;
        int s = r->m_iMorphSlot;
        if (s < 0 || s >= MORPH_SLOTS) return;
        int F = g_anMorphFrames[s];
        if (F <= 0) return;
        // Frame numbers from outside (saved games) are brought back into the slot.
        if (r->m_aiFrame[s] < 0 || r->m_aiFrame[s] >= F) r->m_aiFrame[s] = 0;
        if (r->m_aiNextFrame[s] < 0 || r->m_aiNextFrame[s] >= F) r->m_aiNextFrame[s] = 0;
        float scale = r->m_afFrameScale[s];
        if (g_aiMorphDuration[r->m_aiFrame[s]][s] <= 0 || !(scale > 0.0f)) return;
        r->m_afTime[s] += dt;
        int steps = 0;
        for (;;) {
            float d = static_cast<float>(g_aiMorphDuration[r->m_aiFrame[s]][s]) * scale;
            if (!(d < r->m_afTime[s]) || steps >= MORPH_MAX_ADVANCE) break;
            r->m_afTime[s] -= d;
            if (++r->m_aiFrame[s] >= F) {
                r->m_aiFrame[s] = 0;
                ++r->m_nLoopsDone;
            }
            if (++r->m_aiNextFrame[s] >= F) r->m_aiNextFrame[s] = 0;
            ++steps;
        }
        if (steps >= MORPH_MAX_ADVANCE) r->m_afTime[s] = 0.0f;   // a stalled animation starts its frame again
        float d = static_cast<float>(g_aiMorphDuration[r->m_aiFrame[s]][s]) * scale;
        if (d > 0.0f) r->m_afBlend[s] = 1.0f - r->m_afTime[s] / d;
        if (r->m_nLoopLimit > 0 && r->m_nLoopsDone >= r->m_nLoopLimit) {
            r->m_aiFrame[s] = 0;
            r->m_aiNextFrame[s] = 0;
        }
    }
}

void AdvanceMorphTiming(float dt)
{
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i)
        AdvanceMorphInstance(&g_aModelInstances[i], dt);
}
