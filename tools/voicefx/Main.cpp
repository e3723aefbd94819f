// voicefx: speaks every line of the voice lists with espeak-ng and turns each into a
// performer's voice clip (Ogg Vorbis, stereo, at the voices' common loudness), plus a manifest
// fragment.
//   voicefx LINES.json OUTDIR FRAGMENT.json --espeak PATH [--performer NAME] [--prefix voices/]

#include "tools/audiokit/AudioFile.h"
#include "tools/audiokit/Dsp.h"
#include "tools/audiokit/Loudness.h"
#include "tools/voicefx/VoiceProcessor.h"

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs espeak-ng without a shell, so no line of text can be taken as a command.
bool Speak(const std::string& espeak, const nlohmann::json& voice, const std::string& text,
           const std::string& wavPath, std::string& error) {
    // The voice's settings become espeak-ng options, with a default for each missing key. The "--"
    // ends the options, so a line that starts with a dash is still spoken as text.
    std::vector<std::string> args = {espeak,
                                     "-v",
                                     voice.value("voice", std::string("en-us")),
                                     "-p",
                                     std::to_string(voice.value("pitch", 50)),
                                     "-s",
                                     std::to_string(voice.value("speed", 175)),
                                     "-a",
                                     std::to_string(voice.value("amplitude", 120)),
                                     "-g",
                                     std::to_string(voice.value("gap", 0)),
                                     "-w",
                                     wavPath,
                                     "--",
                                     text};
    std::vector<char*> argv;
    // argv only points into the strings of args, so args must not change or go away before execv
    // has run. execv finds the end of the list by the null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        error = "fork failed";
        return false;
    }
    if (pid == 0) {
        // execv returns only when it fails. The child then leaves through _exit, which skips the
        // exit handlers and stdio buffers it inherited from the parent, and the parent sees 127 as
        // a failure.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // This is the raw wait status, not the exit code: an exit code of 127 prints as 32512 on
        // Linux.
        error = "espeak-ng failed (status " + std::to_string(status) + ") for \"" + text + "\"";
        return false;
    }
    return true;
}

}  // namespace

// Each line goes through Speak into a temporary WAV, is read back, shaped by ProcessVoice, padded,
// brought to the target loudness and written as Ogg. Lines run one at a time because they share
// that WAV. The first line that fails ends the run with 1; a bad command line gives 2.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: voicefx LINES.json OUTDIR FRAGMENT.json --espeak PATH [--performer "
                     "NAME] [--prefix REL/]\n");
        return 2;
    }
    const std::string linesPath = argv[1], outDir = argv[2], fragPath = argv[3];
    std::string espeak = "espeak-ng", only, prefix = "voices/";
    for (int i = 4; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--espeak")
            espeak = argv[i + 1];
        else if (a == "--performer")
            only = argv[i + 1];
        else if (a == "--prefix")
            prefix = argv[i + 1];
        else {
            std::fprintf(stderr, "voicefx: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    nlohmann::json j;
    try {
        std::ifstream in(linesPath);
        if (!in) throw std::runtime_error("cannot open file");
        in >> j;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "voicefx: %s: %s\n", linesPath.c_str(), e.what());
        return 1;
    }
    // The rate of the finished clips. The WAV from espeak-ng may have another one, which
    // ProcessVoice converts.
    const int rate = j.value("sampleRate", 48000);
    const nlohmann::json loud = j.value("loudness", nlohmann::json::object());
    const double targetLufs = loud.value("lufs", -17.0), ceiling = loud.value("truePeak", -1.5);
    const nlohmann::json performers = j.at("performers");
    const nlohmann::json lists = j.at("lists");
    nlohmann::json entries = nlohmann::json::array();
    // The performer's name is part of the file name, so runs for different performers can share
    // OUTDIR without overwriting each other's WAV.
    const std::string tmp = outDir + "/.tmp-" + (only.empty() ? std::string("all") : only) + ".wav";
    int count = 0;
    for (auto& [performer, perf] : performers.items()) {
        // With a --performer that matches nobody, the run makes no clips and writes an empty entry
        // list.
        if (!only.empty() && performer != only) continue;
        // Must come before Speak: it also creates OUTDIR itself, where the temporary WAV goes.
        std::filesystem::create_directories(outDir + "/" + performer);
        const tools::VoiceFx fx =
            tools::VoiceFx::FromJson(perf.value("fx", nlohmann::json::object()));
        const nlohmann::json voice = perf.value("espeak", nlohmann::json::object());
        for (auto& [listName, list] : lists.items()) {
            if (!list.contains(performer)) continue;
            const nlohmann::json lines = list.at(performer);
            for (size_t i = 0; i < lines.size(); ++i) {
                // A line is "text" or {"text": shown, "say": spoken, "index": n}.
                std::string text, say;
                size_t index = i;
                if (lines[i].is_string()) {
                    text = say = lines[i].get<std::string>();
                } else {
                    text = lines[i].at("text").get<std::string>();
                    say = lines[i].value("say", text);
                    // The index names both the clip file and the manifest entry, so it must be
                    // unique within a performer's list. The third line gets 2 by position; with
                    // "index": 7 it becomes list_7.ogg and keeps that name when lines are moved
                    // around it.
                    index = lines[i].value("index", i);
                }
                std::string error;
                if (!Speak(espeak, voice, say, tmp, error)) {
                    std::fprintf(stderr, "voicefx: %s\n", error.c_str());
                    return 1;
                }
                tools::AudioData raw;
                if (!tools::ReadAudio(tmp, raw, error) || raw.Frames() == 0) {
                    std::fprintf(stderr, "voicefx: no audio for \"%s\": %s\n", say.c_str(),
                                 error.c_str());
                    return 1;
                }
                // Takes the first channel of each frame, since ProcessVoice works from mono.
                std::vector<float> mono(raw.Frames());
                for (size_t k = 0; k < mono.size(); ++k)
                    mono[k] = raw.samples[k * size_t(raw.channels)];
                std::vector<float> l, r;
                tools::ProcessVoice(mono, raw.sampleRate, rate, fx, l, r);
                // Both sides get the same padding, so they stay equal in length for MakeStereo. It
                // is added before the loudness step and counts towards durationSeconds below.
                tools::PadWithSilence(l, size_t(tools::kCodecPadSeconds * float(rate)));
                tools::PadWithSilence(r, size_t(tools::kCodecPadSeconds * float(rate)));
                tools::NormaliseResult level;
                try {
                    // Left and right go in together with one target, and a clip that can't be
                    // normalised is reported through the exception.
                    level = tools::NormaliseLoudness(l, r, rate, targetLufs, ceiling);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "voicefx: \"%s\" %s\n", say.c_str(), e.what());
                    return 1;
                }
                const std::string file =
                    performer + "/" + listName + "_" + std::to_string(index) + ".ogg";
                if (!tools::WriteAudio(outDir + "/" + file, tools::MakeStereo(l, r, rate),
                                       tools::AudioFormat::OggVorbis, error,
                                       tools::kClipVorbisQuality)) {
                    std::fprintf(stderr, "voicefx: %s\n", error.c_str());
                    return 1;
                }
                // The manifest carries the shown text, not the spoken one. Its path is built from
                // prefix rather than OUTDIR, so it holds wherever the clips are later placed.
                // Loudness is rounded to a tenth and duration to a millisecond: 61234 samples at
                // 48000 Hz give 1.276.
                entries.push_back(
                    {{"kind", "voice"},
                     {"name", performer + "/" + listName + "/" + std::to_string(index)},
                     {"path", prefix + file},
                     {"performer", performer},
                     {"list", listName},
                     {"index", index},
                     {"text", text},
                     {"lufs", std::round(level.measured.lufs * 10.0) / 10.0},
                     {"durationSeconds", std::round(l.size() * 1000.0 / rate) / 1000.0}});
                ++count;
            }
        }
    }
    std::remove(tmp.c_str());
    // Reached only when every line succeeded, so a failed run leaves an earlier fragment
    // untouched, though clips already written stay.
    std::ofstream frag(fragPath);
    frag << nlohmann::json{{"entries", entries}}.dump(1) << "\n";
    // A failed open also ends up here, because the writes above do nothing on a failed stream.
    if (!frag) {
        std::fprintf(stderr, "voicefx: cannot write %s\n", fragPath.c_str());
        return 1;
    }
    std::printf("voicefx: %d clips%s%s\n", count, only.empty() ? "" : " for ", only.c_str());
    return 0;
}
