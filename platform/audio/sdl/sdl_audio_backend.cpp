/*
 * Connects the mixer to an SDL audio device. OpenDevice starts SDL audio, creates the mixer and
 * lets the device's callback pull frames from it; LoadSynth can then add the synthesizer, at once
 * through Open or later while sound is already running. The control methods only forward to the
 * mixer, whose own lock keeps them apart from the callback. Without a device there is no backend,
 * but without a synthesizer waves still play and tunes run silently.
 */
#include "platform/audio/sdl/sdl_audio_backend.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include "platform/audio/mixer.h"
#include "platform/audio/sdl/fluid_synth.h"
#include "platform/win/debug.h"

namespace {

// The sound library SDL loads reports a missing card on the terminal itself, line after line,
// on every start. Its reports go to the debug output instead, where the game also says that it
// runs without sound.
void QuietAlsaReport(const char* file, int line, const char* function, int err, const char* fmt, ...)
{
    if (!IsDebugOutputEnabled() || !fmt)
        return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    // Cuts a report longer than 511 characters and still terminates it.
    vsnprintf(text, sizeof text, fmt, args);  // the library's own format, not outside text
    va_end(args);
    DebugPrintf("Sound: %s (%s)\n", text, function ? function : "");
}

void QuietenSoundLibrary()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    // Set before the attempt, so a failed load is not tried again.
    s_bDone = true;
    // Loaded (and kept) only where it exists; SDL's own loading then finds the same copy.
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib)
        return;
    typedef void (*Handler)(const char*, int, const char*, int, const char*, ...);
    typedef int (*SetHandler)(Handler);
    // The library is reached only by name at run time, which is why the signatures are spelled out
    // above; if the symbol is missing, its reports stay as they are.
    if (SetHandler set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
        set(QuietAlsaReport);
}

}  // namespace

SdlAudioBackend::SdlAudioBackend() = default;

void SdlQuietenSoundLibrary() { QuietenSoundLibrary(); }

// Null only when the device fails, with the reason in why. A failed synthesizer still returns a
// working backend and is told through synthWhy.
std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& why, std::string& synthWhy,
                                                       const std::vector<std::string>& soundFonts) {
    synthWhy.clear();
    std::unique_ptr<SdlAudioBackend> b = OpenDevice(why);
    if (b) b->LoadSynth(synthWhy, soundFonts);
    return b;
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::OpenDevice(std::string& why) {
    why.clear();
    QuietenSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio driver: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
    // Must exist before the device starts, since the callback uses it straight away.
    b->m_mixer = std::make_unique<AudioMixer>(kSampleRate);

    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // about 23 ms: plenty for a turn-based game, safe against underruns
    want.callback = &SdlAudioBackend::Callback;
    // The callback keeps this bare pointer; moving the unique_ptr to the caller does not move the
    // object.
    want.userdata = b.get();
    // No allowed changes: SDL converts our fixed format to whatever the device wants.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // The destructor quits the subsystem only when m_device is set, which happens further down, so
    // this path pairs the init with its own quit. The error text is copied before either call can
    // change it.
    if (dev == 0) {
        why = std::string("no audio device: ") + SDL_GetError();
        b.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    b->m_device = dev;
    // SDL opens devices paused; callbacks begin here.
    SDL_PauseAudioDevice(dev, 0);
    return b;
}

bool SdlAudioBackend::LoadSynth(std::string& synthWhy, const std::vector<std::string>& soundFonts) {
    synthWhy.clear();
    // The slow SoundFont load happens outside the mixer's lock, so waves keep playing meanwhile;
    // only SetSynth takes it. An empty list means the default SoundFonts.
    std::unique_ptr<FluidMidiSynth> synth =
        FluidMidiSynth::Create(kSampleRate, soundFonts.empty() ? FluidMidiSynth::DefaultSoundFonts() : soundFonts, synthWhy);
    if (!synth) return false;
    m_synth = std::move(synth);
    m_mixer->SetSynth(m_synth.get());
    return true;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (m_device) {
        // The order matters: once the callback can no longer run, the mixer lets go of the
        // synthesizer, and only then are the two freed.
        SDL_CloseAudioDevice(m_device);  // waits for a running callback
        m_device = 0;
        m_mixer->SetSynth(nullptr);
        m_synth.reset();
        m_mixer.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

const char* SdlAudioBackend::DriverName() const {
    const char* d = SDL_GetCurrentAudioDriver();
    // SDL returns null while no audio driver is initialised.
    return d ? d : "none";
}

// Runs on SDL's audio thread. len is in bytes and a stereo float frame takes 8, so a buffer of
// 8192 bytes asks for 1024 frames.
void SdlAudioBackend::Callback(void* self, unsigned char* stream, int len) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    b->m_mixer->Render(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

// The mixer keeps its own converted copy of a wave, so sound is dropped on return, while a song is
// moved in.
SegmentId SdlAudioBackend::AddWave(WavSound sound) { return m_mixer->AddWave(sound); }
SegmentId SdlAudioBackend::AddMidi(MidiSong song) { return m_mixer->AddMidi(std::move(song)); }
void SdlAudioBackend::UnloadSegment(SegmentId segment) { m_mixer->Unload(segment); }
void SdlAudioBackend::SetRepeats(SegmentId segment, uint32_t repeats) { m_mixer->SetRepeats(segment, repeats); }
void SdlAudioBackend::DisableTempo(SegmentId segment) { m_mixer->DisableTempo(segment); }
void SdlAudioBackend::SetTempo(double bpm) { m_mixer->SetTempo(bpm); }
InstanceId SdlAudioBackend::Play(SegmentId segment, bool secondary) { return m_mixer->Play(segment, secondary); }
void SdlAudioBackend::Stop(SegmentId segment) { m_mixer->Stop(segment); }
void SdlAudioBackend::StopAll() { m_mixer->StopAll(); }
bool SdlAudioBackend::IsPlaying(SegmentId segment) { return m_mixer->IsPlaying(segment); }
void SdlAudioBackend::SetVolume(int millibels) { m_mixer->SetVolume(millibels); }
void SdlAudioBackend::FadeSegmentVolume(SegmentId segment, int millibels, int milliseconds) {
    m_mixer->FadeSegmentVolume(segment, millibels, milliseconds);
}
bool SdlAudioBackend::PollNotification(AudioNotification& out) { return m_mixer->PollNotification(out); }
