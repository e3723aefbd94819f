#pragma once
// Renders one sound effect from its recipe: layers of oscillators or noise with pitch sweeps,
// note sequences, envelopes and filters, summed, then echo, reverb, peak normalisation and,
// for looping effects, a crossfaded seam. The recipe format is described in assets/README.md.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tools {

struct RenderedEffect {
    std::vector<float> left, right;
    bool loop = false;
};

// Throws std::runtime_error with a readable message on a bad recipe.
RenderedEffect RenderEffect(const std::string& name, const nlohmann::json& recipe, int sampleRate);

}  // namespace tools
