/*
 * Turns the bytes of a MIDI file into one MidiSong. ReadMidi unwraps an optional RIFF container,
 * checks the header and hands each track chunk to ReadTrack, which appends events to a list shared
 * by all tracks. That list is then sorted by time and copied out without its track numbers. Every
 * failure returns false with a reason, and the song's events are filled only once all tracks have
 * been read.
 */
#include "platform/audio/midi_reader.h"

#include <algorithm>
#include <cstring>

namespace {

// Counts events over all tracks together, since ReadTrack checks the size of the shared list.
constexpr size_t kMaxEvents = 1u << 20;
constexpr int kMaxTracks = 256;
constexpr uint32_t kMaxTicks = 0x7FFFFFFFu;

// MIDI numbers are big-endian, unlike the RIFF chunk lengths, which ReadMidi assembles low byte
// first.
uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

bool Fail(std::string& why, const std::string& text) {
    why = text;
    return false;
}

// A bounded read position: p never passes end, and a read that would do so fails instead.
struct Cursor {
    const uint8_t* p;
    const uint8_t* end;
    bool Byte(uint8_t& b) {
        if (p >= end) return false;
        b = *p++;
        return true;
    }
    // Variable-length quantity, at most four bytes (28 bits) as the format allows.
    bool Vlq(uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(b)) return false;
            // Seven bits per byte, high group first; a set top bit means more follow. Bytes 0x81
            // 0x48 give (1 << 7) | 0x48 = 200.
            v = (v << 7) | (b & 0x7Fu);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Skip(uint32_t n) {
        // Compares with the bytes left rather than computing p + n, which could point past the
        // buffer.
        if (n > static_cast<size_t>(end - p)) return false;
        p += n;
        return true;
    }
};

// Reads one track into `events` (tagged with the track's order for a stable merge).
bool ReadTrack(Cursor c, int track, std::vector<std::pair<int, MidiEvent>>& events, uint32_t& trackEnd, std::string& why) {
    uint32_t tick = 0;
    uint8_t running = 0;
    std::string where = "track " + std::to_string(track) + ": ";
    while (c.p < c.end) {
        uint32_t delta;
        if (!c.Vlq(delta)) return Fail(why, where + "bad or cut-off delta time");
        // tick never exceeds kMaxTicks, so the subtraction cannot wrap and the sum below cannot
        // overflow.
        if (delta > kMaxTicks - tick) return Fail(why, where + "song too long");
        tick += delta;
        uint8_t b;
        if (!c.Byte(b)) return Fail(why, where + "event cut off");
        // Meta and system exclusive events must be picked out first, because the b >= 0xF1 test
        // further down would reject 0xFF and 0xF7.
        if (b == 0xFF) {
            uint8_t type;
            uint32_t len;
            if (!c.Byte(type) || !c.Vlq(len)) return Fail(why, where + "meta event cut off");
            if (len > static_cast<size_t>(c.end - c.p)) return Fail(why, where + "meta event runs past the track");
            if (type == 0x2F) {
                trackEnd = tick;
                return true;  // anything after the end of track is ignored
            }
            if (type == 0x51) {
                if (len != 3) return Fail(why, where + "tempo event of the wrong size");
                // Three bytes, high first: 07 A1 20 is 500000 microseconds per quarter note, or
                // 120 beats per minute.
                uint32_t t = (static_cast<uint32_t>(c.p[0]) << 16) | (static_cast<uint32_t>(c.p[1]) << 8) | c.p[2];
                if (t == 0) return Fail(why, where + "tempo of zero");
                if (events.size() >= kMaxEvents) return Fail(why, "too many events");  // tempo changes count too
                MidiEvent e;
                e.tick = tick;
                e.status = 0xFF;
                e.tempo = t;
                events.push_back({track, e});
            }
            // Cannot fail, as len was checked against the rest of the track above. Meta events
            // other than tempo and end of track are dropped here.
            c.Skip(len);
            running = 0;  // meta and system events cancel running status
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            uint32_t len;
            if (!c.Vlq(len) || !c.Skip(len)) return Fail(why, where + "system exclusive event cut off");
            running = 0;
            continue;
        }
        if (b >= 0xF1) return Fail(why, where + "system message not allowed in a file");
        uint8_t status = b, d1 = 0, d2 = 0;
        // A byte below 0x80 is already the first data byte, and the last channel status applies
        // again. Zero in running means there is none to reuse.
        if (b < 0x80) {
            if (!running) return Fail(why, where + "data byte without a status");
            status = running;
            d1 = b;
        } else {
            running = status;
            if (!c.Byte(d1)) return Fail(why, where + "event cut off");
        }
        uint8_t kind = status & 0xF0;
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte; d2 stays 0 for
        // them.
        bool twoBytes = kind != 0xC0 && kind != 0xD0;
        if (twoBytes && !c.Byte(d2)) return Fail(why, where + "event cut off");
        if ((d1 | d2) & 0x80) return Fail(why, where + "data byte out of range");
        if (events.size() >= kMaxEvents) return Fail(why, "too many events");
        MidiEvent e;
        e.tick = tick;
        e.status = status;
        e.data1 = d1;
        e.data2 = d2;
        events.push_back({track, e});
    }
    trackEnd = tick;  // a missing end-of-track marker is tolerated: the chunk's end stands in
    return true;
}

}  // namespace

bool ReadMidi(const uint8_t* data, size_t size, MidiSong& out, std::string& why) {
    out = MidiSong{};
    if (!data || size < 14) return Fail(why, "file too short for a MIDI header");
    size_t pos = 0;
    // A RIFF-wrapped MIDI file (.rmi) carries the plain file in its "data" chunk.
    if (std::memcmp(data, "RIFF", 4) == 0) {
        if (size < 20 || std::memcmp(data + 8, "RMID", 4) != 0) return Fail(why, "RIFF file is not RMID");
        size_t p = 12;
        bool found = false;
        while (p + 8 <= size) {
            uint32_t len = data[p + 4] | (data[p + 5] << 8) | (data[p + 6] << 16) | (static_cast<uint32_t>(data[p + 7]) << 24);
            if (len > size - p - 8) return Fail(why, "RMID chunk runs past the end of the file");
            if (std::memcmp(data + p, "data", 4) == 0) {
                pos = p + 8;
                // pos and size both stay offsets from data, so size now marks the chunk's end. A
                // data chunk at 12 with length 100 gives pos 20 and size 120.
                size = p + 8 + len;
                found = true;
                break;
            }
            // RIFF pads odd chunks to an even length: a 5-byte chunk advances p by 8 + 5 + 1 = 14.
            p += 8 + len + (len & 1u);
        }
        if (!found) return Fail(why, "RMID file has no data chunk");
        if (size - pos < 14) return Fail(why, "RMID data too short");
    }
    const uint8_t* h = data + pos;
    if (std::memcmp(h, "MThd", 4) != 0) return Fail(why, "not a standard MIDI file");
    uint32_t headerLen = Be32(h + 4);
    // At least 14 bytes remain here, so the subtraction cannot wrap. Headers longer than 6 are
    // accepted and their extra bytes skipped.
    if (headerLen < 6 || headerLen > size - pos - 8) return Fail(why, "bad header length");
    int format = Be16(h + 8);
    int tracks = Be16(h + 10);
    uint16_t division = Be16(h + 12);
    if (format > 2) return Fail(why, "unknown file format");
    if (tracks < 1 || tracks > kMaxTracks) return Fail(why, "bad track count");
    if (format == 0 && tracks != 1) return Fail(why, "format 0 with more than one track");
    if (division & 0x8000) {
        // The high byte is the negated frame rate: for 0xE728, 0xE7 is -25, so 25 frames of 40
        // ticks make 1000 ticks per second.
        int fps = -static_cast<int8_t>(division >> 8);
        int perFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0) return Fail(why, "bad SMPTE time division");
        out.ticksPerSecond = fps * perFrame;
    } else {
        if (division == 0) return Fail(why, "time division of zero");
        out.ticksPerQuarter = division;
    }
    out.format = format;

    std::vector<std::pair<int, MidiEvent>> events;
    pos += 8 + headerLen;
    int found = 0;
    uint32_t length = 0;
    while (found < tracks && pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        uint32_t len = Be32(chunk + 4);
        if (len > size - pos - 8) return Fail(why, "track " + std::to_string(found) + " runs past the end of the file");
        if (std::memcmp(chunk, "MTrk", 4) == 0) {
            uint32_t trackEnd = 0;
            if (!ReadTrack(Cursor{chunk + 8, chunk + 8 + len}, found, events, trackEnd, why)) return false;
            // Format 2 tracks are independent songs; played one after another they would need
            // a sequencer of their own, so they are laid over each other like format 1.
            length = std::max(length, trackEnd);
            ++found;
        }
        pos += 8 + static_cast<size_t>(len);  // unknown chunks are skipped
    }
    if (found < tracks) return Fail(why, "fewer tracks than the header says");
    // Equal ticks go in track order, so a tempo change in track 0 precedes a note in track 1. The
    // sort must be stable to keep one track's simultaneous events in file order.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        if (a.second.tick != b.second.tick) return a.second.tick < b.second.tick;
        return a.first < b.first;
    });
    out.events.reserve(events.size());
    for (auto& e : events) out.events.push_back(e.second);
    out.lengthTicks = length;
    return true;
}
