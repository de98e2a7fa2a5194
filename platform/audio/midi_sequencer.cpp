#include "platform/audio/midi_sequencer.h"

#include <algorithm>

namespace {
// A damaged or hostile song must not stall the audio thread: at most this many events go out per
// call (the rest follow in the next block) and a song wraps at most once per call.
constexpr int kMaxEventsPerAdvance = 4096;
constexpr uint32_t kInfinite = 0xFFFFFFFFu;
}  // namespace

void MidiSequencer::Start(const MidiSong* song, int channelBase, uint32_t repeats, MidiSynth* synth) {
    m_pSong = song;
    m_iChannelBase = channelBase;
    m_uRepeatsLeft = repeats;
    m_iNext = 0;
    m_fTick = 0;
    m_uTempo = 500000;
    if (!synth) return;
    for (int c = 0; c < 16; ++c) {
        int ch = channelBase + c;
        synth->Send(ch, 0xB0, 120, 0);  // all sounds off
        synth->Send(ch, 0xB0, 121, 0);  // reset controllers
        if (c != 9) synth->Send(ch, 0xB0, 0, 0);  // bank 0 (the drum channel keeps its kit bank)
        synth->Send(ch, 0xC0, 0, 0);    // piano (the standard kit on the drum channel)
        synth->Send(ch, 0xB0, 7, 100);  // volume
        synth->Send(ch, 0xB0, 10, 64);  // pan centre
        synth->Send(ch, 0xE0, 0, 64);   // pitch bend centre
    }
}

double MidiSequencer::TicksPerFrame(int rate, double tempoBpm) const {
    if (!m_pSong || rate <= 0) return 0;
    if (m_pSong->ticksPerQuarter == 0) return static_cast<double>(m_pSong->ticksPerSecond) / rate;
    double quartersPerSecond = tempoBpm > 0 ? tempoBpm / 60.0 : 1e6 / m_uTempo;
    return quartersPerSecond * m_pSong->ticksPerQuarter / rate;
}

bool MidiSequencer::Advance(int frames, int rate, double tempoBpm, MidiSynth* synth) {
    if (!m_pSong) return false;
    const auto& events = m_pSong->events;
    // An empty song still takes one tick, so a looped one cannot spin.
    double length = std::max<double>(m_pSong->lengthTicks, 1.0);
    double budget = frames;
    int sent = 0;
    bool wrapped = false;
    while (budget > 0) {
        double perFrame = TicksPerFrame(rate, tempoBpm);
        if (perFrame <= 0) return false;
        double nextTick = m_iNext < events.size() ? std::min<double>(events[m_iNext].tick, length) : length;
        double need = (nextTick - m_fTick) / perFrame;
        if (need > budget) {
            m_fTick += budget * perFrame;
            return true;
        }
        if (need > 0) {
            budget -= need;
            m_fTick = nextTick;
        }
        if (m_iNext < events.size() && events[m_iNext].tick <= m_fTick) {
            if (sent >= kMaxEventsPerAdvance) return true;
            const MidiEvent& e = events[m_iNext++];
            ++sent;
            if (e.status == 0xFF) {
                m_uTempo = e.tempo;
            } else if (synth) {
                synth->Send(m_iChannelBase + (e.status & 0x0F), e.status & 0xF0, e.data1, e.data2);
            }
            continue;
        }
        // The end of the song.
        if (m_uRepeatsLeft == 0) {
            Silence(synth);
            return false;
        }
        if (m_uRepeatsLeft != kInfinite) --m_uRepeatsLeft;
        Silence(synth);  // no note may hang across the loop point
        m_iNext = 0;
        m_fTick = 0;
        m_uTempo = 500000;
        if (wrapped) return true;
        wrapped = true;
    }
    return true;
}

void MidiSequencer::Silence(MidiSynth* synth) {
    if (!synth) return;
    for (int c = 0; c < 16; ++c) {
        synth->Send(m_iChannelBase + c, 0xB0, 64, 0);   // sustain pedal up
        synth->Send(m_iChannelBase + c, 0xB0, 123, 0);  // all notes off
    }
}

double MidiSequencer::SecondsLeft(int rate, double tempoBpm) const {
    if (!m_pSong || m_uRepeatsLeft != 0) return 1e9;
    double perFrame = TicksPerFrame(rate, tempoBpm);
    if (perFrame <= 0) return 0;
    double left = std::max<double>(m_pSong->lengthTicks, 1.0) - m_fTick;
    return left > 0 ? left / perFrame / rate : 0;
}
