// The game's three tunes as Standard MIDI Files (format 1, 480 ticks a quarter, General MIDI):
// the title fanfare (once, 100 BPM), a quiet piano piece the game never plays, and the front-end
// theme that loops at 170 BPM. Each is written at the tempo the game forces, so it also sounds
// right on a player that ignores the override, and a loop ends exactly on its bar line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/assetgen.h"

namespace {

constexpr int kPpq = 480;

struct Event {
    uint32_t tick;
    int order;  // note-offs before note-ons on the same tick, set-up first of all
    std::vector<uint8_t> bytes;
};

class Track {
public:
    Track(const char* name, int channel) : m_name(name), m_ch(channel) {}
    static uint32_t Ticks(double beats) { return static_cast<uint32_t>(std::lround(beats * kPpq)); }

    void Program(int program) { Add(0, 0, {static_cast<uint8_t>(0xC0 | m_ch), static_cast<uint8_t>(program)}); }
    void Control(double beat, int cc, int value) {
        Add(Ticks(beat), 0, {static_cast<uint8_t>(0xB0 | m_ch), static_cast<uint8_t>(cc), static_cast<uint8_t>(value)});
    }
    // A note of `len` beats; `gate` keeps a little air between repeated notes.
    void Note(double beat, double len, int key, int vel, double gate = 0.92) {
        uint32_t on = Ticks(beat), off = Ticks(beat + len * gate);
        if (off <= on) off = on + 1;
        Add(on, 2, {static_cast<uint8_t>(0x90 | m_ch), static_cast<uint8_t>(key), static_cast<uint8_t>(std::clamp(vel, 1, 127))});
        Add(off, 1, {static_cast<uint8_t>(0x80 | m_ch), static_cast<uint8_t>(key), 64});
    }
    void Chord(double beat, double len, std::initializer_list<int> keys, int vel, double gate = 0.92) {
        for (int k : keys) Note(beat, len, k, vel, gate);
    }
    void Meta(uint32_t tick, uint8_t type, std::vector<uint8_t> data) {
        std::vector<uint8_t> b = {0xFF, type, static_cast<uint8_t>(data.size())};
        b.insert(b.end(), data.begin(), data.end());
        Add(tick, 0, std::move(b));
    }

    std::vector<uint8_t> Chunk(uint32_t endTick) const {
        std::vector<Event> ev = m_events;
        std::stable_sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<uint8_t> body;
        auto vlq = [&](uint32_t v) {
            uint8_t tmp[5];
            int n = 0;
            tmp[n++] = v & 0x7F;
            while (v >>= 7) tmp[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
            while (n) body.push_back(tmp[--n]);
        };
        // The name first.
        vlq(0);
        body.insert(body.end(), {0xFF, 0x03, static_cast<uint8_t>(m_name.size())});
        body.insert(body.end(), m_name.begin(), m_name.end());
        uint32_t now = 0;
        for (const Event& e : ev) {
            vlq(e.tick - now);
            now = e.tick;
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        }
        vlq(endTick > now ? endTick - now : 0);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
        std::vector<uint8_t> out = {'M', 'T', 'r', 'k'};
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
    uint32_t LastTick() const {
        uint32_t t = 0;
        for (const Event& e : m_events) t = std::max(t, e.tick);
        return t;
    }

private:
    void Add(uint32_t tick, int order, std::vector<uint8_t> bytes) { m_events.push_back({tick, order, std::move(bytes)}); }
    std::string m_name;
    int m_ch;
    std::vector<Event> m_events;
};

std::vector<unsigned char> Song(int bpm, int beatsPerBar, std::vector<Track>& tracks, double lengthBeats) {
    uint32_t end = Track::Ticks(lengthBeats);
    Track conductor("Tempo", 0);
    uint32_t us = static_cast<uint32_t>(60000000 / bpm);
    conductor.Meta(0, 0x51, {static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)});
    conductor.Meta(0, 0x58, {static_cast<uint8_t>(beatsPerBar), 2, 24, 8});
    std::vector<unsigned char> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    size_t count = tracks.size() + 1;
    out.push_back(static_cast<uint8_t>(count >> 8));
    out.push_back(static_cast<uint8_t>(count));
    out.push_back(static_cast<uint8_t>(kPpq >> 8));
    out.push_back(static_cast<uint8_t>(kPpq & 0xFF));
    auto append = [&](const Track& t) {
        std::vector<uint8_t> c = t.Chunk(end);
        out.insert(out.end(), c.begin(), c.end());
    };
    append(conductor);
    for (const Track& t : tracks) append(t);
    return out;
}

// General MIDI programs (counted from 0) and drum keys.
enum {
    GM_PIANO = 0, GM_EPIANO = 4, GM_GLOCKEN = 9, GM_FINGER_BASS = 33, GM_CONTRABASS = 43, GM_STRINGS = 48,
    GM_SLOW_STRINGS = 49, GM_TIMPANI = 47, GM_TRUMPET = 56, GM_TUBA = 58, GM_HORN = 60, GM_BRASS = 61, GM_FLUTE = 73,
};
enum { KICK = 36, SNARE = 38, CLAP = 39, TOM_LOW = 45, TOM_MID = 47, TOM_HIGH = 50, HAT = 42, HAT_OPEN = 46, CRASH = 49, RIDE = 51 };

void Setup(Track& t, int program, int volume, int pan, int reverb) {
    if (program >= 0) t.Program(program);
    t.Control(0, 7, volume);
    t.Control(0, 10, pan);
    t.Control(0, 91, reverb);
}

// ---- the title fanfare: D major, 100 BPM, played once over the falling logo ---------------------
std::vector<unsigned char> TitleFanfare() {
    Track trumpet("Trumpet", 0), brass("Brass", 1), horns("Horns", 2), strings("Strings", 3), timp("Timpani", 4),
        bass("Tuba", 5), drums("Drums", 9);
    Setup(trumpet, GM_TRUMPET, 110, 64, 50);
    Setup(brass, GM_BRASS, 88, 44, 50);
    Setup(horns, GM_HORN, 84, 84, 60);
    Setup(strings, GM_STRINGS, 80, 90, 70);
    Setup(timp, GM_TIMPANI, 100, 64, 50);
    Setup(bass, GM_TUBA, 92, 64, 40);
    Setup(drums, -1, 96, 64, 50);
    const double t3 = 1.0 / 3;
    // Melody: (beat, length, key).
    const double mel[][3] = {
        // bar 1: the call
        {0, t3, 69}, {t3, t3, 69}, {2 * t3, t3, 69}, {1, 1, 74}, {2, 2, 78},
        // bar 2
        {4, t3, 78}, {4 + t3, t3, 78}, {4 + 2 * t3, t3, 78}, {5, 1, 81}, {6, 1, 79}, {7, 1, 76},
        // bar 3
        {8, 1.5, 78}, {9.5, 0.5, 76}, {10, 1, 74}, {11, 1, 71},
        // bar 4: climbing to the dominant
        {12, t3, 69}, {12 + t3, t3, 71}, {12 + 2 * t3, t3, 73}, {13, 1, 74}, {14, 2, 76},
        // bar 5: home
        {16, 3, 74},
    };
    for (const auto& n : mel) trumpet.Note(n[0], n[1], static_cast<int>(n[2]), n[0] >= 16 ? 118 : 104);
    // Harmony: one chord per half bar (beat, length, bass root, three upper notes).
    struct Ch {
        double beat, len;
        int root, a, b, c;
    };
    const Ch chords[] = {
        {0, 4, 38, 62, 66, 69},  {4, 2, 43, 62, 67, 71},   {6, 2, 45, 64, 69, 73},  {8, 2, 47, 62, 66, 71},
        {10, 2, 43, 62, 67, 71}, {12, 2, 45, 64, 67, 73},  {14, 2, 45, 64, 67, 73}, {16, 3, 38, 62, 66, 69},
    };
    for (const Ch& c : chords) {
        strings.Chord(c.beat, c.len, {c.a - 12, c.b - 12, c.c - 12, c.a}, 78, 0.98);
        horns.Chord(c.beat, c.len, {c.b - 12, c.c - 12}, 72, 0.95);
        bass.Note(c.beat, c.len, c.root, 96, 0.9);
        // Brass stabs on the strong beats (the last chord is held instead, below).
        if (c.beat >= 16) continue;
        brass.Chord(c.beat, 0.5, {c.a, c.b, c.c}, 96, 0.8);
        if (c.len >= 3) brass.Chord(c.beat + 2, c.len - 2, {c.a, c.b, c.c}, 90, 0.95);
    }
    brass.Chord(16, 3, {62, 66, 69, 74}, 112, 0.97);
    // Timpani: tonic and dominant, a roll into the last bar.
    for (int bar = 0; bar < 4; ++bar) {
        timp.Note(bar * 4, 1, bar == 3 ? 45 : 38, 110);
        if (bar < 3) timp.Note(bar * 4 + 2, 1, 45, 90);
    }
    for (int i = 0; i < 12; ++i) timp.Note(14 + i / 6.0, 1 / 6.0, 45, 60 + i * 4, 0.9);
    timp.Note(16, 2, 38, 124);
    // Drums: crash on the downbeats, a march snare, a roll into the end.
    drums.Note(0, 1, CRASH, 110);
    drums.Note(0, 1, KICK, 110);
    for (int bar = 0; bar < 4; ++bar) {
        drums.Note(bar * 4 + 1, 0.5, SNARE, 84);
        if (bar < 3) {
            drums.Note(bar * 4 + 3, 0.5, SNARE, 90);
            drums.Note(bar * 4 + 3.5, 0.25, SNARE, 70);
        }
        drums.Note(bar * 4 + 2, 0.5, KICK, 90);
    }
    for (int i = 0; i < 16; ++i) drums.Note(15 + i / 16.0, 1 / 16.0, SNARE, 50 + i * 4, 0.9);
    drums.Note(16, 2, CRASH, 124);
    drums.Note(16, 1, KICK, 120);
    std::vector<Track> tracks = {trumpet, brass, horns, strings, timp, bass, drums};
    return Song(100, 4, tracks, 19.5);
}

// ---- a quiet piano piece: C major, never played by the game but shipped complete ----------------
std::vector<unsigned char> PianoPiece() {
    Track right("Piano right", 0), left("Piano left", 1);
    // This piano is a quiet instrument in the small SoundFont: full volume, firm touch.
    Setup(right, GM_PIANO, 127, 58, 60);
    Setup(left, GM_PIANO, 118, 70, 60);
    const int mel[8][4] = {
        {76, 79, 84, 83}, {81, 76, 72, 76}, {77, 81, 84, 81}, {79, 74, 71, 74},
        {76, 79, 84, 86}, {88, 84, 81, 84}, {77, 74, 79, 77}, {76, 0, 72, 0},
    };
    const int roots[8] = {48, 45, 41, 43, 48, 45, 38, 48};
    const int third[8] = {4, 3, 4, 4, 4, 3, 3, 4};
    for (int bar = 0; bar < 8; ++bar) {
        for (int b = 0; b < 4; ++b)
            if (mel[bar][b]) right.Note(bar * 4 + b, bar == 7 && b == 2 ? 2 : 1, mel[bar][b], b == 0 ? 112 : 100);
        int r = roots[bar];
        if (bar == 6) {  // Dm then G7 on the way home
            for (int b = 0; b < 2; ++b) left.Chord(bar * 4 + b * 1.0, 1, {r, r + 7, r + 15}, 84);
            for (int b = 2; b < 4; ++b) left.Chord(bar * 4 + b * 1.0, 1, {43, 50, 53}, 84);
            continue;
        }
        if (bar == 7) continue;  // the closing chord below
        // Broken chords in eighths.
        const int pat[8] = {0, 7, 12 + third[bar], 7, 12, 7, 12 + third[bar], 7};
        for (int e = 0; e < 8; ++e) left.Note(bar * 4 + e * 0.5, 0.5, r + pat[e], e == 0 ? 96 : 80, 0.95);
    }
    left.Chord(28, 4, {36, 43, 52}, 90, 0.98);
    std::vector<Track> tracks = {right, left};
    return Song(100, 4, tracks, 33);
}

// ---- the front-end theme: G major, 170 BPM in a half-time groove, sixteen bars that loop --------
std::vector<unsigned char> FrontEndTheme() {
    Track lead("Lead", 0), ep("Keys", 1), strings("Strings", 2), bass("Bass", 3), bells("Bells", 4), drums("Drums", 9);
    Setup(lead, GM_TRUMPET, 124, 64, 45);
    Setup(ep, GM_EPIANO, 108, 44, 40);
    Setup(strings, GM_SLOW_STRINGS, 92, 88, 70);
    Setup(bass, GM_FINGER_BASS, 122, 64, 10);
    Setup(bells, GM_GLOCKEN, 80, 80, 70);
    Setup(drums, -1, 116, 64, 30);

    // Chords per bar: root (bass), and the chord's upper voicing.
    struct Bar {
        int bassNote;
        int v[4];
    };
    const Bar bars[16] = {
        {43, {59, 62, 67, 71}}, {42, {57, 62, 66, 69}}, {40, {59, 64, 67, 71}}, {36, {60, 64, 67, 72}},
        {43, {59, 62, 67, 71}}, {38, {57, 62, 66, 69}}, {36, {60, 64, 67, 72}}, {38, {57, 62, 66, 69}},
        {40, {59, 64, 67, 71}}, {36, {60, 64, 67, 72}}, {43, {59, 62, 67, 71}}, {38, {57, 62, 66, 69}},
        {36, {60, 64, 67, 72}}, {38, {57, 62, 66, 69}}, {43, {59, 62, 67, 71}}, {38, {57, 60, 66, 69}},
    };
    // The tune: (beat within the piece, length, key).
    const double tune[][3] = {
        {0, 1, 71},    {1, 1, 74},    {2, 1.5, 79},  {3.5, 0.5, 78},                  // G
        {4, 1, 76},    {5, 1, 74},    {6, 2, 69},                                      // D/F#
        {8, 0.5, 71},  {8.5, 0.5, 72}, {9, 1, 74},   {10, 1, 76},   {11, 1, 79},       // Em
        {12, 2, 76},   {14, 1, 74},   {15, 1, 72},                                     // C
        {16, 1, 71},   {17, 1, 74},   {18, 1, 79},   {19, 1, 81},                      // G
        {20, 2, 83},   {22, 1, 81},   {23, 1, 78},                                     // D
        {24, 1, 79},   {25, 1, 76},   {26, 1, 72},   {27, 1, 76},                      // C
        {28, 4, 74},                                                                   // D
        {32, 1.5, 79}, {33.5, 0.5, 78}, {34, 1, 76}, {35, 1, 71},                      // Em
        {36, 1, 72},   {37, 1, 76},   {38, 2, 79},                                     // C
        {40, 1.5, 74}, {41.5, 0.5, 72}, {42, 1, 71}, {43, 1, 74},                      // G
        {44, 3, 69},                                                                   // D
        {48, 1, 76},   {49, 1, 79},   {50, 1, 84},   {51, 1, 83},                      // C
        {52, 1, 81},   {53, 1, 78},   {54, 1, 74},   {55, 1, 76},                      // D
        {56, 3, 79},   {59, 1, 74},                                                    // G
        {60, 1, 72},   {61, 1, 69},   {62, 1, 66},   {63, 1, 62},                      // D7, back to the top
    };
    for (const auto& n : tune) {
        int beatInBar = static_cast<int>(n[0]) % 4;
        lead.Note(n[0], n[1], static_cast<int>(n[2]), beatInBar == 0 ? 116 : (beatInBar == 2 ? 108 : 100));
    }
    for (int bar = 0; bar < 16; ++bar) {
        double b0 = bar * 4.0;
        const Bar& c = bars[bar];
        // Strings hold the chord; the keys chop it on the off-beats.
        strings.Chord(b0, 4, {c.v[0], c.v[1], c.v[2]}, 58, 0.99);
        for (int b = 0; b < 4; ++b) ep.Chord(b0 + b + 0.5, 0.5, {c.v[1], c.v[2], c.v[3]}, b % 2 ? 66 : 58, 0.6);
        // Bass: root, octave pickup, fifth, passing back.
        int r = c.bassNote;
        bass.Note(b0, 1, r, 100, 0.85);
        bass.Note(b0 + 1.5, 0.5, r + 12, 84, 0.7);
        bass.Note(b0 + 2, 1, r + 7, 94, 0.85);
        bass.Note(b0 + 3, 0.5, r, 86, 0.7);
        bass.Note(b0 + 3.5, 0.5, bar == 15 ? 42 : r + 7, 80, 0.7);
        // Bells answer the tune at the ends of phrases.
        if (bar % 4 == 3) {
            bells.Note(b0 + 2, 0.5, c.v[3] + 12, 70);
            bells.Note(b0 + 2.5, 0.5, c.v[2] + 12, 62);
            bells.Note(b0 + 3, 1, c.v[1] + 12, 58);
        }
        // Drums: a half-time rock groove, with a fill every eighth bar.
        bool fill = bar == 7 || bar == 15;
        if (bar == 0 || bar == 8) drums.Note(b0, 1, CRASH, 100);
        drums.Note(b0, 0.5, KICK, 108);
        drums.Note(b0 + 1.5, 0.5, KICK, 92);
        drums.Note(b0 + 2, 0.5, SNARE, 104);
        if (!fill) {
            drums.Note(b0 + 3.5, 0.5, KICK, 86);
            for (int e = 0; e < 8; ++e) {
                if (bar % 2 == 1 && e == 7) {
                    drums.Note(b0 + 3.5, 0.5, HAT_OPEN, 70);
                    continue;
                }
                drums.Note(b0 + e * 0.5, 0.5, HAT, e % 2 ? 56 : 74);
            }
        } else {
            for (int e = 0; e < 5; ++e) drums.Note(b0 + e * 0.5, 0.5, HAT, e % 2 ? 56 : 74);
            const int toms[6] = {SNARE, SNARE, TOM_HIGH, TOM_HIGH, TOM_MID, TOM_LOW};
            for (int e = 0; e < 6; ++e) drums.Note(b0 + 2.5 + e * 0.25, 0.25, toms[e], 80 + e * 6);
        }
    }
    std::vector<Track> tracks = {lead, ep, strings, bass, bells, drums};
    return Song(170, 4, tracks, 64);
}

void GenerateTunes(const std::filesystem::path& dir) {
    assetgen::WriteFile(dir, "wav/qdxtitle.mid", TitleFanfare());
    assetgen::WriteFile(dir, "wav/ke002.mid", PianoPiece());
    assetgen::WriteFile(dir, "wav/ke003.mid", FrontEndTheme());
}

}  // namespace

ASSETGEN_REGISTER("tunes", GenerateTunes);
