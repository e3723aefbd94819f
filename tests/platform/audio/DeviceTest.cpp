// The headless device and the WAV writer.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/WavWriter.h"
#include "tests/platform/audio/AudioTestUtil.h"

using namespace platform;
using namespace audio_test;

// Drives the headless audio device by hand and checks frame counts, samples and error reports
// against exact figures. A test hands the device a render callback, then asks for stretches of
// time in seconds; the callback counts the frames or has an engine mix them. With a worker thread,
// the count is read after a wait for the worker or a stop, except where the pull itself must have
// done the rendering. The file writer and the engine's output tap are fed directly, without a
// device.
TEST(AudioNullDevice, PullsExactlyTheFramesOfRealTimeCarryingTheFraction) {
    NullAudioDevice device;
    std::string error;
    int64_t rendered = 0;
    device.Start([&](float*, int frames) { rendered += frames; }, error);
    int64_t total = 0;
    for (int i = 0; i < 600; ++i) total += device.Pull(1.0 / 60.0);  // 800 frames each
    EXPECT_EQ(total, 480000);
    // Dropping the fraction each time would give 7 * 6857 = 47999, one frame short of the second.
    for (int i = 0; i < 7; ++i) total += device.Pull(1.0 / 7.0);  // 6857.14 frames each
    EXPECT_EQ(total, 480000 + 48000);
    EXPECT_EQ(rendered, total);
    EXPECT_EQ(device.Pull(0.0), 0);
    EXPECT_EQ(device.Pull(-1.0), 0);
}

TEST(AudioNullDevice, APullMadeBeforeTheWorkerFirstRunsIsRendered) {
    // On one core the worker thread cannot run before the pull that follows its start, the
    // order a busy machine gives now and then: that pull must still be rendered, not taken
    // as done (Finish() would wait for ever). A hang aborts the test with a message rather
    // than waiting for the test's time limit.
    cpu_set_t saved, one;
    // Pinning outlives the test body, so the old mask is kept and put back at the end for the
    // tests that follow on this thread.
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof saved, &saved), 0);
    // Takes the first core this process may use, since core 0 may be outside its mask.
    int core = 0;
    while (core < CPU_SETSIZE && !CPU_ISSET(core, &saved)) ++core;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    // This must precede both thread starts: on Linux a new thread inherits its creator's mask,
    // which puts the worker on the same core.
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);

    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!finished && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!finished) {
            std::fprintf(stderr, "the first pull after a start was never rendered\n");
            // Leaves without running destructors, which could themselves block on the stuck
            // render.
            std::_Exit(1);
        }
    });
    // Each round needs a new device, as only the first pull after a start can meet a worker that
    // has not run yet.
    for (int round = 0; round < 20; ++round) {
        NullAudioDevice device;
        device.SetWorker(true);
        std::string error;
        std::atomic<int64_t> rendered{0};
        ASSERT_TRUE(device.Start([&](float*, int frames) { rendered += frames; }, error));
        EXPECT_EQ(device.Pull(1.0 / 40.0), 1200);
        device.Finish();
        EXPECT_EQ(rendered, 1200) << "round " << round;
        // No Finish() follows this pull, so Stop() has to see the pending 1200 frames rendered
        // before it returns.
        device.Pull(1.0 / 40.0);
        device.Stop();
        EXPECT_EQ(rendered, 2400) << "round " << round;
    }
    {
        // Still on one core, the worker is too late for every job: after a trial the device
        // renders in the pull itself, sparing the wake-ups.
        NullAudioDevice device;
        device.SetWorker(true);
        std::string error;
        std::atomic<int64_t> rendered{0};
        ASSERT_TRUE(device.Start([&](float*, int frames) { rendered += frames; }, error));
        for (int i = 0; i < 64; ++i) {
            device.Pull(1.0 / 40.0);
            device.Finish();
        }
        // Without a Finish(), the count is complete here only if the pull rendered its own frames:
        // 64 + 1 pulls of 1200 make 78000.
        device.Pull(1.0 / 40.0);
        EXPECT_EQ(rendered, 65 * 1200) << "rendered in the pull";
        device.Stop();
    }
    // Must be set before the join, or the watchdog would run out its ten seconds and end the
    // process.
    finished = true;
    watchdog.join();
    pthread_setaffinity_np(pthread_self(), sizeof saved, &saved);
}

TEST(AudioNullDevice, ARunIsExactlyRepeatable) {
    auto run = [] {
        AudioEngine::Config c;
        c.driver = AudioEngine::Config::Driver::Frames;
        AudioEngine engine(c);
        NullAudioDevice device;
        std::string error;
        device.Start([&](float* out, int n) { engine.RenderSynchronous(out, n); }, error);
        int v = engine.AllocVoice();
        std::vector<float> all;
        for (int frame = 0; frame < 120; ++frame) {
            VoiceParams p;
            p.pitch = 0.5f + 0.01f * frame;
            // The filter comes on at frame 41, with the cutoff already at 2350, so the comparison
            // covers a switch in mid-tone as well as the sweeps.
            p.filter = frame > 40;
            p.cutoff = 300.0f + 50.0f * frame;
            if (frame == 0) {
                engine.Play(v, SineClip(440, 1.0, 0.5), 0.0, p);
            } else {
                engine.SetParams(v, p);
            }
            engine.EndFrame();
            device.Pull(1.0 / 40.0);
            all.insert(all.end(), device.lastOutput().begin(), device.lastOutput().end());
        }
        return all;
    };
    auto a = run(), b = run();
    ASSERT_EQ(a.size(), 120u * 1200 * 2);
    EXPECT_EQ(a, b);
    // Two silent runs would also compare equal, so the level is checked too.
    EXPECT_GT(Rms(a), 0.05);
}

TEST(AudioWavWriter, WritesWhatWasMixedAndRefusesAnUnwritablePath) {
    std::string path = TempDir() + "/out.wav";
    WavWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, error)) << error;
    auto tone = Sine(1000, 0.5, 0.5, 48000, 2);
    tone[0] = 3.0f;  // beyond full scale: clipped, not wrapped
    writer.Write(tone.data(), 24000);
    // The second write must append: 24000 + 24000 frames give the 48000 read back.
    writer.Write(tone.data(), 24000);
    writer.Close();
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_TRUE(f);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, 48000);
    std::vector<float> back(96000);
    sf_readf_float(f, back.data(), 48000);
    sf_close(f);
    EXPECT_NEAR(back[0], 1.0f, 1e-3);
    EXPECT_NEAR(back[1000], tone[1000], 1e-4);

    WavWriter bad;
    EXPECT_FALSE(bad.Open(TempDir() + "/no/such/folder/out.wav", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST(AudioOutputTap, CopiesTheDeviceOutputAndReportsAnOverflowOnce) {
    std::vector<std::string> errors;
    AudioEngine::Config c;
    c.driver = AudioEngine::Config::Driver::Frames;
    c.onError = [&](const std::string& m) { errors.push_back(m); };
    AudioEngine engine(c);
    engine.EnableOutputTap(0.05);  // 2400 frames
    int v = engine.AllocVoice();
    engine.Play(v, SineClip(1000, 1.0, 0.5), 0.0, VoiceParams{});
    engine.EndFrame();
    std::vector<float> out(1200 * 2), copy;
    engine.Render(out.data(), 1200);
    engine.DrainOutputTap(copy);
    EXPECT_EQ(copy, out);
    EXPECT_TRUE(errors.empty());
    // 3600 frames meet room for 2400, so 1200 are lost.
    for (int i = 0; i < 3; ++i) engine.Render(out.data(), 1200);  // the main thread stalls
    // Emptied so that the size below counts this drain alone.
    copy.clear();
    engine.DrainOutputTap(copy);
    EXPECT_EQ(copy.size(), 2400u * 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("1200 frames are missing"), std::string::npos) << errors[0];
    // The drain made room again, so this render fits and the error count stays at one.
    engine.Render(out.data(), 1200);
    engine.DrainOutputTap(copy);
    EXPECT_EQ(errors.size(), 1u);
}
