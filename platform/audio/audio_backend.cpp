/*
 * Loads a sound file whole into memory, has the MIDI or WAV reader decode it, and moves the result
 * into the backend's own AddMidi or AddWave. Each failure returns 0 with a reason.
 */
#include "platform/audio/audio_backend.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {
// 64 MiB, checked before the buffer is allocated, so file size bounds the memory.
constexpr std::streamoff kMaxSoundFile = 64 << 20;
}

SegmentId AudioBackend::LoadSegmentFile(const std::string& path, bool midi, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "file not found";
        return 0;
    }
    in.seekg(0, std::ios::end);
    std::streamoff len = in.tellg();
    // tellg gives -1 on failure, hence the negative test.
    if (len < 0 || len > kMaxSoundFile) {
        why = "file too large or unreadable";
        return 0;
    }
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(static_cast<size_t>(len));
    if (len > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), len)) {
        why = "read error";
        return 0;
    }
    SegmentId id = 0;
    if (midi) {
        MidiSong song;
        if (!ReadMidi(bytes.data(), bytes.size(), song, why)) return 0;
        id = AddMidi(std::move(song));
    } else {
        WavSound sound;
        if (!ReadWav(bytes.data(), bytes.size(), sound, why)) return 0;
        id = AddWave(std::move(sound));
    }
    if (!id) why = "the audio layer could not take it";
    return id;
}
