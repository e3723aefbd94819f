/*
 * Reduces frames to luminance figures and counts the flashes in them. FrameLuminance gives one row
 * of five means per frame; AnalyseRegions regroups such rows into one series per column, runs
 * Analyse on each and keeps the report with the most flashes. Analyse walks a series in time order
 * to find the counted changes, then slides a one-second window over their frame indices.
 */
#include "tools/flash/FlashAnalyser.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace flashcheck {

namespace {

// Built once on first use: an 8-bit channel has only 256 values, so a lookup replaces a power
// function for every channel of every pixel.
const std::array<double, 256>& LinearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<size_t>(i)] =
                c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

// With a fraction of 0.1, a rise from 0.30 to 0.34 falls short of the plain threshold of 0.1 but
// passes the ofBrighter one of 0.034.
double Threshold(const Criterion& c, double a, double b) {
    return c.fraction * (c.ofBrighter ? std::max(a, b) : 1.0);
}

}  // namespace

double RelativeLuminance(uint8_t r, uint8_t g, uint8_t b) {
    const auto& t = LinearTable();
    return 0.2126 * t[r] + 0.7152 * t[g] + 0.0722 * t[b];
}

std::vector<double> FrameLuminance(const uint8_t* pixels, int width, int height, int channels) {
    std::vector<double> sum(5, 0.0);
    std::vector<double> count(5, 0.0);
    // Odd sizes give the extra column or row to the right or bottom: a width of 5 splits into 2
    // and 3. A width of 1 leaves the left quarters empty, and the averaging below then gives them
    // 0 instead of dividing by zero.
    const int hw = width / 2, hh = height / 2;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) *
                                          static_cast<size_t>(channels);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * static_cast<size_t>(channels);
            const double l = RelativeLuminance(p[0], p[1], p[2]);
            const size_t q = 1 + (y < hh ? 0 : 2) + (x < hw ? 0 : 1);
            sum[0] += l, count[0] += 1;
            sum[q] += l, count[q] += 1;
        }
    }
    for (size_t i = 0; i < 5; ++i) sum[i] = count[i] > 0 ? sum[i] / count[i] : 0.0;
    return sum;
}

Report Analyse(const std::vector<double>& L, double fps, const Criterion& c) {
    Report r;
    if (L.empty()) return r;
    // A change is counted once the luminance has moved far enough from the last turning point;
    // until the first change both the lowest and the highest value so far are turning points.
    int dir = 0;
    double lo = L[0], hi = L[0], ref = L[0];
    for (size_t i = 1; i < L.size(); ++i) {
        const double v = L[i];
        // Both tests must hold: with the default limits, 0.85 to 1.0 is a large enough step, but
        // its darker side is not below 0.8.
        auto counts = [&](double from, double to) {
            return std::abs(to - from) >= Threshold(c, from, to) &&
                   std::min(from, to) < c.darkerBelow;
        };
        bool changed = false;
        if (dir == 0) {
            // For 0.50, 0.45, 0.56 the rise is taken from the low of 0.45, so 0.11 counts; from
            // the first value it would be only 0.06.
            lo = std::min(lo, v), hi = std::max(hi, v);
            if (v > lo && counts(lo, v))
                dir = +1, changed = true;
            else if (v < hi && counts(hi, v))
                dir = -1, changed = true;
            if (changed) ref = v;
        } else if (dir > 0) {
            // While the direction holds, ref follows the extreme, so a slow ramp is one change and
            // small dips are ignored. After a peak of 0.6, a fall to 0.52 does not count but one
            // to 0.5 or just below does. Directions therefore alternate, which lets two successive
            // changes make a flash.
            if (v >= ref)
                ref = v;
            else if (counts(ref, v))
                dir = -1, ref = v, changed = true;
        } else {
            if (v <= ref)
                ref = v;
            else if (counts(ref, v))
                dir = +1, ref = v, changed = true;
        }
        if (changed) r.transitionFrames.push_back(static_cast<int64_t>(i));
    }
    r.transitions = static_cast<int>(r.transitionFrames.size());
    // Every window of one second that starts at a change: no other window holds more.
    const int64_t window = std::max<int64_t>(1, std::llround(fps));
    const auto& t = r.transitionFrames;
    for (size_t a = 0, b = 0; a < t.size(); ++a) {
        while (b < t.size() && t[b] < t[a] + window) ++b;
        // Two changes make one flash and an odd one is dropped: 7 changes give 3 flashes, 8 give
        // 4. On a tie the earliest window stays.
        const int flashes = static_cast<int>(b - a) / 2;
        if (flashes > r.worstFlashes) r.worstFlashes = flashes, r.worstWindowStart = t[a];
    }
    return r;
}

Report AnalyseRegions(const std::vector<std::vector<double>>& frames, double fps,
                      const Criterion& c, int* worstRegion) {
    Report worst;
    const size_t regions = frames.empty() ? 0 : frames[0].size();
    for (size_t k = 0; k < regions; ++k) {
        std::vector<double> series;
        series.reserve(frames.size());
        for (const auto& f : frames) series.push_back(k < f.size() ? f[k] : 0.0);
        Report r = Analyse(series, fps, c);
        // The first region is taken even without flashes, so its change count is reported; on a
        // tie the lower index wins. With no frames, worstRegion is left untouched.
        if (k == 0 || r.worstFlashes > worst.worstFlashes) {
            worst = std::move(r);
            if (worstRegion) *worstRegion = static_cast<int>(k);
        }
    }
    return worst;
}

}  // namespace flashcheck
