// The headless device and the WAV writer.
#include <gtest/gtest.h>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/WavWriter.h"
#include "tests/audio/AudioTestUtil.h"

using namespace platform;
using namespace audio_test;

// Exercises the audio output path with no sound card. Blocks are pulled by hand, either through
// the null device, whose Pull runs the callback given to Start, or straight from the engine's
// Render, so the number of frames depends on the arguments and not on a clock. Voice changes are
// followed by EndFrame before the block that should hear them. The WAV case writes a file and
// reads it back with libsndfile.
TEST(AudioNullDevice, PullsExactlyTheFramesOfRealTimeCarryingTheFraction) {
    NullAudioDevice device;
    std::string error;
    int64_t rendered = 0;
    device.Start([&](float*, int frames) { rendered += frames; }, error);
    int64_t total = 0;
    for (int i = 0; i < 600; ++i) total += device.Pull(1.0 / 60.0);  // 800 frames each
    EXPECT_EQ(total, 480000);
    // Without the carry, seven pulls of 6857 whole frames would give 47999; the kept fractions add
    // up to the missing frame.
    for (int i = 0; i < 7; ++i) total += device.Pull(1.0 / 7.0);  // 6857.14 frames each
    EXPECT_EQ(total, 480000 + 48000);
    EXPECT_EQ(rendered, total);
    EXPECT_EQ(device.Pull(0.0), 0);
    EXPECT_EQ(device.Pull(-1.0), 0);
}

TEST(AudioNullDevice, ARunIsExactlyRepeatable) {
    auto run = [] {
        AudioEngine::Config c;
        c.threadedStreams = false;
        AudioEngine engine(c);
        NullAudioDevice device;
        std::string error;
        device.Start([&](float* out, int n) { engine.RenderSynchronous(out, n); }, error);
        int v = engine.AllocVoice();
        std::vector<float> all;
        for (int frame = 0; frame < 120; ++frame) {
            VoiceParams p;
            p.pitch = 0.5f + 0.01f * frame;
            p.filter = frame > 40;
            p.cutoff = 300.0f + 50.0f * frame;
            // The voice is started once and then only changed: pitch runs from 0.5 to 1.69, and
            // the filter comes on at frame 41 in mid-sound.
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
    // Two silent runs would also be equal, so the level is checked as well.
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
    // A second write appends, so the file must hold two times 24000 frames.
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
    c.threadedStreams = false;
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
    // Three blocks make 3600 frames for a tap of 2400, so 1200 are lost.
    for (int i = 0; i < 3; ++i) engine.Render(out.data(), 1200);  // the main thread stalls
    copy.clear();
    engine.DrainOutputTap(copy);
    EXPECT_EQ(copy.size(), 2400u * 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("1200 frames are missing"), std::string::npos) << errors[0];
    // The drain made room again, so this block fits and adds no second error.
    engine.Render(out.data(), 1200);
    engine.DrainOutputTap(copy);
    EXPECT_EQ(errors.size(), 1u);
}
