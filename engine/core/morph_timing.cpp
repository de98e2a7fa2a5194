// The morph animations' timing over the model-instance pool.
#include "engine/core/morph_timing.h"

#include "engine/core/model_instance.h"

int32_t g_anMorphFrames[MORPH_SLOTS];
int32_t g_aiMorphDuration[MORPH_MAX_FRAMES][MORPH_SLOTS];

void AdvanceMorphInstanceStep(ModelInstance* r, float dt)
{
    const int s = r->m_iMorphSlot;
    if (s < 0 || s >= MORPH_SLOTS) return;
    const int F = g_anMorphFrames[s];
    if (F <= 0) return;
    // Frame numbers from outside (saved games) are brought back into the slot.
    int frame = r->m_aiFrame[s];
    if (frame < 0 || frame >= F) {
        frame = 0;
        r->m_aiFrame[s] = 0;
    }
    if (r->m_aiNextFrame[s] < 0 || r->m_aiNextFrame[s] >= F) r->m_aiNextFrame[s] = 0;
    const float scale = r->m_afFrameScale[s];
    const int32_t* duration = &g_aiMorphDuration[0][s];   // frame f at duration[f * MORPH_SLOTS]
    if (duration[frame * MORPH_SLOTS] <= 0 || !(scale > 0.0f)) return;
    // Worked on locals: the build lets every store through the record alias the tables, so the
    // record would otherwise be read again after each one. Most frames advance no frame.
    float time = r->m_afTime[s] + dt;
    float d = static_cast<float>(duration[frame * MORPH_SLOTS]) * scale;
    if (d < time) {
        int next = r->m_aiNextFrame[s], loops = r->m_nLoopsDone, steps = 0;
        for (;;) {
            if (!(d < time) || steps >= MORPH_MAX_ADVANCE) break;
            time -= d;
            if (++frame >= F) {
                frame = 0;
                ++loops;
            }
            if (++next >= F) next = 0;
            ++steps;
            d = static_cast<float>(duration[frame * MORPH_SLOTS]) * scale;
        }
        if (steps >= MORPH_MAX_ADVANCE) time = 0.0f;   // a stalled animation starts its frame again
        r->m_aiFrame[s] = frame;
        r->m_aiNextFrame[s] = next;
        r->m_nLoopsDone = loops;
    }
    r->m_afTime[s] = time;
    if (d > 0.0f) r->m_afBlend[s] = 1.0f - time / d;
    if (r->m_nLoopLimit > 0 && r->m_nLoopsDone >= r->m_nLoopLimit) {
        r->m_aiFrame[s] = 0;
        r->m_aiNextFrame[s] = 0;
    }
}

void AdvanceMorphTiming(float dt)
{
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i)
        AdvanceMorphInstance(&g_aModelInstances[i], dt);
}
