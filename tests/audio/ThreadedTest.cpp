// The mixer with its real threading: a device thread rendering while the main thread plays,
// seeks and reads back, and the decoder thread streams. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/audio/AudioEngine.h"
#include "tests/audio/AudioTestUtil.h"

using namespace platform;
using namespace audio_test;

TEST(AudioThreaded, DeviceThreadMainThreadAndDecoderWorkTogether) {
    std::string path = TempDir() + "/threaded.ogg";
    WriteFile(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, Sine(750, 3.0, 0.5, 44100, 2), 2, 44100);
    std::string error;
    auto song = ClipData::Load(path, ClipLoadMode::Streaming, error);
    ASSERT_TRUE(song) << error;
    auto blip = SineClip(3000, 0.05, 0.3);

    AudioEngine engine;  // threaded streams
    std::atomic<bool> quit{false};
    std::atomic<int> loudBlocks{0};
    std::thread device([&] {
        std::vector<float> out(512 * 2);
        while (!quit) {
            engine.Render(out.data(), 512);
            if (Rms(out) > 0.1) ++loudBlocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // twice real time
        }
    });

    int music = engine.AllocVoice();
    VoiceParams p;
    p.loop = true;
    p.filter = true;
    p.cutoff = 8000;
    engine.Play(music, song, 0.0, p);
    float spectrum[64];
    for (int frame = 0; frame < 60; ++frame) {
        p.pitch = 0.5f + 0.02f * frame;
        p.cutoff = 2000.0f + 100.0f * frame;
        engine.SetParams(music, p);
        if (frame % 15 == 7) {
            engine.Seek(music, 0.04 * frame);
            EXPECT_NEAR(engine.Time(music), 0.04 * frame, 1e-9);
        }
        int v = engine.AllocVoice();
        engine.Play(v, blip, 0.0, VoiceParams{});
        engine.EndFrame();
        engine.GetSpectrum(spectrum, 64, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.FreeVoice(v);
        EXPECT_TRUE(engine.IsPlaying(music));
    }
    engine.EndFrame();
    quit = true;
    device.join();
    EXPECT_GT(loudBlocks.load(), 20);  // the song was heard, not just waited for
}
