/*
 * Effects and measurements on float audio. Reverb and PingPongDelay work one stereo frame per
 * Process call and keep their delay lines between calls, so frames must be fed in order. The other
 * functions take whole buffers; LimitStereo and RemoveMean change theirs in place, and LimitStereo
 * can draw on InterSamplePeaks to catch peaks between samples. Functions that take a left and a
 * right channel for peaks or limiting expect both to be equally long.
 */
#include "tools/audiokit/Dsp.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace tools {

namespace {
// Classic tunings at 44.1 kHz, scaled for other rates.
constexpr int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTuning[4] = {556, 441, 341, 225};
// Extra samples on the right channel's lines, so the two tails differ and the reverb sounds wide.
constexpr int kStereoSpread = 23;
}  // namespace

Reverb::Reverb(float sampleRate, float roomSize, float damping, float width) {
    // Lengths are cut to whole samples: at 48 kHz the 1116 line becomes 1214. The rate must be
    // high enough to leave every line at least one sample, since Process reads each without a
    // check.
    float scale = sampleRate / 44100.0f;
    for (int i = 0; i < 8; ++i) {
        combL_[i].buf.assign(size_t(kCombTuning[i] * scale), 0.0f);
        combR_[i].buf.assign(size_t((kCombTuning[i] + kStereoSpread) * scale), 0.0f);
    }
    for (int i = 0; i < 4; ++i) {
        apL_[i].buf.assign(size_t(kAllpassTuning[i] * scale), 0.0f);
        apR_[i].buf.assign(size_t((kAllpassTuning[i] + kStereoSpread) * scale), 0.0f);
    }
    // Runs from 0.7 to 0.98; staying below 1 is what makes the tail die away.
    feedback_ = 0.7f + 0.28f * std::clamp(roomSize, 0.0f, 1.0f);
    damp_ = 0.4f * std::clamp(damping, 0.0f, 1.0f);
    // Width 1 gives 0.5 and 0, keeping the sides apart; width 0 gives 0.25 and 0.25, which is
    // mono.
    wet1_ = 0.5f * (width / 2.0f + 0.5f);
    wet2_ = 0.5f * ((1.0f - width) / 2.0f);
}

void Reverb::Process(float inL, float inR, float& outL, float& outR) {
    // Scaled far down because eight combs with strong feedback are summed.
    float input = (inL + inR) * 0.015f;
    float l = 0.0f, r = 0.0f;
    auto comb = [this](Comb& c, float x) {
        float y = c.buf[c.pos];
        // A one-pole low-pass inside the feedback loop, so high frequencies fade faster on every
        // pass. With damp_ at 0 the signal passes unchanged.
        c.store = y * (1.0f - damp_) + c.store * damp_;
        c.buf[c.pos] = x + c.store * feedback_;
        if (++c.pos >= c.buf.size()) c.pos = 0;
        return y;
    };
    auto allpass = [](Allpass& a, float x) {
        float b = a.buf[a.pos];
        float y = -x + b;
        a.buf[a.pos] = x + b * 0.5f;
        if (++a.pos >= a.buf.size()) a.pos = 0;
        return y;
    };
    // The combs run side by side and make the decaying echoes; the allpasses then run in series
    // and smear these into a dense tail.
    for (int i = 0; i < 8; ++i) {
        l += comb(combL_[i], input);
        r += comb(combR_[i], input);
    }
    for (int i = 0; i < 4; ++i) {
        l = allpass(apL_[i], l);
        r = allpass(apR_[i], r);
    }
    outL = l * wet1_ + r * wet2_;
    outR = r * wet1_ + l * wet2_;
}

// At least one sample long, so a delay of 0 still has a valid slot. bufR_ takes its size from
// bufL_, so the class must declare bufL_ first.
PingPongDelay::PingPongDelay(float sampleRate, float seconds, float feedback, float toneHz)
    : bufL_(std::max<size_t>(1, size_t(seconds * sampleRate)), 0.0f),
      bufR_(bufL_.size(), 0.0f),
      feedback_(feedback) {
    toneL_.SetHz(toneHz, sampleRate);
    toneR_.SetHz(toneHz, sampleRate);
}

void PingPongDelay::Process(float inL, float inR, float& outL, float& outR) {
    float dl = bufL_[pos_], dr = bufR_[pos_];
    // Mono input enters the left line; each line feeds the other, so repeats alternate.
    bufL_[pos_] = (inL + inR) * 0.5f + toneR_.Tick(dr) * feedback_;
    // The first repeat comes out left at half the input sum, the next right scaled by feedback_,
    // the third left by its square, each filtered once more.
    bufR_[pos_] = toneL_.Tick(dl) * feedback_;
    if (++pos_ >= bufL_.size()) pos_ = 0;
    outL = dl;
    outR = dr;
}

// For each sample, returns the largest magnitude in either channel at that sample and at the three
// quarter points after it. Samples outside the buffers count as 0.
std::vector<float> InterSamplePeaks(const std::vector<float>& l, const std::vector<float>& r) {
    // Taps of a Hann-windowed sinc at the quarter points, eight samples around each gap.
    constexpr int kTaps = 8;
    float taps[3][kTaps];
    for (int q = 0; q < 3; ++q) {
        const float frac = 0.25f * float(q + 1);
        float sum = 0.0f;
        for (int k = 0; k < kTaps; ++k) {
            const float x = float(k - kTaps / 2 + 1) - frac;  // distance from the point
            const float sinc = std::fabs(x) < 1e-6f ? 1.0f : std::sin(kPi * x) / (kPi * x);
            // The window reaches zero at 4.5 samples, while the farthest tap lies at 3.75, so no
            // tap is wasted on a zero weight.
            const float w = 0.5f + 0.5f * std::cos(kPi * x / (kTaps / 2 + 0.5f));
            taps[q][k] = sinc * w;
            sum += taps[q][k];
        }
        // Makes each set sum to 1, so a steady level is interpolated to the same level.
        for (float& t : taps[q]) t /= sum;
    }
    const size_t n = l.size();
    std::vector<float> peaks(n, 0.0f);
    auto at = [n](const std::vector<float>& x, long i) {
        return i >= 0 && i < long(n) ? x[size_t(i)] : 0.0f;
    };
    for (size_t i = 0; i < n; ++i) {
        float p = std::max(std::fabs(l[i]), std::fabs(r[i]));
        for (int q = 0; q < 3; ++q) {
            float a = 0.0f, b = 0.0f;
            for (int k = 0; k < kTaps; ++k) {
                const long j = long(i) + k - kTaps / 2 + 1;
                a += taps[q][k] * at(l, j);
                b += taps[q][k] * at(r, j);
            }
            p = std::max(p, std::max(std::fabs(a), std::fabs(b)));
        }
        peaks[i] = p;
    }
    return peaks;
}

// Takes the offset out in the shape of the window, so samples where the window is 0 stay as they
// are. For {1, 1, 1, 1} and {0, 1, 1, 0} c is 4 / 2 = 2, giving {1, -1, -1, 1} with sum 0.
void RemoveMean(std::vector<float>& x, const std::vector<float>& window) {
    double sum = 0.0, wsum = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += x[i];
        wsum += i < window.size() ? window[i] : 0.0f;
    }
    if (wsum <= 0.0) return;
    const float c = float(sum / wsum);
    for (size_t i = 0; i < x.size() && i < window.size(); ++i) x[i] -= c * window[i];
}

void LimitStereo(std::vector<float>& l, std::vector<float>& r, float sampleRate, float ceiling,
                 float releaseSeconds, bool truePeak) {
    const size_t n = l.size();
    // About 2 ms: 97 samples at 48 kHz.
    const size_t look = size_t(0.002f * sampleRate) + 1;
    // Needed gain per sample, then a running minimum over the look-ahead window so the gain
    // is already down when the peak arrives.
    std::vector<float> need = truePeak ? InterSamplePeaks(l, r) : std::vector<float>(n);
    for (size_t i = 0; i < n; ++i) {
        float p = truePeak ? need[i] : std::max(std::fabs(l[i]), std::fabs(r[i]));
        // In true-peak mode need first holds the peaks and is overwritten with gains. A peak of 2
        // under a ceiling of 0.9 needs 0.45.
        need[i] = p > ceiling ? ceiling / p : 1.0f;
    }
    std::vector<float> minAhead(n);
    std::deque<size_t> q;  // monotonic queue of indices with increasing need
    // Walking backwards makes the samples ahead known already. The front of the queue is the
    // smallest need from i to i + look, and each index enters and leaves at most once, so the cost
    // stays linear.
    for (size_t i = n; i-- > 0;) {
        while (!q.empty() && q.front() > i + look) q.pop_front();
        while (!q.empty() && need[q.back()] >= need[i]) q.pop_back();
        q.push_back(i);
        minAhead[i] = need[q.front()];
    }
    const float rel = 1.0f - std::exp(-1.0f / (releaseSeconds * sampleRate));
    // The attack constant is 0.8 ms, so 2 ms of look-ahead covers about 92% of the way down; the
    // minimum with need takes care of the rest.
    const float att = 1.0f - std::exp(-1.0f / (0.0008f * sampleRate));
    float g = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        float target = minAhead[i];
        g += (target - g) * (target < g ? att : rel);
        float gi = std::min(g, need[i]);  // never let a sample through above the ceiling
        // Both channels get the same gain, which keeps the stereo image in place.
        l[i] *= gi;
        r[i] *= gi;
    }
}

float Rms(const std::vector<float>& l, const std::vector<float>& r) {
    // Summed in double, as a long run of small squares would lose precision in float.
    double s = 0.0;
    for (float v : l) s += double(v) * v;
    for (float v : r) s += double(v) * v;
    size_t n = l.size() + r.size();
    return n ? float(std::sqrt(s / double(n))) : 0.0f;
}

float Peak(const std::vector<float>& v) {
    float p = 0.0f;
    for (float x : v) p = std::max(p, std::fabs(x));
    return p;
}

}  // namespace tools
