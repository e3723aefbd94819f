// Clips decoded on demand: known from their header at load, decoded when first played, given
// back past the budget when no voice holds them, and silent (reported once) when their file
// has gone bad in between.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/ClipData.h"
#include "tests/platform/audio/AudioTestUtil.h"

using namespace platform;
using namespace audio_test;
namespace fs = std::filesystem;

namespace {

AudioEngine::Config Sync() {
    AudioEngine::Config c;
    c.driver = AudioEngine::Config::Driver::Frames;
    c.limiter = false;  // these read the mix itself, sample for sample
    return c;
}

// A 16-bit stereo file at the mixer rate: 192,000 bytes of samples a second.
std::string Tone(const std::string& stem, double hz, double seconds = 1.0) {
    std::string path = TempDir() + "/" + stem + ".wav";
    WriteFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Sine(hz, seconds, 0.5, 48000, 2), 2, 48000);
    return path;
}

std::shared_ptr<const ClipData> Load(const std::string& path) {
    std::string error;
    auto clip = ClipData::Load(path, ClipLoadMode::Auto, error);
    EXPECT_TRUE(clip) << path << ": " << error;
    return clip;
}

// Plays `clip` on `voice` to its end (it must be shorter than `seconds`).
std::vector<float> PlayThrough(AudioEngine& engine, int voice,
                               const std::shared_ptr<const ClipData>& clip, double seconds) {
    engine.Play(voice, clip, 0.0, VoiceParams{});
    auto out = Mix(engine, seconds);
    EXPECT_FALSE(engine.IsPlaying(voice)) << clip->name;
    return out;
}

}  // namespace

TEST(ClipResidency, OnDemandClipsKnowTheirLengthAtLoadAndPlayAsIfDecodedAtLoad) {
    struct Case {
        const char* name;
        int format, rate, channels;
        double seconds;
        bool onDemand;
    };
    const Case cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 1.0, true},
        {"resampled.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1.5, true},
        {"loud.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 0.7, true},
        {"loud late.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, 0.7, true},
        {"quad.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 4, 0.6, true},
        {"pcm24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2, 0.8, true},
        {"short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 0.3, false},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2, 1.0, false},
        {"layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 1.0, false},
    };
    DecodedBudget unlimited(0);
    for (const Case& c : cases) {
        // Float files peaking above full scale, from the start or only near the end, store
        // with a wider step than a 16-bit one.
        const bool loud = c.format == (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        auto audio = Sine(700, c.seconds, loud ? 1.3 : 0.5, c.rate, c.channels);
        if (std::string(c.name) == "loud late.wav") {
            for (size_t i = 0; i < audio.size() * 9 / 10; ++i) audio[i] *= 0.5f;
        }
        std::string path = TempDir() + "/ondemand_" + c.name;
        ASSERT_TRUE(WriteFile(path, c.format, audio, c.channels, c.rate));
        std::string error;
        auto lazy = ClipData::Load(path, ClipLoadMode::Auto, error);
        auto eager = ClipData::Load(path, ClipLoadMode::DecompressOnLoad, error);
        ASSERT_TRUE(lazy && eager) << c.name << ": " << error;
        EXPECT_EQ(lazy->onDemand(), c.onDemand) << c.name;
        EXPECT_FALSE(eager->onDemand()) << c.name;
        EXPECT_EQ(lazy->resident(), !c.onDemand) << c.name;
        EXPECT_EQ(lazy->sampleBytes() == 0, c.onDemand) << c.name;
        // Everything a caller can ask before playing is already what decoding gives.
        EXPECT_EQ(lazy->fileFrames, eager->fileFrames) << c.name;
        EXPECT_EQ(lazy->dataFrames(), eager->dataFrames()) << c.name;
        EXPECT_EQ(lazy->lengthSeconds(), eager->lengthSeconds()) << c.name;
        EXPECT_EQ(lazy->channels, eager->channels) << c.name;

        std::vector<float> out[2];
        for (int i = 0; i < 2; ++i) {
            AudioEngine engine(Sync());
            out[i] = PlayThrough(engine, engine.AllocVoice(), i ? eager : lazy, c.seconds + 0.1);
        }
        EXPECT_TRUE(out[0] == out[1]) << c.name;
        double peak = 0;
        for (float x : out[0]) peak = std::max(peak, std::fabs(double(x)));
        EXPECT_NEAR(peak, loud ? 1.3 : 0.5, 0.03) << c.name;  // nothing clipped
        EXPECT_TRUE(lazy->resident()) << c.name;
        EXPECT_EQ(lazy->sampleBytes(), eager->sampleBytes()) << c.name;
    }
}

TEST(ClipResidency, TheBudgetGivesBackTheLeastRecentlyPlayedClipsThatNoVoiceHolds) {
    const size_t second = 48000 * 2 * sizeof(int16_t);
    DecodedBudget budget(second * 5 / 2);
    auto a = Load(Tone("lru_a", 500));
    auto b = Load(Tone("lru_b", 600));
    auto c = Load(Tone("lru_c", 700));
    auto d = Load(Tone("lru_d", 800));
    AudioEngine engine(Sync());
    // The voice keeps its clip after it ends, as a pooled source does; that holds no samples.
    const int v = engine.AllocVoice();
    const size_t before = ClipData::decodedBytes();
    PlayThrough(engine, v, a, 1.1);
    const auto firstB = PlayThrough(engine, v, b, 1.1);
    EXPECT_TRUE(a->resident() && b->resident());
    EXPECT_EQ(ClipData::decodedBytes() - before, 2 * second);
    PlayThrough(engine, v, a, 1.1);  // now b is the least recently played
    PlayThrough(engine, v, c, 1.1);
    EXPECT_TRUE(a->resident());
    EXPECT_FALSE(b->resident());
    EXPECT_TRUE(c->resident());
    EXPECT_EQ(b->sampleBytes(), 0u);
    // Decoded again, the same samples.
    EXPECT_TRUE(PlayThrough(engine, v, b, 1.1) == firstB);

    // A clip a voice is playing stays, over the budget if need be, and is given back once the
    // voice lets it go.
    const int loop = engine.AllocVoice();
    VoiceParams looping;
    looping.loop = true;
    engine.Play(loop, d, 0.0, looping);
    Mix(engine, 0.5);
    ClipData::SetDecodedBudget(1);
    EXPECT_FALSE(a->resident() || b->resident() || c->resident());
    EXPECT_TRUE(d->resident());
    auto heard = Channel(Mix(engine, 1.0), 0);
    AudioEngine alone(Sync());
    auto once = Channel(PlayThrough(alone, alone.AllocVoice(), d, 1.1), 0);
    // Half a second in, a second on: the loop's second half, then its first.
    double worst = 0;
    for (size_t i = 0; i < heard.size(); ++i) {
        worst = std::max(worst, std::fabs(double(heard[i]) - once[(i + 24000) % 48000]));
    }
    EXPECT_LT(worst, 1e-6);
    engine.Stop(loop);
    Mix(engine, 0.05);
    EXPECT_FALSE(d->resident());
    EXPECT_EQ(ClipData::decodedBytes(), before);

    // No limit: everything played stays.
    ClipData::SetDecodedBudget(0);
    for (const auto& clip : {a, b, c, d}) PlayThrough(engine, v, clip, 1.1);
    EXPECT_TRUE(a->resident() && b->resident() && c->resident() && d->resident());
    EXPECT_EQ(ClipData::decodedBytes() - before, 4 * second);
}

TEST(ClipResidency, AFileGoneBadBeforeItIsPlayedPlaysSilenceAndIsReportedOnce) {
    struct Case {
        const char* name;
        bool playedFirst;  // decoded and given back before the file went bad
        std::function<void(const std::string& path)> spoil;
    };
    const Case cases[] = {
        {"removed", false, [](const std::string& p) { fs::remove(p); }},
        {"removed after playing", true, [](const std::string& p) { fs::remove(p); }},
        {"cut short", false,
         [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"garbage", false,
         [](const std::string& p) { std::ofstream(p, std::ios::binary) << "not audio at all"; }},
        {"another rate", false,
         [](const std::string& p) {
             WriteFile(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Sine(700, 1.0, 0.5, 44100, 2), 2,
                       44100);
         }},
        {"another length", true,
         [](const std::string& p) {
             WriteFile(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Sine(700, 2.0, 0.5, 48000, 2), 2,
                       48000);
         }},
    };
    DecodedBudget budget(1);  // nothing stays that no voice holds
    for (const Case& c : cases) {
        std::string path = Tone("spoilt", 700);
        auto clip = Load(path);
        ASSERT_TRUE(clip);
        std::vector<std::string> errors;
        AudioEngine::Config config = Sync();
        config.onError = [&](const std::string& m) { errors.push_back(m); };
        AudioEngine engine(config);
        const int v = engine.AllocVoice();
        if (c.playedFirst) PlayThrough(engine, v, clip, 1.1);
        EXPECT_FALSE(clip->resident()) << c.name;
        c.spoil(path);
        for (int round = 0; round < 3; ++round) {
            // The voice runs for the clip's length as it would have, only silent.
            engine.Play(v, clip, 0.0, VoiceParams{});
            auto out = Mix(engine, 0.9);
            EXPECT_TRUE(engine.IsPlaying(v)) << c.name;
            EXPECT_NEAR(engine.Time(v), 0.9, 1e-6) << c.name;
            auto rest = Mix(engine, 0.2);
            out.insert(out.end(), rest.begin(), rest.end());
            EXPECT_FALSE(engine.IsPlaying(v)) << c.name;
            EXPECT_EQ(Rms(out), 0.0) << c.name;
        }
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find("spoilt"), std::string::npos) << c.name << ": " << errors[0];
        EXPECT_NE(errors[0].find("silence"), std::string::npos) << c.name << ": " << errors[0];
        // The file put back, the clip plays again; gone bad again, it is reported again.
        Tone("spoilt", 700);
        engine.Play(v, clip, 0.0, VoiceParams{});
        EXPECT_GT(Rms(Mix(engine, 0.5)), 0.3) << c.name;
        Mix(engine, 0.6);
        fs::remove(path);
        engine.Play(v, clip, 0.0, VoiceParams{});
        EXPECT_EQ(errors.size(), 2u) << c.name;
    }
}
