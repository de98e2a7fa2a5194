#include "engine/sound.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <cstring>

#include "engine/core/options.h"
#include "platform/audio/sdl/sdl_audio_backend.h"
#include "platform/win/debug.h"

char SoundTable[SOUND_COUNT][SOUND_PATH_SIZE] = {
    "wav\\gasp.wav",    "wav\\whistle.wav",  "wav\\shoot.wav", "wav\\kick.wav",    "wav\\head.wav",
    "wav\\crowd.wav",   "wav\\boo.wav",      "wav\\cheer.wav", "wav\\whistlel.wav", "wav\\post.wav",
    "wav\\foul.wav",    "wav\\qdxtitle.mid", "wav\\ke002.mid", "wav\\ke003.mid",
};

SoundPlayer g_SoundPlayer;
SegmentId (&g_apSoundSegments)[SOUND_COUNT] = g_SoundPlayer.m_apSoundSegments;
uint8_t (&g_abSoundPlaying)[SOUND_COUNT] = g_SoundPlayer.m_abSoundPlaying;
int& g_iMusicTempo = g_SoundPlayer.m_iMusicTempo;
int& g_iLastSoundNotified = g_SoundPlayer.m_iLastSoundNotified;

namespace {

// Stands in for the performance and its audio path.
std::unique_ptr<AudioBackend> g_pAudioBackend;
SoundNotifyFn g_pfnSoundNotify = nullptr;

// The start-up that runs beside the first frames: the device is open, the synthesizer and the
// sound files load on a thread of their own into it (the mixer serialises every call), and the
// player gets the backend and the segments once they are all there. A tune asked for meanwhile
// starts then.
struct SoundStartUp {
    std::unique_ptr<SdlAudioBackend> pBackend;
    std::thread worker;
    std::atomic<bool> bDone{false};
    char table[SOUND_COUNT][SOUND_PATH_SIZE] = {};
    SegmentId segments[SOUND_COUNT] = {};
    std::vector<std::string> reports;
    int iPendingMusic = -1;
    bool bPendingLoop = false;
};
std::unique_ptr<SoundStartUp> g_pStartUp;

void LoadInBackground(SoundStartUp* s) {
    std::string synthWhy;
    if (!s->pBackend->LoadSynth(synthWhy)) s->reports.push_back("Sound: " + synthWhy + "; the tunes are silent");
    for (int i = 0; i < SOUND_COUNT; ++i) {
        std::string report;
        s->segments[i] = SoundPlayer::LoadEntry(s->pBackend.get(), s->table[i], report);
        if (!report.empty()) s->reports.push_back(report);
    }
    s->bDone.store(true, std::memory_order_release);
}

SoundSettings CurrentSettings();

// Hands the loaded sound to the player once the thread is done (or, with bWait, after it is).
void FinishStartUp(bool bWait) {
    if (!g_pStartUp || (!bWait && !g_pStartUp->bDone.load(std::memory_order_acquire))) return;
    std::unique_ptr<SoundStartUp> s = std::move(g_pStartUp);
    s->worker.join();
    for (const std::string& r : s->reports) DebugPrintf("%s\n", r.c_str());
    InitSoundWithBackend(std::move(s->pBackend));
    for (int i = 0; i < SOUND_COUNT; ++i) g_SoundPlayer.m_apSoundSegments[i] = s->segments[i];
    if (s->iPendingMusic >= 0) g_SoundPlayer.PlayMusic(s->iPendingMusic, s->bPendingLoop, CurrentSettings());
}

// Drops a start-up still under way (the thread is waited for; what it loaded goes with it).
void AbandonStartUp() {
    if (!g_pStartUp) return;
    g_pStartUp->worker.join();
    g_pStartUp.reset();
}

SoundSettings CurrentSettings() {
    SoundSettings s;
    s.bMusic = g_Options.m_bMusic != 0;
    s.bSoundFx = g_Options.m_bSoundFx != 0;
    s.iVolume = g_Options.m_iVolume;
    return s;
}

}  // namespace

HRESULT InitSoundWithBackend(std::unique_ptr<AudioBackend> pBackend) {
    AbandonStartUp();
    if (g_pAudioBackend) ShutdownSound();
    g_SoundPlayer.Reset();
    g_pAudioBackend = std::move(pBackend);
    g_SoundPlayer.SetBackend(g_pAudioBackend.get());
    g_pfnApplyVolumeOption = &ApplyVolumeOption;
    return g_pAudioBackend ? S_OK : E_FAIL;
}

HRESULT InitSound() {
    std::string why, synthWhy;
    std::unique_ptr<SdlAudioBackend> backend = SdlAudioBackend::Open(why, synthWhy);
    if (!backend) {
        DebugPrintf("Sound: %s; the game runs without sound\n", why.c_str());
        InitSoundWithBackend(nullptr);
        return E_FAIL;
    }
    if (!backend->HasSynth()) DebugPrintf("Sound: %s; the tunes are silent\n", synthWhy.c_str());
    return InitSoundWithBackend(std::move(backend));
}

void LoadSounds() { g_SoundPlayer.LoadAll(SoundTable); }

HRESULT StartSound() {
    AbandonStartUp();
    if (g_pAudioBackend) ShutdownSound();
    std::string why;
    std::unique_ptr<SdlAudioBackend> backend = SdlAudioBackend::OpenDevice(why);
    if (!backend) {
        DebugPrintf("Sound: %s; the game runs without sound\n", why.c_str());
        InitSoundWithBackend(nullptr);
        return E_FAIL;
    }
    g_SoundPlayer.Reset();
    g_pStartUp = std::make_unique<SoundStartUp>();
    g_pStartUp->pBackend = std::move(backend);
    std::memcpy(g_pStartUp->table, SoundTable, sizeof SoundTable);
    g_pStartUp->worker = std::thread(LoadInBackground, g_pStartUp.get());
    return S_OK;
}

bool SoundStarting() { return g_pStartUp != nullptr; }

void WaitForSoundStartUp() { FinishStartUp(true); }

void ShutdownSound() {
    AbandonStartUp();
    g_SoundPlayer.Shutdown();
    g_SoundPlayer.SetBackend(nullptr);
    g_pAudioBackend.reset();
    if (g_pfnApplyVolumeOption == &ApplyVolumeOption) g_pfnApplyVolumeOption = nullptr;
}

HRESULT PlayMusic(int index, bool bLoop) {
    if (g_pStartUp) {
        // Starts once the sound is loaded; the latest wish wins, as a new primary would.
        if (!g_Options.m_bMusic || index < 0 || index >= SOUND_COUNT) return S_FALSE;
        g_pStartUp->iPendingMusic = index;
        g_pStartUp->bPendingLoop = bLoop;
        return S_OK;
    }
    return g_SoundPlayer.PlayMusic(index, bLoop, CurrentSettings());
}

HRESULT PlaySound(int index, bool bRestart) { return g_SoundPlayer.PlaySound(index, bRestart, CurrentSettings()); }

bool StopSound(int index) {
    if (g_pStartUp && g_pStartUp->iPendingMusic == index) g_pStartUp->iPendingMusic = -1;
    return g_SoundPlayer.StopSound(index);
}

void StopAllSounds() {
    if (g_pStartUp) g_pStartUp->iPendingMusic = -1;
    g_SoundPlayer.StopAll();
}

HRESULT SetSoundVolume(int value) {
    g_SoundPlayer.SetSoundVolume(value);
    return S_OK;
}

HRESULT ApplyVolumeOption() { return SetSoundVolume(g_Options.m_iVolume); }

// The options screens call this after the music switch; the screens themselves start or stop
// the music, so there is nothing left to do here.
void OnMusicOptionChanged() {}

void SendTempoMessage(int index) { g_SoundPlayer.SendTempoMessage(index); }

bool UnloadSound(int index) { return g_SoundPlayer.UnloadSound(index); }

bool IsSoundPlaying(int index) { return g_SoundPlayer.IsSoundPlaying(index); }

int FindSoundBySegment(SegmentId segment) { return g_SoundPlayer.FindSoundBySegment(segment); }

bool PollSoundNotifications() {
    FinishStartUp(false);
    return g_SoundPlayer.PollNotifications(g_pfnSoundNotify);
}

int ProcessSoundNotifications() { return g_SoundPlayer.ProcessNotifications(g_pfnSoundNotify); }

void SetSoundNotifyHandler(SoundNotifyFn pfn) { g_pfnSoundNotify = pfn; }

AudioBackend* GetSoundBackend() { return g_pAudioBackend.get(); }
