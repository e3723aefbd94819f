// sfxsynth: renders every effect of a recipes file to Ogg Vorbis plus a manifest fragment.
//   sfxsynth RECIPES.json OUTDIR FRAGMENT.json [--prefix sfx/]

#include "tools/audiokit/AudioFile.h"
#include "tools/sfxsynth/EffectRenderer.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

// Exit status 2 means bad usage and 1 a reported failure. Effects are rendered one by one and a
// throwing recipe is only counted, so a single run names each bad effect instead of stopping at
// the first.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: sfxsynth RECIPES.json OUTDIR FRAGMENT.json [--prefix REL/]\n");
        return 2;
    }
    const std::string recipesPath = argv[1], outDir = argv[2], fragPath = argv[3];
    std::string prefix = "sfx/";
    // The option is looked for in this one place, after the three paths. The prefix goes into the
    // manifest paths only; the audio files themselves go to outDir.
    if (argc >= 6 && std::string(argv[4]) == "--prefix") prefix = argv[5];
    nlohmann::json j;
    try {
        std::ifstream in(recipesPath);
        if (!in) throw std::runtime_error("cannot open file");
        in >> j;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sfxsynth: %s: %s\n", recipesPath.c_str(), e.what());
        return 1;
    }
    const int rate = j.value("sampleRate", 48000);
    tools::LevelTarget level;
    // A recipe file without a loudness block gets an empty object here, so both lookups below keep
    // the LevelTarget defaults.
    const nlohmann::json loud = j.value("loudness", nlohmann::json::object());
    level.lufs = loud.value("lufs", level.lufs);
    level.truePeakDb = loud.value("truePeak", level.truePeakDb);
    nlohmann::json entries = nlohmann::json::array();
    int failures = 0;
    for (auto& [name, recipe] : j.at("effects").items()) {
        try {
            tools::RenderedEffect fx = tools::RenderEffect(name, recipe, rate, level);
            std::string error;
            // A loop must wrap sample for sample, which only a lossless file keeps.
            const std::string file = name + (fx.loop ? ".flac" : ".ogg");
            if (!tools::WriteAudio(
                    outDir + "/" + file, tools::MakeStereo(fx.left, fx.right, rate),
                    fx.loop ? tools::AudioFormat::Flac16 : tools::AudioFormat::OggVorbis, error,
                    tools::kClipVorbisQuality))
                throw std::runtime_error(error);
            // Durations are rounded to whole milliseconds: 12345 frames at 48000 Hz are 257.19 ms,
            // written as 0.257.
            nlohmann::json e = {
                {"kind", "sfx"},
                {"name", name},
                {"path", prefix + file},
                {"durationSeconds", std::round(fx.left.size() * 1000.0 / rate) / 1000.0}};
            if (fx.loop) e["loop"] = true;
            if (recipe.contains("role")) e["role"] = recipe["role"];
            // The manifest carries the measured loudness, not the target, rounded to a tenth.
            e["lufs"] = std::round(fx.level.measured.lufs * 10.0) / 10.0;
            entries.push_back(e);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sfxsynth: %s: effect \"%s\": %s\n", recipesPath.c_str(),
                         name.c_str(), e.what());
            ++failures;
        }
    }
    // Leaving before the fragment is opened keeps an earlier fragment intact when an effect
    // failed, though the audio files already written stay on disk.
    if (failures) return 1;
    std::ofstream frag(fragPath);
    frag << nlohmann::json{{"entries", entries}}.dump(1) << "\n";
    // A failed open sets the fail state and turns the write into a no-op, so this one test after
    // writing covers both.
    if (!frag) {
        std::fprintf(stderr, "sfxsynth: cannot write %s\n", fragPath.c_str());
        return 1;
    }
    std::printf("sfxsynth: %zu effects\n", entries.size());
    return 0;
}
