#include "platform/audio/Limiter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#define PULSEHOP_LIMITER_SSE 1
#endif

#include "platform/audio/AudioFormat.h"

namespace platform {

namespace {
// Modified Bessel function of the first kind, order 0, for the Kaiser window.
double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}
// The 4x estimate misses up to ~0.3 dB on loud content under 16 kHz (a peak between two of
// its points); the gain also varies a little across the interpolator's span. The limiter aims
// that far under the ceiling so that a finer meter still reads the ceiling.
constexpr double kMarginDb = 0.3;
}  // namespace

Limiter::Limiter(float ceilingDb, float releaseSeconds) {
    threshold_ = static_cast<float>(std::pow(10.0, (ceilingDb - kMarginDb) / 20.0));
    release_ = std::exp(-1.0 / (std::max(0.001f, releaseSeconds) * kAudioSampleRate));
    constexpr double kBeta = 6.0;
    constexpr double kHalf = kTaps / 2.0;
    double worst = 1.0;
    for (int p = 0; p < 3; ++p) {
        const double f = (p + 1) / 4.0;
        double sum = 0.0, abs = 0.0;
        std::array<double, kTaps> h{};
        for (int m = 0; m < kTaps; ++m) {
            // Tap m weighs x[s - kTaps/2 + 1 + m] for the point s + f.
            const double t = (m - kTaps / 2 + 1) - f;
            const double sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
            const double r = t / kHalf;
            const double w =
                BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / BesselI0(kBeta);
            h[m] = sinc * w;
            sum += h[m];
        }
        for (int m = 0; m < kTaps; ++m) {
            phase_[p][m] = static_cast<float>(h[m] / sum);
            abs += std::fabs(h[m] / sum);
        }
        worst = std::max(worst, abs);
    }
    quietLevel_ = static_cast<float>(threshold_ / worst);
    Reset();
}

void Limiter::Reset() {
    in_.fill(0.0f);
    t_ = 0;
    quietRun_ = kTaps;  // the past is silence
    minHead_ = minCount_ = 0;
    env_ = 1.0;
    shortfall_.fill(0.0);
    boxPos_ = boxShort_ = 0;
    boxSum_ = 0.0;
    lastGain_ = 1.0f;
    framesLimited_ = 0;
}

float Limiter::PeakAround(int64_t s) const {
    // The sample s itself and the three points between it and s + 1, both channels.
    const int base = static_cast<int>((s - kTaps / 2 + 1) & (kRing - 1));
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c) {
        float x[kTaps];
        for (int m = 0; m < kTaps; ++m) x[m] = in_[((base + m) & (kRing - 1)) * 2 + c];
        peak = std::max(peak, std::fabs(x[kTaps / 2 - 1]));
        for (const auto& h : phase_) {
            float y = 0.0f;
            for (int m = 0; m < kTaps; ++m) y += h[m] * x[m];
            peak = std::max(peak, std::fabs(y));
        }
    }
    return peak;
}

bool Limiter::Idle() const {
    // No gain held or sliding back, and the last kTaps inputs quiet: a frame then only passes
    // through the delay, unless it is loud itself.
    return minCount_ == 0 && boxShort_ == 0 && env_ == 1.0 && quietRun_ == kTaps;
}

void Limiter::Process(float* stereo, int frames) {
    for (int done = 0; done < frames;) {
        float* io = stereo + 2 * done;
        if (!Idle()) {
            // Limiting, or releasing (which lasts longer than a block): the rest frame by frame.
            Limit(io, frames - done);
            return;
        }
        const int n = std::min(kIdleRun, frames - done);
        if (Quiet(io, n)) {
            PassThrough(io, n);
        } else {
            Limit(io, n);
        }
        done += n;
    }
}

bool Limiter::Quiet(const float* stereo, int frames) const {
    // As Limit() tests each frame: anything not at or under the level (a NaN too) is loud.
    const int count = 2 * frames;
    int i = 0;
#ifdef PULSEHOP_LIMITER_SSE
    const __m128 level = _mm_set1_ps(quietLevel_);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 quiet = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (; i + 4 <= count; i += 4) {
        const __m128 x = _mm_and_ps(_mm_loadu_ps(stereo + i), magnitude);
        quiet = _mm_and_ps(quiet, _mm_cmple_ps(x, level));
    }
    if (_mm_movemask_ps(quiet) != 0xf) return false;
#endif
    for (; i < count; ++i) {
        if (!(std::fabs(stereo[i]) <= quietLevel_)) return false;
    }
    return true;
}

void Limiter::PassThrough(float* stereo, int frames) {
    // What Limit() does with quiet frames while idle, without its per-frame bookkeeping: each
    // frame goes into the delay and the one of latencyFrames() before comes out as it was.
    // The run is shorter than the delay, so every frame that comes out was in the ring before
    // the run: they are all taken out first, then the run goes in. The attack window's entries
    // are all 0 here, so only its position moves.
    float delayed[kIdleRun * 2];
    auto copyRing = [this](int64_t from, int frames, float* out) {
        for (int done = 0; done < frames;) {
            const int slot = static_cast<int>((from + done) & (kRing - 1));
            const int n = std::min(frames - done, kRing - slot);
            std::memcpy(out + 2 * done, &in_[static_cast<size_t>(slot) * 2],
                        sizeof(float) * 2 * static_cast<size_t>(n));
            done += n;
        }
    };
    copyRing(t_ - latencyFrames(), frames, delayed);
    for (int done = 0; done < frames;) {
        const int slot = static_cast<int>((t_ + done) & (kRing - 1));
        const int n = std::min(frames - done, kRing - slot);
        std::memcpy(&in_[static_cast<size_t>(slot) * 2], stereo + 2 * done,
                    sizeof(float) * 2 * static_cast<size_t>(n));
        done += n;
    }
    std::memcpy(stereo, delayed, sizeof(float) * 2 * static_cast<size_t>(frames));
    t_ += frames;
    boxPos_ = (boxPos_ + frames) % kAttack;
    lastGain_ = 1.0f;
}

void Limiter::Limit(float* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        float* io = stereo + 2 * i;
        const int slot = static_cast<int>(t_ & (kRing - 1));
        in_[slot * 2] = io[0];
        in_[slot * 2 + 1] = io[1];
        const bool quiet = std::fabs(io[0]) <= quietLevel_ && std::fabs(io[1]) <= quietLevel_;
        quietRun_ = quiet ? std::min(quietRun_ + 1, kTaps) : 0;

        // The estimate for sample s needs the interpolator's taps up to s + kTaps/2.
        const int64_t s = t_ - kTaps / 2;
        float need = 1.0f;
        if (quietRun_ < kTaps) {
            const float peak = PeakAround(s);
            if (peak > threshold_) need = threshold_ / peak;
        }
        // Sliding minimum over [s - kWindow + 1, s]; a gain of 1 never needs holding.
        while (minCount_ > 0 && mins_[minHead_].at <= s - kWindow) {
            minHead_ = (minHead_ + 1) % kRing;
            --minCount_;
        }
        if (need < 1.0f) {
            while (minCount_ > 0 && mins_[(minHead_ + minCount_ - 1) % kRing].gain >= need)
                --minCount_;
            mins_[(minHead_ + minCount_) % kRing] = {s, need};
            ++minCount_;
        }
        const double held = minCount_ > 0 ? mins_[minHead_].gain : 1.0;

        // Down at once to the held gain, back up smoothly; close enough to 1 is 1.
        double env = std::min(held, 1.0 - (1.0 - env_) * release_);
        if (1.0 - env < 1e-5) env = 1.0;
        env_ = env;

        // The average over the attack window slides the gain down ahead of the peak.
        const double shortNew = 1.0 - env, shortOld = shortfall_[boxPos_];
        shortfall_[boxPos_] = shortNew;
        boxPos_ = (boxPos_ + 1) % kAttack;
        boxShort_ += (shortNew > 0.0) - (shortOld > 0.0);
        boxSum_ += shortNew - shortOld;
        float gain = 1.0f;
        if (boxShort_ == 0) {
            boxSum_ = 0.0;  // no drift carried into the next limiting
        } else {
            gain = static_cast<float>(1.0 - boxSum_ / kAttack);
            ++framesLimited_;
        }

        const int out = static_cast<int>((t_ - latencyFrames()) & (kRing - 1));
        if (gain == 1.0f) {
            io[0] = in_[out * 2];
            io[1] = in_[out * 2 + 1];
        } else {
            io[0] = in_[out * 2] * gain;
            io[1] = in_[out * 2 + 1] * gain;
        }
        lastGain_ = gain;
        ++t_;
    }
}

}  // namespace platform
