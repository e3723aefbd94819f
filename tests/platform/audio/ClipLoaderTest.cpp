// Clips loaded ahead on helper threads: what is taken is what a load in place gives, sample for
// sample and error for error, whether it was ready, still decoding or never asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/ClipData.h"
#include "platform/audio/ClipLoader.h"
#include "tests/platform/audio/AudioTestUtil.h"

using namespace platform;
using namespace audio_test;

namespace {

struct Fixture {
    std::vector<std::string> paths;
    Fixture() {
        // Ogg decoded whole at load, a WAV decoded when first played, a short one kept from load.
        const std::string dir = TempDir();
        for (int i = 0; i < 6; ++i) {
            const std::string ogg = dir + "/ahead_" + std::to_string(i) + ".ogg";
            WriteFile(ogg, SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                      Sine(220.0 + 40 * i, 1.2, 0.5, 44100, 2), 2, 44100);
            paths.push_back(ogg);
        }
        const std::string wav = dir + "/ahead_long.wav";
        WriteFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Sine(330.0, 1.0, 0.5, 48000, 2), 2, 48000);
        paths.push_back(wav);
        const std::string tick = dir + "/ahead_tick.wav";
        WriteFile(tick, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Sine(880.0, 0.1, 0.5, 48000, 1), 1,
                  48000);
        paths.push_back(tick);
        paths.push_back(dir + "/ahead_missing.ogg");
    }
};

std::shared_ptr<const ClipSamples> SamplesOf(const std::shared_ptr<const ClipData>& clip) {
    std::string error;
    auto s = clip->Samples(error);
    EXPECT_TRUE(s) << clip->path << ": " << error;
    return s;
}

void ExpectSameClip(const std::shared_ptr<const ClipData>& a, const std::string& errorA,
                    const std::shared_ptr<const ClipData>& b, const std::string& errorB,
                    const std::string& path) {
    SCOPED_TRACE(path);
    ASSERT_EQ(a == nullptr, b == nullptr);
    EXPECT_EQ(errorA, errorB);
    if (!a) return;
    EXPECT_EQ(a->fileFrames, b->fileFrames);
    EXPECT_EQ(a->decodedFrames, b->decodedFrames);
    EXPECT_EQ(a->onDemand(), b->onDemand());
    auto sa = SamplesOf(a), sb = SamplesOf(b);
    ASSERT_TRUE(sa && sb);
    EXPECT_EQ(sa->scale, sb->scale);
    EXPECT_TRUE(sa->data == sb->data);
}

}  // namespace

TEST(ClipLoader, TakesWhatALoadInPlaceGivesInAnyOrder) {
    Fixture f;
    std::vector<std::shared_ptr<const ClipData>> inPlace;
    std::vector<std::string> inPlaceErrors;
    for (const std::string& p : f.paths) {
        std::string error;
        inPlace.push_back(ClipData::Load(p, ClipLoadMode::Auto, error));
        inPlaceErrors.push_back(error);
    }
    ASSERT_FALSE(inPlace.back());  // the missing file
    ASSERT_FALSE(inPlaceErrors.back().empty());

    // Taken at once (most still queued or decoding), then after the loader has finished, in a
    // shuffled order each time.
    std::mt19937 rng(3);
    for (int round = 0; round < 4; ++round) {
        ClipLoader::Request(f.paths, ClipLoadMode::Auto);
        if (round % 2) {
            while (ClipLoader::pending() > 0) std::this_thread::yield();
            for (const std::string& p : f.paths)
                EXPECT_TRUE(ClipLoader::Ready(p, ClipLoadMode::Auto)) << p;
        }
        std::vector<size_t> order(f.paths.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        for (size_t i : order) {
            std::string error;
            auto taken = ClipLoader::Take(f.paths[i], ClipLoadMode::Auto, error);
            ExpectSameClip(taken, error, inPlace[i], inPlaceErrors[i], f.paths[i]);
            EXPECT_FALSE(ClipLoader::Ready(f.paths[i], ClipLoadMode::Auto));  // handed out once
        }
    }
}

TEST(ClipLoader, AClipThatWouldDecodeWhenFirstPlayedIsDecodedAhead) {
    Fixture f;
    const std::string& wav = f.paths[6];
    {
        std::string error;
        auto lazy = ClipData::Load(wav, ClipLoadMode::Auto, error);
        ASSERT_TRUE(lazy && lazy->onDemand());
        EXPECT_FALSE(lazy->resident());
    }
    ClipLoader::Request({wav}, ClipLoadMode::Auto);
    while (ClipLoader::pending() > 0) std::this_thread::yield();
    std::string error;
    auto ahead = ClipLoader::Take(wav, ClipLoadMode::Auto, error);
    ASSERT_TRUE(ahead) << error;
    EXPECT_TRUE(ahead->onDemand());
    EXPECT_TRUE(ahead->resident());
}

TEST(ClipLoader, ForgetDropsWhatWasNotTaken) {
    Fixture f;
    ClipLoader::Request(f.paths, ClipLoadMode::Auto);
    ClipLoader::Forget();
    EXPECT_EQ(ClipLoader::pending(), 0u);
    for (const std::string& p : f.paths) EXPECT_FALSE(ClipLoader::Ready(p, ClipLoadMode::Auto));
    // A later take loads in place, as if nothing had been asked for.
    std::string error;
    EXPECT_TRUE(ClipLoader::Take(f.paths[0], ClipLoadMode::Auto, error)) << error;
}
