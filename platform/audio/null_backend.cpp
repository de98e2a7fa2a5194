/*
 * Records each control call in m_calls and keeps just enough state to answer IsPlaying and
 * PollNotification. Play adds to m_playing, and the stops take entries out and queue aborts in
 * m_pending. No time passes here, so an end arrives only when a caller queues one through Notify,
 * and it takes effect when polled.
 */
#include "platform/audio/null_backend.h"

#include <algorithm>

SegmentId NullAudioBackend::AddWave(WavSound) {
    if (m_bRefuseSegments) return 0;
    m_isMidi.push_back(false);
    m_repeats.push_back(0);
    // The size after the push is the id, so ids start at 1 and are shared by waves and tunes; 0
    // means refused.
    SegmentId id = static_cast<SegmentId>(m_isMidi.size());
    m_calls.push_back({Op::AddWave, id});
    return id;
}

SegmentId NullAudioBackend::AddMidi(MidiSong) {
    if (m_bRefuseSegments) return 0;
    m_isMidi.push_back(true);
    m_repeats.push_back(0);
    SegmentId id = static_cast<SegmentId>(m_isMidi.size());
    m_calls.push_back({Op::AddMidi, id});
    return id;
}

// Drops the segment's playing entries without queueing an abort.
void NullAudioBackend::UnloadSegment(SegmentId segment) {
    m_calls.push_back({Op::Unload, segment});
    std::erase_if(m_playing, [&](const Playing& p) { return p.segment == segment; });
}

void NullAudioBackend::SetRepeats(SegmentId segment, uint32_t repeats) {
    m_calls.push_back({Op::SetRepeats, segment, repeats});
    // The call is logged whatever the id, but the count is kept only for an id that was handed
    // out.
    if (segment >= 1 && segment <= m_repeats.size()) m_repeats[segment - 1] = repeats;
}

void NullAudioBackend::DisableTempo(SegmentId segment) { m_calls.push_back({Op::DisableTempo, segment}); }

void NullAudioBackend::SetTempo(double bpm) { m_calls.push_back({Op::SetTempo, 0, 0, bpm}); }

// The id is not checked: any segment gets an instance and counts as playing.
InstanceId NullAudioBackend::Play(SegmentId segment, bool secondary) {
    InstanceId id = m_uNextInstance++;
    m_calls.push_back({Op::Play, segment, secondary ? 1 : 0});
    if (!secondary) {
        // The replaced primary reports an abort, as the real mixer does.
        for (const Playing& p : m_playing)
            if (!p.secondary) m_pending.push_back({p.segment, p.instance, AUDIO_NOTIFY_ABORT});
        // Runs after the aborts are queued, as they take their ids from these entries, and before
        // the new instance is added, so that one survives.
        std::erase_if(m_playing, [](const Playing& p) { return !p.secondary; });
    }
    m_playing.push_back({segment, id, secondary});
    return id;
}

void NullAudioBackend::Stop(SegmentId segment) {
    m_calls.push_back({Op::Stop, segment});
    for (const Playing& p : m_playing)
        if (p.segment == segment) m_pending.push_back({p.segment, p.instance, AUDIO_NOTIFY_ABORT});
    std::erase_if(m_playing, [&](const Playing& p) { return p.segment == segment; });
}

void NullAudioBackend::StopAll() {
    m_calls.push_back({Op::StopAll});
    for (const Playing& p : m_playing) m_pending.push_back({p.segment, p.instance, AUDIO_NOTIFY_ABORT});
    m_playing.clear();
}

bool NullAudioBackend::IsPlaying(SegmentId segment) {
    return std::any_of(m_playing.begin(), m_playing.end(), [&](const Playing& p) { return p.segment == segment; });
}

void NullAudioBackend::SetVolume(int millibels) { m_calls.push_back({Op::SetVolume, 0, millibels}); }

void NullAudioBackend::FadeSegmentVolume(SegmentId segment, int millibels, int milliseconds) {
    m_calls.push_back({Op::FadeVolume, segment, millibels, 0, milliseconds});
}

bool NullAudioBackend::PollNotification(AudioNotification& out) {
    if (m_pending.empty()) return false;
    out = m_pending.front();
    m_pending.pop_front();
    // A near end leaves the instance playing. For an abort queued by a stop the entry is already
    // gone, so nothing is erased.
    if (out.option == AUDIO_NOTIFY_END || out.option == AUDIO_NOTIFY_ABORT)
        std::erase_if(m_playing, [&](const Playing& p) { return p.instance == out.instance; });
    return true;
}

// Searches from the newest play backwards; 0 when the segment is not playing.
InstanceId NullAudioBackend::LastInstance(SegmentId segment) const {
    for (auto it = m_playing.rbegin(); it != m_playing.rend(); ++it)
        if (it->segment == segment) return it->instance;
    return 0;
}

// Empties the log as it hands it over, so a later CountOf sees only calls made since.
std::vector<NullAudioBackend::Call> NullAudioBackend::TakeCalls() {
    std::vector<Call> out;
    out.swap(m_calls);
    return out;
}

size_t NullAudioBackend::CountOf(Op op) const {
    return static_cast<size_t>(std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& c) { return c.op == op; }));
}
