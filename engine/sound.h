// The game's sound: fourteen effects and tunes in one fixed table, started by number. Tunes and
// the crowd play as the one primary sound, effects mix over it; the music and effects options
// gate them and the volume option sets the master level. End notices reach the current screen as
// WM_SOUNDNOTIFY from the main loop's poll.
#pragma once
#include <memory>

#include "engine/sound_player.h"
#include "platform/win/wintypes.h"

enum SoundNumber {
    SND_GASP = 0,
    SND_WHISTLE = 1,
    SND_SHOOT = 2,
    SND_KICK = 3,
    SND_HEAD = 4,
    SND_CROWD = 5,
    SND_BOO = 6,
    SND_CHEER = 7,
    SND_WHISTLEL = 8,
    SND_POST = 9,
    SND_FOUL = 10,
    SND_TITLEMUSIC = 11,
    SND_MUSIC2 = 12,
    SND_MUSIC3 = 13,
};

// Relative paths under the install folder, as the game writes them.
extern char SoundTable[SOUND_COUNT][SOUND_PATH_SIZE];

// The state, kept in one player object and named here as the game knows it.
extern SoundPlayer g_SoundPlayer;
extern SegmentId (&g_apSoundSegments)[SOUND_COUNT];
extern uint8_t (&g_abSoundPlaying)[SOUND_COUNT];
extern int& g_iMusicTempo;          // 100 at start; the title sets 170 before the front-end music
extern int& g_iLastSoundNotified;   // the entry of the last notice (14: none)

// Opens the audio device and the MIDI synthesizer. Without a device the game runs silent (said
// once in the debug output) and every sound call does nothing.
HRESULT InitSound();
// The same with a backend of the caller's (tests, headless runs).
HRESULT InitSoundWithBackend(std::unique_ptr<AudioBackend> pBackend);
void LoadSounds();
// What the game starts with: the audio device now, the synthesizer and every entry of the table
// on a thread of their own, handed over by the poll once loaded, so no frame waits for them.
// A tune played meanwhile starts when the sound is ready; effects meanwhile are silent.
HRESULT StartSound();
bool SoundStarting();
void WaitForSoundStartUp();
void ShutdownSound();

HRESULT PlayMusic(int index, bool bLoop);
HRESULT PlaySound(int index, bool bRestart);
bool StopSound(int index);
void StopAllSounds();
HRESULT SetSoundVolume(int value);
HRESULT ApplyVolumeOption();
void OnMusicOptionChanged();
void SendTempoMessage(int index);
bool UnloadSound(int index);
bool IsSoundPlaying(int index);
int FindSoundBySegment(SegmentId segment);
bool PollSoundNotifications();
int ProcessSoundNotifications();

// Where WM_SOUNDNOTIFY goes: the engine's message path installs the function that hands an event
// to the current screen (RaiseEventParam). Null drops the notices (the flags are still kept).
typedef void (*SoundNotifyFn)(UINT message, int param);
void SetSoundNotifyHandler(SoundNotifyFn pfn);

// The backend in use, null when silent (tests look at it).
AudioBackend* GetSoundBackend();
