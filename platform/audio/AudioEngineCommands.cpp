// The audio engine's commands: the main thread's calls, each staged as a command (with what
// the main thread keeps of the voice), published once a frame by EndFrame(), and applied by
// the audio thread at the start of its next render.
#include <cstdio>

#include "platform/audio/AudioEngineInternal.h"
#include "platform/audio/StreamReader.h"

namespace platform {

using namespace audio_engine;

namespace {
inline bool SeqReached(uint32_t ack, uint32_t seq) {
    return static_cast<int32_t>(ack - seq) >= 0;
}
}  // namespace

// ---- Main thread -----------------------------------------------------------------------

void AudioEngine::Send(const Command& c) {
    if (!commands_.Push(c) && !queueOverflowReported_) {
        // Only possible when the device has stopped calling back for a long time.
        queueOverflowReported_ = true;
        ReportError("the audio command queue is full; changes are being dropped");
    }
}

void AudioEngine::ReportError(const std::string& message) {
    config_.onError(message);
}

bool AudioEngine::GroupInUse(int group) const {
    return group >= 0 && group < config_.maxGroups && mainGroups_[group].used;
}

int AudioEngine::CreateGroup(int parent) {
    if (!GroupInUse(parent)) parent = -1;
    for (int id = 0; id < config_.maxGroups; ++id) {
        if (mainGroups_[id].used) continue;
        mainGroups_[id].used = true;
        mainGroups_[id].depth = parent < 0 ? 0 : mainGroups_[parent].depth + 1;
        Command c;
        c.type = CommandType::Group;
        c.index = id;
        c.pos = parent;
        c.epoch = static_cast<uint32_t>(mainGroups_[id].depth);
        Send(c);
        return id;
    }
    return -1;
}

void AudioEngine::FreeGroup(int group) {
    if (!GroupInUse(group)) return;
    mainGroups_[group].used = false;
    Command c;
    c.type = CommandType::FreeGroup;
    c.index = group;
    Send(c);
}

void AudioEngine::SetGroupGain(int group, float gain) {
    if (!GroupInUse(group)) return;
    Command c;
    c.type = CommandType::GroupGain;
    c.index = group;
    c.value = std::max(0.0f, gain);
    Send(c);
}

void AudioEngine::SetMasterGain(float gain) {
    Command c;
    c.type = CommandType::Master;
    c.value = std::max(0.0f, gain);
    Send(c);
}

void AudioEngine::SetSpectrumDelay(int frames) {
    Command c;
    c.type = CommandType::SpectrumDelay;
    c.index = std::clamp(frames, 0, kMaxSpectrumDelay);
    Send(c);
}

void AudioEngine::SetPaused(bool paused) {
    Command c;
    c.type = CommandType::Pause;
    c.value = paused ? 1.0f : 0.0f;
    Send(c);
}

int AudioEngine::AllocVoice() {
    for (size_t i = 0; i < mainVoices_.size(); ++i) {
        if (!mainVoices_[i].used) {
            mainVoices_[i].used = true;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void AudioEngine::FreeVoice(int voice) {
    if (voice < 0 || voice >= config_.maxVoices || !mainVoices_[voice].used) return;
    Stop(voice);
    RetireVoice(voice);
    mainVoices_[voice].used = false;
}

void AudioEngine::RetireVoice(int voice) {
    MainVoice& m = mainVoices_[voice];
    if (m.reader) streamChanges_.push_back({m.reader, false});
    if (m.clip || m.reader || m.samples) {
        // The audio thread may read these until it has applied the command just sent.
        retired_.push_back(
            {voice, m.seq, std::move(m.clip), std::move(m.reader), std::move(m.samples)});
    }
    m.clip.reset();
    m.reader.reset();
    m.samples.reset();
}

double AudioEngine::PlaceHead(const ClipData& clip, double seconds, Command& c) {
    seconds = std::clamp(seconds, 0.0, std::max(0.0, clip.lengthSeconds()));
    const double at = seconds * clip.dataRate();
    c.pos = static_cast<int64_t>(at);
    c.frac = at - static_cast<double>(c.pos);
    return seconds;
}

void AudioEngine::Play(int voice, std::shared_ptr<const ClipData> clip, double seconds,
                       const VoiceParams& params) {
    if (voice < 0 || voice >= config_.maxVoices || !clip) return;
    MainVoice& m = mainVoices_[voice];
    Command c;
    c.type = CommandType::Play;
    c.index = voice;
    c.params = params;
    c.clip = clip.get();
    seconds = PlaceHead(*clip, seconds, c);
    std::shared_ptr<const ClipSamples> samples;
    if (clip->streamed) {
        AttachStream(voice, clip, params.loop, c);
    } else {
        samples = TakeSamples(voice, *clip, c);
    }
    m.clip = std::move(clip);
    m.seq++;
    c.seq = m.seq;
    if (m.samples && m.samples != samples) {
        // Read until the audio thread applies this play.
        retired_.push_back({voice, m.seq, nullptr, nullptr, std::move(m.samples)});
    }
    m.samples = std::move(samples);
    m.playing = true;
    m.time = seconds;
    m.loop = params.loop;
    Send(c);
}

void AudioEngine::AttachStream(int voice, const std::shared_ptr<const ClipData>& clip, bool loop,
                               Command& c) {
    MainVoice& m = mainVoices_[voice];
    // Reuse the ring when the same song restarts; a new song, or one whose file failed
    // (it may be back), gets its own reader.
    if (!m.reader || &m.reader->clip() != clip.get() || m.reader->failed()) {
        m.seq++;  // retire the old reader behind this play
        RetireVoice(voice);
        const int workers =
            config_.driver == Config::Driver::FastFrames ? StreamDecoder::DecodeWorkers() : 0;
        const int ahead = !decoder_.pipelined() ? 0
                          : workers > 0         ? StreamDecoder::kAheadBlocksWithWorkers
                                                : StreamDecoder::kAheadBlocks;
        m.reader = std::make_shared<StreamReader>(clip, ahead, workers);
        streamChanges_.push_back({m.reader, true});
        m.errorReported = false;
    }
    m.reader->SetLoop(loop);
    SeekStream(m, c);
}

void AudioEngine::SeekStream(MainVoice& m, Command& c) {
    c.epoch = m.reader->RequestSeek(c.pos);
    c.reader = m.reader.get();
    wakeDecoder_ = true;
}

std::shared_ptr<const ClipSamples> AudioEngine::TakeSamples(int voice, const ClipData& clip,
                                                            Command& c) {
    MainVoice& m = mainVoices_[voice];
    if (m.clip.get() != &clip) {
        m.seq++;
        RetireVoice(voice);
    }
    std::string error;
    std::shared_ptr<const ClipSamples> samples = clip.Samples(error);
    if (!error.empty()) {
        ReportError("cannot play '" + clip.name + "': " + error + "; it plays as silence");
    }
    c.samples = samples.get();
    return samples;
}

void AudioEngine::Stop(int voice) {
    if (voice < 0 || voice >= config_.maxVoices) return;
    MainVoice& m = mainVoices_[voice];
    Command c;
    c.type = CommandType::Stop;
    c.index = voice;
    c.seq = ++m.seq;
    m.playing = false;
    m.time = 0.0;
    Send(c);
}

void AudioEngine::Seek(int voice, double seconds) {
    if (voice < 0 || voice >= config_.maxVoices) return;
    MainVoice& m = mainVoices_[voice];
    if (!m.clip) return;
    Command c;
    c.type = CommandType::Seek;
    c.index = voice;
    seconds = PlaceHead(*m.clip, seconds, c);
    if (m.reader) SeekStream(m, c);
    c.seq = ++m.seq;
    m.time = seconds;
    Send(c);
}

void AudioEngine::SetParams(int voice, const VoiceParams& params) {
    if (voice < 0 || voice >= config_.maxVoices) return;
    MainVoice& m = mainVoices_[voice];
    if (m.reader && params.loop != m.loop) m.reader->SetLoop(params.loop);
    m.loop = params.loop;
    Command c;
    c.type = CommandType::Params;
    c.index = voice;
    c.params = params;
    Send(c);
}

void AudioEngine::EndFrame() {
    bool letGo = false;
    for (size_t i = 0; i < mainVoices_.size(); ++i) {
        MainVoice& m = mainVoices_[i];
        if (m.samples) {
            // Every command sent has been applied and the voice has ended or stopped: the audio
            // thread will not read these samples again (a new play brings its own).
            const Seen p = Read(static_cast<int>(i));
            if (p.ack == m.seq && !p.playing) {
                m.samples.reset();
                letGo = true;
            }
        }
        if (m.reader && m.reader->failed() && !m.errorReported) {
            m.errorReported = true;
            // A game that restarts a stopped song every frame would otherwise log this 40
            // times a second: once per song is enough.
            if (m.failedClip.lock() != m.clip) {
                ReportError("cannot stream '" + m.reader->clip().name + "': " + m.reader->error());
                m.failedClip = m.clip;
            }
            Stop(static_cast<int>(i));
        }
    }
    const size_t retired = retired_.size();
    std::erase_if(retired_,
                  [this](const Retired& r) { return SeqReached(Read(r.voice).ack, r.seq); });
    if (letGo || retired_.size() != retired) ClipData::TrimDecoded();
    // The decoder sees the frame's new and dropped songs, seeks and loop settings only now,
    // with the commands that go with them.
    for (StreamChange& change : streamChanges_) {
        if (change.add) {
            decoder_.Add(std::move(change.reader));
        } else {
            decoder_.Remove(change.reader.get());
            change.reader->StopDecodingAhead();
        }
    }
    streamChanges_.clear();
    for (MainVoice& m : mainVoices_)
        if (m.reader) m.reader->Publish();
    if (wakeDecoder_) decoder_.Wake();  // a start or seek decodes now, not at the next tick
    wakeDecoder_ = false;
    commands_.Publish();
}

// ---- Audio thread ----------------------------------------------------------------------

void AudioEngine::ApplyCommands() {
    for (Voice& v : voices_) v.fresh = false;
    for (Group& g : groups_) g.fresh = false;
    Command c;
    while (commands_.Pop(c)) ApplyCommand(c);
}

void AudioEngine::ApplyCommand(const Command& c) {
    switch (c.type) {
        case CommandType::Play:
            StartVoice(c);
            break;
        case CommandType::Stop:
            StopVoice(c);
            break;
        case CommandType::Seek:
            SeekVoice(c);
            break;
        case CommandType::Params:
            ApplyVoiceParams(c);
            break;
        case CommandType::Group:
            StartGroup(c);
            break;
        case CommandType::FreeGroup:
            groups_[c.index].active = false;
            break;
        case CommandType::GroupGain:
            ApplyGroupGain(c);
            break;
        case CommandType::Master:
            masterTarget_ = c.value;
            break;
        case CommandType::Pause:
            paused_ = c.value != 0.0f;
            break;
        case CommandType::SpectrumDelay:
            spectrumDelay_ = c.index;
            break;
    }
}

void AudioEngine::StartVoice(const Command& c) {
    Voice& v = voices_[c.index];
    v.active = true;
    v.clip = c.clip;
    v.samples = c.samples;
    v.reader = c.reader;
    v.epoch = c.epoch;
    v.pos = c.pos;
    v.frac = c.frac;
    v.params = c.params;
    // A new sound starts at its own speed and level, not gliding from the last one.
    v.filter.Reset();
    SnapToParams(v);
    v.streamEnd = -1;
    v.fresh = true;
    // A song restarted on its own ring: what is left of the last play goes, so that the new
    // start's audio has room in the same render.
    DropStaleBlocks(v);
    Acknowledge(c.index, v, c.seq);
}

void AudioEngine::StopVoice(const Command& c) {
    Voice& v = voices_[c.index];
    v.active = false;
    v.clip = nullptr;
    v.samples = nullptr;
    v.reader = nullptr;
    Acknowledge(c.index, v, c.seq);
}

void AudioEngine::SeekVoice(const Command& c) {
    Voice& v = voices_[c.index];
    if (v.clip) {
        v.pos = c.pos;
        v.frac = c.frac;
        v.epoch = c.epoch;
        v.streamEnd = -1;
        DropStaleBlocks(v);
    }
    Acknowledge(c.index, v, c.seq);
}

void AudioEngine::ApplyVoiceParams(const Command& c) {
    Voice& v = voices_[c.index];
    v.params = c.params;
    if (v.fresh && v.clip) SnapToParams(v);
}

void AudioEngine::SnapToParams(Voice& v) {
    v.step = StepFor(*v.clip, v.params.pitch);
    v.gain = v.params.mute ? 0.0f : v.params.volume;
    v.filter.logCutoff = LogCutoff(v.params);
    v.filter.g = PrewarpedGain(v.filter.logCutoff);
    v.filter.q = Resonance(v.params);
    v.filter.wet = v.params.filter ? 1.0f : 0.0f;
    v.filter.stale = false;
}

void AudioEngine::DropStaleBlocks(Voice& v) {
    if (!v.reader) return;
    int64_t endFrame;
    v.reader->Gather(v.epoch, 0, 0, nullptr, endFrame);  // gathers nothing, drops stale blocks
}

void AudioEngine::Acknowledge(int index, const Voice& v, uint32_t seq) {
    Publish(index, v);
    published_[index].ack.store(seq, std::memory_order_release);
}

void AudioEngine::StartGroup(const Command& c) {
    Group& g = groups_[c.index];
    g.active = true;
    g.parent = static_cast<int>(c.pos);
    g.depth = static_cast<int>(c.epoch);
    g.gain = g.target = 1.0f;
    g.fresh = true;
    maxDepth_ = std::max(maxDepth_, g.depth);
}

void AudioEngine::ApplyGroupGain(const Command& c) {
    Group& g = groups_[c.index];
    g.target = c.value;
    if (g.fresh) g.gain = c.value;
}

}  // namespace platform
