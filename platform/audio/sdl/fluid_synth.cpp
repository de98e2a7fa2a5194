#include "platform/audio/sdl/fluid_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <sys/stat.h>

#include "platform/win/debug.h"

struct FluidMidiSynth::Impl {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    ~Impl() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

namespace {

// The synth's own warnings go to our debug output instead of straight to the terminal; its
// chatter below warnings is dropped.
void FluidLog(int level, const char* message, void*) {
    DebugPrintf("Sound: synthesizer %s: %s\n", level <= FLUID_ERR ? "error" : "warning", message ? message : "");
}

// The library reads the samples with a team of OpenMP threads, one a core, which then spin
// waiting for more work beside the frames. One thread reads them as fast as the disk allows (this
// runs beside the first frames anyway) and leaves no spinning threads behind. The runtime is the
// one the library itself was linked with, already in the process: we look it up rather than link
// one of our own, which with clang would be a second, different runtime.
void UseOneLoaderThread() {
    for (const char* name : {"libgomp.so.1", "libomp.so.5", "libomp.so"}) {
        void* lib = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
        if (!lib) continue;
        auto setThreads = reinterpret_cast<void (*)(int)>(dlsym(lib, "omp_set_num_threads"));
        auto setDynamic = reinterpret_cast<void (*)(int)>(dlsym(lib, "omp_set_dynamic"));
        if (setThreads) setThreads(1);
        if (setDynamic) setDynamic(0);
        dlclose(lib);
        return;
    }
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> FluidMidiSynth::DefaultSoundFonts() {
    // timgm6mb-soundfont is what the scripts install; the others are what a desktop often has.
    return {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
            "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2"};
}

std::unique_ptr<FluidMidiSynth> FluidMidiSynth::Create(int sampleRate, const std::vector<std::string>& soundFonts, std::string& why) {
    static bool logInstalled = false;
    if (!logInstalled) {
        fluid_set_log_function(FLUID_PANIC, FluidLog, nullptr);
        fluid_set_log_function(FLUID_ERR, FluidLog, nullptr);
        fluid_set_log_function(FLUID_WARN, FluidLog, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        logInstalled = true;
    }
    std::string path;
    for (const std::string& p : soundFonts)
        if (IsFile(p)) {
            path = p;
            break;
        }
    if (path.empty()) {
        why = "no General MIDI SoundFont found (looked for";
        for (const std::string& p : soundFonts) why += " " + p;
        why += ")";
        return nullptr;
    }
    std::unique_ptr<FluidMidiSynth> s(new FluidMidiSynth());
    s->m_p = std::make_unique<Impl>();
    Impl& im = *s->m_p;
    im.settings = new_fluid_settings();
    if (!im.settings) {
        why = "the synthesizer could not start";
        return nullptr;
    }
    fluid_settings_setnum(im.settings, "synth.sample-rate", sampleRate);
    fluid_settings_setint(im.settings, "synth.midi-channels", 64);
    fluid_settings_setint(im.settings, "synth.polyphony", 128);
    fluid_settings_setint(im.settings, "synth.cpu-cores", 1);
    // The mixer's lock already serialises every call.
    fluid_settings_setint(im.settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(im.settings, "synth.chorus.active", 0);
    fluid_settings_setint(im.settings, "synth.reverb.active", 1);
    fluid_settings_setnum(im.settings, "synth.gain", 0.4);
    im.synth = new_fluid_synth(im.settings);
    if (!im.synth) {
        why = "the synthesizer could not start";
        return nullptr;
    }
    UseOneLoaderThread();
    if (fluid_synth_sfload(im.synth, path.c_str(), 1) == FLUID_FAILED) {
        why = "the SoundFont " + path + " could not be loaded";
        return nullptr;
    }
    // Each block of sixteen has its own percussion channel, the tenth.
    for (int block = 0; block < 64; block += 16) {
        fluid_synth_set_channel_type(im.synth, block + 9, CHANNEL_TYPE_DRUM);
        fluid_synth_program_change(im.synth, block + 9, 0);
    }
    s->m_path = path;
    return s;
}

FluidMidiSynth::~FluidMidiSynth() = default;

void FluidMidiSynth::Send(int channel, uint8_t kind, uint8_t data1, uint8_t data2) {
    fluid_synth_t* sy = m_p->synth;
    if (channel < 0 || channel >= 64) return;
    switch (kind) {
        case 0x80: fluid_synth_noteoff(sy, channel, data1); break;
        case 0x90:
            if (data2 == 0)
                fluid_synth_noteoff(sy, channel, data1);
            else
                fluid_synth_noteon(sy, channel, data1, data2);
            break;
        case 0xA0: fluid_synth_key_pressure(sy, channel, data1, data2); break;
        case 0xB0: fluid_synth_cc(sy, channel, data1, data2); break;
        case 0xC0: fluid_synth_program_change(sy, channel, data1); break;
        case 0xD0: fluid_synth_channel_pressure(sy, channel, data1); break;
        case 0xE0: fluid_synth_pitch_bend(sy, channel, data1 | (data2 << 7)); break;
        default: break;
    }
}

void FluidMidiSynth::Render(float* left, float* right, int frames) {
    fluid_synth_write_float(m_p->synth, frames, left, 0, 1, right, 0, 1);
}
