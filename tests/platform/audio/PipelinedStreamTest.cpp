// Songs decoded ahead on a helper thread (headless runs), with or without worker threads
// decoding chunks of the file in parallel, must play exactly as songs decoded in the frame: the
// same samples, and a song's end, its loop and its failure in the same frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/ClipData.h"
#include "platform/audio/DecodedChunks.h"
#include "tests/platform/audio/AudioTestUtil.h"

using namespace platform;
using namespace audio_test;
namespace fs = std::filesystem;

namespace {

constexpr int kFrame = 1200;  // one frame of a 40 fps run

// A rising sweep with a little noise, at 44.1 kHz like the game's songs: any frame out of place
// changes the output.
std::string SongFile(const std::string& stem, double seconds, int format) {
    const int rate = 44100;
    std::vector<float> s(static_cast<size_t>(seconds * rate) * 2);
    uint32_t noise = 12345;
    double phase = 0;
    for (size_t i = 0; i < s.size() / 2; ++i) {
        phase += 2 * 3.14159265358979 * (200 + 2000 * double(i) / (s.size() / 2)) / rate;
        noise = noise * 1664525u + 1013904223u;
        float n = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
        s[2 * i] = static_cast<float>(0.4 * std::sin(phase)) + 0.05f * n;
        s[2 * i + 1] = static_cast<float>(0.3 * std::cos(phase)) - 0.05f * n;
    }
    std::string path = TempDir() + "/" + stem;
    EXPECT_TRUE(WriteFile(path, format, s, 2, rate));
    return path;
}

std::shared_ptr<const ClipData> Stream(const std::string& path) {
    std::string error;
    auto clip = ClipData::Load(path, ClipLoadMode::Streaming, error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

struct Frame {
    std::vector<float> out;
    bool playing[2];
    double time[2];
    size_t errors;
};

using Script = std::function<void(int frame, AudioEngine& engine, const int* voices)>;

// Runs `frames` frames of a script; `workers` > 0 gives songs decode workers (as many as the
// machine's cores allow). With `workers` < 0 the helper is given no time to get ahead, so the
// frame decodes nearly everything itself; else the frame loop now and then gives the helper
// time to get as far ahead as it may, which is when it could change what is heard.
std::vector<Frame> RunFrames(int workers, int frames, const Script& script) {
    const bool pipelined = workers >= 0;
    AudioEngine::Config config;
    config.driver =
        workers > 0 ? AudioEngine::Config::Driver::FastFrames : AudioEngine::Config::Driver::Frames;
    size_t errors = 0;
    config.onError = [&errors](const std::string&) { ++errors; };
    AudioEngine engine(config);
    const int voices[2] = {engine.AllocVoice(), engine.AllocVoice()};
    std::vector<Frame> trace;
    std::vector<float> buf(kFrame * 2);
    for (int f = 0; f < frames; ++f) {
        script(f, engine, voices);
        engine.EndFrame();
        engine.RenderSynchronous(buf.data(), kFrame);
        engine.Latch();
        Frame out{buf, {}, {}, errors};
        for (int v = 0; v < 2; ++v) {
            out.playing[v] = engine.IsPlaying(voices[v]);
            out.time[v] = engine.Time(voices[v]);
        }
        trace.push_back(std::move(out));
        if (pipelined && f % 3 != 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return trace;
}

// Turns the store of decoded stretches on for a scope, empty, and off again after it.
struct KeptStretches {
    KeptStretches() {
        DecodedChunks::SetBudget(0);
        DecodedChunks::SetBudget(DecodedChunks::kFastRunBudget);
    }
    ~KeptStretches() { DecodedChunks::SetBudget(0); }
};

// The script's run is the same with the helper ahead, with decode workers, and with the store
// of decoded stretches, both the run that fills it and the run after it that reads from it.
void ExpectSameRun(int frames, const Script& script, const std::string& what) {
    auto plain = RunFrames(-1, frames, script);
    std::unique_ptr<KeptStretches> kept;
    for (int pass : {0, 2, 3, 4}) {
        if (pass == 3) kept = std::make_unique<KeptStretches>();
        const int workers = pass == 4 ? 0 : pass == 3 ? 2 : pass;
        auto ahead = RunFrames(workers, frames, script);
        const std::string how = what + " (" + std::to_string(workers) + " workers" +
                                (pass == 3 ? ", filling the store" : "") +
                                (pass == 4 ? ", from the store" : "") + ")";
        ASSERT_EQ(plain.size(), ahead.size());
        for (size_t f = 0; f < plain.size(); ++f) {
            const Frame& a = plain[f];
            const Frame& b = ahead[f];
            ASSERT_EQ(0, std::memcmp(a.out.data(), b.out.data(), a.out.size() * sizeof(float)))
                << how << ": the output differs in frame " << f;
            for (int v = 0; v < 2; ++v) {
                ASSERT_EQ(a.playing[v], b.playing[v]) << how << ", frame " << f << ", voice " << v;
                ASSERT_EQ(a.time[v], b.time[v]) << how << ", frame " << f << ", voice " << v;
            }
            ASSERT_EQ(a.errors, b.errors) << how << ", frame " << f;
        }
    }
}

}  // namespace

TEST(PipelinedStreams, PlayPitchSeekRestartAndEndSoundTheSame) {
    auto other = Stream(SongFile("pipe_b.wav", 2.0, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    // FLAC, and Vorbis like the game's own songs (its seeks are exact too, so the workers'
    // chunks hold the samples a straight read gives).
    for (auto [stem, format] : {std::pair{"pipe_a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                std::pair{"pipe_a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}}) {
        auto song = Stream(SongFile(stem, 4.0, format));
        ExpectSameRun(
            220,
            [&](int f, AudioEngine& e, const int* v) {
                VoiceParams p;
                if (f == 0) e.Play(v[0], song, 0.0, p);
                if (f == 20 || f == 30) {
                    p.pitch = f == 20 ? 0.7f : 1.0f;  // glides through the sinc's varispeed
                    e.SetParams(v[0], p);
                }
                if (f == 40) e.Seek(v[0], 2.5);
                if (f == 100)
                    e.Play(v[0], song, 3.0, p);  // the same song again: its reader is reused
                if (f == 5) e.Play(v[1], other, 0.5, p);
                if (f == 25) e.Stop(v[1]);
                if (f == 35) e.Play(v[1], song, 1.0, p);  // another song on the same voice
                if (f == 60) e.FreeVoice(v[1]);
            },
            std::string("play, pitch, seek, restart: ") + stem);
    }
}

TEST(PipelinedStreams, ALoopSwitchedOnNearTheEndIsHeardInTheSameFrame) {
    // From 1 s into a 4 s song the file ends 3 s later; the frame decodes 1.5 s ahead, the
    // helper further. Whether the song wraps is decided when the frame reaches the end of the
    // file, with the setting of that moment, whichever side decoded up to it.
    auto song = Stream(SongFile("pipe_loop.flac", 4.0, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    for (int at : {40, 44, 48, 52, 56, 60, 64, 70}) {
        for (bool on : {true, false}) {
            ExpectSameRun(
                160,
                [&](int f, AudioEngine& e, const int* v) {
                    VoiceParams p;
                    p.loop = !on;
                    if (f == 0) e.Play(v[0], song, 1.0, p);
                    if (f == at) {
                        p.loop = on;
                        e.SetParams(v[0], p);
                    }
                },
                "loop " + std::string(on ? "on" : "off") + " at frame " + std::to_string(at));
        }
    }
}

TEST(PipelinedStreams, ADamagedSongFailsInTheSameFrame) {
    std::string path = SongFile("pipe_damaged.flac", 8.0, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    {
        std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary);
        io.seekg(0, std::ios::end);
        const std::streamoff size = io.tellg();
        for (std::streamoff at = size / 2; at < size / 2 + 200; ++at) {
            io.seekp(at);
            io.put(static_cast<char>(at * 7));
        }
    }
    auto song = Stream(path);
    ASSERT_TRUE(song);
    // Played from its start, the song fails about 4 s in; the frame decodes 1.5 s ahead, so it
    // meets the damage at 2.5 s (frame 100), the helper a little earlier.
    auto plain = RunFrames(-1, 160, [&](int f, AudioEngine& e, const int* v) {
        if (f == 0) e.Play(v[0], song, 0.0, VoiceParams{});
    });
    ASSERT_GT(plain.back().errors, 0u) << "the fixture is not damaged enough to fail";
    ExpectSameRun(
        160,
        [&](int f, AudioEngine& e, const int* v) {
            if (f == 0) e.Play(v[0], song, 0.0, VoiceParams{});
            if (f == 130) e.Play(v[0], song, 1.0, VoiceParams{});  // a new start after the failure
        },
        "damaged file");
    // A seek away from the damage after the helper met it, before the frame did.
    for (int at : {86, 90, 94, 98}) {
        ExpectSameRun(
            160,
            [&](int f, AudioEngine& e, const int* v) {
                if (f == 0) e.Play(v[0], song, 0.0, VoiceParams{});
                if (f == at) e.Seek(v[0], 0.5);
            },
            "seek away from the damage at frame " + std::to_string(at));
    }
}

TEST(PipelinedStreams, ASongWhoseFileIsGoneFailsInTheSameFrame) {
    std::string path = SongFile("pipe_gone.wav", 2.0, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    auto song = Stream(path);
    fs::remove(path);
    ExpectSameRun(
        20,
        [&](int f, AudioEngine& e, const int* v) {
            if (f == 0 || f == 10) e.Play(v[0], song, 0.0, VoiceParams{});
        },
        "missing file");
}

TEST(PipelinedStreams, AFileWrittenAgainIsNotReadFromTheStore) {
    // The same name, size and layout, other samples: what the store kept of the first file
    // must not be heard once the second is there.
    const std::string path = TempDir() + "/pipe_rewritten.wav";
    auto write = [&](float sign) {
        std::vector<float> s(2 * 48000 * 2);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = sign * 0.3f * static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
        ASSERT_TRUE(WriteFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, s, 2, 48000));
    };
    const Script play = [&](int f, AudioEngine& e, const int* v) {
        if (f == 0) e.Play(v[0], Stream(path), 0.0, VoiceParams{});
    };
    write(1.0f);
    const auto first = RunFrames(-1, 40, play);
    write(-1.0f);
    const auto second = RunFrames(-1, 40, play);
    write(1.0f);
    {
        KeptStretches kept;
        RunFrames(0, 40, play);
        ASSERT_GT(DecodedChunks::bytes(), 0u);
        write(-1.0f);
        // A file system with coarse times could give the new file the old one's.
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
        const auto again = RunFrames(0, 40, play);
        for (size_t f = 0; f < again.size(); ++f) {
            ASSERT_EQ(0, std::memcmp(again[f].out.data(), second[f].out.data(),
                                     again[f].out.size() * sizeof(float)))
                << "frame " << f << " plays the old file";
        }
    }
    EXPECT_NE(0, std::memcmp(first[20].out.data(), second[20].out.data(),
                             first[20].out.size() * sizeof(float)));
    EXPECT_EQ(DecodedChunks::bytes(), 0u) << "a budget of 0 empties the store";
}
