// bench-libs: kaudio_sdl kaudio kwin_base
// The audio thread's cost: one 10 ms block (441 frames) of the match mix - the crowd loop as the
// primary, the front-end tune through the General MIDI synthesizer as a secondary (as in the
// in-match options), and two or four effects over them. The budget is 0.5 ms a block.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sdl/fluid_synth.h"

namespace {

std::vector<uint8_t> Load(const std::string& name) {
    std::ifstream f(std::string(KESTRANE_DATA_DIR) + "/wav/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

SegmentId AddWave(AudioMixer& m, const char* name) {
    std::vector<uint8_t> b = Load(name);
    WavSound w;
    std::string why;
    if (!ReadWav(b.data(), b.size(), w, why)) return 0;
    SegmentId s = m.AddWave(w);
    m.SetRepeats(s, kRepeatInfinite);  // keep every effect sounding for the whole run
    return s;
}

void MatchMix(benchmark::State& state) {
    const int effects = static_cast<int>(state.range(0));
    const bool withSynth = state.range(1) != 0;
    std::string why;
    std::unique_ptr<FluidMidiSynth> synth;
    if (withSynth) {
        synth = FluidMidiSynth::Create(44100, FluidMidiSynth::DefaultSoundFonts(), why);
        if (!synth) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    AudioMixer m(44100);
    m.SetSynth(synth.get());
    SegmentId crowd = AddWave(m, "crowd.wav");
    std::vector<uint8_t> b = Load("ke003.mid");
    MidiSong song;
    if (!crowd || !ReadMidi(b.data(), b.size(), song, why)) {
        state.SkipWithError("build the gamedata target first");
        return;
    }
    SegmentId tune = m.AddMidi(std::move(song));
    m.DisableTempo(tune);
    m.SetTempo(170);
    m.SetRepeats(tune, kRepeatInfinite);
    m.Play(crowd, false);
    m.Play(tune, true);
    const char* fx[4] = {"kick.wav", "whistle.wav", "cheer.wav", "gasp.wav"};
    for (int i = 0; i < effects; ++i) m.Play(AddWave(m, fx[i]), true);
    m.SetVolume(-500);
    std::vector<float> out(441 * 2);
    // Let the tune get going (its first notes are the densest moment anyway).
    for (int i = 0; i < 20; ++i) m.Render(out.data(), 441);
    for (auto _ : state) {
        m.Render(out.data(), 441);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(withSynth ? "per 10 ms block, with synth" : "per 10 ms block, tune silent");
}

}  // namespace

BENCHMARK(MatchMix)->Args({2, 1})->Args({4, 1})->Args({4, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
