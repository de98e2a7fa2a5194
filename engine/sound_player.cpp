/*
 * Plays a fixed table of sounds through an audio backend and keeps, for each entry, its segment, a
 * playing flag and the instance last started. A backend must be attached and the segments loaded
 * before anything can sound. Starting an entry sets its flag; stopping or unloading it, or
 * handling its end notice, clears the flag again. The notices therefore have to be polled
 * regularly, or a finished tune still counts as playing and PlayMusic refuses it.
 */
#include "engine/sound_player.h"

#include <cstring>
#include <string>

#include "platform/win/debug.h"
#include "platform/win/files.h"

// Only forgets the segments without unloading them, so Shutdown unloads them first.
void SoundPlayer::Reset() {
    for (int i = 0; i < SOUND_COUNT; ++i) {
        m_apSoundSegments[i] = 0;
        m_abSoundPlaying[i] = 0;
        m_auSoundInstance[i] = 0;
    }
}

// Touches no player state, which lets the start-up thread use it before the player has a backend.
// A zero result with an empty report means a blank entry or no backend; a failed load fills the
// report.
SegmentId SoundPlayer::LoadEntry(AudioBackend* pBackend, const char* entry, std::string& report) {
    report.clear();
    char path[SOUND_PATH_SIZE];
    // Copies a whole table row, so entry must have SOUND_PATH_SIZE readable bytes.
    std::memcpy(path, entry, SOUND_PATH_SIZE);
    path[SOUND_PATH_SIZE - 1] = '\0';
    if (!path[0] || !pBackend) return 0;
    // The match is case-sensitive: a name ending in ".MID" would be loaded as non-MIDI.
    bool midi = std::strstr(path, ".mid") || std::strstr(path, ".rmi");
    std::string why;
    SegmentId seg = pBackend->LoadSegmentFile(ResolveGamePath(path), midi, why);
    if (!seg) report = std::string("Unable to load ") + path + " (" + why + ")";
    return seg;
}

void SoundPlayer::LoadAll(const char (*table)[SOUND_PATH_SIZE]) {
    if (!m_pBackend) return;
    for (int i = 0; i < SOUND_COUNT; ++i) {
        std::string report;
        SegmentId seg = LoadEntry(m_pBackend, table[i], report);
        if (!report.empty()) DebugPrintf("%s\n", report.c_str());
        // A failed load leaves the segment the entry already had.
        if (seg) m_apSoundSegments[i] = seg;
    }
}

// Maps 0 to 100 linearly onto -2500 to 0 hundredths of a decibel: 50 gives 50 * -25 = -1250.
// Values outside are clamped first.
int SoundPlayer::VolumeToMillibels(int value) {
    if (value < 0) value = 0;
    if (value > 100) value = 100;
    return (100 - value) * -25;
}

void SoundPlayer::SetSoundVolume(int value) {
    if (m_pBackend) m_pBackend->SetVolume(VolumeToMillibels(value));
}

void SoundPlayer::SendTempoMessage(int index) {
    if (!m_pBackend || !ValidIndex(index) || !m_apSoundSegments[index]) return;
    // The tune's own tempo track stops driving it; the game's tempo holds for the whole
    // performance from now on.
    m_pBackend->DisableTempo(m_apSoundSegments[index]);
    m_pBackend->SetTempo(static_cast<double>(m_iMusicTempo));
}

HRESULT SoundPlayer::PlayMusic(int index, bool bLoop, const SoundSettings& s) {
    // The music switch gates every entry played as music, the crowd included.
    if (!s.bMusic || !ValidIndex(index)) return S_FALSE;
    SegmentId seg = m_apSoundSegments[index];
    // An entry flagged as playing is left running, not restarted.
    if (!m_pBackend || !seg || m_abSoundPlaying[index]) return S_FALSE;
    SetSoundVolume(s.iVolume);
    // Entries below SOUND_FIRST_MUSIC can be played as music too, but leave the tempo alone.
    if (index >= SOUND_FIRST_MUSIC) SendTempoMessage(index);
    m_pBackend->SetRepeats(seg, bLoop ? kRepeatInfinite : 0);  // stays with the segment
    m_auSoundInstance[index] = m_pBackend->Play(seg, false);
    m_abSoundPlaying[index] = 1;
    return S_OK;
}

HRESULT SoundPlayer::PlaySound(int index, bool bRestart, const SoundSettings& s) {
    if (!ValidIndex(index)) return S_FALSE;
    bool music = index >= SOUND_FIRST_MUSIC && index <= SOUND_LAST_MUSIC;
    // Here the kind of entry picks the switch: tunes obey the music option, the rest the effects
    // option.
    if (music ? !s.bMusic : !s.bSoundFx) return S_FALSE;
    SegmentId seg = m_apSoundSegments[index];
    if (!m_pBackend || !seg) return S_FALSE;
    if (m_abSoundPlaying[index] && !bRestart) return S_FALSE;
    SetSoundVolume(s.iVolume);
    if (music) SendTempoMessage(index);
    // A secondary keeps whatever repeat setting the entry last had.
    m_auSoundInstance[index] = m_pBackend->Play(seg, true);
    m_abSoundPlaying[index] = 1;
    return S_OK;
}

bool SoundPlayer::StopSound(int index) {
    // The result tells whether the entry could be stopped, not whether it was sounding.
    if (!ValidIndex(index) || !m_apSoundSegments[index] || !m_pBackend) return false;
    m_pBackend->Stop(m_apSoundSegments[index]);
    m_abSoundPlaying[index] = 0;
    return true;
}

void SoundPlayer::StopAll() {
    for (int i = 0; i < SOUND_COUNT; ++i) StopSound(i);
}

bool SoundPlayer::UnloadSound(int index) {
    if (!ValidIndex(index) || !m_apSoundSegments[index] || !m_pBackend) return false;
    m_pBackend->UnloadSegment(m_apSoundSegments[index]);
    m_apSoundSegments[index] = 0;
    m_abSoundPlaying[index] = 0;
    return true;
}

bool SoundPlayer::IsSoundPlaying(int index) const {
    // Asks the backend rather than the flag, so the two can differ until the end notice is
    // handled.
    return ValidIndex(index) && m_apSoundSegments[index] && m_pBackend && m_pBackend->IsPlaying(m_apSoundSegments[index]);
}

int SoundPlayer::FindSoundBySegment(SegmentId segment) const {
    if (!segment) return SOUND_NONE;
    for (int i = 0; i < SOUND_COUNT; ++i)
        if (m_apSoundSegments[i] == segment) return i;
    return SOUND_NONE;
}

void SoundPlayer::Handle(const AudioNotification& n, NotifyFn pfnNotify) {
    if (n.option != AUDIO_NOTIFY_END && n.option != AUDIO_NOTIFY_NEAREND && n.option != AUDIO_NOTIFY_ABORT) return;
    if (!n.segment) return;  // not about a segment
    int i = FindSoundBySegment(n.segment);
    // Becomes SOUND_NONE when the segment is no longer in the table; the handler is still called.
    m_iLastSoundNotified = i;
    // The handler runs while the flag is still set, so PlayMusic for the same entry is refused
    // from inside it. A restart through PlaySound works: if instance 7 ended and the handler
    // started 8, the test below sees 7 against 8 and keeps the flag. Instance 0 matches whichever
    // is current.
    if (pfnNotify) pfnNotify(WM_SOUNDNOTIFY, n.option);
    if ((n.option == AUDIO_NOTIFY_END || n.option == AUDIO_NOTIFY_ABORT) && ValidIndex(i) &&
        (n.instance == 0 || n.instance == m_auSoundInstance[i]))
        m_abSoundPlaying[i] = 0;
}

int SoundPlayer::ProcessNotifications(NotifyFn pfnNotify) {
    if (!m_pBackend) return 0;
    int count = 0;
    AudioNotification n;
    // Bounded, so a handler that starts sounds (and so makes more notices) cannot hold the loop.
    while (count < 1024 && m_pBackend->PollNotification(n)) {
        Handle(n, pfnNotify);
        ++count;
    }
    return count;
}

bool SoundPlayer::PollNotifications(NotifyFn pfnNotify) {
    if (!m_pBackend) return false;
    AudioNotification n;
    // The first notice decides the result; the rest of the queue is then drained in the same call.
    if (!m_pBackend->PollNotification(n)) return false;
    Handle(n, pfnNotify);
    ProcessNotifications(pfnNotify);
    return true;
}

// Needs the backend still attached, because the segments are stopped and unloaded through it
// before Reset forgets them.
void SoundPlayer::Shutdown() {
    StopAll();
    if (m_pBackend) {
        m_pBackend->StopAll();
        for (int i = 0; i < SOUND_COUNT; ++i)
            if (m_apSoundSegments[i]) m_pBackend->UnloadSegment(m_apSoundSegments[i]);
    }
    Reset();
}
