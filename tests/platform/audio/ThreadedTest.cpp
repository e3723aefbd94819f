// The mixer with its real threading: a device thread rendering while the main thread plays,
// seeks and reads back, and the decoder thread streams. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "platform/audio/AudioEngine.h"
#include "tests/platform/audio/AudioTestUtil.h"

using namespace platform;
using namespace audio_test;

namespace {
// A sound device's thread: renders blocks of `frames`, pausing `pause` after each, and counts
// the blocks louder than `loudRms`, until destroyed.
class DeviceThread {
  public:
    DeviceThread(AudioEngine& engine, int frames, std::chrono::milliseconds pause,
                 double loudRms = 0.0)
        : thread_([this, &engine, frames, pause, loudRms] {
              std::vector<float> out(static_cast<size_t>(frames) * 2);
              while (!quit_) {
                  engine.Render(out.data(), frames);
                  if (loudRms > 0.0 && Rms(out) > loudRms) ++loud_;
                  std::this_thread::sleep_for(pause);
              }
          }) {}
    ~DeviceThread() { Stop(); }
    void Stop() {
        quit_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int loudBlocks() const { return loud_.load(); }

  private:
    std::atomic<bool> quit_{false};
    std::atomic<int> loud_{0};
    std::thread thread_;
};
}  // namespace

TEST(AudioThreaded, DeviceThreadMainThreadAndDecoderWorkTogether) {
    std::string path = TempDir() + "/threaded.ogg";
    WriteFile(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, Sine(750, 3.0, 0.5, 44100, 2), 2, 44100);
    std::string error;
    auto song = ClipData::Load(path, ClipLoadMode::Streaming, error);
    ASSERT_TRUE(song) << error;
    auto blip = SineClip(3000, 0.05, 0.3);

    AudioEngine engine;                                                   // threaded streams
    DeviceThread device(engine, 512, std::chrono::milliseconds(5), 0.1);  // twice real time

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
    device.Stop();
    EXPECT_GT(device.loudBlocks(), 20);  // the song was heard, not just waited for
}

TEST(AudioThreaded, RandomPlayStopSeekAndFreeNeverTripTheAudioThread) {
    // Clip lifetimes under churn: voices freed and reused, songs swapped, clips dropped by the
    // main thread while the device may still be reading them.
    std::string dir = TempDir();
    WriteFile(dir + "/churn.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, Sine(500, 2.0, 0.3, 44100, 1),
              1, 44100);
    WriteFile(dir + "/churn.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, Sine(900, 2.0, 0.3, 48000, 2),
              2, 48000);
    AudioEngine engine;
    DeviceThread device(engine, 256, std::chrono::milliseconds(1));
    std::mt19937 rng(7);
    std::vector<int> voices;
    for (int frame = 0; frame < 300; ++frame) {
        std::string error;
        int op = static_cast<int>(rng() % 6);
        if (op == 0 || voices.empty()) {
            int v = engine.AllocVoice();
            if (v >= 0) voices.push_back(v);
        }
        if (voices.empty()) continue;
        int v = voices[rng() % voices.size()];
        VoiceParams p;
        p.pitch = 0.1f + 0.2f * static_cast<float>(rng() % 8);
        p.loop = rng() % 2;
        p.filter = rng() % 2;
        switch (op) {
            case 1:
                engine.Play(v, SineClip(300 + 100 * (rng() % 5), 0.1), 0.0, p);
                break;
            case 2:
                engine.Play(v,
                            ClipData::Load(dir + (rng() % 2 ? "/churn.ogg" : "/churn.flac"),
                                           ClipLoadMode::Streaming, error),
                            0.5, p);
                break;
            case 3:
                engine.Seek(v, 0.1 * (rng() % 20));
                break;
            case 4:
                engine.Stop(v);
                break;
            case 5:
                engine.FreeVoice(v);
                std::erase(voices, v);
                break;
            default:
                engine.SetParams(v, p);
                break;
        }
        engine.EndFrame();
        if (frame % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int v : voices) engine.FreeVoice(v);
    engine.EndFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(engine.activeVoices(), 0);
    device.Stop();
}

TEST(AudioThreaded, OnDemandClipsGivenBackWhileTheDeviceRendersAreNeverReadOnceFreed) {
    // With the smallest budget every clip gives its samples back as soon as no voice holds it,
    // so voices are forever starting on fresh decodes while the device renders the last ones.
    // Any read of freed samples shows under the address sanitizer.
    std::string dir = TempDir();
    std::vector<std::shared_ptr<const ClipData>> clips;
    for (int i = 0; i < 3; ++i) {
        std::string path = dir + "/ondemand" + std::to_string(i) + ".wav";
        WriteFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Sine(400 + 200 * i, 0.6, 0.3, 48000, 2),
                  2, 48000);
        std::string error;
        clips.push_back(ClipData::Load(path, ClipLoadMode::Auto, error));
        ASSERT_TRUE(clips.back() && clips.back()->onDemand()) << error;
    }
    DecodedBudget budget(1);
    AudioEngine engine;
    DeviceThread device(engine, 256, std::chrono::milliseconds(1), 0.05);
    std::mt19937 rng(11);
    std::vector<int> voices;
    for (int i = 0; i < 6; ++i) voices.push_back(engine.AllocVoice());
    for (int frame = 0; frame < 300; ++frame) {
        int& v = voices[rng() % voices.size()];
        VoiceParams p;
        p.pitch = rng() % 2 ? 1.0f : 0.7f;
        switch (rng() % 4) {
            case 0:
                engine.Stop(v);
                break;
            case 1:
                engine.FreeVoice(v);
                v = engine.AllocVoice();
                break;
            default:
                engine.Play(v, clips[rng() % clips.size()], 0.05 * (rng() % 10), p);
                break;
        }
        engine.EndFrame();
        if (frame % 5 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int v : voices) engine.FreeVoice(v);
    // Once the device has let go of every voice, nothing stays decoded.
    auto anyResident = [&] {
        return std::any_of(clips.begin(), clips.end(), [](const auto& c) { return c->resident(); });
    };
    for (int wait = 0; wait < 400 && anyResident(); ++wait) {
        engine.EndFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(anyResident());
    device.Stop();
    EXPECT_GT(device.loudBlocks(), 20);
}
