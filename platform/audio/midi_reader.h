// Standard MIDI File reader for the tunes (format 0 and 1, also 2 played as one). The tracks are
// merged into one time-ordered list of channel events and tempo changes; every length, delta time
// and running status is checked before it is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MidiEvent {
    uint32_t tick = 0;
    uint8_t status = 0;  // channel message status byte (0x80..0xEF), or 0xFF for a tempo change
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint32_t tempo = 0;  // microseconds per quarter note, tempo changes only
};

struct MidiSong {
    int format = 0;
    int ticksPerQuarter = 0;   // 0 for SMPTE time
    int ticksPerSecond = 0;    // SMPTE time only
    uint32_t lengthTicks = 0;  // the latest end of track (or event) over all tracks
    std::vector<MidiEvent> events;
};

bool ReadMidi(const uint8_t* data, size_t size, MidiSong& out, std::string& why);
