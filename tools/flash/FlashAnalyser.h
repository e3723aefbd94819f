#pragma once
// Counts general flashes in a sequence of frames, after WCAG 2.3.1: a flash is a pair of
// opposing changes in relative luminance of at least a tenth, where the darker of the two is
// below 0.80; no one-second window may hold more than three. The luminance of a frame is the
// mean relative luminance of its pixels (the whole screen's), and also of each of its quarters,
// since a quarter of the screen is far more than the area the guideline counts as a flash.
#include <cstdint>
#include <string>
#include <vector>

namespace flashcheck {

// WCAG's relative luminance of an 8-bit sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(uint8_t r, uint8_t g, uint8_t b);

// The mean relative luminance of a frame and of its four quarters: [whole, top left, top right,
// bottom left, bottom right]. `channels` is 3 (RGB) or 4 (RGBA, alpha ignored).
std::vector<double> FrameLuminance(const uint8_t* pixels, int width, int height, int channels);

struct Criterion {
    // The smallest change that counts, as a fraction of the maximum relative luminance (1.0),
    // or, with `ofBrighter`, of the brighter of the two states (a stricter reading).
    double fraction = 0.1;
    bool ofBrighter = false;
    double darkerBelow = 0.8;
};

struct Report {
    int worstFlashes = 0;          // the most flashes in any one-second window
    int64_t worstWindowStart = 0;  // index of the first frame of that window
    int transitions = 0;           // changes counted over the whole sequence
    std::vector<int64_t> transitionFrames;
};

// Analyses one luminance series sampled at `fps` frames per second.
Report Analyse(const std::vector<double>& luminance, double fps, const Criterion& c = {});

// Analyses every series of a run (rows: frames; columns: the regions of FrameLuminance) and
// returns the worst.
Report AnalyseRegions(const std::vector<std::vector<double>>& frames, double fps,
                      const Criterion& c = {}, int* worstRegion = nullptr);

}  // namespace flashcheck
