/*
 * Turns loaded sounds into stereo output. Controls such as Play and Stop edit the instance list
 * under m_lock, and Render walks it chunk by chunk under the same lock. Waves are added straight
 * into the output, while tunes send their events to the shared synthesizer, which is then rendered
 * once for all of them; master gain and clipping come last. An instance that ends is marked done
 * first and erased later. Ends, near ends and aborts go through Push into a ring with its own
 * lock, from which PollNotification takes them.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr size_t kQueueSize = 1024;
constexpr int kStopFadeFrames = 256;  // a stopped effect fades over ~6 ms instead of clicking
}  // namespace

// Its id is its index in m_segments plus one. Unloading empties the slot but keeps it, so ids are
// not reused, and the unique_ptr keeps the address that instances point to fixed while the vector
// grows.
struct AudioMixer::Segment {
    bool midi = false;
    std::vector<float> pcm;  // interleaved stereo at the mixer rate
    size_t frames = 0;
    MidiSong song;
    uint32_t repeats = 0;
    bool tempoDisabled = false;
    double mB = 0, targetMB = 0, stepMB = 0;  // own gain and its fade, per chunk
    float gain = 1.0f;
};

struct AudioMixer::Instance {
    InstanceId id = 0;
    SegmentId segment = 0;
    Segment* seg = nullptr;
    bool secondary = false;
    bool stopping = false;  // fading out after a stop; no longer counts as playing
    bool done = false;
    bool nearEndSent = false;
    int fadeLeft = 0;
    size_t pos = 0;
    // Counts down for waves only; a tune's repeats are handed to its sequencer by Play.
    uint32_t repeatsLeft = 0;
    int block = -1;  // MIDI: first channel of its block
    MidiSequencer seq;
};

// Only attenuates: 0 and above give 1, -10000 and below give true silence. In between, -600 gives
// 10^-0.3, about 0.5.
float MillibelsToGain(int millibels) {
    if (millibels >= 0) return 1.0f;
    if (millibels <= -10000) return 0.0f;
    return static_cast<float>(std::pow(10.0, millibels / 2000.0));
}

AudioMixer::AudioMixer(int sampleRate) : m_iRate(sampleRate > 0 ? sampleRate : 44100) {
    // Matches the cap that Play enforces, so adding an instance does not reallocate while Render
    // waits for the lock.
    m_instances.reserve(kMaxInstances);
    m_queue.resize(kQueueSize);
}

AudioMixer::~AudioMixer() = default;

void AudioMixer::SetSynth(MidiSynth* synth) {
    std::lock_guard<std::mutex> g(m_lock);
    m_pSynth = synth;
}

// The caller holds m_lock. Null for 0, for an id not handed out yet and for an unloaded segment.
AudioMixer::Segment* AudioMixer::Find(SegmentId id) {
    if (id == 0 || id > m_segments.size()) return nullptr;
    return m_segments[id - 1].get();
}

SegmentId AudioMixer::AddWave(const WavSound& sound) {
    auto seg = std::make_unique<Segment>();
    seg->pcm = ConvertToStereo(sound, m_iRate);  // outside the lock: it may take a while
    seg->frames = seg->pcm.size() / 2;
    // An empty wave is refused: with infinite repeats MixWave would wrap for ever without filling
    // a frame.
    if (seg->frames == 0) return 0;
    std::lock_guard<std::mutex> g(m_lock);
    m_segments.push_back(std::move(seg));
    return static_cast<SegmentId>(m_segments.size());
}

SegmentId AudioMixer::AddMidi(MidiSong song) {
    auto seg = std::make_unique<Segment>();
    seg->midi = true;
    seg->song = std::move(song);
    std::lock_guard<std::mutex> g(m_lock);
    m_segments.push_back(std::move(seg));
    return static_cast<SegmentId>(m_segments.size());
}

void AudioMixer::Unload(SegmentId segment) {
    // Declared outside the locked scope so the samples or song are freed after the lock is
    // released, and Render does not wait for that.
    std::unique_ptr<Segment> freed;
    {
        std::lock_guard<std::mutex> g(m_lock);
        Segment* s = Find(segment);
        if (!s) return;
        for (Instance& inst : m_instances)
            if (inst.seg == s && !inst.done) {
                BeginStop(inst);
                inst.done = true;  // its data goes now, so no fade
            }
        // Must come before the segment is freed, as instances hold a bare pointer to it. This also
        // takes out those already fading.
        m_instances.erase(std::remove_if(m_instances.begin(), m_instances.end(), [&](const Instance& i) { return i.seg == s; }),
                          m_instances.end());
        freed = std::move(m_segments[segment - 1]);
    }
}

// Play copies the count, so a change reaches later plays, not those already running.
void AudioMixer::SetRepeats(SegmentId segment, uint32_t repeats) {
    std::lock_guard<std::mutex> g(m_lock);
    if (Segment* s = Find(segment)) s->repeats = repeats;
}

void AudioMixer::DisableTempo(SegmentId segment) {
    std::lock_guard<std::mutex> g(m_lock);
    if (Segment* s = Find(segment)) s->tempoDisabled = true;
}

void AudioMixer::SetTempo(double bpm) {
    if (!(bpm > 0) || bpm > 1000) return;  // also refuses NaN
    std::lock_guard<std::mutex> g(m_lock);
    m_fTempo = bpm;
}

// First channel of the lowest block no live tune holds, or -1. With 64 channels the candidates are
// 0, 16, 32 and 48; a done instance no longer holds its block even before it is erased.
int AudioMixer::FreeChannelBlock() const {
    int blocks = m_pSynth ? m_pSynth->Channels() / 16 : 0;
    for (int b = 0; b < blocks; ++b) {
        bool used = false;
        for (const Instance& inst : m_instances)
            if (!inst.done && inst.block == b * 16) used = true;
        if (!used) return b * 16;
    }
    return -1;
}

// Reports the abort once: the guard makes a second stop do nothing. A tune is done at once because
// the synthesizer plays its release, while a wave has to stay in the list until MixWave has faded
// it.
void AudioMixer::BeginStop(Instance& inst) {
    if (inst.done || inst.stopping) return;
    Push({inst.segment, inst.id, AUDIO_NOTIFY_ABORT});
    if (inst.seg->midi) {
        inst.seq.Silence(m_pSynth);
        inst.done = true;
    } else {
        inst.stopping = true;
        inst.fadeLeft = kStopFadeFrames;
    }
}

InstanceId AudioMixer::Play(SegmentId segment, bool secondary) {
    std::lock_guard<std::mutex> g(m_lock);
    Segment* s = Find(segment);
    if (!s) return 0;
    if (!secondary)
        for (Instance& inst : m_instances)
            if (!inst.secondary) BeginStop(inst);  // one primary at a time
    // Done instances go before the size check so they don't count towards the cap; fading waves
    // still do. Stopped primary tunes have also given up their blocks by now.
    m_instances.erase(std::remove_if(m_instances.begin(), m_instances.end(), [](const Instance& i) { return i.done; }),
                      m_instances.end());
    if (m_instances.size() >= kMaxInstances) {
        // Full: the oldest sound gives way.
        BeginStop(m_instances.front());
        // New instances are added at the back and erasing keeps the order, so the front is the
        // oldest. If it is a wave, it is cut without its fade.
        m_instances.erase(m_instances.begin());
    }
    Instance inst;
    inst.id = m_uNextInstance++;
    // 0 is what Play returns on failure, so the counter skips it when it wraps.
    if (m_uNextInstance == 0) m_uNextInstance = 1;
    inst.segment = segment;
    inst.seg = s;
    inst.secondary = secondary;
    inst.repeatsLeft = s->repeats;
    if (s->midi) {
        inst.block = FreeChannelBlock();
        if (inst.block < 0 && m_pSynth) {
            // Every block is busy: the oldest tune gives its channels up.
            for (Instance& other : m_instances)
                if (other.seg->midi && !other.done && other.block >= 0) {
                    inst.block = other.block;
                    // The old tune's notes are released before Start resets the same channels for
                    // the new one.
                    BeginStop(other);
                    other.block = -1;
                    break;
                }
        }
        // Without a block the tune gets no synthesizer and only keeps time. Render holds to that,
        // so a synth set later does not make this instance audible.
        inst.seq.Start(&s->song, inst.block < 0 ? 0 : inst.block, s->repeats, inst.block < 0 ? nullptr : m_pSynth);
    }
    m_instances.push_back(std::move(inst));
    return m_instances.back().id;
}

void AudioMixer::Stop(SegmentId segment) {
    std::lock_guard<std::mutex> g(m_lock);
    for (Instance& inst : m_instances)
        if (inst.segment == segment) BeginStop(inst);
}

void AudioMixer::StopAll() {
    std::lock_guard<std::mutex> g(m_lock);
    for (Instance& inst : m_instances) BeginStop(inst);
}

// False as soon as a stop is asked for, even while the wave is still fading.
bool AudioMixer::IsPlaying(SegmentId segment) {
    std::lock_guard<std::mutex> g(m_lock);
    for (const Instance& inst : m_instances)
        if (inst.segment == segment && !inst.done && !inst.stopping) return true;
    return false;
}

void AudioMixer::SetVolume(int millibels) {
    std::lock_guard<std::mutex> g(m_lock);
    // Only the target moves here; Render ramps to it over its next chunk.
    m_fTargetGain = MillibelsToGain(millibels);
}

void AudioMixer::FadeSegmentVolume(SegmentId segment, int millibels, int milliseconds) {
    std::lock_guard<std::mutex> g(m_lock);
    Segment* s = Find(segment);
    if (!s) return;
    s->targetMB = std::clamp(millibels, -10000, 0);
    double chunks = std::max(1.0, static_cast<double>(milliseconds) * m_iRate / 1000.0 / kChunkFrames);
    // Millibels per chunk, starting from wherever an earlier fade has got to. From 0 to -6000 in
    // 1000 ms at 44100 Hz is about 689 chunks, so about 8.7 a chunk.
    s->stepMB = std::fabs(s->targetMB - s->mB) / chunks;
    if (milliseconds <= 0) s->mB = s->targetMB;
    s->gain = MillibelsToGain(static_cast<int>(std::lround(s->mB)));
}

// Often runs with m_lock held, so code holding m_queueLock must not take m_lock. When the ring is
// full the new notification is dropped and the old ones stay.
void AudioMixer::Push(const AudioNotification& n) {
    std::lock_guard<std::mutex> g(m_queueLock);
    if (m_iQueueCount == m_queue.size()) {
        ++m_iDropped;
        return;
    }
    m_queue[(m_iQueueHead + m_iQueueCount) % m_queue.size()] = n;
    ++m_iQueueCount;
}

bool AudioMixer::PollNotification(AudioNotification& out) {
    std::lock_guard<std::mutex> g(m_queueLock);
    if (m_iQueueCount == 0) return false;
    out = m_queue[m_iQueueHead];
    m_iQueueHead = (m_iQueueHead + 1) % m_queue.size();
    --m_iQueueCount;
    return true;
}

int AudioMixer::DroppedNotifications() {
    std::lock_guard<std::mutex> g(m_queueLock);
    int d = m_iDropped;
    m_iDropped = 0;
    return d;
}

// Adds the wave to out in runs, each ending at the chunk's end, the wave's end or the fade's end.
// With 20 frames left of a looping wave and 64 wanted, it mixes 20, wraps, then mixes 44.
void AudioMixer::MixWave(Instance& inst, float* out, int frames) {
    const Segment& s = *inst.seg;
    const float* pcm = s.pcm.data();
    const float own = s.gain;
    // At 44100 Hz this is 11025 frames; a shorter wave on its last pass reports its near end on
    // the first run.
    size_t nearFrames = static_cast<size_t>(kNearEndSeconds * m_iRate);
    int i = 0;
    while (i < frames && !inst.done) {
        if (!inst.stopping && !inst.nearEndSent && inst.repeatsLeft == 0 && s.frames - inst.pos <= nearFrames) {
            inst.nearEndSent = true;
            Push({inst.segment, inst.id, AUDIO_NOTIFY_NEAREND});
        }
        size_t run = std::min<size_t>(static_cast<size_t>(frames - i), s.frames - inst.pos);
        if (inst.stopping) run = std::min<size_t>(run, static_cast<size_t>(inst.fadeLeft));
        const float* src = pcm + inst.pos * 2;
        float* dst = out + i * 2;
        if (inst.stopping) {
            for (size_t k = 0; k < run; ++k) {
                // Falls from full gain at fadeLeft 256 to 1/256 on the last frame, carried across
                // chunks by fadeLeft.
                float g = own * static_cast<float>(inst.fadeLeft - static_cast<int>(k)) / kStopFadeFrames;
                dst[2 * k] += src[2 * k] * g;
                dst[2 * k + 1] += src[2 * k + 1] * g;
            }
            inst.fadeLeft -= static_cast<int>(run);
            if (inst.fadeLeft <= 0) inst.done = true;
        } else {
            for (size_t k = 0; k < run * 2; ++k) dst[k] += src[k] * own;
        }
        inst.pos += run;
        i += static_cast<int>(run);
        if (inst.pos >= s.frames) {
            // A stopping wave neither wraps nor reports an end, since BeginStop has already sent
            // its abort.
            if (inst.stopping) {
                inst.done = true;
            } else if (inst.repeatsLeft == 0) {
                inst.done = true;
                Push({inst.segment, inst.id, AUDIO_NOTIFY_END});
            } else {
                if (inst.repeatsLeft != kRepeatInfinite) --inst.repeatsLeft;
                inst.pos = 0;  // sample-exact wrap: a loop authored to join joins
            }
        }
    }
}

void AudioMixer::Render(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    std::lock_guard<std::mutex> g(m_lock);
    float left[kChunkFrames], right[kChunkFrames];
    for (int done = 0; done < frames; done += kChunkFrames) {
        int n = std::min(kChunkFrames, frames - done);
        float* chunk = out + static_cast<size_t>(done) * 2;
        // Fades advance once per chunk for every loaded segment, whether or not it is playing.
        for (auto& seg : m_segments)
            if (seg && seg->mB != seg->targetMB) {
                double d = seg->targetMB - seg->mB;
                // Landing exactly on the target lets the test above end the fade; stepping past it
                // would swing back and forth.
                seg->mB = std::fabs(d) <= seg->stepMB ? seg->targetMB : seg->mB + (d > 0 ? seg->stepMB : -seg->stepMB);
                seg->gain = MillibelsToGain(static_cast<int>(std::lround(seg->mB)));
            }
        bool anyMidi = false;
        for (Instance& inst : m_instances) {
            if (inst.done) continue;
            if (!inst.seg->midi) {
                MixWave(inst, chunk, n);
                continue;
            }
            anyMidi = true;
            // 0 leaves the sequencer on the song's own tempo.
            double tempo = inst.seg->tempoDisabled ? m_fTempo : 0.0;
            MidiSynth* synth = inst.block >= 0 ? m_pSynth : nullptr;
            // Checked before Advance so that the near end is queued ahead of the end.
            if (!inst.nearEndSent && inst.seq.SecondsLeft(m_iRate, tempo) <= kNearEndSeconds) {
                inst.nearEndSent = true;
                Push({inst.segment, inst.id, AUDIO_NOTIFY_NEAREND});
            }
            if (!inst.seq.Advance(n, m_iRate, tempo, synth)) {
                inst.done = true;
                Push({inst.segment, inst.id, AUDIO_NOTIFY_END});
            }
        }
        if (m_pSynth) {
            // Keep rendering a while after the last tune so its release and reverb ring out.
            if (anyMidi) m_iSynthTail = m_iRate * 4;
            if (m_iSynthTail > 0) {
                // Runs after all tunes have sent this chunk's events, so those are heard from the
                // chunk's first frame.
                m_pSynth->Render(left, right, n);
                for (int k = 0; k < n; ++k) {
                    chunk[2 * k] += left[k];
                    chunk[2 * k + 1] += right[k];
                }
                m_iSynthTail -= n;
            }
        }
        // Master gain, ramped across the chunk so a volume change never clicks.
        float g0 = m_fGain, g1 = m_fTargetGain;
        for (int k = 0; k < n; ++k) {
            // Using k + 1 makes the last frame land on g1, where the next chunk starts. From 1.0
            // to 0.5 over 64 frames, the first gets about 0.992 and the last 0.5.
            float gk = g0 + (g1 - g0) * static_cast<float>(k + 1) / n;
            for (int c = 0; c < 2; ++c) {
                float v = chunk[2 * k + c] * gk;
                chunk[2 * k + c] = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
            }
        }
        m_fGain = g1;
    }
    // Finished instances leave without allocating (erase only moves elements down).
    m_instances.erase(std::remove_if(m_instances.begin(), m_instances.end(), [](const Instance& i) { return i.done; }),
                      m_instances.end());
}
