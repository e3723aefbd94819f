// songsynth: renders one score file to an Ogg Vorbis song and a manifest fragment.
//   songsynth SCORE.json OUT.ogg FRAGMENT.json --path songs/NAME.ogg [--lufs LUFS] [--rate HZ]

#include "tools/audiokit/AudioFile.h"
#include "tools/audiokit/Dsp.h"
#include "tools/audiokit/Loudness.h"
#include "tools/songsynth/Score.h"
#include "tools/songsynth/SongRenderer.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// The stages run in sequence: options, JSON, score, rendering, then encoding with a check of the
// decoded result. Exit status 2 means a bad command line and 1 a failed stage; the fragment comes
// last, so it describes a song file that has been written and measured.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: songsynth SCORE.json OUT.ogg FRAGMENT.json --path REL [--lufs LUFS] "
                     "[--rate HZ]\n");
        return 2;
    }
    const std::string scorePath = argv[1], outPath = argv[2], fragPath = argv[3];
    // Without a slash find_last_of returns npos, and adding 1 wraps to 0, so the whole name is
    // kept: both out/neon.ogg and neon.ogg give songs/neon.ogg.
    std::string rel = "songs/" + outPath.substr(outPath.find_last_of('/') + 1);
    double targetLufs = -14.0;
    // The mixer runs at 48 kHz: a song at that rate plays at pitch 1 without resampling.
    int rate = 48000;
    // Options are name and value pairs, hence the step of two; the bound on i + 1 keeps the value
    // lookup inside argv.
    for (int i = 4; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--path")
            rel = argv[i + 1];
        else if (a == "--lufs")
            targetLufs = std::stod(argv[i + 1]);
        else if (a == "--rate")
            rate = std::stoi(argv[i + 1]);
        else {
            std::fprintf(stderr, "songsynth: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    std::ifstream in(scorePath);
    if (!in) {
        std::fprintf(stderr, "songsynth: cannot open %s\n", scorePath.c_str());
        return 1;
    }
    nlohmann::json j;
    try {
        in >> j;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "songsynth: %s: not valid JSON: %s\n", scorePath.c_str(), e.what());
        return 1;
    }
    tools::Score score;
    std::string error;
    // ParseScore reports through error, while the renderer below throws; both paths end with exit
    // status 1.
    if (!tools::ParseScore(j, score, error)) {
        std::fprintf(stderr, "songsynth: %s: %s\n", scorePath.c_str(), error.c_str());
        return 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    tools::RenderedSong song;
    try {
        // Rendering can still reject a parsed score, because melody bars and filter names are
        // checked there, so it needs its own try block.
        tools::SongRenderer renderer(score, rate, targetLufs);
        song = renderer.Render();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "songsynth: %s: %s\n", scorePath.c_str(), e.what());
        return 1;
    }
    auto t1 = std::chrono::steady_clock::now();
    // The codec can overshoot the limiter's ceiling on bright transients; the decoded file is
    // what the game plays, so it is measured, and a song over the mark is written again a
    // little quieter (a few tenths of a dB at most).
    for (int attempt = 0;; ++attempt) {
        // Each pass encodes from the float buffers in song, not from the decoded audio, so codec
        // losses do not pile up over repeated writes.
        if (!tools::WriteAudio(outPath, tools::MakeStereo(song.left, song.right, rate),
                               tools::AudioFormat::OggVorbis, error, tools::kSongVorbisQuality)) {
            std::fprintf(stderr, "songsynth: %s\n", error.c_str());
            return 1;
        }
        tools::AudioData decoded;
        if (!tools::ReadAudio(outPath, decoded, error)) {
            std::fprintf(stderr, "songsynth: %s\n", error.c_str());
            return 1;
        }
        std::vector<float> dl(decoded.Frames()), dr(decoded.Frames());
        for (size_t i = 0; i < dl.size(); ++i)
            dl[i] = decoded.samples[2 * i], dr[i] = decoded.samples[2 * i + 1];
        const tools::LoudnessMeasure m = tools::MeasureLoudness(dl, dr, rate, true);
        // These figures replace the renderer's own, so the manifest and the final printout
        // describe the file on disk.
        song.lufs = m.lufs;
        song.truePeakDb = m.truePeakDb;
        // At most three files are written. The loop leaves after measuring and before scaling, so
        // the stored figures belong to the last file written, even if the third is still over the
        // mark.
        if (m.truePeakDb <= tools::kDecodedTruePeakMax || attempt == 2) break;
        // The difference is negative here, and a further 0.1 dB gives some margin: a peak 0.3 dB
        // over asks for -0.4 dB, a factor of about 0.955. The scaling is kept in the buffers, so a
        // later pass builds on it.
        const float g = tools::DbToGain(float(tools::kDecodedTruePeakMax - m.truePeakDb) - 0.1f);
        for (float& v : song.left) v *= g;
        for (float& v : song.right) v *= g;
    }
    // The encode time printed below spans the whole loop: writing, decoding, measuring and
    // repeats.
    auto t2 = std::chrono::steady_clock::now();
    nlohmann::json entry = {{"kind", "song"},
                            {"name", score.id},
                            {"path", rel},
                            {"number", score.number},
                            {"title", score.title},
                            {"creator", score.creator},
                            {"bpm", score.bpm},
                            {"key", score.keyName},
                            {"durationSeconds", std::round(song.Seconds() * 100.0) / 100.0},
                            {"lufs", std::round(song.lufs * 10.0) / 10.0},
                            {"sections", song.sections}};
    std::ofstream frag(fragPath);
    frag << nlohmann::json{{"entries", nlohmann::json::array({entry})}}.dump(1) << "\n";
    // Testing after the write also catches a file that could not be opened.
    if (!frag) {
        std::fprintf(stderr, "songsynth: cannot write %s\n", fragPath.c_str());
        return 1;
    }
    auto ms = [](auto a, auto b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    std::printf(
        "songsynth: %s \"%s\" %.1f s, %.1f LUFS, true peak %.1f dBTP (synth %.0f ms, encode %.0f "
        "ms)\n",
        score.id.c_str(), score.title.c_str(), song.Seconds(), song.lufs, song.truePeakDb,
        ms(t0, t1), ms(t1, t2));
    return 0;
}
