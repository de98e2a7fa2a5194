/*
 * Builds sound as buffers of doubles and turns the finished buffer into the bytes of a WAV file.
 * Sources such as the sawtooth and the voice renderer fill a mono buffer, the filters and the
 * reverb shape it, and panning adds it into a stereo mix that is scaled to a peak and then
 * encoded. The filters keep their state between samples, so one instance serves one signal, and
 * its coefficients must be set before it runs. Randomness comes from the generator the caller
 * passes in, so the order of draws is part of the result.
 */
#include "tools/assetgen/audio_synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

// Dividing by a0 here lets Run work without it. Only coefficients change, not z1 and z2, so
// RenderVoice can retune a running filter without resetting its signal.
void Biquad::BandPass(double f, double q) {
    double w = 2 * kPi * f / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b0 = alpha / a0;
    b1 = 0;
    b2 = -alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
}

void Biquad::LowPass(double f, double q) {
    double w = 2 * kPi * f / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
    b0 = (1 - c) / 2 / a0;
    b1 = (1 - c) / a0;
    b2 = b0;
    a1 = -2 * c / a0;
    a2 = (1 - alpha) / a0;
}

// The b terms sum to zero, so a constant offset is removed completely once the filter settles.
void Biquad::HighPass(double f, double q) {
    double w = 2 * kPi * f / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
    b0 = (1 + c) / 2 / a0;
    b1 = -(1 + c) / a0;
    b2 = b0;
    a1 = -2 * c / a0;
    a2 = (1 - alpha) / a0;
}

void OnePole::LowPass(double f) { a = std::exp(-2 * kPi * f / kRate); }

// Expects phase in 0..1. The correction bends the last and first inc of the cycle so both ends
// meet at 0 instead of jumping from 1 to -1; with inc 0.01, phase 0.005 gives -0.74 rather than
// -0.99.
double Saw(double phase, double inc) {
    double v = 2 * phase - 1;
    // polyBLEP correction around the wrap
    if (phase < inc) {
        double t = phase / inc;
        v -= t + t - t * t - 1;
    } else if (phase > 1 - inc) {
        double t = (phase - 1) / inc;
        v -= t * t + t + t + 1;
    }
    return v;
}

// Points must be in time order. Outside them the end levels hold. Two later points at the same
// time make a step: the strict comparison skips the empty segment, so the division is never by
// zero.
double Envelope(double t, const std::vector<std::pair<double, double>>& pts) {
    if (pts.empty()) return 0;
    if (t <= pts.front().first) return pts.front().second;
    for (size_t i = 1; i < pts.size(); ++i)
        if (t < pts[i].first) {
            double u = (t - pts[i - 1].first) / (pts[i].first - pts[i - 1].first);
            return pts[i - 1].second + (pts[i].second - pts[i - 1].second) * u;
        }
    return pts.back().second;
}

double SmoothStep(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

namespace {

struct Comb {
    std::vector<double> buf;
    size_t pos = 0;
    double fb = 0, damp = 0, z = 0;
    double Run(double x) {
        double y = buf[pos];
        // The low-pass sits inside the feedback path, so each trip round the loop loses more
        // treble; damp 0 turns it off.
        z = y + damp * (z - y);
        buf[pos] = x + fb * z;
        if (++pos == buf.size()) pos = 0;
        return y;
    }
};

struct Allpass {
    std::vector<double> buf;
    size_t pos = 0;
    double g = 0.6;
    double Run(double x) {
        double d = buf[pos];
        double y = d - g * x;
        buf[pos] = x + g * d;
        if (++pos == buf.size()) pos = 0;
        return y;
    }
};

Mono ReverbSide(const Mono& in, double rt60, double damping, bool circular, int spread) {
    const double combMs[4] = {29.7, 37.1, 41.1, 43.7};
    const double apMs[2] = {5.0, 1.7};
    Comb combs[4];
    Allpass aps[2];
    for (int i = 0; i < 4; ++i) {
        size_t len = static_cast<size_t>(combMs[i] * kRate / 1000.0) + static_cast<size_t>(spread);
        combs[i].buf.assign(len, 0.0);
        // Picks the feedback that brings the loop down 60 dB in rt60 seconds. The 29.7 ms comb is
        // 1309 samples, so an rt60 of 2 gives about 0.903. Longer combs get less feedback and all
        // four fade together.
        combs[i].fb = std::pow(10.0, -3.0 * (static_cast<double>(len) / kRate) / rt60);
        combs[i].damp = damping;
    }
    for (int i = 0; i < 2; ++i) aps[i].buf.assign(static_cast<size_t>(apMs[i] * kRate / 1000.0) + static_cast<size_t>(spread / 3), 0.0);
    size_t n = in.size();
    Mono out(n, 0.0);
    // A loop goes through twice; the second pass starts with the first pass's tail in the
    // network, so the reverb is continuous across the join. A one-shot gets room for its tail.
    size_t tail = circular ? 0 : static_cast<size_t>(rt60 * kRate);
    size_t passes = circular ? 2 : 1;
    out.resize(n + tail, 0.0);
    for (size_t p = 0; p < passes; ++p) {
        for (size_t i = 0; i < n + tail; ++i) {
            double x = i < n ? in[i] : 0.0;
            double s = 0;
            for (Comb& c : combs) s += c.Run(x);
            s *= 0.25;
            for (Allpass& a : aps) s = a.Run(s);
            if (p + 1 == passes) out[i] = s;
        }
    }
    return out;
}

}  // namespace

Stereo Reverb(const Mono& in, double rt60, double damping, bool circular) {
    Stereo s;
    s.l = ReverbSide(in, rt60, damping, circular, 0);
    // The right side's combs are 23 samples longer, so even a mono source comes out different in
    // each ear.
    s.r = ReverbSide(in, rt60, damping, circular, 23);
    return s;
}

Stereo Reverb(const Stereo& in, double rt60, double damping, bool circular) {
    Stereo s;
    s.l = ReverbSide(in.l, rt60, damping, circular, 0);
    s.r = ReverbSide(in.r, rt60, damping, circular, 23);
    return s;
}

void AddPanned(Stereo& out, const Mono& src, size_t at, double gain, double pan, bool wrap) {
    // Equal-power panning over -1..1: the centre gives each side 0.707 of the gain, and -1 puts
    // everything on the left.
    double gl = std::cos((pan + 1) * kPi / 4) * gain, gr = std::sin((pan + 1) * kPi / 4) * gain;
    size_t n = out.size();
    for (size_t i = 0; i < src.size(); ++i) {
        size_t j = at + i;
        if (j >= n) {
            if (!wrap) break;
            j %= n;
        }
        out.l[j] += src[i] * gl;
        out.r[j] += src[i] * gr;
    }
}

void Normalize(Mono& m, double peak) {
    double mx = 0;
    for (double v : m) mx = std::max(mx, std::fabs(v));
    if (mx > 0)
        for (double& v : m) v *= peak / mx;
}

void Normalize(Stereo& s, double peak) {
    double mx = 0;
    for (size_t i = 0; i < s.size(); ++i) mx = std::max({mx, std::fabs(s.l[i]), std::fabs(s.r[i])});
    if (mx > 0)
        for (size_t i = 0; i < s.size(); ++i) {
            s.l[i] *= peak / mx;
            s.r[i] *= peak / mx;
        }
}

void FilterLoop(Mono& m, Biquad f) {
    for (double v : m) f.Run(v);
    for (double& v : m) v = f.Run(v);
}

Vowel Mix(const Vowel& a, const Vowel& b, double t) {
    return {a.f1 + (b.f1 - a.f1) * t, a.f2 + (b.f2 - a.f2) * t, a.f3 + (b.f3 - a.f3) * t};
}

Mono RenderVoice(const VoiceShape& v, Rng& rng) {
    size_t n = Frames(v.seconds);
    Mono out(n, 0.0);
    Biquad f1, f2, f3;
    OnePole tilt;
    tilt.LowPass(3200);
    double phase = rng.Uniform(), jitter = 0;
    double hz = 100, inc = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        if (i % 32 == 0) {
            // Pitch and formants move slowly; refreshing them every 32 samples is plenty.
            jitter += rng.Noise() * 0.004;
            jitter *= 0.97;
            hz = v.pitch(t) * (1 + jitter);
            inc = hz / kRate;
            Vowel w = v.vowel(t);
            // Centre over Q is the bandwidth, so this holds the first formant 90 Hz wide wherever
            // the vowel moves it.
            f1.BandPass(w.f1, w.f1 / 90.0);
            f2.BandPass(w.f2, w.f2 / 120.0);
            f3.BandPass(w.f3, w.f3 / 170.0);
        }
        phase += inc;
        if (phase >= 1) phase -= 1;
        double src = tilt.Run(Saw(phase, inc)) * (1 - v.breath) + rng.Noise() * v.breath;
        double y = f1.Run(src) * 1.0 + f2.Run(src) * 0.55 + f3.Run(src) * 0.22;
        out[i] = y * v.amp(t);
    }
    return out;
}

// A null right makes a mono file; otherwise right needs at least as many samples as left, which
// sets the frame count.
std::vector<unsigned char> EncodeWav16(const Mono* left, const Mono* right) {
    int channels = right ? 2 : 1;
    size_t frames = left->size();
    uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    std::vector<unsigned char> b;
    // The whole file's size up front: no growth while the header goes in (GCC 12 also warns,
    // wrongly, about inserting the first tag into an empty vector).
    b.reserve(44 + static_cast<size_t>(dataBytes));
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto put16 = [&](uint32_t v) {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own 8 bytes, hence 36 and not 44.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(static_cast<uint32_t>(channels));
    put32(kRate);
    put32(static_cast<uint32_t>(kRate * channels * 2));
    put16(static_cast<uint32_t>(channels * 2));
    put16(16);
    tag("data");
    put32(dataBytes);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            double v = (c == 0 ? *left : *right)[i];
            // Clamping comes before scaling, so an over-loud sample flattens at 32767 instead of
            // wrapping to the opposite sign.
            long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
            put16(static_cast<uint32_t>(static_cast<int16_t>(s)) & 0xFFFFu);
        }
    return b;
}

}  // namespace synth
