// The SDL device, on SDL's dummy driver (these machines have no sound card).
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/SdlAudioDevice.h"

using namespace platform;

// Opens the SDL device on the driver named in SDL_AUDIODRIVER, which has to be set before Open.
// The first case lets callbacks arrive in their own time, so the counters they share with the test
// are atomic. The second names a driver that does not exist and expects no device and an error
// text.
TEST(AudioSdlDevice, OpensWithASmallBufferAndCallsBack) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto device = SdlAudioDevice::Open(error);
    ASSERT_TRUE(device) << error;
    EXPECT_TRUE(device->realtime());
    EXPECT_LE(device->bufferFrames(), 512);
    EXPECT_GT(device->bufferFrames(), 0);
    EXPECT_NE(device->name().find("dummy"), std::string::npos);
    std::atomic<int> calls{0}, badBlocks{0};
    ASSERT_TRUE(device->Start(
        [&](float* out, int frames) {
            if (frames <= 0 || frames > 512) ++badBlocks;
            for (int i = 0; i < frames * kAudioChannels; ++i) out[i] = 0.0f;
            ++calls;
        },
        error));
    // Gives up after about two seconds, but leaves as soon as three callbacks have come.
    for (int i = 0; i < 200 && calls < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    device->Stop();
    EXPECT_GE(calls.load(), 3);
    EXPECT_EQ(badBlocks.load(), 0);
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
    // The environment belongs to the whole process, so a later test would inherit the bad driver.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}
