// The audio engine's mixing: each block renders the voices into their groups' buses, folds
// the groups into their parents and the output, and applies the master gain. The commands,
// the voices and what is read back have files of their own (AudioEngine*.cpp).
#include "platform/audio/AudioEngine.h"

#include <cstdio>
#include <cstring>

#include "platform/audio/AudioEngineInternal.h"
#include "platform/audio/Spectrum.h"

namespace platform {

using namespace audio_engine;

namespace {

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

// The gain glides across the block, so a per-frame fade never steps: frame k (from 0) gets
// g0 + dg * (k + 1). Each frame's gain comes from its index, never from a running sum, so the
// SSE form (two frames at a time) gives exactly the plain loop's result. `pairAt(k)` gives
// frames k and k + 1 as left, right, left, right; `frameAt(k, l, r)` frame k alone. The
// frames are added to what `dst` holds (a bus), or replace it (the output).
enum class Into { Add, Replace };

template <Into kInto, class PairAt, class FrameAt>
inline void Ramped(float* dst, int n, float g0, float g1, PairAt pairAt, FrameAt frameAt) {
    const float dg = (g1 - g0) / static_cast<float>(n);
    int k = 0;
#ifdef PULSEHOP_HAVE_MXCSR
    const __m128 vg0 = _mm_set1_ps(g0), vdg = _mm_set1_ps(dg), two = _mm_set1_ps(2.0f);
    __m128 index = _mm_setr_ps(1.0f, 1.0f, 2.0f, 2.0f);  // k + 1 for frames k and k + 1
    for (; k + 2 <= n; k += 2) {
        const __m128 gain = _mm_add_ps(vg0, _mm_mul_ps(vdg, index));
        __m128 frames = _mm_mul_ps(pairAt(k), gain);
        if constexpr (kInto == Into::Add) frames = _mm_add_ps(_mm_loadu_ps(dst + 2 * k), frames);
        _mm_storeu_ps(dst + 2 * k, frames);
        index = _mm_add_ps(index, two);
    }
#else
    (void)pairAt;
#endif
    for (; k < n; ++k) {
        const float gain = g0 + dg * static_cast<float>(k + 1);
        float l, r;
        frameAt(k, l, r);
        if constexpr (kInto == Into::Add) {
            dst[2 * k] += l * gain;
            dst[2 * k + 1] += r * gain;
        } else {
            dst[2 * k] = l * gain;
            dst[2 * k + 1] = r * gain;
        }
    }
}

// Interleaved stereo frames, as Ramped reads them.
#ifdef PULSEHOP_HAVE_MXCSR
inline auto StereoPairs(const float* src) {
    return [src](int k) { return _mm_loadu_ps(src + 2 * k); };
}
#else
inline auto StereoPairs(const float*) {
    return [](int) { return 0; };
}
#endif
inline auto StereoFrames(const float* src) {
    return [src](int k, float& l, float& r) { l = src[2 * k], r = src[2 * k + 1]; };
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

// ---- Audio thread ----------------------------------------------------------------------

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
    PublishPositions();
    TakeHistory();
    TapOutput(out, frames);
}

void AudioEngine::RenderBlock(float* out, int n) {
    ClearBuses(n);
    active_.store(paused_ ? 0 : MixVoices(n), std::memory_order_relaxed);
    FoldGroups(n);
    ApplyMasterGain(out, n);
}

float* AudioEngine::Bus(int group) {
    return buses_.data() + static_cast<size_t>(group) * kAudioMaxBlock * 2;
}

void AudioEngine::ClearBuses(int n) {
    const size_t blockFloats = static_cast<size_t>(n) * 2;
    std::fill(direct_.begin(), direct_.begin() + static_cast<std::ptrdiff_t>(blockFloats), 0.0f);
    for (int g = 0; g < config_.maxGroups; ++g) {
        if (groups_[g].touched) {
            std::fill_n(Bus(g), blockFloats, 0.0f);
            groups_[g].touched = false;
        }
    }
}

int AudioEngine::MixVoices(int n) {
    int active = 0;
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.active || v.params.paused) continue;
        ++active;
        MixVoice(static_cast<int>(i), v, n);
    }
    return active;
}

void AudioEngine::MixVoice(int index, Voice& v, int n) {
    const float g0 = v.gain;
    const float g1 = v.params.mute ? 0.0f : v.params.volume;
    const int group = v.params.group;
    const bool grouped = group >= 0 && group < config_.maxGroups && groups_[group].active;
    float* bus = grouped ? Bus(group) : direct_.data();
    // Without its filter, a voice's frames need not be in a buffer of their own.
    const bool filtered = v.filter.wet != 0.0f || v.params.filter;
    Rendered r;
    if (!RenderVoice(v, n, voiceBuf_.data(), !filtered, r)) return;
    if (grouped) groups_[group].touched = true;
    ApplyFilter(v, voiceBuf_.data(), n);  // off: leaves the buffer alone
    if (r.samples) {
        MixSamplesInto(bus, r.samples, r.mono, n, g0 * r.scale, g1 * r.scale);
    } else if (r.mono) {
        MixMonoInto(bus, r.frames, n, g0, g1);
    } else {
        MixInto(bus, r.frames, n, g0, g1);
    }
    v.gain = g1;
    if (!v.active) Publish(index, v);
}

void AudioEngine::FoldGroups(int n) {
    // Deepest groups first: each group folds into its parent only after all of its children
    // have folded into it.
    for (int depth = maxDepth_; depth >= 0; --depth) {
        for (int g = 0; g < config_.maxGroups; ++g) {
            Group& grp = groups_[g];
            if (!grp.active || grp.depth != depth) continue;
            float g0 = grp.gain, g1 = grp.target;
            grp.gain = g1;
            if (!grp.touched) continue;
            float* dst = direct_.data();
            if (grp.parent >= 0 && groups_[grp.parent].active) {
                dst = Bus(grp.parent);
                groups_[grp.parent].touched = true;
            }
            MixInto(dst, Bus(g), n, g0, g1);
        }
    }
}

void AudioEngine::ApplyMasterGain(float* out, int n) {
    const float g0 = masterGain_, g1 = paused_ ? 0.0f : masterTarget_;
    Ramped<Into::Replace>(out, n, g0, g1, StereoPairs(direct_.data()),
                          StereoFrames(direct_.data()));
    masterGain_ = g1;
}

void AudioEngine::MixInto(float* bus, const float* src, int n, float g0, float g1) {
    Ramped<Into::Add>(bus, n, g0, g1, StereoPairs(src), StereoFrames(src));
}

void AudioEngine::MixMonoInto(float* bus, const float* src, int n, float g0, float g1) {
    Ramped<Into::Add>(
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
    Ramped<Into::Add>(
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

}  // namespace platform
