// Small sound-synthesis kit for the generated effects: a seeded random source, filters, a
// stadium reverb, formant voices for the crowd, and the 16-bit WAV encoder. Everything is plain
// double arithmetic with fixed seeds, so the same bytes come out on every run.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Mono = std::vector<double>;

struct Stereo {
    Mono l, r;
    explicit Stereo(size_t n = 0) : l(n, 0.0), r(n, 0.0) {}
    size_t size() const { return l.size(); }
};

inline size_t Frames(double seconds) { return static_cast<size_t>(seconds * kRate + 0.5); }

class Rng {
public:
    explicit Rng(uint64_t seed) : m_s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        m_s ^= m_s >> 12;
        m_s ^= m_s << 25;
        m_s ^= m_s >> 27;
        return m_s * 2685821657736338717ull;
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double a, double b) { return a + (b - a) * Uniform(); }
    double Noise() { return Uniform() * 2.0 - 1.0; }
    int Int(int n) { return static_cast<int>(Uniform() * n); }

private:
    uint64_t m_s;
};

// Transposed direct form II biquad (cookbook coefficients).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    double Run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void BandPass(double f, double q);  // 0 dB at the centre
    void LowPass(double f, double q = 0.7071);
    void HighPass(double f, double q = 0.7071);
    void Reset() { z1 = z2 = 0; }
};

struct OnePole {
    double a = 0, z = 0;
    void LowPass(double f);
    double Run(double x) { return z = x + a * (z - x); }
};

// Band-limited sawtooth (polyBLEP), phase in cycles.
double Saw(double phase, double inc);

// Piecewise-linear envelope through (time, level) points.
double Envelope(double t, const std::vector<std::pair<double, double>>& pts);
double SmoothStep(double e0, double e1, double x);

// Schroeder-Moorer stadium reverb of `in` into a stereo pair; the dry signal is not included.
// With `circular`, the tail that runs past the end wraps onto the start (for loops).
Stereo Reverb(const Mono& in, double rt60, double damping, bool circular);
// The same for a stereo source (each side feeds its own network).
Stereo Reverb(const Stereo& in, double rt60, double damping, bool circular);

void AddPanned(Stereo& out, const Mono& src, size_t at, double gain, double pan, bool wrap);
void Normalize(Mono& m, double peak);
void Normalize(Stereo& s, double peak);
// Runs a filter over a loop as if it had always been looping: a first pass warms the state up.
void FilterLoop(Mono& m, Biquad f);

struct Vowel {
    double f1, f2, f3;
};
Vowel Mix(const Vowel& a, const Vowel& b, double t);
constexpr Vowel kVowelA{780, 1220, 2550};
constexpr Vowel kVowelE{530, 1850, 2500};
constexpr Vowel kVowelI{330, 2250, 2950};
constexpr Vowel kVowelO{540, 880, 2450};
constexpr Vowel kVowelU{340, 820, 2250};
constexpr Vowel kVowelAE{680, 1650, 2450};

// One crowd voice: a glottal sawtooth with breath, shaped by three formants.
struct VoiceShape {
    double seconds = 1;
    std::function<double(double)> pitch;  // Hz at time t
    std::function<Vowel(double)> vowel;
    std::function<double(double)> amp;
    double breath = 0.12;
};
Mono RenderVoice(const VoiceShape& v, Rng& rng);

std::vector<unsigned char> EncodeWav16(const Mono* left, const Mono* right);

}  // namespace synth
