#include "platform/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#if defined(__SSE2__) || defined(__x86_64__)
#include <immintrin.h>
#define PULSEHOP_HAVE_MXCSR 1
#endif

#include "platform/audio/Spectrum.h"
#include "platform/audio/StreamReader.h"

namespace platform {

namespace {

constexpr int kFilterSubBlock = 16;            // coefficients are redesigned this often
constexpr float kFilterGlideSeconds = 0.008f;  // time constant of the cutoff's glide
constexpr float kFilterFadeFrames = 480.0f;    // on/off crossfade, 10 ms
constexpr float kMinCutoff = 10.0f;
constexpr float kMaxCutoff = 23000.0f;  // just under the 24 kHz Nyquist limit

inline bool SeqReached(uint32_t ack, uint32_t seq) {
    return static_cast<int32_t>(ack - seq) >= 0;
}

// Streamed songs arrive at their file's rate (44.1 kHz for the game's songs) and are converted
// in the voice. A cubic there leaves images of high notes in the audible band (a 10 kHz tone
// comes out with spurs at -27 dB), so these voices use a 32-tap windowed sinc instead: it
// passes up to 0.45 of the file's rate and pushes the images far down, for about 0.1 % of a
// core per song. Whole-decoded clips are already at the mixer rate and keep the cubic.
constexpr int kSincTaps = 32;
constexpr int kSincHistory = kSincTaps / 2 - 1;  // frames read before the head
constexpr int kSincPhases = 256;

// Kernel weights for fractional positions 0, 1/256, ... 1 (one extra row to interpolate
// towards), each row normalised to unit gain so that no ripple reaches DC.
const std::vector<float>& SincTable() {
    static const std::vector<float> table = [] {
        std::vector<float> t(static_cast<size_t>((kSincPhases + 1) * kSincTaps));
        const double cutoff = 0.9;  // of the source's Nyquist frequency
        const double half = kSincTaps / 2.0;
        for (int p = 0; p <= kSincPhases; ++p) {
            const double frac = static_cast<double>(p) / kSincPhases;
            double sum = 0.0;
            float* row = &t[static_cast<size_t>(p * kSincTaps)];
            for (int j = 0; j < kSincTaps; ++j) {
                // Tap j reads frame head - kSincHistory + j; x is its distance from the head.
                const double x = frac - static_cast<double>(j - kSincHistory);
                const double sinc =
                    x == 0.0 ? cutoff
                             : std::sin(std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
                const double u = x / half;  // -1 .. 1 across the window
                const double w = std::fabs(u) >= 1.0
                                     ? 0.0
                                     : 0.42 + 0.5 * std::cos(std::numbers::pi * u) +
                                           0.08 * std::cos(2.0 * std::numbers::pi * u);
                row[j] = static_cast<float>(sinc * w);
                sum += sinc * w;
            }
            for (int j = 0; j < kSincTaps; ++j) row[j] = static_cast<float>(row[j] / sum);
        }
        return t;
    }();
    return table;
}

// Four-point cubic (Catmull-Rom) interpolation between x0 and x1 at t in [0, 1).
inline float Cubic(float xm1, float x0, float x1, float x2, float t) {
    float c1 = 0.5f * (x1 - xm1);
    float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + x0;
}

// The sinc's weights for one output frame are kernel row `a` blended towards the next row by
// `pf`. Each channel's products are summed as eight running sums, one per tap position modulo
// eight, folded at the end in a fixed order: the additions overlap instead of forming one long
// chain, and every form below (AVX, SSE, plain) gives the same result to the bit, so a run
// sounds the same on every machine.
//
// The read head runs in 32.32 fixed point (see RenderVoice).
struct SincRun {
    const float* table;
    const float* planes[2];  // one per channel; both the same for mono
    uint64_t head;
    int64_t inc, dinc;

    // The next output frame's two kernel rows, their blend and its input, then one step on.
    struct Frame {
        const float* a;
        const float* b;
        float pf;
        const float* x0;
        const float* x1;
    };
    Frame Next() {
        const int64_t at = static_cast<int64_t>(head >> 32);
        const uint32_t f = static_cast<uint32_t>(head);
        const float* a = table + (f >> 24) * kSincTaps;  // 256 phases
        const float pf = static_cast<float>(f & 0xffffff) * (1.0f / 16777216.0f);
        inc += dinc;
        head += static_cast<uint64_t>(inc);
        return {a, a + kSincTaps, pf, planes[0] + at, planes[1] + at};
    }
};

#ifdef PULSEHOP_HAVE_MXCSR
inline float FoldSums(__m128 lo, __m128 hi) {
    __m128 s = _mm_add_ps(lo, hi);               // p0+p4 p1+p5 p2+p6 p3+p7
    s = _mm_add_ps(s, _mm_movehl_ps(s, s));      // (p0+p4)+(p2+p6)  (p1+p5)+(p3+p7)
    s = _mm_add_ss(s, _mm_shuffle_ps(s, s, 1));  // their sum
    return _mm_cvtss_f32(s);
}

void SincFramesSse(SincRun& r, int n, float* dst) {
    for (int i = 0; i < n; ++i) {
        const auto [a, b, pf, x0, x1] = r.Next();
        const __m128 vpf = _mm_set1_ps(pf);
        __m128 lo0 = _mm_setzero_ps(), hi0 = _mm_setzero_ps();
        __m128 lo1 = _mm_setzero_ps(), hi1 = _mm_setzero_ps();
        for (int j = 0; j < kSincTaps; j += 8) {
            const __m128 a0 = _mm_loadu_ps(a + j), a1 = _mm_loadu_ps(a + j + 4);
            const __m128 w0 = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(b + j), a0), vpf));
            const __m128 w1 =
                _mm_add_ps(a1, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(b + j + 4), a1), vpf));
            lo0 = _mm_add_ps(lo0, _mm_mul_ps(w0, _mm_loadu_ps(x0 + j)));
            hi0 = _mm_add_ps(hi0, _mm_mul_ps(w1, _mm_loadu_ps(x0 + j + 4)));
            lo1 = _mm_add_ps(lo1, _mm_mul_ps(w0, _mm_loadu_ps(x1 + j)));
            hi1 = _mm_add_ps(hi1, _mm_mul_ps(w1, _mm_loadu_ps(x1 + j + 4)));
        }
        dst[2 * i] = FoldSums(lo0, hi0);
        dst[2 * i + 1] = FoldSums(lo1, hi1);
    }
}

// The same sums eight lanes wide: lanes 0-3 are the SSE form's `lo`, 4-7 its `hi`.
__attribute__((target("avx"))) void SincFramesAvx(SincRun& r, int n, float* dst) {
    for (int i = 0; i < n; ++i) {
        const auto [a, b, pf, x0, x1] = r.Next();
        const __m256 vpf = _mm256_set1_ps(pf);
        __m256 acc0 = _mm256_setzero_ps(), acc1 = _mm256_setzero_ps();
        for (int j = 0; j < kSincTaps; j += 8) {
            const __m256 aj = _mm256_loadu_ps(a + j);
            const __m256 w =
                _mm256_add_ps(aj, _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(b + j), aj), vpf));
            acc0 = _mm256_add_ps(acc0, _mm256_mul_ps(w, _mm256_loadu_ps(x0 + j)));
            acc1 = _mm256_add_ps(acc1, _mm256_mul_ps(w, _mm256_loadu_ps(x1 + j)));
        }
        dst[2 * i] = FoldSums(_mm256_castps256_ps128(acc0), _mm256_extractf128_ps(acc0, 1));
        dst[2 * i + 1] = FoldSums(_mm256_castps256_ps128(acc1), _mm256_extractf128_ps(acc1, 1));
    }
}

void SincFrames(SincRun& r, int n, float* dst) {
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        SincFramesAvx(r, n, dst);
    } else {
        SincFramesSse(r, n, dst);
    }
}

// Splits interleaved stereo frames into two planes.
inline void Deinterleave(const float* in, int64_t frames, float* l, float* r) {
    int64_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        const __m128 v0 = _mm_loadu_ps(in + 2 * i), v1 = _mm_loadu_ps(in + 2 * i + 4);
        _mm_storeu_ps(l + i, _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(r + i, _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (; i < frames; ++i) {
        l[i] = in[2 * i];
        r[i] = in[2 * i + 1];
    }
}
#else
void SincFrames(SincRun& r, int n, float* dst) {
    for (int i = 0; i < n; ++i) {
        const auto [a, b, pf, x0, x1] = r.Next();
        const float* xs[2] = {x0, x1};
        for (int c = 0; c < 2; ++c) {
            float p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            for (int j = 0; j < kSincTaps; ++j) p[j & 7] += (a[j] + (b[j] - a[j]) * pf) * xs[c][j];
            const float q0 = p[0] + p[4], q1 = p[1] + p[5], q2 = p[2] + p[6], q3 = p[3] + p[7];
            dst[2 * i + c] = (q0 + q2) + (q1 + q3);
        }
    }
}

inline void Deinterleave(const float* in, int64_t frames, float* l, float* r) {
    for (int64_t i = 0; i < frames; ++i) {
        l[i] = in[2 * i];
        r[i] = in[2 * i + 1];
    }
}
#endif

// Keeps denormals out of the filters' tails, where they would cost a hundred times a normal
// float; the caller's floating-point mode is restored on the way out.
class FlushDenormals {
  public:
#ifdef PULSEHOP_HAVE_MXCSR
    FlushDenormals() : saved_(_mm_getcsr()) {
        _mm_setcsr(saved_ | 0x8040);
    }
    ~FlushDenormals() {
        _mm_setcsr(saved_);
    }

  private:
    unsigned saved_;
#endif
};

}  // namespace

// ---- Filter ----------------------------------------------------------------------------

void AudioEngine::LowPass::Reset() {
    ic1[0] = ic1[1] = ic2[0] = ic2[1] = 0.0f;
}

namespace {
inline float PrewarpedGain(float logCutoff) {
    return static_cast<float>(
        std::tan(std::numbers::pi * std::exp(static_cast<double>(logCutoff)) / kAudioSampleRate));
}
}  // namespace

// ---- Construction ----------------------------------------------------------------------

AudioEngine::AudioEngine() : AudioEngine(Config{}) {}

AudioEngine::AudioEngine(Config config)
    : config_(std::move(config)),
      decoder_(config_.driver == Config::Driver::Device),
      commands_(8192) {
    if (!config_.onError) {
        config_.onError = [](const std::string& m) {
            std::fprintf(stderr, "audio: %s\n", m.c_str());
        };
    }
    mainVoices_.resize(static_cast<size_t>(config_.maxVoices));
    voices_.resize(static_cast<size_t>(config_.maxVoices));
    published_ = std::make_unique<Published[]>(static_cast<size_t>(config_.maxVoices));
    latched_ = config_.driver != Config::Driver::Device;
    if (latched_) latchedSeen_.resize(static_cast<size_t>(config_.maxVoices));
    groups_.resize(static_cast<size_t>(config_.maxGroups));
    mainGroups_.resize(static_cast<size_t>(config_.maxGroups));
    buses_.assign(static_cast<size_t>(config_.maxGroups * kAudioMaxBlock * 2), 0.0f);
    direct_.assign(kAudioMaxBlock * 2, 0.0f);
    voiceBuf_.assign(kAudioMaxBlock * 2, 0.0f);
    scratch_.assign(static_cast<size_t>((kAudioMaxBlock * kAudioMaxStep + 2 * kSincTaps) * 2),
                    0.0f);
    planar_.assign(scratch_.size(), 0.0f);
    SincTable();  // built here, never on the audio thread
    for (auto& h : history_) std::memset(h.samples, 0, sizeof h.samples);
    for (auto& r : recent_) r.assign(kRecent, 0.0f);
    spectrum_ = std::make_unique<Spectrum>(64);
}

AudioEngine::~AudioEngine() = default;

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

int AudioEngine::CreateGroup(int parent) {
    if (parent >= 0 && (parent >= config_.maxGroups || !mainGroups_[parent].used)) parent = -1;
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
    if (group < 0 || group >= config_.maxGroups || !mainGroups_[group].used) return;
    mainGroups_[group].used = false;
    Command c;
    c.type = CommandType::FreeGroup;
    c.index = group;
    Send(c);
}

void AudioEngine::SetGroupGain(int group, float gain) {
    if (group < 0 || group >= config_.maxGroups || !mainGroups_[group].used) return;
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

double AudioEngine::StepFor(const ClipData& clip, float pitch) {
    double step = static_cast<double>(std::max(0.0f, pitch)) * clip.dataRate() / kAudioSampleRate;
    return std::min(step, kAudioMaxStep);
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
    std::shared_ptr<const ClipSamples> samples;
    double length = clip->lengthSeconds();
    seconds = std::clamp(seconds, 0.0, std::max(0.0, length));
    double at = seconds * clip->dataRate();
    c.pos = static_cast<int64_t>(at);
    c.frac = at - static_cast<double>(c.pos);

    if (clip->streamed) {
        // Reuse the ring when the same song restarts; a new song, or one whose file failed
        // (it may be back), gets its own reader.
        if (!m.reader || &m.reader->clip() != clip.get() || m.reader->failed()) {
            m.seq++;  // retire the old reader behind this play
            RetireVoice(voice);
            const int workers = config_.driver == Config::Driver::FastFrames
                                    ? StreamDecoder::DecodeWorkers()
                                    : 0;
            const int ahead = !decoder_.pipelined() ? 0
                              : workers > 0         ? StreamDecoder::kAheadBlocksWithWorkers
                                                    : StreamDecoder::kAheadBlocks;
            m.reader = std::make_shared<StreamReader>(clip, ahead, workers);
            streamChanges_.push_back({m.reader, true});
            m.errorReported = false;
        }
        m.reader->SetLoop(params.loop);
        c.epoch = m.reader->RequestSeek(c.pos);
        c.reader = m.reader.get();
        wakeDecoder_ = true;
    } else {
        if (m.clip.get() != clip.get()) {
            m.seq++;
            RetireVoice(voice);
        }
        std::string error;
        samples = clip->Samples(error);
        if (!error.empty()) {
            ReportError("cannot play '" + clip->name + "': " + error + "; it plays as silence");
        }
        c.samples = samples.get();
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
    double length = m.clip->lengthSeconds();
    seconds = std::clamp(seconds, 0.0, std::max(0.0, length));
    Command c;
    c.type = CommandType::Seek;
    c.index = voice;
    double at = seconds * m.clip->dataRate();
    c.pos = static_cast<int64_t>(at);
    c.frac = at - static_cast<double>(c.pos);
    if (m.reader) {
        c.epoch = m.reader->RequestSeek(c.pos);
        c.reader = m.reader.get();
        wakeDecoder_ = true;
    }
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

AudioEngine::Seen AudioEngine::Read(int voice) const {
    if (latched_) return latchedSeen_[static_cast<size_t>(voice)];
    // The acquire pairs with the release of the audio thread's last word on the voice: once
    // the main thread reads that the voice has ended, it may let go of what the voice read.
    const Published& p = published_[voice];
    const uint32_t ack = p.ack.load(std::memory_order_acquire);
    const bool playing = p.playing.load(std::memory_order_acquire);
    return {ack, playing, p.time.load(std::memory_order_relaxed)};
}

void AudioEngine::Latch() {
    if (!latched_) return;
    for (int i = 0; i < config_.maxVoices; ++i) {
        const Published& p = published_[i];
        latchedSeen_[static_cast<size_t>(i)] = {p.ack.load(std::memory_order_acquire),
                                            p.playing.load(std::memory_order_acquire),
                                            p.time.load(std::memory_order_relaxed)};
    }
    latchedActive_ = active_.load(std::memory_order_relaxed);
    if (historyPending_) {
        HandOverHistory();
        historyPending_ = false;
    }
}

void AudioEngine::HandOverHistory() {
    int prev = historyMiddle_.exchange(historyBack_ | 4, std::memory_order_acq_rel);
    historyBack_ = prev & 3;
}

bool AudioEngine::IsPlaying(int voice) const {
    if (voice < 0 || voice >= config_.maxVoices) return false;
    const MainVoice& m = mainVoices_[voice];
    const Seen p = Read(voice);
    return p.ack != m.seq ? m.playing : p.playing;
}

double AudioEngine::Time(int voice) const {
    if (voice < 0 || voice >= config_.maxVoices) return 0.0;
    const MainVoice& m = mainVoices_[voice];
    const Seen p = Read(voice);
    return p.ack != m.seq ? m.time : p.time;
}

int AudioEngine::activeVoices() const {
    return latched_ ? latchedActive_ : active_.load(std::memory_order_relaxed);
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
    std::erase_if(retired_, [this](const Retired& r) {
        return SeqReached(Read(r.voice).ack, r.seq);
    });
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

bool AudioEngine::GetSpectrum(float* out, int n, int channel) {
    if (!out || n < 64 || n > kHistory / 2 || (n & (n - 1)) != 0 || channel < 0 || channel > 1) {
        return false;
    }
    int middle = historyMiddle_.load(std::memory_order_relaxed);
    if (middle & 4) {
        int prev = historyMiddle_.exchange(historyFront_, std::memory_order_acq_rel);
        historyFront_ = prev & 3;
    }
    if (!spectrum_ || spectrum_->bins() != n) spectrum_ = std::make_unique<Spectrum>(n);
    const float* samples = history_[historyFront_].samples[channel];
    spectrum_->Compute(samples + kHistory - 2 * n, out);
    return true;
}

void AudioEngine::EnableOutputTap(double seconds) {
    tap_ = std::make_unique<SampleRing>(static_cast<size_t>(seconds * kAudioSampleRate * 2));
}

void AudioEngine::DrainOutputTap(std::vector<float>& out) {
    if (!tap_) return;
    tap_->ReadAll(out);
    int64_t dropped = tapDropped_.load(std::memory_order_relaxed);
    if (dropped > 0 && !tapDropReported_) {
        tapDropReported_ = true;
        ReportError("the recording of the output fell behind the device; " +
                    std::to_string(dropped / 2) + " frames are missing from it");
    }
}

// ---- Audio thread ----------------------------------------------------------------------

void AudioEngine::Publish(int index, const Voice& v) {
    Published& p = published_[index];
    double t = 0.0;
    if (v.clip) {
        int64_t frames = v.clip->dataFrames();
        int64_t pos = v.pos;
        if (v.reader && frames > 0) pos = v.params.loop ? pos % frames : std::min(pos, frames);
        t = (static_cast<double>(pos) + v.frac) / v.clip->dataRate();
        if (!v.active) t = 0.0;
    }
    p.time.store(t, std::memory_order_relaxed);
    // Release: once the main thread reads that the voice has ended, it may let go of what the
    // voice read.
    p.playing.store(v.active, std::memory_order_release);
}

void AudioEngine::ApplyCommands() {
    for (Voice& v : voices_) v.fresh = false;
    for (Group& g : groups_) g.fresh = false;
    Command c;
    while (commands_.Pop(c)) {
        switch (c.type) {
            case CommandType::Play: {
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
                v.step = StepFor(*v.clip, v.params.pitch);
                v.gain = v.params.mute ? 0.0f : v.params.volume;
                v.filter.Reset();
                v.filter.logCutoff = std::log(std::clamp(v.params.cutoff, kMinCutoff, kMaxCutoff));
                v.filter.g = PrewarpedGain(v.filter.logCutoff);
                v.filter.q = std::clamp(v.params.resonance, 0.1f, 10.0f);
                v.filter.wet = v.params.filter ? 1.0f : 0.0f;
                v.filter.stale = false;
                v.streamEnd = -1;
                v.fresh = true;
                if (v.reader) {
                    // A song restarted on its own ring: what is left of the last play goes, so
                    // that the new start's audio has room in the same render.
                    int64_t endFrame;
                    v.reader->Gather(v.epoch, 0, 0, nullptr, endFrame);  // drops stale blocks
                }
                Publish(c.index, v);
                published_[c.index].ack.store(c.seq, std::memory_order_release);
                break;
            }
            case CommandType::Stop: {
                Voice& v = voices_[c.index];
                v.active = false;
                v.clip = nullptr;
                v.samples = nullptr;
                v.reader = nullptr;
                Publish(c.index, v);
                published_[c.index].ack.store(c.seq, std::memory_order_release);
                break;
            }
            case CommandType::Seek: {
                Voice& v = voices_[c.index];
                if (v.clip) {
                    v.pos = c.pos;
                    v.frac = c.frac;
                    v.epoch = c.epoch;
                    v.streamEnd = -1;
                    if (v.reader) {
                        int64_t endFrame;
                        v.reader->Gather(v.epoch, 0, 0, nullptr, endFrame);  // drops stale blocks
                    }
                }
                Publish(c.index, v);
                published_[c.index].ack.store(c.seq, std::memory_order_release);
                break;
            }
            case CommandType::Params: {
                Voice& v = voices_[c.index];
                v.params = c.params;
                if (v.fresh && v.clip) {
                    v.step = StepFor(*v.clip, v.params.pitch);
                    v.gain = v.params.mute ? 0.0f : v.params.volume;
                    v.filter.logCutoff =
                        std::log(std::clamp(v.params.cutoff, kMinCutoff, kMaxCutoff));
                    v.filter.g = PrewarpedGain(v.filter.logCutoff);
                    v.filter.q = std::clamp(v.params.resonance, 0.1f, 10.0f);
                    v.filter.wet = v.params.filter ? 1.0f : 0.0f;
                    v.filter.stale = false;
                }
                break;
            }
            case CommandType::Group: {
                Group& g = groups_[c.index];
                g.active = true;
                g.parent = static_cast<int>(c.pos);
                g.depth = static_cast<int>(c.epoch);
                g.gain = g.target = 1.0f;
                g.fresh = true;
                maxDepth_ = std::max(maxDepth_, g.depth);
                break;
            }
            case CommandType::FreeGroup:
                groups_[c.index].active = false;
                break;
            case CommandType::GroupGain: {
                Group& g = groups_[c.index];
                g.target = c.value;
                if (g.fresh) g.gain = c.value;
                break;
            }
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
}

namespace {
// The gain glides across the block, so a per-frame fade never steps: frame k (from 0) gets
// g0 + dg * (k + 1). Each frame's gain comes from its index, never from a running sum, so the
// SSE form (two frames at a time) gives exactly the plain loop's result. `pairAt(k)` gives
// frames k and k + 1 as left, right, left, right; `frameAt(k, l, r)` frame k alone.
template <class PairAt, class FrameAt>
inline void MixRamped(float* bus, int n, float g0, float g1, PairAt pairAt, FrameAt frameAt) {
    const float dg = (g1 - g0) / static_cast<float>(n);
    int k = 0;
#ifdef PULSEHOP_HAVE_MXCSR
    const __m128 vg0 = _mm_set1_ps(g0), vdg = _mm_set1_ps(dg), two = _mm_set1_ps(2.0f);
    __m128 index = _mm_setr_ps(1.0f, 1.0f, 2.0f, 2.0f);  // k + 1 for frames k and k + 1
    for (; k + 2 <= n; k += 2) {
        const __m128 gain = _mm_add_ps(vg0, _mm_mul_ps(vdg, index));
        const __m128 mixed = _mm_add_ps(_mm_loadu_ps(bus + 2 * k), _mm_mul_ps(pairAt(k), gain));
        _mm_storeu_ps(bus + 2 * k, mixed);
        index = _mm_add_ps(index, two);
    }
#else
    (void)pairAt;
#endif
    for (; k < n; ++k) {
        const float gain = g0 + dg * static_cast<float>(k + 1);
        float l, r;
        frameAt(k, l, r);
        bus[2 * k] += l * gain;
        bus[2 * k + 1] += r * gain;
    }
}
}  // namespace

void AudioEngine::MixInto(float* bus, const float* src, int n, float g0, float g1) {
    MixRamped(
        bus, n, g0, g1,
#ifdef PULSEHOP_HAVE_MXCSR
        [src](int k) { return _mm_loadu_ps(src + 2 * k); },
#else
        [](int) { return 0; },
#endif
        [src](int k, float& l, float& r) { l = src[2 * k], r = src[2 * k + 1]; });
}

void AudioEngine::MixMonoInto(float* bus, const float* src, int n, float g0, float g1) {
    MixRamped(
        bus, n, g0, g1,
#ifdef PULSEHOP_HAVE_MXCSR
        [src](int k) {
            const __m128 pair =
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + k)));
            return _mm_unpacklo_ps(pair, pair);  // s0 s0 s1 s1
        },
#else
        [](int) { return 0; },
#endif
        [src](int k, float& l, float& r) { l = r = src[k]; });
}

// The same for a decoded clip's 16-bit samples, with their scale folded into the gains.
void AudioEngine::MixSamplesInto(float* bus, const int16_t* src, bool mono, int n, float g0,
                                 float g1) {
    MixRamped(
        bus, n, g0, g1,
#ifdef PULSEHOP_HAVE_MXCSR
        [src, mono](int k) {
            __m128i pair;  // the two frames' four values, each in the top half of a 32-bit lane
            if (mono) {
                int32_t two16;
                std::memcpy(&two16, src + k, sizeof two16);
                const __m128i s = _mm_cvtsi32_si128(two16);
                const __m128i doubled = _mm_unpacklo_epi16(s, s);  // s0 s0 s1 s1
                pair = _mm_unpacklo_epi16(doubled, doubled);
            } else {
                const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 2 * k));
                pair = _mm_unpacklo_epi16(s, s);
            }
            return _mm_cvtepi32_ps(_mm_srai_epi32(pair, 16));
        },
#else
        [](int) { return 0; },
#endif
        [src, mono](int k, float& l, float& r) {
            l = static_cast<float>(mono ? src[k] : src[2 * k]);
            r = mono ? l : static_cast<float>(src[2 * k + 1]);
        });
}

bool AudioEngine::RenderVoice(Voice& v, int n, float* dst, bool mayPoint, Rendered& result) {
    result = {};
    result.frames = dst;
    const ClipData& clip = *v.clip;
    const int ch = clip.channels;
    const ClipSamples* pcm = v.reader ? nullptr : v.samples;
    const int64_t frames = pcm ? pcm->frames : clip.dataFrames();
    const double s0 = v.step;
    const double s1 = StepFor(clip, v.params.pitch);
    // A streamed voice converting its file's rate upwards (or holding it) uses the sinc;
    // everything else the cubic.
    const bool sinc =
        v.reader && s0 <= 1.0 && s1 <= 1.0 && !(s0 == 1.0 && s1 == 1.0 && v.frac == 0.0);
    const int history = sinc ? kSincHistory : 1;
    const int lookahead = sinc ? kSincTaps - kSincHistory - 1 : 2;
    // Input frames this block reads: from `history` frames before the head to `lookahead`
    // after the last head position, with a margin for rounding.
    const double advance = v.frac + n * s0 + (s1 - s0) * (n + 1) * 0.5;
    const int64_t span = static_cast<int64_t>(advance) + history + lookahead + 3;
    const int64_t base = v.pos - history;

    // Unpitched playback on the sample grid of a decoded clip, inside its bounds, needs no
    // input of its own: the caller can mix the clip's samples as they stand.
    const bool onGrid = s0 == 1.0 && s1 == 1.0 && v.frac == 0.0;
    const bool direct = pcm && onGrid && mayPoint && v.pos >= 0 && v.pos + n <= frames;
    const float* in = nullptr;
    if (v.reader) {
        int64_t endFrame = -1;
        if (!v.reader->Gather(v.epoch, base, span, scratch_.data(), endFrame)) {
            return false;  // just after a start or seek: wait, don't skip
        }
        v.streamEnd = endFrame;
        in = scratch_.data();
    } else if (!direct) {
        // A decoded clip's 16-bit samples, converted as this block reads them: in one run
        // inside the clip; near its edges in runs that wrap for a loop, silence outside
        // otherwise. A clip whose file failed when it came to be decoded is all silence.
        const int16_t* data = pcm ? pcm->data.data() : nullptr;
        const float scale = pcm ? pcm->scale : 1.0f;
        float* o = scratch_.data();
        if (!data) std::fill_n(o, span * ch, 0.0f);
        for (int64_t i = 0; data && i < span;) {
            int64_t k = base + i;
            if (v.params.loop && frames > 0) k = ((k % frames) + frames) % frames;
            int64_t run;
            if (k < 0) {
                run = std::min(span - i, -k);
                std::fill_n(o + i * ch, run * ch, 0.0f);
            } else if (k >= frames) {
                run = span - i;
                std::fill_n(o + i * ch, run * ch, 0.0f);
            } else {
                run = std::min(span - i, frames - k);
                SamplesToFloat(data + k * ch, static_cast<size_t>(run * ch), scale, o + i * ch);
            }
            i += run;
        }
        in = scratch_.data();
    }

    double frac = v.frac;
    int64_t idx = 0;  // whole frames the head moves in this block
    if (direct) {
        result.frames = nullptr;
        result.samples = pcm->data.data() + v.pos * ch;
        result.scale = pcm->scale;
        result.mono = ch == 1;
        idx = n;
    } else if (onGrid) {
        // Unpitched playback on the sample grid: a straight copy, or none at all when the
        // caller can mix the input as it stands.
        if (mayPoint) {
            result.frames = in + ch;
            result.mono = ch == 1;
        } else if (ch == 1) {
            for (int i = 0; i < n; ++i) dst[2 * i] = dst[2 * i + 1] = in[i + 1];
        } else {
            std::memcpy(dst, in + 2, sizeof(float) * 2 * static_cast<size_t>(n));
        }
        idx = n;
    } else if (sinc) {
        // The taps run along one channel at a time, so stereo input is split into planes.
        const float* planes[2] = {in, in};
        if (ch == 2) {
            float* l = planar_.data();
            float* r = l + planar_.size() / 2;
            Deinterleave(in, span, l, r);
            planes[0] = l;
            planes[1] = r;
        }
        constexpr double kOne = 4294967296.0;
        const int64_t inc = std::llround(s0 * kOne);
        SincRun run{SincTable().data(),
                    {planes[0], planes[1]},
                    static_cast<uint64_t>(frac * kOne),
                    inc,
                    (std::llround(s1 * kOne) - inc) / n};
        SincFrames(run, n, dst);
        idx = static_cast<int64_t>(run.head >> 32);
        frac = static_cast<double>(static_cast<uint32_t>(run.head)) / kOne;
    } else {
        // The read head runs in 32.32 fixed point: one integer add per frame for the head and
        // one for the step's ramp, where floating point would chain a slow add, convert and
        // subtract through every frame. Its rounding (below 1e-4 of a frame per block) stays
        // well inside the margin of `span`.
        constexpr double kOne = 4294967296.0;
        uint64_t head = static_cast<uint64_t>(frac * kOne);
        int64_t inc = std::llround(s0 * kOne);
        const int64_t dinc = (std::llround(s1 * kOne) - inc) / n;
        constexpr float kFracScale = 1.0f / 4294967296.0f;
        if (ch == 1) {
            for (int i = 0; i < n; ++i) {
                const float* x = in + (head >> 32);
                const float t = static_cast<float>(static_cast<uint32_t>(head)) * kFracScale;
                dst[2 * i] = dst[2 * i + 1] = Cubic(x[0], x[1], x[2], x[3], t);
                inc += dinc;
                head += static_cast<uint64_t>(inc);
            }
        } else {
            int i = 0;
#ifdef PULSEHOP_HAVE_MXCSR
            // Four frames at a time: their weights side by side, then each frame's left and
            // right together, summed in the same order as the plain loop below.
            const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f);
            const __m128 c2 = _mm_set1_ps(2.0f), c3 = _mm_set1_ps(3.0f);
            const __m128 c4 = _mm_set1_ps(4.0f), c5 = _mm_set1_ps(5.0f);
            for (; i + 4 <= n; i += 4) {
                const float* xs[4];
                alignas(16) float ts[4];
                for (int k = 0; k < 4; ++k) {
                    xs[k] = in + (head >> 32) * 2;
                    ts[k] = static_cast<float>(static_cast<uint32_t>(head)) * kFracScale;
                    inc += dinc;
                    head += static_cast<uint64_t>(inc);
                }
                const __m128 t = _mm_load_ps(ts);
                const __m128 t2 = _mm_mul_ps(t, t), t3 = _mm_mul_ps(t2, t);
                __m128 w0 = _mm_mul_ps(half, _mm_sub_ps(_mm_sub_ps(_mm_mul_ps(c2, t2), t), t3));
                __m128 w1 = _mm_add_ps(
                    _mm_mul_ps(half, _mm_sub_ps(_mm_mul_ps(c3, t3), _mm_mul_ps(c5, t2))), one);
                __m128 w2 = _mm_mul_ps(
                    half, _mm_sub_ps(_mm_add_ps(t, _mm_mul_ps(c4, t2)), _mm_mul_ps(c3, t3)));
                __m128 w3 = _mm_mul_ps(half, _mm_sub_ps(t3, t2));
                _MM_TRANSPOSE4_PS(w0, w1, w2, w3);  // now one frame's four weights each
                const __m128 rows[4] = {w0, w1, w2, w3};
                for (int k = 0; k < 4; ++k) {
                    const __m128 p =
                        _mm_mul_ps(_mm_loadu_ps(xs[k]), _mm_unpacklo_ps(rows[k], rows[k]));
                    const __m128 q =
                        _mm_mul_ps(_mm_loadu_ps(xs[k] + 4), _mm_unpackhi_ps(rows[k], rows[k]));
                    __m128 y = _mm_add_ps(p, _mm_movehl_ps(p, p));  // w0 x0 + w1 x1
                    y = _mm_add_ps(y, q);                           // + w2 x2
                    y = _mm_add_ps(y, _mm_movehl_ps(q, q));         // + w3 x3
                    _mm_storel_pi(reinterpret_cast<__m64*>(dst + 2 * (i + k)), y);
                }
            }
#endif
            for (; i < n; ++i) {
                const float* x = in + (head >> 32) * 2;
                const float t = static_cast<float>(static_cast<uint32_t>(head)) * kFracScale;
                // The same cubic as weights on the four points, shared by both channels.
                const float t2 = t * t, t3 = t2 * t;
                const float w0 = 0.5f * (2.0f * t2 - t - t3);
                const float w1 = 0.5f * (3.0f * t3 - 5.0f * t2) + 1.0f;
                const float w2 = 0.5f * (t + 4.0f * t2 - 3.0f * t3);
                const float w3 = 0.5f * (t3 - t2);
                dst[2 * i] = w0 * x[0] + w1 * x[2] + w2 * x[4] + w3 * x[6];
                dst[2 * i + 1] = w0 * x[1] + w1 * x[3] + w2 * x[5] + w3 * x[7];
                inc += dinc;
                head += static_cast<uint64_t>(inc);
            }
        }
        idx = static_cast<int64_t>(head >> 32);
        frac = static_cast<double>(static_cast<uint32_t>(head)) / kOne;
    }
    v.pos += idx;
    v.frac = frac;
    v.step = s1;

    if (v.reader) {
        v.reader->Release(v.epoch, v.pos - kSincHistory);
        if (v.streamEnd >= 0 && v.pos >= v.streamEnd) v.active = false;
    } else if (v.params.loop && frames > 0) {
        v.pos %= frames;
    } else if (v.pos >= frames) {
        v.active = false;
    }
    return true;
}

void AudioEngine::ApplyFilter(Voice& v, float* buf, int n) {
    LowPass& f = v.filter;
    const float wetTarget = v.params.filter ? 1.0f : 0.0f;
    if (f.wet == 0.0f && wetTarget == 0.0f) {
        // Off: nothing to compute. Switching on starts from a clear state at the cutoff asked
        // for by then, faded in from the dry signal.
        f.stale = true;
        return;
    }
    const float target = std::log(std::clamp(v.params.cutoff, kMinCutoff, kMaxCutoff));
    const float q = std::clamp(v.params.resonance, 0.1f, 10.0f);
    if (f.stale) {
        f.Reset();
        f.logCutoff = target;
        f.g = PrewarpedGain(target);
        f.q = q;
        f.stale = false;
    }
    const float glide =
        1.0f - std::exp(-kFilterSubBlock / (kAudioSampleRate * kFilterGlideSeconds));
    const float fadeStep = 1.0f / kFilterFadeFrames;
    for (int start = 0; start < n; start += kFilterSubBlock) {
        int end = std::min(n, start + kFilterSubBlock);
        // The cutoff glides in octaves (log Hz); within the sub-block the filter gain moves
        // linearly, sample by sample.
        f.logCutoff += (target - f.logCutoff) * glide;
        f.q += (q - f.q) * glide;
        const float g1 = PrewarpedGain(f.logCutoff);
        const float dg = (g1 - f.g) / static_cast<float>(end - start);
        const float k = 1.0f / f.q;
        for (int i = start; i < end; ++i) {
            f.g += dg;
            const float g = f.g;
            const float a1 = 1.0f / (1.0f + g * (g + k));
            const float a2 = g * a1;
            const float a3 = g * a2;
            for (int c = 0; c < 2; ++c) {
                float x = buf[2 * i + c];
                float v3 = x - f.ic2[c];
                float v1 = a1 * f.ic1[c] + a2 * v3;
                float v2 = f.ic2[c] + a2 * f.ic1[c] + a3 * v3;
                f.ic1[c] = 2.0f * v1 - f.ic1[c];
                f.ic2[c] = 2.0f * v2 - f.ic2[c];
                buf[2 * i + c] = x + (v2 - x) * f.wet;
            }
            if (f.wet != wetTarget) {
                f.wet = wetTarget > f.wet ? std::min(wetTarget, f.wet + fadeStep)
                                          : std::max(wetTarget, f.wet - fadeStep);
            }
        }
        f.g = g1;
    }
}

void AudioEngine::RenderBlock(float* out, int n) {
    const size_t blockFloats = static_cast<size_t>(n) * 2;
    std::fill(direct_.begin(), direct_.begin() + static_cast<std::ptrdiff_t>(blockFloats), 0.0f);
    for (int g = 0; g < config_.maxGroups; ++g) {
        if (groups_[g].touched) {
            std::fill_n(buses_.begin() + static_cast<std::ptrdiff_t>(g) * kAudioMaxBlock * 2,
                        blockFloats, 0.0f);
            groups_[g].touched = false;
        }
    }

    int active = 0;
    if (!paused_) {
        for (size_t i = 0; i < voices_.size(); ++i) {
            Voice& v = voices_[i];
            if (!v.active || v.params.paused) continue;
            ++active;
            const float g0 = v.gain;
            const float g1 = v.params.mute ? 0.0f : v.params.volume;
            float* bus = direct_.data();
            int group = v.params.group;
            if (group >= 0 && group < config_.maxGroups && groups_[group].active) {
                bus = buses_.data() + static_cast<size_t>(group) * kAudioMaxBlock * 2;
            }
            // Without its filter, a voice's frames need not be in a buffer of their own.
            const bool filtered = v.filter.wet != 0.0f || v.params.filter;
            Rendered r;
            if (!RenderVoice(v, n, voiceBuf_.data(), !filtered, r)) continue;
            if (bus != direct_.data()) groups_[group].touched = true;
            ApplyFilter(v, voiceBuf_.data(), n);  // off: leaves the buffer alone
            if (r.samples) {
                MixSamplesInto(bus, r.samples, r.mono, n, g0 * r.scale, g1 * r.scale);
            } else if (r.mono) {
                MixMonoInto(bus, r.frames, n, g0, g1);
            } else {
                MixInto(bus, r.frames, n, g0, g1);
            }
            v.gain = g1;
            if (!v.active) Publish(static_cast<int>(i), v);
        }
    }
    active_.store(active, std::memory_order_relaxed);

    // Deepest groups first: each group folds into its parent only after all of its children
    // have folded into it.
    for (int depth = maxDepth_; depth >= 0; --depth) {
        for (int g = 0; g < config_.maxGroups; ++g) {
            Group& grp = groups_[g];
            if (!grp.active || grp.depth != depth) continue;
            float g0 = grp.gain, g1 = grp.target;
            grp.gain = g1;
            if (!grp.touched) continue;
            const float* src = buses_.data() + static_cast<size_t>(g) * kAudioMaxBlock * 2;
            float* dst = direct_.data();
            if (grp.parent >= 0 && groups_[grp.parent].active) {
                dst = buses_.data() + static_cast<size_t>(grp.parent) * kAudioMaxBlock * 2;
                groups_[grp.parent].touched = true;
            }
            MixInto(dst, src, n, g0, g1);
        }
    }

    const float g0 = masterGain_, g1 = paused_ ? 0.0f : masterTarget_;
    const float dg = (g1 - g0) / static_cast<float>(n);
    int k = 0;
#ifdef PULSEHOP_HAVE_MXCSR
    const __m128 vg0 = _mm_set1_ps(g0), vdg = _mm_set1_ps(dg), two = _mm_set1_ps(2.0f);
    __m128 index = _mm_setr_ps(1.0f, 1.0f, 2.0f, 2.0f);
    for (; k + 2 <= n; k += 2) {
        const __m128 gain = _mm_add_ps(vg0, _mm_mul_ps(vdg, index));
        _mm_storeu_ps(out + 2 * k, _mm_mul_ps(_mm_loadu_ps(direct_.data() + 2 * k), gain));
        index = _mm_add_ps(index, two);
    }
#endif
    for (; k < n; ++k) {
        const float gain = g0 + dg * static_cast<float>(k + 1);
        out[2 * k] = direct_[2 * k] * gain;
        out[2 * k + 1] = direct_[2 * k + 1] * gain;
    }
    masterGain_ = g1;
}

void AudioEngine::PushHistory(const float* out, int frames) {
    // Only the last kRecent frames stay; the rest would be overwritten within this call.
    const int skip = std::max(0, frames - kRecent);
    recentPos_ = (recentPos_ + skip) & (kRecent - 1);
    for (int i = skip; i < frames;) {
        const int run = std::min(frames - i, kRecent - recentPos_);
        float* l = recent_[0].data() + recentPos_;
        float* r = recent_[1].data() + recentPos_;
        const float* o = out + 2 * static_cast<ptrdiff_t>(i);
        for (int k = 0; k < run; ++k) {
            l[k] = o[2 * k];
            r[k] = o[2 * k + 1];
        }
        recentPos_ = (recentPos_ + run) & (kRecent - 1);
        i += run;
    }
}

void AudioEngine::RenderSynchronous(float* out, int frames) {
    ApplyCommands();
    decoder_.Service(frames);
    Render(out, frames);
    decoder_.Kick();  // pipelined: decodes ahead while the caller runs its next frame
}

void AudioEngine::Render(float* out, int frames) {
    FlushDenormals guard;
    ApplyCommands();
    for (int done = 0; done < frames;) {
        int n = std::min(kAudioMaxBlock, frames - done);
        float* o = out + static_cast<size_t>(done) * 2;
        RenderBlock(o, n);
        PushHistory(o, n);
        if (config_.limiter) limiter_.Process(o, n);
        done += n;
    }
    // Publish positions once per callback; the main thread reads them at most once a frame.
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].active) Publish(static_cast<int>(i), voices_[i]);
    }
    // Hand the latest output, oldest first, to the spectrum reader.
    // The window ends spectrumDelay_ frames before the latest: what is heard now.
    History& back = history_[historyBack_];
    const int start = (recentPos_ - spectrumDelay_ - kHistory) & (kRecent - 1);
    const int first = std::min(kHistory, kRecent - start);
    for (int c = 0; c < 2; ++c) {
        std::memcpy(back.samples[c], recent_[c].data() + start, sizeof(float) * first);
        std::memcpy(back.samples[c] + first, recent_[c].data(), sizeof(float) * (kHistory - first));
    }
    if (latched_) {
        historyPending_ = true;  // handed over by Latch(), on the main thread
    } else {
        HandOverHistory();
    }
    if (tap_) {
        size_t want = static_cast<size_t>(frames) * 2;
        size_t wrote = tap_->Write(out, want);
        if (wrote < want) {
            tapDropped_.fetch_add(static_cast<int64_t>(want - wrote), std::memory_order_relaxed);
        }
    }
}

}  // namespace platform
