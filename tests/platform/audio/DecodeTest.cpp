// Clip loading: every supported format, streaming, and the refusal of damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/ClipData.h"
#include "platform/audio/Resampler.h"
#include "platform/audio/SoundFile.h"
#include "platform/audio/StreamReader.h"
#include "tests/platform/audio/AudioTestUtil.h"

using namespace platform;
using namespace audio_test;
namespace fs = std::filesystem;

namespace {

struct Format {
    const char* ext;
    int format;
};
const Format kFormats[] = {
    {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
};

// A 440 Hz stereo tone at 44.1 kHz, so loading has to resample. Tones of each length have a
// folder of their own: the file's name is what the clip is named after.
std::string Fixture(const Format& f, double seconds, const std::string& stem = "tone") {
    const std::string dir = TempDir() + "/" + std::to_string(std::lround(seconds * 1000)) + "ms";
    fs::create_directories(dir);
    std::string path = dir + "/" + stem + "." + f.ext;
    if (!fs::exists(path)) WriteFile(path, f.format, Sine(440, seconds, 0.5, 44100, 2), 2, 44100);
    return path;
}

AudioEngine::Config Sync() {
    AudioEngine::Config c;
    c.driver = AudioEngine::Config::Driver::Frames;
    c.limiter = false;  // these read the mix itself, sample for sample
    return c;
}

}  // namespace

TEST(AudioDecode, EveryFormatDecodesWholeAndStreamedToTheSameTone) {
    for (const Format& f : kFormats) {
        std::string path = Fixture(f, 2.0);
        for (ClipLoadMode mode : {ClipLoadMode::Auto, ClipLoadMode::Streaming}) {
            std::string error;
            auto clip = ClipData::Load(path, mode, error);
            ASSERT_TRUE(clip) << f.ext << ": " << error;
            EXPECT_EQ(clip->streamed, mode == ClipLoadMode::Streaming);
            EXPECT_EQ(clip->fileRate, 44100);
            EXPECT_EQ(clip->channels, 2);
            EXPECT_EQ(clip->name, "tone");
            EXPECT_NEAR(clip->lengthSeconds(), 2.0, 0.03) << f.ext;
            if (!clip->streamed) {
                EXPECT_NEAR(double(clip->dataFrames()), 2.0 * 48000, 48000 * 0.03) << f.ext;
            }
            AudioEngine engine(Sync());
            int v = engine.AllocVoice();
            engine.Play(v, clip, 0.0, VoiceParams{});
            auto out = Channel(Mix(engine, 1.0), 1, 4800);  // past any encoder delay
            EXPECT_NEAR(ZeroCrossingHz(out), 440.0, 0.5) << f.ext << " streamed " << clip->streamed;
            EXPECT_NEAR(Rms(out), 0.5 / std::sqrt(2.0), 0.02) << f.ext;
        }
    }
}

TEST(AudioDecode, FileAddressesLoadTheLocalFile) {
    std::string path = Fixture(kFormats[3], 1.0);
    std::string error;
    auto clip = ClipData::Load("file://" + path, ClipLoadMode::Auto, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, "tone");
}

TEST(AudioDecode, LongFilesStreamAndNineSongsCostNoMoreThanOne) {
    std::string path = Fixture(kFormats[2], 12.0, "song");  // over the 10 s streaming mark
    std::vector<std::shared_ptr<const ClipData>> songs;
    for (int i = 0; i < 9; ++i) {
        std::string error;
        songs.push_back(ClipData::Load(path, ClipLoadMode::Auto, error));
        ASSERT_TRUE(songs.back()) << error;
        EXPECT_TRUE(songs.back()->streamed);
        EXPECT_EQ(songs.back()->sampleBytes(), 0u);  // loaded, yet nothing decoded
    }
    // Only a playing song holds decoded audio: one fixed ring, whatever the song's length.
    StreamReader reader(songs[0]);
    EXPECT_LT(reader.MemoryBytes(), 600u * 1024);
}

TEST(AudioDecode, StreamedLoopWrapsAndSeekLandsOnTheRightAudio) {
    std::vector<float> ramp(2 * 48000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.4f * i / 48000.0f;
    std::string path = TempDir() + "/sramp.flac";
    ASSERT_TRUE(WriteFile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, ramp, 1, 48000));
    std::string error;
    auto clip = ClipData::Load(path, ClipLoadMode::Streaming, error);
    ASSERT_TRUE(clip) << error;
    AudioEngine engine(Sync());
    int v = engine.AllocVoice();
    VoiceParams p;
    p.loop = true;
    engine.Play(v, clip, 1.5, p);
    auto out = Channel(Mix(engine, 1.0), 0);
    EXPECT_NEAR(out[0], 0.6f, 1e-4);
    EXPECT_NEAR(out[24000 - 1], 0.8f, 1e-3);  // end of the file...
    EXPECT_NEAR(out[24000 + 1], 0.0f, 1e-3);  // ...wraps straight to its start
    EXPECT_NEAR(engine.Time(v), 0.5, 1e-6);
    EXPECT_TRUE(engine.IsPlaying(v));
    engine.Seek(v, 0.25);
    out = Channel(Mix(engine, 0.1), 0);
    EXPECT_NEAR(out[0], 0.1f, 1e-4);  // no gap after a seek, headless
}

TEST(AudioDecode, StreamedSongsConvertTheirRateCleanly) {
    // Songs stream at 44.1 kHz and are converted in the voice, also while pitched down: a high
    // tone must come out without images of itself in the audible band.
    std::string path = TempDir() + "/bright.wav";
    ASSERT_TRUE(WriteFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, Sine(10000, 2.0, 0.5, 44100, 1), 1,
                          44100));
    std::string error;
    auto clip = ClipData::Load(path, ClipLoadMode::Streaming, error);
    ASSERT_TRUE(clip) << error;
    for (float pitch : {1.0f, 0.5f}) {
        AudioEngine engine(Sync());
        int v = engine.AllocVoice();
        VoiceParams p;
        p.pitch = pitch;
        engine.Play(v, clip, 0.0, p);
        auto out = Channel(Mix(engine, 1.0), 0, 4800);
        double tone = ToneLevel(out, 10000 * pitch) / std::sqrt(2.0);
        double total = Rms(out);
        double rest = std::sqrt(std::max(0.0, total * total - tone * tone));
        EXPECT_NEAR(20 * std::log10(tone / (0.5 / std::sqrt(2.0))), 0.0, 0.1) << pitch;
        EXPECT_LT(20 * std::log10(rest / tone), -70.0) << "pitch " << pitch;
    }
}

TEST(AudioDecode, FullScaleClipsPlayBackWithoutClippingOrWrapping) {
    // Decoded clips are kept as 16-bit integers. A 16-bit file at the mixer rate must come out
    // exactly as written, down to -32768; a full-scale square wave at 44.1 kHz overshoots full
    // scale once resampled, and a generated tone may be louder than 1: neither may clip, nor
    // wrap round into a click of the opposite sign.
    const int frames = 9600;
    std::vector<int16_t> pcm(frames * 2);
    for (int i = 0; i < frames; ++i) {
        pcm[2 * i] = (i / 24) % 2 ? int16_t(-32768) : int16_t(32767);
        pcm[2 * i + 1] = static_cast<int16_t>((i * 7919) % 65536 - 32768);  // the whole range
    }
    std::string exact = TempDir() + "/fullscale48.wav";
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(exact.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f);
    sf_writef_short(f, pcm.data(), frames);
    sf_close(f);
    std::vector<float> written(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) written[i] = pcm[i] / 32768.0f;

    std::vector<float> square(frames * 2);
    for (int i = 0; i < frames; ++i) square[2 * i] = square[2 * i + 1] = (i / 22) % 2 ? -1.f : 1.f;
    std::string resampled = TempDir() + "/fullscale44.wav";
    ASSERT_TRUE(WriteFile(resampled, SF_FORMAT_WAV | SF_FORMAT_PCM_16, square, 2, 44100));
    std::string error;
    auto squareClip = ClipData::Load(resampled, ClipLoadMode::DecompressOnLoad, error);
    ASSERT_TRUE(squareClip) << error;
    std::vector<float> squareFile(square.size());
    SNDFILE* sq = sf_open(resampled.c_str(), SFM_READ, &info);
    ASSERT_TRUE(sq);
    sf_readf_float(sq, squareFile.data(), frames);
    sf_close(sq);

    std::vector<float> loud = Sine(1000, 0.2, 1.5, 48000, 2);
    struct Case {
        const char* name;
        std::shared_ptr<const ClipData> clip;
        std::vector<float> expected;  // interleaved stereo at the mixer rate
        double tolerance;
    };
    const Case cases[] = {
        {"16-bit file", ClipData::Load(exact, ClipLoadMode::DecompressOnLoad, error), written, 0},
        {"resampled square", squareClip,
         Resampler::Convert(squareFile.data(), frames, 2, 44100, 48000), 1e-4},
        {"loud tone", ClipData::FromSamples("loud", loud.data(), 9600, 2, 48000), loud, 1e-4},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.clip) << c.name;
        AudioEngine engine(Sync());
        engine.Play(engine.AllocVoice(), c.clip, 0.0, VoiceParams{});
        auto out = Mix(engine, 0.2);
        double worst = 0, peak = 0;
        for (size_t i = 0; i < 2 * 9000; ++i) {
            worst = std::max(worst, std::fabs(double(out[i]) - c.expected[i]));
            peak = std::max(peak, std::fabs(double(out[i])));
        }
        EXPECT_LE(worst, c.tolerance) << c.name;
        EXPECT_GT(peak, 0.999) << c.name;
    }
}

TEST(AudioDecode, StoredSamplesRoundHalfToEvenAndSilenceWhatIsNotFinite) {
    // Within full scale every value is kept to the nearest step of 1 / 32768, ties to the even
    // one, the same whether it falls in the vectorised body of the conversion or its tail.
    const float step = 1.0f / 32768.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, int16_t>> values = {
        {0.5f * step, 0},
        {1.5f * step, 2},
        {2.5f * step, 2},
        {-0.5f * step, 0},
        {-1.5f * step, -2},
        {0.25f * step, 0},
        {0.75f * step, 1},
        {-0.75f * step, -1},
        {-1.0f, -32768},
        {32767 * step, 32767},
        {32767.49f * step, 32767},
        {-32768.5f * step, -32768},
        {nan, 0},
        {inf, 0},
        {-inf, 0},
        {1e-40f, 0},
        {-0.0f, 0},
        {1234 * step, 1234},
    };
    std::vector<float> in;
    std::vector<int16_t> expected;
    for (int copy = 0; copy < 3; ++copy) {
        for (const auto& [x, q] : values) {
            in.push_back(x);
            expected.push_back(q);
        }
    }
    in.resize(in.size() - 3);  // leaves a tail past the last whole group of eight
    expected.resize(in.size());
    auto clip =
        ClipData::FromSamples("steps", in.data(), static_cast<int64_t>(in.size()), 1, 48000);
    std::string error;
    auto samples = clip->Samples(error);
    ASSERT_TRUE(samples) << error;
    EXPECT_EQ(samples->scale, step);
    ASSERT_EQ(samples->data.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(samples->data[i], expected[i]) << "value " << i % values.size() << " at " << i;
    }
}

TEST(AudioDecode, DamagedFilesAreRefusedWithAReason) {
    std::string dir = TempDir();
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        return dir + "/" + name;
    };
    auto truncated = [&](const Format& f) {
        std::string whole = Fixture(f, 3.0, "whole");
        std::string cut = dir + "/cut." + f.ext;
        fs::copy_file(whole, cut, fs::copy_options::overwrite_existing);
        fs::resize_file(cut, fs::file_size(whole) / 2);
        return cut;
    };
    struct Case {
        std::string path, reason;
    };
    std::vector<Case> cases = {
        {dir + "/missing.ogg", "no such file"},
        {write("empty.wav", ""), "empty"},
        {write("notes.mp3", "these are not the songs you are looking for\n"),
         "not a readable audio file"},
        {dir, "folder"},
        {"", "no file name"},
        {"https://example.com/song.mp3", "only local files"},
    };
    for (const Format& f : kFormats) cases.push_back({truncated(f), "truncated"});
    for (const Case& c : cases) {
        for (ClipLoadMode mode : {ClipLoadMode::DecompressOnLoad, ClipLoadMode::Streaming}) {
            std::string error;
            auto clip = ClipData::Load(c.path, mode, error);
            EXPECT_FALSE(clip) << c.path;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
        }
    }
}

TEST(AudioDecode, SongDeletedAfterLoadingStopsWithOneError) {
    std::string path = TempDir() + "/gone.ogg";
    WriteFile(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, Sine(440, 1.0, 0.5, 48000, 1), 1, 48000);
    std::string error;
    auto clip = ClipData::Load(path, ClipLoadMode::Streaming, error);
    ASSERT_TRUE(clip);
    fs::remove(path);
    std::vector<std::string> errors;
    AudioEngine::Config config = Sync();
    config.onError = [&](const std::string& m) { errors.push_back(m); };
    AudioEngine engine(config);
    int v = engine.AllocVoice();
    engine.Play(v, clip, 0.0, VoiceParams{});
    auto out = Mix(engine, 0.2);
    EXPECT_LT(Rms(out), 1e-6);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("gone"), std::string::npos) << errors[0];
    EXPECT_FALSE(engine.IsPlaying(v));
    // A player that keeps restarting the song (as the music player does) hears nothing and
    // logs nothing more; once the file is back, the song plays.
    for (int frame = 0; frame < 10; ++frame) {
        if (!engine.IsPlaying(v)) engine.Play(v, clip, 0.0, VoiceParams{});
        Mix(engine, 1.0 / 40);
    }
    EXPECT_EQ(errors.size(), 1u);
    WriteFile(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, Sine(440, 1.0, 0.5, 48000, 1), 1, 48000);
    if (!engine.IsPlaying(v)) engine.Play(v, clip, 0.0, VoiceParams{});
    Mix(engine, 1.0 / 40);
    EXPECT_GT(Rms(Channel(Mix(engine, 0.1), 0)), 0.3);
    EXPECT_TRUE(engine.IsPlaying(v));
}

TEST(AudioDecode, SeeksLandOnTheSamplesOfAStraightRead) {
    // A noisy sweep, so that any sample out of place shows. Vorbis is the case that needs care:
    // its reader's own forward skips and seeks near the end land slightly off.
    const int rate = 44100;
    const int64_t length = 8 * rate;
    std::vector<float> s(static_cast<size_t>(length) * 2);
    uint32_t noise = 99;
    for (int64_t i = 0; i < length; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const float n = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
        const double t = static_cast<double>(i) / rate;
        s[static_cast<size_t>(2 * i)] =
            static_cast<float>(0.4 * std::sin(t * (600 + 300 * t))) + 0.1f * n;
        s[static_cast<size_t>(2 * i + 1)] = 0.3f * n;
    }
    for (auto [ext, format] : {std::pair{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                               std::pair{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}}) {
        const std::string path = TempDir() + "/seek_exact." + ext;
        ASSERT_TRUE(WriteFile(path, format, s, 2, rate));
        std::string error;
        auto whole = SoundFile::Open(path, error);
        ASSERT_TRUE(whole) << error;
        ASSERT_TRUE(whole->exactSeek());
        const int64_t frames = whole->frames();
        std::vector<float> straight(static_cast<size_t>(frames) * 2);
        ASSERT_EQ(whole->Read(straight.data(), frames), frames);
        struct Case {
            int64_t readFirst, target;
        };
        const Case cases[] = {
            {0, 0},
            {0, 30000},
            {20000, 25000},
            {50000, 90000},
            {100000, 40000},
            {0, frames - 50000},
            {0, frames - 8000},
            {frames - 30000, frames - 20000},
            {200000, 200500},
            {frames - 2000, 1000},
            {300000, 100},
        };
        for (const Case& c : cases) {
            auto file = SoundFile::Open(path, error);
            ASSERT_TRUE(file) << error;
            std::vector<float> buf(static_cast<size_t>(std::max<int64_t>(c.readFirst, 4096)) * 2);
            ASSERT_EQ(file->Read(buf.data(), c.readFirst), c.readFirst);
            ASSERT_TRUE(file->Seek(c.target));
            const int64_t want = std::min<int64_t>(4096, frames - c.target);
            ASSERT_EQ(file->Read(buf.data(), want), want);
            EXPECT_EQ(0, std::memcmp(buf.data(), straight.data() + c.target * 2,
                                     static_cast<size_t>(want) * 2 * sizeof(float)))
                << ext << ": read to " << c.readFirst << ", sought to " << c.target;
        }
    }
}

TEST(AudioDecode, ARenderLateForItsFrameHearsNoneOfTheNextFramesSongChanges) {
    // Headless, a frame's render may still be under way (on a worker) while the next frame
    // starts, seeks, swaps and drops songs. Done before the late render, those changes must
    // not reach it: the sound is that of each render run in its own frame.
    const std::string a = Fixture(kFormats[2], 3.0, "late_a"),
                      b = Fixture(kFormats[1], 3.0, "late_b");
    std::string error;
    auto songA = ClipData::Load(a, ClipLoadMode::Streaming, error);
    auto songB = ClipData::Load(b, ClipLoadMode::Streaming, error);
    ASSERT_TRUE(songA && songB) << error;
    // Changes in back-to-back frames, so that each lands while the ring of the one before
    // holds little more than its first render needs.
    auto script = [&](int f, AudioEngine& e, const int* v) {
        VoiceParams p;
        p.loop = f >= 31;
        if (f == 0) e.Play(v[0], songA, 0.0, p);
        if (f == 10) e.Seek(v[0], 1.5);
        if (f == 11) e.Seek(v[0], 0.5);
        if (f == 20) e.Play(v[0], songB, 0.5, p);   // another song on the same voice
        if (f == 21) e.Play(v[0], songA, 1.0, p);   // and back: the other one is dropped
        if (f == 30) e.Play(v[0], songA, 2.97, p);  // near its end, where the loop decides
        if (f == 31) e.SetParams(v[0], p);          // loops from here on
        if (f == 50) e.Stop(v[0]);
        if (f == 52) e.Play(v[1], songB, 0.0, p);
        if (f == 53) e.FreeVoice(v[1]);
    };
    for (auto driver :
         {AudioEngine::Config::Driver::Frames, AudioEngine::Config::Driver::FastFrames}) {
        auto run = [&](bool late) {
            AudioEngine::Config c;
            c.driver = driver;
            AudioEngine engine(c);
            const int v[2] = {engine.AllocVoice(), engine.AllocVoice()};
            std::vector<float> all, buf(1200 * 2);
            auto render = [&] {
                engine.RenderSynchronous(buf.data(), 1200);
                all.insert(all.end(), buf.begin(), buf.end());
            };
            for (int f = 0; f < 70; ++f) {
                script(f, engine, v);
                // Late, the last frame's render runs only now, after this frame's changes.
                if (late && f > 0) render();
                engine.EndFrame();
                if (!late) render();
            }
            if (late) render();
            return all;
        };
        const auto inFrame = run(false), late = run(true);
        ASSERT_EQ(inFrame.size(), late.size());
        EXPECT_GT(Rms(inFrame), 0.1);
        for (size_t i = 0; i < inFrame.size(); i += 2400) {
            ASSERT_EQ(0, std::memcmp(inFrame.data() + i, late.data() + i, 2400 * sizeof(float)))
                << (driver == AudioEngine::Config::Driver::FastFrames ? "with decode workers"
                                                                      : "without")
                << ": frame " << i / 2400 << " differs";
        }
    }
}
