#pragma once
// Loudness as players' ears weigh it: integrated loudness per EBU R128 (ITU-R BS.1770 K-weighting
// and gating, through libebur128) and the true peak (the peak between samples as a DAC rebuilds
// them). The asset tools normalise every song, effect and voice with these.

#include <vector>

namespace tools {

struct LoudnessMeasure {
    double lufs = -70.0;         // integrated loudness; -70 for silence
    double truePeakDb = -100.0;  // dBTP over both channels
};

// Integrated loudness and true peak of a stereo clip. A clip shorter than one 400 ms gating
// block is measured as a single block over its own length, so a click and a swell are compared
// by the energy they carry while they sound rather than against padding.
LoudnessMeasure MeasureLoudness(const std::vector<float>& l, const std::vector<float>& r,
                                int sampleRate, bool withTruePeak = true);

struct NormaliseResult {
    LoudnessMeasure measured;  // after normalisation
    double gainDb = 0.0;       // gain applied before any limiting
    bool limited = false;      // the true-peak ceiling took some gain off the peaks
};

// Scales the clip to targetLufs. Where that would push the true peak over ceilingDbtp, a
// look-ahead limiter on an oversampled peak estimate holds the peaks under it; a few passes
// bring the loudness back to the target (the limiter lowers it a little each time).
NormaliseResult NormaliseLoudness(std::vector<float>& l, std::vector<float>& r, int sampleRate,
                                  double targetLufs, double ceilingDbtp);

}  // namespace tools
