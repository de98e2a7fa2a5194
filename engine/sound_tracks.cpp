/*
 * Turns each table row into a segment id, where 0 means not loaded, and passes Play, FadeTo and
 * Stop on to the backend only when the track has an id and a backend is set. SetBackend therefore
 * has to come before Load, and Load before the rest. A track with no id is passed over: Play
 * answers S_FALSE, the others do nothing.
 */
#include "engine/sound_tracks.h"

#include <cmath>
#include <string>

#include "platform/win/debug.h"
#include "platform/win/files.h"

char g_aszSoundTrackFiles[SOUND_TRACK_COUNT][SOUND_PATH_SIZE] = {"", ""};

void SoundTrackPlayer::Load(const char (*table)[SOUND_PATH_SIZE]) {
    for (int t = 0; t < SOUND_TRACK_COUNT; ++t) {
        m_aSegments[t] = 0;
        std::string why = "no audio device";
        char path[SOUND_PATH_SIZE];
        for (int i = 0; i < SOUND_PATH_SIZE; ++i) path[i] = table[t][i];
        path[SOUND_PATH_SIZE - 1] = '\0';
        if (m_pBackend && path[0]) m_aSegments[t] = m_pBackend->LoadSegmentFile(ResolveGamePath(path), false, why);
        if (!path[0]) why = "no file named";
        if (!m_aSegments[t]) DebugPrintf("WAV not loaded: track %d %s (%s)\n", t, path, why.c_str());
    }
}

HRESULT SoundTrackPlayer::Play(int track, bool bNoRestart) {
    if (!IsLoaded(track) || !m_pBackend) return S_FALSE;
    if (bNoRestart && m_pBackend->IsPlaying(m_aSegments[track])) return S_FALSE;
    m_pBackend->Play(m_aSegments[track], true);
    return S_OK;
}

int SoundTrackPlayer::VolumeToMillibels(float value, float min, float max) {
    float range = max - min;
    if (!(range > 0) || !std::isfinite(value)) return -10000;  // no scale: silent rather than a division by zero
    // On a scale of 0 to 100, 100 gives 0, 50 gives -1667 and 0 gives -3333; min counts only
    // through the range.
    double mb = ((value / range) * 10000.0 - 10000.0) / 3.0;
    if (mb > 0) mb = 0;
    if (mb < -10000) mb = -10000;
    return static_cast<int>(std::lround(mb));
}

void SoundTrackPlayer::FadeTo(int track, float value, float min, float max) {
    if (!IsLoaded(track) || !m_pBackend) return;
    m_pBackend->FadeSegmentVolume(m_aSegments[track], VolumeToMillibels(value, min, max), SOUND_TRACK_FADE_MS);
}

void SoundTrackPlayer::Stop(int track) {
    if (IsLoaded(track) && m_pBackend) m_pBackend->Stop(m_aSegments[track]);
}
