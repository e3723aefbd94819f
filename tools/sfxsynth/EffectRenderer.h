#pragma once
// Renders one sound effect from its recipe: layers of oscillators or noise with pitch sweeps,
// note sequences, envelopes and filters, summed, then echo, reverb, and either a crossfaded
// seam (looping effects) or cleaned ends (no offset, a silent first and last sample), and
// finally loudness normalisation to the effects' common target. The recipe format is
// described in assets/README.md.

#include "tools/audiokit/Loudness.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tools {

// The loudness every effect is brought to, and the true-peak ceiling it must stay under.
struct LevelTarget {
    double lufs = -16.0;
    double truePeakDb = -1.5;
};

struct RenderedEffect {
    std::vector<float> left, right;
    bool loop = false;
    NormaliseResult level;
};

// Throws std::runtime_error with a readable message on a bad recipe.
RenderedEffect RenderEffect(const std::string& name, const nlohmann::json& recipe, int sampleRate,
                            const LevelTarget& level);

}  // namespace tools
