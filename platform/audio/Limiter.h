#pragma once

#include <array>
#include <cstdint>

namespace platform {

// The safety limiter on the output bus. It keeps the true (inter-sample) peak of the stereo
// output at or under a ceiling, -1 dBTP by default, so that no converter or lossy encoder
// downstream clips what the mixer summed.
//
// - Peaks are estimated at 4x the sample rate with a 12-tap-per-phase windowed-sinc
//   interpolator, the way true-peak meters read them; both channels share one gain so the
//   stereo image does not move.
// - The gain reaches its target before the peak: the output is delayed by latencyFrames()
//   (2 ms) and the gain slides down over that look-ahead, then recovers exponentially.
// - Under the ceiling it is transparent: the gain is exactly 1 and the output is the input,
//   bit for bit, only delayed.
//
// Process() runs on the audio thread: it never allocates or locks.
class Limiter {
  public:
    static constexpr int kTaps = 12;    // per phase of the 4x interpolator
    static constexpr int kAttack = 86;  // frames the gain takes to slide down to a peak
    // Input frames the output lags by. Every path (device, headless, WAV) hears the same lag.
    static constexpr int kLatency = kAttack + kTaps - 2;
    static constexpr int latencyFrames() { return kLatency; }

    explicit Limiter(float ceilingDb = -1.0f, float releaseSeconds = 0.06f);

    // Limits `frames` interleaved stereo frames in place; the output is the input of
    // latencyFrames() frames before, scaled where it would pass the ceiling.
    void Process(float* stereo, int frames);
    void Reset();

    // The gain applied to the last frame out (1 when not limiting), and how often it was
    // under 1 since the start: for tests and the bench.
    float gain() const { return lastGain_; }
    int64_t framesLimited() const { return framesLimited_; }

  private:
    static constexpr int kRing = 128;  // input frames kept: the delay plus the interpolator
    static constexpr int kHoldBack = kTaps / 2, kHoldAhead = kTaps / 2 - 1;
    static constexpr int kWindow = kAttack + kHoldBack + kHoldAhead;  // the gain's min-hold
    static_assert(kLatency + kTaps < kRing);
    static_assert(kWindow < kRing);

    float PeakAround(int64_t s) const;
    // Frames are taken in runs of up to kIdleRun: a run of quiet frames met while nothing is
    // being limited passes through the delay alone, the rest frame by frame.
    static constexpr int kIdleRun = 64;
    static_assert(kIdleRun <= kLatency);  // what a run lets out was all in the ring before it
    bool Idle() const;
    bool Quiet(const float* stereo, int frames) const;
    void PassThrough(float* stereo, int frames);
    void Limit(float* stereo, int frames);

    float threshold_;   // linear; a little under the ceiling for the estimate's error
    float quietLevel_;  // a sample at or under this cannot make an inter-sample peak over it
    double release_;    // per-frame recovery factor of the gain's shortfall
    std::array<std::array<float, kTaps>, 3> phase_{};  // quarter, half, three-quarter points

    std::array<float, kRing * 2> in_{};
    int64_t t_ = 0;     // frames taken in
    int quietRun_ = 0;  // consecutive quiet input frames, up to kTaps

    // Sliding minimum of the required gain over the last kWindow estimates.
    struct Entry {
        int64_t at;
        float gain;
    };
    std::array<Entry, kRing> mins_{};
    int minHead_ = 0, minCount_ = 0;

    double env_ = 1.0;                         // held and released gain
    std::array<double, kAttack> shortfall_{};  // 1 - env over the attack window
    int boxPos_ = 0, boxShort_ = 0;            // position; entries with a shortfall
    double boxSum_ = 0.0;

    float lastGain_ = 1.0f;
    int64_t framesLimited_ = 0;
};

}  // namespace platform
