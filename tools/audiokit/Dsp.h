#pragma once
// Small signal-processing kit shared by the build-time audio tools (songs, effects, voices).
// Everything here is deterministic: the same inputs and seed always give the same samples,
// so rebuilt assets do not churn.

#include <cmath>
#include <cstdint>
#include <vector>

namespace tools {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

inline float DbToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}
inline float GainToDb(float g) {
    return 20.0f * std::log10(std::max(g, 1e-9f));
}
inline float MidiToHz(float midi) {
    return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}

// Small fast generator (xorshift32); one per voice keeps renders independent of order.
class Rng {
  public:
    explicit Rng(uint32_t seed = 1) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    float Uniform() { return (Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float Bipolar() { return Uniform() * 2.0f - 1.0f; }               // [-1, 1)
  private:
    uint32_t state_;
};

// Band-limited step correction for the saw and pulse oscillators.
inline float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

enum class Wave { Sine, Triangle, Saw, Square, Noise };

// Phase-accumulating oscillator; frequency may change every sample.
struct Osc {
    float phase = 0.0f;
    float Tick(Wave w, float hz, float sampleRate, Rng& rng, float pulseWidth = 0.5f) {
        float dt = hz / sampleRate;
        if (dt > 0.49f) dt = 0.49f;
        float v = 0.0f;
        switch (w) {
            case Wave::Sine:
                v = std::sin(kTwoPi * phase);
                break;
            case Wave::Triangle:
                v = 4.0f * std::fabs(phase - 0.5f) - 1.0f;
                break;
            case Wave::Saw:
                v = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
                break;
            case Wave::Square: {
                v = phase < pulseWidth ? 1.0f : -1.0f;
                v += PolyBlep(phase, dt);
                float t2 = phase + (1.0f - pulseWidth);
                if (t2 >= 1.0f) t2 -= 1.0f;
                v -= PolyBlep(t2, dt);
                break;
            }
            case Wave::Noise:
                v = rng.Bipolar();
                break;
        }
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        return v;
    }
};

// Zero-delay-feedback state-variable filter; cheap enough to retune every sample.
struct Svf {
    float ic1 = 0.0f, ic2 = 0.0f;
    float g = 0.0f, k = 1.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    void Set(float hz, float q, float sampleRate) {
        float f = std::fmin(hz, sampleRate * 0.45f);
        if (f < 10.0f) f = 10.0f;
        g = std::tan(kPi * f / sampleRate);
        k = 1.0f / std::fmax(q, 0.05f);
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Returns low-pass; band and high through the out parameters.
    float Tick(float v0, float* band = nullptr, float* high = nullptr) {
        float v3 = v0 - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        if (band) *band = v1;
        if (high) *high = v0 - k * v1 - v2;
        return v2;
    }
};

// One-pole smoothing/low-pass; used for DC blocking and envelopes.
struct OnePole {
    float z = 0.0f, a = 0.0f;
    void SetHz(float hz, float sampleRate) { a = std::exp(-kTwoPi * hz / sampleRate); }
    float Tick(float x) { return z = x + (z - x) * a; }
};

// Stereo Schroeder-Moorer reverb in the well-known eight-comb, four-allpass layout.
class Reverb {
  public:
    Reverb(float sampleRate, float roomSize, float damping, float width);
    void Process(float inL, float inR, float& outL, float& outR);

  private:
    struct Comb {
        std::vector<float> buf;
        size_t pos = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> buf;
        size_t pos = 0;
    };
    Comb combL_[8], combR_[8];
    Allpass apL_[4], apR_[4];
    float feedback_, damp_, wet1_, wet2_;
};

// Tempo-synced stereo echo: left and right taps alternate (ping-pong), with a darkening
// filter in the feedback path so repeats sit behind the dry sound.
class PingPongDelay {
  public:
    PingPongDelay(float sampleRate, float seconds, float feedback, float toneHz);
    void Process(float inL, float inR, float& outL, float& outR);

  private:
    std::vector<float> bufL_, bufR_;
    size_t pos_ = 0;
    float feedback_;
    OnePole toneL_, toneR_;
};

// Peak limiter with look-ahead: keeps the summed mix under a ceiling without audible
// clipping, with a fast attack and a smooth release. With truePeak the peaks it holds down
// include those between samples (three points interpolated in each gap), so the rebuilt
// waveform stays under the ceiling too, not only the samples.
void LimitStereo(std::vector<float>& l, std::vector<float>& r, float sampleRate, float ceiling,
                 float releaseSeconds, bool truePeak = false);

// Per frame, the largest magnitude of either channel at the sample and at three points
// interpolated (windowed sinc) between it and the next.
std::vector<float> InterSamplePeaks(const std::vector<float>& l, const std::vector<float>& r);

// Removes a constant offset: subtracts c * window[i] with c chosen so the mean becomes zero.
// With a window that is zero at the ends, faded ends stay at zero.
void RemoveMean(std::vector<float>& x, const std::vector<float>& window);

float Rms(const std::vector<float>& l, const std::vector<float>& r);
float Peak(const std::vector<float>& v);

// Lossy codecs spread a little noise over the first and last block of what they code; a few
// milliseconds of silence at each end of a clip keep its first and last samples at zero.
constexpr float kCodecPadSeconds = 0.006f;
inline void PadWithSilence(std::vector<float>& x, size_t frames) {
    x.insert(x.begin(), frames, 0.0f);
    x.insert(x.end(), frames, 0.0f);
}

// Soft saturation that is linear for small values.
inline float SoftClip(float x) {
    return std::tanh(x);
}

}  // namespace tools
