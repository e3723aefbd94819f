/*
 * Measures and corrects the loudness of stereo clips with libebur128. A measurement opens a meter,
 * feeds it both channels interleaved and reads one loudness figure, gated over the whole clip or
 * over a single window for a short one. Normalising measures first, then either applies one plain
 * gain or repeats gain, limiter and measurement. The right channel must be as long as the left,
 * whose size drives the feeding and the limited path.
 */
#include "tools/audiokit/Loudness.h"

#include "tools/audiokit/Dsp.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace tools {

namespace {

// ebur128_destroy wants the address of the pointer so it can null it; here it nulls only this
// local copy.
struct StateDeleter {
    void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};
using State = std::unique_ptr<ebur128_state, StateDeleter>;

State Open(int sampleRate, int mode) {
    State s(ebur128_init(2, static_cast<unsigned long>(sampleRate), mode));
    if (!s) throw std::runtime_error("cannot start the loudness meter");
    return s;
}

void Feed(ebur128_state* s, const std::vector<float>& l, const std::vector<float>& r) {
    // The meter takes interleaved samples, so each chunk is woven into a reused buffer; 40000
    // frames go in as 16384, 16384 and 7232.
    std::vector<float> block;
    const size_t chunk = 16384;
    for (size_t at = 0; at < l.size(); at += chunk) {
        const size_t n = std::min(chunk, l.size() - at);
        block.resize(2 * n);
        for (size_t i = 0; i < n; ++i) {
            block[2 * i] = l[at + i];
            block[2 * i + 1] = r[at + i];
        }
        ebur128_add_frames_float(s, block.data(), n);
    }
}

double ToDb(double v) {
    return v > 1e-10 ? 20.0 * std::log10(v) : -100.0;
}

}  // namespace

LoudnessMeasure MeasureLoudness(const std::vector<float>& l, const std::vector<float>& r,
                                int sampleRate, bool withTruePeak) {
    LoudnessMeasure m;
    if (l.empty()) return m;
    // 400 ms in frames, 19200 at 48 kHz. A shorter clip never fills a gating block, so the global
    // figure would have nothing to average.
    const unsigned long blockFrames = static_cast<unsigned long>(sampleRate) * 4 / 10;
    const bool shortClip = l.size() < blockFrames;
    State s = Open(sampleRate, EBUR128_MODE_I | (withTruePeak ? EBUR128_MODE_TRUE_PEAK : 0));
    double out = -HUGE_VAL;
    if (shortClip) {
        const unsigned long ms =
            static_cast<unsigned long>(std::ceil(1000.0 * double(l.size()) / sampleRate));
        // The window is set before feeding because resizing it drops the audio the meter holds.
        // Its length is rounded up: 4801 frames at 48 kHz give 101 ms.
        ebur128_set_max_window(s.get(), std::max(ms, 1ul));
        Feed(s.get(), l, r);
        ebur128_loudness_window(s.get(), ms, &out);
    } else {
        Feed(s.get(), l, r);
        ebur128_loudness_global(s.get(), &out);
    }
    // Silence comes back as minus infinity, which would spoil later gain sums; the floor of -70 is
    // also what the silence test in NormaliseLoudness relies on.
    m.lufs = std::isfinite(out) ? std::max(out, -70.0) : -70.0;
    if (withTruePeak) {
        double pl = 0.0, pr = 0.0;
        ebur128_true_peak(s.get(), 0, &pl);
        ebur128_true_peak(s.get(), 1, &pr);
        m.truePeakDb = ToDb(std::max(pl, pr));
    }
    return m;
}

NormaliseResult NormaliseLoudness(std::vector<float>& l, std::vector<float>& r, int sampleRate,
                                  double targetLufs, double ceilingDbtp) {
    NormaliseResult res;
    const LoudnessMeasure first = MeasureLoudness(l, r, sampleRate, true);
    if (first.lufs <= -69.0) throw std::runtime_error("is silent: nothing to normalise");
    // A clip at -20 LUFS and -6 dBTP with a target of -16 gets +4 dB and peaks at -2, within a
    // ceiling of -1; a target of -14 would peak at 0 and need the limiter.
    double gainDb = targetLufs - first.lufs;
    res.gainDb = gainDb;
    // Without limiting the answer is exact at once.
    if (first.truePeakDb + gainDb <= ceilingDbtp) {
        const float g = DbToGain(float(gainDb));
        for (float& v : l) v *= g;
        for (float& v : r) v *= g;
        res.measured = MeasureLoudness(l, r, sampleRate, true);
        return res;
    }
    res.limited = true;
    // Each pass starts again from this copy, so limiting is never stacked on limited samples.
    const std::vector<float> srcL = l, srcR = r;
    // The limiter works on an oversampled estimate; a little extra margin covers what that
    // estimate misses against the meter's own four-times oversampling.
    const float ceiling = DbToGain(float(ceilingDbtp) - 0.2f);
    for (int pass = 0; pass < 8; ++pass) {
        const float g = DbToGain(float(gainDb));
        for (size_t i = 0; i < l.size(); ++i) {
            l[i] = srcL[i] * g;
            r[i] = srcR[i] * g;
        }
        LimitStereo(l, r, float(sampleRate), ceiling, 0.06f, true);
        res.measured = MeasureLoudness(l, r, sampleRate, false);
        const double miss = targetLufs - res.measured.lufs;
        if (std::fabs(miss) < 0.05) break;
        // A result 0.6 dB too quiet raises the next pass's gain by 0.6 dB. After eight passes the
        // last result stands, even if it still misses the target.
        gainDb += miss;
    }
    res.measured = MeasureLoudness(l, r, sampleRate, true);
    return res;
}

}  // namespace tools
