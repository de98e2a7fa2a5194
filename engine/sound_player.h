// The rules of the game's sound, apart from any device: which of the fourteen entries may start,
// the playing flags, repeats, the volume mapping, the tempo of the tunes, and what a notification
// does. It drives an AudioBackend (the real one, or the recording one in tests) and reads the
// options it is handed, so every rule can be checked without a sound card.
#pragma once
#include <cstdint>
#include <string>

#include "platform/audio/audio_backend.h"
#include "platform/win/wintypes.h"

constexpr int SOUND_COUNT = 14;
constexpr int SOUND_PATH_SIZE = 260;
constexpr int SOUND_NONE = 14;  // "no entry", as FindSoundBySegment answers

// The entries 11-13 are the music of the gate and the tempo, by number, whatever their file.
constexpr int SOUND_FIRST_MUSIC = 11;
constexpr int SOUND_LAST_MUSIC = 13;

// The options that the sound rules read (the music and effects switches, the volume 0-100).
struct SoundSettings {
    bool bMusic = true;
    bool bSoundFx = true;
    int iVolume = 100;
};

class SoundPlayer {
public:
    using NotifyFn = void (*)(UINT message, int param);

    // The backend stays owned by the caller; null makes every operation do nothing.
    void SetBackend(AudioBackend* pBackend) { m_pBackend = pBackend; }
    AudioBackend* Backend() const { return m_pBackend; }

    // Every entry unloaded and not playing.
    void Reset();
    // Loads every non-empty entry; a file that cannot be loaded is reported and stays empty.
    void LoadAll(const char (*table)[SOUND_PATH_SIZE]);
    // One entry of such a table into a backend (any thread, for a backend that allows it): its
    // segment, or 0 with what went wrong in `report` (empty for an empty entry).
    static SegmentId LoadEntry(AudioBackend* pBackend, const char* entry, std::string& report);

    HRESULT PlayMusic(int index, bool bLoop, const SoundSettings& s);
    HRESULT PlaySound(int index, bool bRestart, const SoundSettings& s);
    bool StopSound(int index);
    void StopAll();
    // Not called by the game: takes one entry out of the backend, and asks whether one sounds.
    bool UnloadSound(int index);
    bool IsSoundPlaying(int index) const;
    void SetSoundVolume(int value);
    void SendTempoMessage(int index);
    int FindSoundBySegment(SegmentId segment) const;
    // True when notifications were waiting (they are all handled).
    bool PollNotifications(NotifyFn pfnNotify);
    // Handles every waiting notification; answers how many.
    int ProcessNotifications(NotifyFn pfnNotify);
    // Stops everything and unloads every entry.
    void Shutdown();

    // Hundredths of a decibel for a volume option value (clamped to 0..100).
    static int VolumeToMillibels(int value);

    SegmentId m_apSoundSegments[SOUND_COUNT] = {};
    uint8_t m_abSoundPlaying[SOUND_COUNT] = {};
    // The latest play of each entry: only its end or abort may clear the flag, so a late notice of
    // an earlier play never frees an entry that was started again.
    InstanceId m_auSoundInstance[SOUND_COUNT] = {};
    int m_iMusicTempo = 100;
    int m_iLastSoundNotified = SOUND_NONE;

private:
    void Handle(const AudioNotification& n, NotifyFn pfnNotify);
    static bool ValidIndex(int index) { return index >= 0 && index < SOUND_COUNT; }

    AudioBackend* m_pBackend = nullptr;
};
