// The SDL device, on SDL's dummy driver (these machines have no sound card).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/SdlAudioDevice.h"

using namespace platform;

// Opens the device on SDL's dummy driver, lets SDL's audio thread call back a few times, then
// checks that Stop ends the calls. The driver is chosen through the process environment, which SDL
// reads when its audio starts up, so the variable has to be set before Open.
TEST(AudioSdlDevice, OpensWithASmallBufferAndCallsBack) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto device = SdlAudioDevice::Open(error);
    ASSERT_TRUE(device) << error;
    EXPECT_TRUE(device->realtime());
    EXPECT_LE(device->bufferFrames(), 512);
    EXPECT_GT(device->bufferFrames(), 0);
    EXPECT_NE(device->name().find("dummy"), std::string::npos);
    // Written on the audio thread and read here, hence atomic; the callback only counts bad
    // blocks, and the check waits until after Stop.
    std::atomic<int> calls{0}, badBlocks{0};
    ASSERT_TRUE(device->Start(
        [&](float* out, int frames) {
            if (frames <= 0 || frames > 512) ++badBlocks;
            for (int i = 0; i < frames * kAudioChannels; ++i) out[i] = 0.0f;
            ++calls;
        },
        error));
    // Gives up after about 2 s (200 waits of 10 ms), so a device that never calls back fails the
    // count below instead of hanging.
    for (int i = 0; i < 200 && calls < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The callback holds references to the counters, which are destroyed before the device at
    // scope end, so it must be stopped by then.
    device->Stop();
    EXPECT_GE(calls.load(), 3);
    EXPECT_EQ(badBlocks.load(), 0);
    // 50 ms spans at least four blocks of up to 512 frames (10.7 ms each), enough for a callback
    // still running to show.
    int after = calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(calls.load(), after);  // stopped means no more callbacks
}

TEST(AudioSdlDevice, AMissingDriverIsRefusedWithSdlsReason) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    auto device = SdlAudioDevice::Open(error);
    EXPECT_FALSE(device);
    EXPECT_NE(error.find("SDL audio"), std::string::npos) << error;
    // The environment outlives this test, so a driver that exists is put back for whatever opens
    // audio next.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(AudioSdlDevice, AsksForShortBlocksAndCallsBackWithWhatItGranted) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto device = SdlAudioDevice::Open(error);
    ASSERT_TRUE(device) << error;
    EXPECT_EQ(device->bufferFrames(), SdlAudioDevice::kBufferFrames);  // dummy grants it
    std::atomic<int> calls{0}, wrongSize{0};
    // Taken before Start, so each block is compared with the size Open reported.
    const int granted = device->bufferFrames();
    ASSERT_TRUE(device->Start(
        [&](float* out, int frames) {
            if (frames != granted) ++wrongSize;
            std::fill_n(out, frames * kAudioChannels, 0.0f);
            ++calls;
        },
        error));
    for (int i = 0; i < 200 && calls < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    device->Stop();
    EXPECT_EQ(wrongSize.load(), 0);
}

// Each callback as (start, render time, frames), on a made-up clock; underruns expected.
TEST(AudioUnderrunWatch, CountsLateRendersAndLateCallsAndAsksForMoreOnlyWhenItKeepsHappening) {
    const double block = 256.0 / kAudioSampleRate;  // 5.3 ms
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> calls;  // start, render time
        int underruns;
        bool tooSlow;
    };
    std::vector<std::pair<double, double>> steady, jitter, slowRenders, oneStall, rareStalls;
    for (int i = 0; i < 400; ++i) steady.push_back({i * block, block * 0.05});
    // Odd calls start 0.8 of a block late, so the gaps alternate between 1.8 and 0.2 blocks;
    // neither these nor renders of 0.9 block may count.
    for (int i = 0; i < 400; ++i)
        jitter.push_back({i * block + (i % 2) * block * 0.8, block * 0.9});
    // Calls run back to back, each render 1.5 blocks long: ten calls give ten underruns, one
    // apiece.
    for (int i = 0; i < 10; ++i) slowRenders.push_back({i * block * 1.5, block * 1.5});
    oneStall = steady;
    // Shifting every later start leaves a single gap of 4 blocks, between calls 199 and 200, which
    // counts once however many blocks it spans.
    for (size_t i = 200; i < oneStall.size(); ++i) oneStall[i].first += 3 * block;
    // Four stalls, each three seconds apart: counted, but no sign of a machine too slow.
    for (int i = 0; i < 2400; ++i) rareStalls.push_back({i * block + (i / 600) * 3 * block, 0.0});
    // For the rare stalls, i / 600 goes up at calls 600, 1200 and 1800, making three long gaps
    // about 3.2 s apart, hence 3 underruns.
    const Case cases[] = {
        {"steady", steady, 0, false},
        {"jittery but in time", jitter, 0, false},
        {"every render longer than its block", slowRenders, 10, true},
        {"one stalled thread", oneStall, 1, false},
        {"stalls seconds apart", rareStalls, 3, false},
    };
    for (const auto& c : cases) {
        // Each case's clock starts again at 0 and the count adds up, so every case needs its own
        // watch.
        UnderrunWatch watch;
        for (auto [start, render] : c.calls) watch.Observe(start, start + render, 256);
        EXPECT_EQ(watch.underruns(), c.underruns) << c.name;
        EXPECT_EQ(watch.tooSlow(), c.tooSlow) << c.name;
        // Restart withdraws the too-slow verdict, so a new block size is judged on its own calls.
        watch.Restart();
        EXPECT_FALSE(watch.tooSlow()) << c.name;
        EXPECT_EQ(watch.underruns(), c.underruns) << c.name;  // the count survives a resize
    }
}

TEST(AudioSdlDevice, AMixerTooSlowForTheBlocksStepsUpTo512Then1024AndSaysSoOnce) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto device = SdlAudioDevice::Open(error);
    ASSERT_TRUE(device) << error;
    std::atomic<int> calls{0};
    // A render that takes longer than any block lasts (25 ms > 1,024 frames' 21 ms).
    ASSERT_TRUE(device->Start(
        [&](float* out, int frames) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            std::fill_n(out, frames * kAudioChannels, 0.0f);
            ++calls;
        },
        error));
    std::vector<std::string> log;
    auto poll = [&] { device->Poll([&](const std::string& m) { log.push_back(m); }); };
    // Starts with the size before any poll and grows only when the size changes, so a skipped or
    // repeated step would show in the comparison below.
    std::vector<int> sizes{device->bufferFrames()};
    for (int i = 0; i < 300 && sizes.back() < 1024; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        poll();
        if (device->bufferFrames() != sizes.back()) sizes.push_back(device->bufferFrames());
    }
    EXPECT_EQ(sizes, (std::vector<int>{256, 512, 1024}));
    // These 200 ms fit about eight more late renders, which must add no line to the log.
    for (int i = 0; i < 20; ++i) {  // at the largest size it stays, and only counts
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        poll();
    }
    device->Stop();
    EXPECT_EQ(device->bufferFrames(), 1024);
    // Each of the two steps takes kStepAfter underruns or more, and the total carries over from
    // one size to the next.
    EXPECT_GE(device->underruns(), 2 * UnderrunWatch::kStepAfter);
    ASSERT_EQ(log.size(), 3u);  // the first underrun, then each step
    EXPECT_NE(log[0].find("underrun"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("512 frames"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find("1024 frames"), std::string::npos) << log[2];
}
