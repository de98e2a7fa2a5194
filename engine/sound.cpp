#include "engine/sound.h"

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

SoundSettings CurrentSettings() {
    SoundSettings s;
    s.bMusic = g_Options.m_bMusic != 0;
    s.bSoundFx = g_Options.m_bSoundFx != 0;
    s.iVolume = g_Options.m_iVolume;
    return s;
}

}  // namespace

HRESULT InitSoundWithBackend(std::unique_ptr<AudioBackend> pBackend) {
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

void ShutdownSound() {
    g_SoundPlayer.Shutdown();
    g_SoundPlayer.SetBackend(nullptr);
    g_pAudioBackend.reset();
    if (g_pfnApplyVolumeOption == &ApplyVolumeOption) g_pfnApplyVolumeOption = nullptr;
}

HRESULT PlayMusic(int index, bool bLoop) { return g_SoundPlayer.PlayMusic(index, bLoop, CurrentSettings()); }

HRESULT PlaySound(int index, bool bRestart) { return g_SoundPlayer.PlaySound(index, bRestart, CurrentSettings()); }

bool StopSound(int index) { return g_SoundPlayer.StopSound(index); }

void StopAllSounds() { g_SoundPlayer.StopAll(); }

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

bool PollSoundNotifications() { return g_SoundPlayer.PollNotifications(g_pfnSoundNotify); }

int ProcessSoundNotifications() { return g_SoundPlayer.ProcessNotifications(g_pfnSoundNotify); }

void SetSoundNotifyHandler(SoundNotifyFn pfn) { g_pfnSoundNotify = pfn; }

AudioBackend* GetSoundBackend() { return g_pAudioBackend.get(); }
