// The audio engine's voices: each block of a playing voice read from its clip or stream,
// moved to the mixer's rate and pitch, and low-pass filtered. Audio thread only: nothing here
// allocates, locks or makes a system call.
#include <cstring>

#include "platform/audio/AudioEngineInternal.h"
#include "platform/audio/StreamReader.h"

namespace platform {

namespace audio_engine {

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

}  // namespace audio_engine

using namespace audio_engine;

namespace {

constexpr int kFilterSubBlock = 16;            // coefficients are redesigned this often
constexpr float kFilterGlideSeconds = 0.008f;  // time constant of the cutoff's glide
constexpr float kFilterFadeFrames = 480.0f;    // on/off crossfade, 10 ms

// Four-point cubic (Catmull-Rom) interpolation between x0 and x1 at t in [0, 1).
inline float Cubic(float xm1, float x0, float x1, float x2, float t) {
    float c1 = 0.5f * (x1 - xm1);
    float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + x0;
}

// The read head in 32.32 fixed point: one integer add per frame for the head and one for the
// step's ramp (the step glides linearly from s0 to s1 across the block), where floating point
// would chain a slow add, convert and subtract through every frame. Its rounding (below 1e-4 of
// a frame per block) stays well inside the margin of the block's input span.
struct ReadHead {
    static constexpr double kOne = 4294967296.0;
    uint64_t head;
    int64_t inc, dinc;

    ReadHead(double frac, double s0, double s1, int n)
        : head(static_cast<uint64_t>(frac * kOne)),
          inc(std::llround(s0 * kOne)),
          dinc((std::llround(s1 * kOne) - inc) / n) {}
    int64_t whole() const { return static_cast<int64_t>(head >> 32); }
    uint32_t fraction() const { return static_cast<uint32_t>(head); }
    void Step() {
        inc += dinc;
        head += static_cast<uint64_t>(inc);
    }
    double frac() const { return static_cast<double>(fraction()) / kOne; }
};

// The sinc's weights for one output frame are kernel row `a` blended towards the next row by
// `pf`. Each channel's products are summed as eight running sums, one per tap position modulo
// eight, folded at the end in a fixed order: the additions overlap instead of forming one long
// chain, and every form below (AVX, SSE, plain) gives the same result to the bit, so a run
// sounds the same on every machine.
//
struct SincRun {
    const float* table;
    const float* planes[2];  // one per channel; both the same for mono
    ReadHead h;

    // The next output frame's two kernel rows, their blend and its input, then one step on.
    struct Frame {
        const float* a;
        const float* b;
        float pf;
        const float* x0;
        const float* x1;
    };
    Frame Next() {
        const int64_t at = h.whole();
        const uint32_t f = h.fraction();
        const float* a = table + (f >> 24) * kSincTaps;  // 256 phases
        const float pf = static_cast<float>(f & 0xffffff) * (1.0f / 16777216.0f);
        h.Step();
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

}  // namespace

// What one block of a voice reads, and which way its frames are made.
struct AudioEngine::BlockPlan {
    int channels = 0;
    const ClipSamples* pcm = nullptr;  // a decoded clip's samples; null for a stream or silence
    int64_t frames = 0;                // the input's length
    double s0 = 1.0, s1 = 1.0;         // the step at the block's start and at its end
    bool sinc = false;                 // the windowed sinc; otherwise the cubic
    bool onGrid = false;               // unpitched playback on the input's sample grid
    bool align = false;                // slowed a hair to land on the grid by its end
    bool direct =
        false;  // on the grid of a decoded clip, inside it: its samples are mixed as they stand
    int64_t base = 0;  // the first input frame read
    int64_t span = 0;  // how many frames are read from there
};

void AudioEngine::LowPass::Reset() {
    ic1[0] = ic1[1] = ic2[0] = ic2[1] = 0.0f;
}

double AudioEngine::StepFor(const ClipData& clip, float pitch) {
    double step = static_cast<double>(std::max(0.0f, pitch)) * clip.dataRate() / kAudioSampleRate;
    // A pitch gliding back to 1 in float steps stops a rounding short of it (1 - 2^-24): that
    // close is 1, so that the voice comes back to the input's own grid and plays it as it
    // stands instead of interpolating every frame for ever.
    if (std::fabs(step - 1.0) < kUnitStepTolerance) return 1.0;
    return std::min(step, kAudioMaxStep);
}

bool AudioEngine::RenderVoice(Voice& v, int n, float* dst, bool mayPoint, Rendered& result) {
    result = {};
    result.frames = dst;
    const BlockPlan plan = PlanBlock(v, n, mayPoint);
    const float* in = nullptr;
    if (v.reader) {
        in = GatherStream(v, plan);
        if (!in) return false;  // just after a start or seek: wait, don't skip
    } else if (!plan.direct) {
        in = ConvertSamples(v, plan);
    }
    HeadMove move;
    if (plan.direct) {
        move = PointAtSamples(v, plan, n, result);
    } else if (plan.onGrid) {
        move = CopyOnGrid(in, plan, v.frac, n, dst, mayPoint, result);
    } else if (plan.sinc) {
        move = ResampleSinc(in, plan, v.frac, n, dst);
    } else {
        move = ResampleCubic(in, plan, v.frac, n, dst);
    }
    AdvanceHead(v, plan, move);
    return true;
}

AudioEngine::BlockPlan AudioEngine::PlanBlock(const Voice& v, int n, bool mayPoint) {
    BlockPlan p;
    const ClipData& clip = *v.clip;
    p.channels = clip.channels;
    p.pcm = v.reader ? nullptr : v.samples;
    p.frames = p.pcm ? p.pcm->frames : clip.dataFrames();
    p.s0 = v.step;
    p.s1 = StepFor(clip, v.params.pitch);
    // Back at speed 1 between two input frames (after a glide of its pitch): this block plays
    // a hair slower, by under a frame over the block, to land on the grid, and the next ones
    // are straight copies. A slower block never needs a larger span than a block at speed 1.
    if (p.s0 == 1.0 && p.s1 == 1.0 && v.frac != 0.0 && n >= kAlignMinFrames) {
        p.s0 = p.s1 = 1.0 - v.frac / n;
        p.align = true;
    }
    // A streamed voice converting its file's rate upwards (or holding it) uses the sinc;
    // everything else the cubic.
    p.sinc =
        v.reader && p.s0 <= 1.0 && p.s1 <= 1.0 && !(p.s0 == 1.0 && p.s1 == 1.0 && v.frac == 0.0);
    const int history = p.sinc ? kSincHistory : 1;
    const int lookahead = p.sinc ? kSincTaps - kSincHistory - 1 : 2;
    // Input frames this block reads: from `history` frames before the head to `lookahead`
    // after the last head position, with a margin for rounding.
    const double advance = v.frac + n * p.s0 + (p.s1 - p.s0) * (n + 1) * 0.5;
    p.span = static_cast<int64_t>(advance) + history + lookahead + 3;
    p.base = v.pos - history;
    // Unpitched playback on the sample grid of a decoded clip, inside its bounds, needs no
    // input of its own: the caller can mix the clip's samples as they stand.
    p.onGrid = p.s0 == 1.0 && p.s1 == 1.0 && v.frac == 0.0;
    p.direct = p.pcm && p.onGrid && mayPoint && v.pos >= 0 && v.pos + n <= p.frames;
    return p;
}

const float* AudioEngine::GatherStream(Voice& v, const BlockPlan& p) {
    int64_t endFrame = -1;
    if (!v.reader->Gather(v.epoch, p.base, p.span, scratch_.data(), endFrame)) return nullptr;
    v.streamEnd = endFrame;
    return scratch_.data();
}

// A decoded clip's 16-bit samples, converted as this block reads them: in one run inside the
// clip; near its edges in runs that wrap for a loop, silence outside otherwise. A clip whose
// file failed when it came to be decoded is all silence.
const float* AudioEngine::ConvertSamples(const Voice& v, const BlockPlan& p) {
    const int ch = p.channels;
    const int64_t span = p.span, base = p.base, frames = p.frames;
    const int16_t* data = p.pcm ? p.pcm->data.data() : nullptr;
    const float scale = p.pcm ? p.pcm->scale : 1.0f;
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
    return scratch_.data();
}

AudioEngine::HeadMove AudioEngine::PointAtSamples(const Voice& v, const BlockPlan& p, int n,
                                                  Rendered& result) {
    result.frames = nullptr;
    result.samples = p.pcm->data.data() + v.pos * p.channels;
    result.scale = p.pcm->scale;
    result.mono = p.channels == 1;
    return {n, v.frac};
}

// Unpitched playback on the sample grid: a straight copy, or none at all when the caller can
// mix the input as it stands.
AudioEngine::HeadMove AudioEngine::CopyOnGrid(const float* in, const BlockPlan& p, double frac,
                                              int n, float* dst, bool mayPoint, Rendered& result) {
    const int ch = p.channels;
    if (mayPoint) {
        result.frames = in + ch;
        result.mono = ch == 1;
    } else if (ch == 1) {
        for (int i = 0; i < n; ++i) dst[2 * i] = dst[2 * i + 1] = in[i + 1];
    } else {
        std::memcpy(dst, in + 2, sizeof(float) * 2 * static_cast<size_t>(n));
    }
    return {n, frac};
}

AudioEngine::HeadMove AudioEngine::ResampleSinc(const float* in, const BlockPlan& p, double frac,
                                                int n, float* dst) {
    // The taps run along one channel at a time, so stereo input is split into planes.
    const float* planes[2] = {in, in};
    if (p.channels == 2) {
        float* l = planar_.data();
        float* r = l + planar_.size() / 2;
        Deinterleave(in, p.span, l, r);
        planes[0] = l;
        planes[1] = r;
    }
    SincRun run{SincTable().data(), {planes[0], planes[1]}, ReadHead(frac, p.s0, p.s1, n)};
    SincFrames(run, n, dst);
    return {run.h.whole(), run.h.frac()};
}

namespace {
constexpr float kFracScale = 1.0f / 4294967296.0f;  // a head's fraction as a float in [0, 1)

void CubicMono(const float* in, ReadHead& h, int n, float* dst) {
    for (int i = 0; i < n; ++i) {
        const float* x = in + h.whole();
        const float t = static_cast<float>(h.fraction()) * kFracScale;
        dst[2 * i] = dst[2 * i + 1] = Cubic(x[0], x[1], x[2], x[3], t);
        h.Step();
    }
}

void CubicStereo(const float* in, ReadHead& h, int n, float* dst) {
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
            xs[k] = in + h.whole() * 2;
            ts[k] = static_cast<float>(h.fraction()) * kFracScale;
            h.Step();
        }
        const __m128 t = _mm_load_ps(ts);
        const __m128 t2 = _mm_mul_ps(t, t), t3 = _mm_mul_ps(t2, t);
        __m128 w0 = _mm_mul_ps(half, _mm_sub_ps(_mm_sub_ps(_mm_mul_ps(c2, t2), t), t3));
        __m128 w1 =
            _mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(_mm_mul_ps(c3, t3), _mm_mul_ps(c5, t2))), one);
        __m128 w2 =
            _mm_mul_ps(half, _mm_sub_ps(_mm_add_ps(t, _mm_mul_ps(c4, t2)), _mm_mul_ps(c3, t3)));
        __m128 w3 = _mm_mul_ps(half, _mm_sub_ps(t3, t2));
        _MM_TRANSPOSE4_PS(w0, w1, w2, w3);  // now one frame's four weights each
        const __m128 rows[4] = {w0, w1, w2, w3};
        for (int k = 0; k < 4; ++k) {
            const __m128 p = _mm_mul_ps(_mm_loadu_ps(xs[k]), _mm_unpacklo_ps(rows[k], rows[k]));
            const __m128 q = _mm_mul_ps(_mm_loadu_ps(xs[k] + 4), _mm_unpackhi_ps(rows[k], rows[k]));
            __m128 y = _mm_add_ps(p, _mm_movehl_ps(p, p));  // w0 x0 + w1 x1
            y = _mm_add_ps(y, q);                           // + w2 x2
            y = _mm_add_ps(y, _mm_movehl_ps(q, q));         // + w3 x3
            _mm_storel_pi(reinterpret_cast<__m64*>(dst + 2 * (i + k)), y);
        }
    }
#endif
    for (; i < n; ++i) {
        const float* x = in + h.whole() * 2;
        const float t = static_cast<float>(h.fraction()) * kFracScale;
        // The same cubic as weights on the four points, shared by both channels.
        const float t2 = t * t, t3 = t2 * t;
        const float w0 = 0.5f * (2.0f * t2 - t - t3);
        const float w1 = 0.5f * (3.0f * t3 - 5.0f * t2) + 1.0f;
        const float w2 = 0.5f * (t + 4.0f * t2 - 3.0f * t3);
        const float w3 = 0.5f * (t3 - t2);
        dst[2 * i] = w0 * x[0] + w1 * x[2] + w2 * x[4] + w3 * x[6];
        dst[2 * i + 1] = w0 * x[1] + w1 * x[3] + w2 * x[5] + w3 * x[7];
        h.Step();
    }
}
}  // namespace

AudioEngine::HeadMove AudioEngine::ResampleCubic(const float* in, const BlockPlan& p, double frac,
                                                 int n, float* dst) {
    ReadHead h(frac, p.s0, p.s1, n);
    if (p.channels == 1) {
        CubicMono(in, h, n, dst);
    } else {
        CubicStereo(in, h, n, dst);
    }
    return {h.whole(), h.frac()};
}

void AudioEngine::AdvanceHead(Voice& v, const BlockPlan& p, HeadMove move) {
    v.pos += move.frames;
    v.frac = move.frac;
    v.step = p.s1;
    if (p.align) {
        // The fixed-point head lands within a few 2^-32 of the frame it aimed at.
        if (v.frac > 0.5) ++v.pos;
        v.frac = 0.0;
        v.step = 1.0;
    }
    if (v.reader) {
        v.reader->Release(v.epoch, v.pos - kSincHistory);
        if (v.streamEnd >= 0 && v.pos >= v.streamEnd) v.active = false;
    } else if (v.params.loop && p.frames > 0) {
        v.pos %= p.frames;
    } else if (v.pos >= p.frames) {
        v.active = false;
    }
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
    const float target = LogCutoff(v.params);
    const float q = Resonance(v.params);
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

}  // namespace platform
