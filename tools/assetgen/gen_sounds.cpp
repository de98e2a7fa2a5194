// The eleven sound effects of the wav folder, synthesized: the referee's pea whistle (short and
// long), kicks, a header, the post, a foul, and the crowd (its endless murmur loop, cheer, boo and
// gasp), 16-bit 44.1 kHz. Each sound has its own fixed seed.
#include <algorithm>
#include <cmath>
#include <memory>

#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/audio_synth.h"

namespace {

using namespace synth;

void WriteMono(const std::filesystem::path& dir, const char* name, Mono m) {
    assetgen::WriteFile(dir, std::string("wav/") + name, EncodeWav16(&m, nullptr));
}
void WriteStereo(const std::filesystem::path& dir, const char* name, const Stereo& s) {
    assetgen::WriteFile(dir, std::string("wav/") + name, EncodeWav16(&s.l, &s.r));
}

// Dry plus a little of the stadium, folded to mono for the effects that play in the middle.
Mono WithRoom(const Mono& dry, double wet, double rt60, double maxTail = 0.35) {
    Stereo r = Reverb(dry, rt60, 0.35, false);
    Mono out(r.size(), 0.0);
    for (size_t i = 0; i < out.size(); ++i) out[i] = (i < dry.size() ? dry[i] : 0.0) + wet * 0.5 * (r.l[i] + r.r[i]);
    // The game lets an effect start again only after its end, so the tail is kept short: cut
    // where it has fallen 50 dB under the peak, or after maxTail, with a fade to a true zero.
    double peak = 0;
    for (double v : out) peak = std::max(peak, std::fabs(v));
    size_t end = std::min(out.size(), dry.size() + Frames(maxTail));
    while (end > 1 && std::fabs(out[end - 1]) < peak * 0.003) --end;
    out.resize(end);
    size_t fade = std::min<size_t>(end, Frames(0.08));
    for (size_t i = 0; i < fade; ++i) {
        double g = static_cast<double>(i) / fade;
        out[end - 1 - i] *= g * g;
    }
    return out;
}

// ---- the referee's whistle --------------------------------------------------------------------

// A pea whistle: a bright tone near 3 kHz whose pea flutters the air stream 25-35 times a second,
// wobbling both loudness and pitch, with breath noise around the tone.
Mono Whistle(double seconds, double f0, uint64_t seed) {
    Rng rng(seed);
    size_t n = Frames(seconds);
    Mono out(n, 0.0);
    Biquad breathBand, hiss;
    breathBand.BandPass(f0, 5.0);
    hiss.HighPass(5500);
    double ph = 0, trillPh = 0, rate = 29, wander = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        if (i % 64 == 0) {
            wander += rng.Noise() * 0.25;
            wander *= 0.98;
        }
        double r = rate + wander * 4;
        trillPh += r / kRate;
        if (trillPh >= 1) trillPh -= 1;
        double lfo = 0.5 + 0.5 * std::sin(2 * kPi * trillPh);
        double flutter = lfo * lfo;
        // A blast starts a little flat and settles as the pressure builds.
        double onset = 1 - 0.06 * std::exp(-t / 0.03);
        double f = f0 * onset * (1 + 0.028 * (flutter - 0.5));
        ph += f / kRate;
        if (ph >= 1) ph -= 1;
        double tone = std::sin(2 * kPi * ph) + 0.2 * std::sin(4 * kPi * ph + 0.4) + 0.06 * std::sin(6 * kPi * ph + 1.1);
        double am = 1 - 0.55 * flutter;
        double noise = rng.Noise();
        double breath = breathBand.Run(noise) * 0.9 + hiss.Run(noise) * 0.04;
        double env = (1 - std::exp(-t / 0.01)) * SmoothStep(seconds, seconds - 0.06, t);
        // Blowing is never quite steady.
        env *= 0.92 + 0.08 * std::sin(2 * kPi * 2.3 * t + 0.7);
        out[i] = env * (am * tone * 0.75 + breath * (0.35 + 0.65 * am) * 0.5);
    }
    return out;
}

// ---- ball contacts -----------------------------------------------------------------------------

struct Thump {
    double fStart, fEnd, sweep, decay, gain;
};

// A kick: a falling low thump (the ball's body), a leather slap and a short hollow "pock".
Mono Contact(double seconds, Thump th, double slapHz, double slapGain, double pockHz, double pockGain, uint64_t seed) {
    Rng rng(seed);
    size_t n = Frames(seconds);
    Mono out(n, 0.0);
    Biquad slap;
    slap.BandPass(slapHz, 0.9);
    double ph = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = th.fEnd + (th.fStart - th.fEnd) * std::exp(-t / th.sweep);
        ph += f / kRate;
        double body = std::sin(2 * kPi * ph) * std::exp(-t / th.decay) * (1 - std::exp(-t / 0.0007)) * th.gain;
        double s = slap.Run(rng.Noise() * std::exp(-t / 0.0035)) * slapGain;
        double pock = std::sin(2 * kPi * pockHz * t) * std::exp(-t / 0.018) * pockGain * (1 - std::exp(-t / 0.0005));
        // Even a hard contact takes a fraction of a millisecond to build: no step at the start.
        out[i] = (body + s + pock) * (1 - std::exp(-t / 0.0004));
    }
    return out;
}

Mono Kick() {
    Mono m = Contact(0.22, {190, 58, 0.018, 0.055, 1.0}, 1900, 2.2, 330, 0.35, 301);
    m = WithRoom(m, 0.12, 0.9, 0.2);
    Normalize(m, 0.89);
    return m;
}

Mono Shoot() {
    // A full strike: heavier body, a sharper crack, then the rush of the ball leaving.
    Mono m = Contact(0.45, {230, 52, 0.022, 0.07, 1.0}, 2600, 3.0, 380, 0.45, 302);
    Rng rng(3021);
    Biquad whoosh;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        if (i % 32 == 0) whoosh.BandPass(2400 * std::exp(-t / 0.25) + 500, 1.4);
        double env = SmoothStep(0.01, 0.06, t) * std::exp(-t / 0.16);
        m[i] += whoosh.Run(rng.Noise()) * env * 0.35;
    }
    m = WithRoom(m, 0.14, 1.0, 0.25);
    Normalize(m, 0.95);
    return m;
}

Mono Head() {
    // A header: a softer, higher, duller contact (skin and hair take the crack away).
    Mono m = Contact(0.18, {280, 120, 0.012, 0.035, 1.0}, 1100, 1.0, 240, 0.3, 303);
    OnePole soft;
    soft.LowPass(2500);
    for (double& v : m) v = soft.Run(v);
    m = WithRoom(m, 0.12, 0.9, 0.2);
    Normalize(m, 0.8);
    return m;
}

Mono Post() {
    // The ball against the post: the contact, then the metal frame ringing in its bending modes
    // (close pairs beat against each other, as a real post does).
    Mono m = Contact(1.8, {200, 70, 0.015, 0.04, 0.8}, 2200, 1.2, 300, 0.2, 304);
    const double ratio[4] = {1.0, 2.756, 5.404, 8.933};
    const double amp[4] = {1.0, 0.6, 0.32, 0.16};
    const double decay[4] = {0.75, 0.42, 0.24, 0.12};
    const double f1 = 470;
    for (size_t i = 0; i < m.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double ring = 0;
        for (int k = 0; k < 4; ++k) {
            double f = f1 * ratio[k];
            double e = std::exp(-t / decay[k]);
            ring += amp[k] * e * (std::sin(2 * kPi * f * t) + 0.5 * std::sin(2 * kPi * f * 1.0065 * t + 0.8));
        }
        m[i] += ring * 0.42 * (1 - std::exp(-t / 0.0008));
    }
    m = WithRoom(m, 0.16, 1.2, 0.5);
    Normalize(m, 0.85);
    return m;
}

// ---- the crowd ---------------------------------------------------------------------------------

Vowel AnyVowel(Rng& rng) {
    const Vowel v[6] = {kVowelA, kVowelE, kVowelI, kVowelO, kVowelU, kVowelAE};
    return v[rng.Int(6)];
}

// A chattering voice: syllables of changing vowels at a speaking pitch, with pauses.
VoiceShape Chatter(double seconds, Rng& rng) {
    struct Syl {
        double t0, t1;
        Vowel a, b;
    };
    auto syls = std::make_shared<std::vector<Syl>>();
    double t = rng.Range(0, 0.3);
    while (t < seconds - 0.15) {
        double len = rng.Range(0.11, 0.28);
        syls->push_back({t, std::min(t + len, seconds), AnyVowel(rng), AnyVowel(rng)});
        t += len + (rng.Uniform() < 0.25 ? rng.Range(0.2, 0.7) : rng.Range(0.01, 0.05));
    }
    double base = rng.Uniform() < 0.6 ? rng.Range(95, 150) : rng.Range(180, 260);
    double intonation = rng.Range(0.4, 1.2);
    VoiceShape v;
    v.seconds = seconds;
    v.breath = rng.Range(0.1, 0.25);
    v.pitch = [base, intonation](double tt) { return base * (1 + 0.07 * std::sin(2 * kPi * intonation * tt)); };
    v.vowel = [syls](double tt) {
        for (const Syl& s : *syls)
            if (tt >= s.t0 && tt < s.t1) return Mix(s.a, s.b, (tt - s.t0) / (s.t1 - s.t0));
        return kVowelE;
    };
    v.amp = [syls](double tt) {
        for (const Syl& s : *syls)
            if (tt >= s.t0 && tt < s.t1) {
                double u = (tt - s.t0) / (s.t1 - s.t0);
                return std::sin(kPi * u) * (0.8 + 0.2 * std::sin(kPi * u * 2));
            }
        return 0.0;
    };
    return v;
}

// The match bed: a stadium of murmuring voices, a few shouts, and the low roar of a big crowd.
// Everything is laid on a circle, and the reverb and filters run as if it had always been
// looping, so the end joins the start without a seam.
Stereo CrowdLoop() {
    const double L = 10.0;
    Rng rng(500);
    size_t n = Frames(L);
    Stereo dry(n);
    for (int k = 0; k < 72; ++k) {
        double len = rng.Range(1.5, 4.5);
        Mono voice = RenderVoice(Chatter(len, rng), rng);
        AddPanned(dry, voice, Frames(rng.Range(0, L)), rng.Range(0.25, 0.7) * 0.06, rng.Range(-0.9, 0.9), true);
    }
    for (int k = 0; k < 5; ++k) {
        // Somebody shouting at the players.
        double len = rng.Range(0.35, 0.7);
        double base = rng.Range(220, 360);
        Vowel a = rng.Uniform() < 0.5 ? kVowelE : kVowelO, b = kVowelA;
        VoiceShape v;
        v.seconds = len;
        v.breath = 0.2;
        v.pitch = [base, len](double t) { return base * (1 + 0.1 * std::sin(kPi * t / len)); };
        v.vowel = [a, b, len](double t) { return Mix(a, b, std::min(1.0, t / (0.4 * len))); };
        v.amp = [len](double t) { return SmoothStep(0, 0.05, t) * SmoothStep(len, len - 0.15, t); };
        Mono voice = RenderVoice(v, rng);
        AddPanned(dry, voice, Frames(rng.Range(0, L)), 0.05, rng.Range(-0.8, 0.8), true);
    }
    // The roar: noise shaped like distant voices, breathing slowly (whole cycles per loop).
    for (int side = 0; side < 2; ++side) {
        Mono roar(n);
        for (double& v : roar) v = rng.Noise();
        Biquad band;
        band.BandPass(520, 0.6);
        FilterLoop(roar, band);
        Biquad low;
        low.LowPass(1800);
        FilterLoop(roar, low);
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / kRate;
            double swell = 1 + 0.25 * std::sin(2 * kPi * 2 * t / L + side) + 0.12 * std::sin(2 * kPi * 5 * t / L);
            (side ? dry.r : dry.l)[i] += roar[i] * 0.09 * swell;
        }
    }
    // Distance: the top end goes, the stadium adds its tail (both run round the loop).
    for (Mono* m : {&dry.l, &dry.r}) {
        Biquad far;
        far.LowPass(3400);
        FilterLoop(*m, far);
        Biquad rumble;
        rumble.HighPass(90);
        FilterLoop(*m, rumble);
    }
    Stereo wet = Reverb(dry, 1.6, 0.4, true);
    Stereo out(n);
    for (size_t i = 0; i < n; ++i) {
        out.l[i] = dry.l[i] + 0.45 * wet.l[i];
        out.r[i] = dry.r[i] + 0.45 * wet.r[i];
    }
    Normalize(out, 0.4);  // a bed under everything else
    return out;
}

// Many voices on one vowel together: the cheer, the boo and the gasp. `shape` sets one voice's
// pitch, vowel and loudness from its own random draws.
Stereo CrowdReaction(double seconds, int voices, uint64_t seed, double roarHz, double roarGain,
                     const std::function<VoiceShape(Rng&, double)>& shape, double (*roarEnv)(double)) {
    Rng rng(seed);
    Stereo dry(Frames(seconds));
    for (int k = 0; k < voices; ++k) {
        VoiceShape v = shape(rng, seconds);
        Mono m = RenderVoice(v, rng);
        AddPanned(dry, m, 0, rng.Range(0.3, 1.0) * 0.05, rng.Range(-0.9, 0.9), false);
    }
    Biquad bl, br;
    bl.BandPass(roarHz, 0.5);
    br.BandPass(roarHz, 0.5);
    for (size_t i = 0; i < dry.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double e = roarEnv(t) * roarGain;
        dry.l[i] += bl.Run(rng.Noise()) * e;
        dry.r[i] += br.Run(rng.Noise()) * e;
    }
    for (Mono* m : {&dry.l, &dry.r}) {
        OnePole far;
        far.LowPass(4500);
        for (double& v : *m) v = far.Run(v);
    }
    Stereo wet = Reverb(dry, 1.6, 0.4, false);
    Stereo out(wet.size());
    for (size_t i = 0; i < out.size(); ++i) {
        double d0 = i < dry.size() ? dry.l[i] : 0, d1 = i < dry.size() ? dry.r[i] : 0;
        out.l[i] = d0 + 0.4 * wet.l[i];
        out.r[i] = d1 + 0.4 * wet.r[i];
    }
    double peak = 0;
    for (size_t i = 0; i < out.size(); ++i) peak = std::max({peak, std::fabs(out.l[i]), std::fabs(out.r[i])});
    size_t end = std::min(out.size(), dry.size() + Frames(0.5));
    while (end > 1 && std::fabs(out.l[end - 1]) + std::fabs(out.r[end - 1]) < peak * 0.004) --end;
    out.l.resize(end);
    out.r.resize(end);
    size_t fade = std::min<size_t>(end, Frames(0.15));
    for (size_t i = 0; i < fade; ++i) {
        double g = static_cast<double>(i) / fade;
        g *= g;
        out.l[end - 1 - i] *= g;
        out.r[end - 1 - i] *= g;
    }
    return out;
}

double CheerRoar(double t) { return SmoothStep(0.0, 0.45, t) * SmoothStep(3.0, 1.9, t); }
double BooRoar(double t) { return SmoothStep(0.0, 0.6, t) * SmoothStep(2.6, 1.8, t); }
double GaspRoar(double t) { return SmoothStep(0.0, 0.15, t) * std::exp(-std::max(0.0, t - 0.2) / 0.45); }

Stereo Cheer() {
    // "Yeah!": voices jump in within a third of a second, rise in pitch as they go, hold, fade.
    Stereo s = CrowdReaction(3.0, 80, 700, 1100, 0.12, [](Rng& r, double) {
        double start = r.Range(0, 0.35), hold = r.Range(1.5, 2.1), base = r.Uniform() < 0.6 ? r.Range(160, 240) : r.Range(260, 400);
        Vowel first = r.Uniform() < 0.5 ? kVowelE : kVowelAE;
        VoiceShape v;
        v.seconds = 3.0;
        v.breath = 0.25;
        double vib = r.Range(4.5, 6.5), attack = r.Range(0.1, 0.3);
        v.pitch = [=](double t) { return base * (1 + 0.14 * SmoothStep(start, start + 0.5, t)) * (1 + 0.015 * std::sin(2 * kPi * vib * t)); };
        v.vowel = [=](double t) { return Mix(first, kVowelA, SmoothStep(start, start + 0.25, t)); };
        v.amp = [=](double t) { return SmoothStep(start, start + attack, t) * SmoothStep(start + hold + 0.7, start + hold, t); };
        return v;
    }, &CheerRoar);
    // Hands clapping through the middle of it.
    Rng rng(701);
    for (int k = 0; k < 160; ++k) {
        double at = rng.Range(0.35, 2.4), g = rng.Range(0.01, 0.04), pan = rng.Range(-1, 1);
        Biquad b;
        b.BandPass(rng.Range(1300, 2600), 1.2);
        Mono clap(Frames(0.03));
        for (size_t i = 0; i < clap.size(); ++i) clap[i] = b.Run(rng.Noise() * std::exp(-static_cast<double>(i) / kRate / 0.006));
        AddPanned(s, clap, Frames(at), g, pan, false);
    }
    Normalize(s, 0.8);
    return s;
}

Stereo Boo() {
    // "Boooo": low voices on an "oo", swelling in and sagging in pitch.
    Stereo s = CrowdReaction(2.7, 64, 600, 420, 0.08, [](Rng& r, double) {
        double start = r.Range(0, 0.4), hold = r.Range(1.2, 1.7), base = r.Uniform() < 0.8 ? r.Range(90, 150) : r.Range(180, 240);
        double vib = r.Range(4, 6);
        VoiceShape v;
        v.seconds = 2.7;
        v.breath = 0.18;
        v.pitch = [=](double t) { return base * (1 - 0.08 * SmoothStep(start, 2.5, t)) * (1 + 0.02 * std::sin(2 * kPi * vib * t)); };
        v.vowel = [=](double t) { return Mix(kVowelO, kVowelU, SmoothStep(start, start + 0.3, t)); };
        v.amp = [=](double t) { return SmoothStep(start, start + 0.35, t) * SmoothStep(start + hold + 0.6, start + hold, t); };
        return v;
    }, &BooRoar);
    Normalize(s, 0.7);
    return s;
}

Stereo Gasp() {
    // "Ooh!": a sudden rise, a lift in pitch, then a falling sigh.
    Stereo s = CrowdReaction(1.8, 64, 800, 700, 0.1, [](Rng& r, double) {
        double start = r.Range(0, 0.12), base = r.Uniform() < 0.55 ? r.Range(130, 200) : r.Range(220, 330);
        VoiceShape v;
        v.seconds = 1.8;
        v.breath = 0.3;
        double fall = r.Range(0.9, 1.4);
        v.pitch = [=](double t) {
            double up = SmoothStep(start, start + 0.22, t) * 0.16;
            double down = SmoothStep(start + 0.25, start + fall, t) * 0.3;
            return base * (1 + up - down);
        };
        v.vowel = [=](double t) { return Mix(kVowelO, kVowelU, SmoothStep(start + 0.2, start + 0.9, t)); };
        v.amp = [=](double t) { return SmoothStep(start, start + 0.1, t) * SmoothStep(start + fall + 0.2, start + 0.25, t); };
        return v;
    }, &GaspRoar);
    Normalize(s, 0.75);
    return s;
}

Mono Foul() {
    // A clumsy tackle: boot on shin, two bodies hitting the ground, a scuff through the grass,
    // and the nearest seats groaning.
    size_t n = Frames(1.3);
    Mono m(n, 0.0);
    Rng rng(1000);
    Mono hit = Contact(0.3, {160, 60, 0.02, 0.06, 1.0}, 900, 1.4, 200, 0.3, 1001);
    Mono fall = Contact(0.35, {110, 45, 0.03, 0.08, 1.0}, 600, 1.0, 150, 0.2, 1002);
    for (size_t i = 0; i < hit.size(); ++i) m[i] += hit[i];
    size_t at = Frames(0.11);
    for (size_t i = 0; i < fall.size() && at + i < n; ++i) m[at + i] += fall[i] * 0.9;
    Biquad scuff;
    scuff.BandPass(1400, 0.8);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double e = SmoothStep(0.1, 0.14, t) * std::exp(-std::max(0.0, t - 0.14) / 0.09);
        m[i] += scuff.Run(rng.Noise()) * e * 0.5;
    }
    Stereo groan = CrowdReaction(1.1, 24, 1003, 500, 0.05, [](Rng& r, double) {
        double start = 0.15 + r.Range(0, 0.1), base = r.Range(100, 170);
        VoiceShape v;
        v.seconds = 1.1;
        v.breath = 0.3;
        v.pitch = [=](double t) { return base * (1 - 0.12 * SmoothStep(start, 1.0, t)); };
        v.vowel = [=](double t) { return Mix(kVowelO, kVowelU, SmoothStep(start, start + 0.4, t)); };
        v.amp = [=](double t) { return SmoothStep(start, start + 0.12, t) * SmoothStep(1.0, start + 0.2, t); };
        return v;
    }, &GaspRoar);
    for (size_t i = 0; i < groan.size() && i < n; ++i) m[i] += (groan.l[i] + groan.r[i]) * 0.5 * 6.0;
    m = WithRoom(m, 0.1, 1.0);
    Normalize(m, 0.85);
    return m;
}

void GenerateSounds(const std::filesystem::path& dir) {
    {
        Mono w = WithRoom(Whistle(0.42, 2950, 100), 0.2, 1.3, 0.4);
        Normalize(w, 0.89);
        WriteMono(dir, "whistle.wav", w);
    }
    {
        Mono w = WithRoom(Whistle(1.35, 2850, 101), 0.2, 1.3, 0.5);
        Normalize(w, 0.89);
        WriteMono(dir, "whistlel.wav", w);
    }
    WriteMono(dir, "kick.wav", Kick());
    WriteMono(dir, "shoot.wav", Shoot());
    WriteMono(dir, "head.wav", Head());
    WriteMono(dir, "post.wav", Post());
    WriteMono(dir, "foul.wav", Foul());
    WriteStereo(dir, "crowd.wav", CrowdLoop());
    WriteStereo(dir, "cheer.wav", Cheer());
    WriteStereo(dir, "boo.wav", Boo());
    WriteStereo(dir, "gasp.wav", Gasp());
}

}  // namespace

ASSETGEN_REGISTER("sounds", GenerateSounds);
