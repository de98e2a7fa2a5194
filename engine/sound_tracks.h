// The engine's older two-track player, kept beside the sound table though the game plays
// nothing through it: two WAV tracks, each with a gain of its own that fades over three seconds,
// started as secondaries over whatever else plays. Its file table is empty.
#pragma once
#include "engine/sound_player.h"

constexpr int SOUND_TRACK_COUNT = 2;
constexpr int SOUND_TRACK_FADE_MS = 3000;

extern char g_aszSoundTrackFiles[SOUND_TRACK_COUNT][SOUND_PATH_SIZE];

class SoundTrackPlayer {
public:
    void SetBackend(AudioBackend* pBackend) { m_pBackend = pBackend; }
    // Loads both tracks from the table; a track that cannot be loaded says "WAV not loaded".
    void Load(const char (*table)[SOUND_PATH_SIZE] = g_aszSoundTrackFiles);
    // Starts a track; with bNoRestart a track still playing is left alone.
    HRESULT Play(int track, bool bNoRestart);
    // Fades the track to `value` on a scale of min..max over three seconds.
    void FadeTo(int track, float value, float min, float max);
    void Stop(int track);
    bool IsLoaded(int track) const { return track >= 0 && track < SOUND_TRACK_COUNT && m_aSegments[track] != 0; }
    // ((value / (max - min)) x 10000 - 10000) / 3 hundredths of a decibel, at most 0.
    static int VolumeToMillibels(float value, float min, float max);

private:
    AudioBackend* m_pBackend = nullptr;
    SegmentId m_aSegments[SOUND_TRACK_COUNT] = {};
};
