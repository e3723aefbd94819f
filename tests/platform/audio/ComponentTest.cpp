// The engine-facing audio components, driven through whole engine frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "tests/platform/audio/AudioTestUtil.h"
#include "tests/support/EngineTest.h"

using namespace platform;
using namespace audio_test;

namespace {

// Tones on spectrum bin centres (bin k = k x 375 Hz), so each source shows in its own bin.
std::shared_ptr<AudioClip> Tone(double hz, double seconds = 2.0, double amp = 0.5) {
    return AudioClip::Create("tone", Sine(hz, seconds, amp), 1, 48000);
}

class AudioComponents : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        AudioSystem::Start(AudioConfig{});
    }
    void TearDown() override {
        EngineTest::TearDown();
        AudioSystem::Stop();
    }
    AudioSource* MakeSource(const std::shared_ptr<AudioClip>& clip, const char* name = "Source") {
        GameObject* go = GameObject::Create(name);
        auto* s = go->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->SetClip(clip);
        return s;
    }
    std::vector<float> Spectrum() {
        std::vector<float> s(64);
        AudioListener::GetSpectrumData(s.data(), 64, 0);
        return s;
    }
};

}  // namespace

TEST_F(AudioComponents, ClipLoadReportsPropertiesOrOneErrorNamingTheFile) {
    std::string path = TempDir() + "/Jump.ogg";
    WriteFile(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, Sine(440, 1.5, 0.5, 22050, 1), 1, 22050);
    auto clip = AudioClip::Load(path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "Jump");
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_NEAR(clip->samples(), 33075, 64);
    EXPECT_NEAR(clip->length(), 1.5f, 0.01f);
    EXPECT_FALSE(clip->streamed());

    EXPECT_FALSE(AudioClip::Load(TempDir() + "/nothing.mp3"));
    EXPECT_EQ(CountLogs(LogLevel::Error, "nothing.mp3"), 1);
    EXPECT_EQ(CountLogs(LogLevel::Error, "no such file"), 1);
}

TEST_F(AudioComponents, SourcePlaysSeeksAndEndsInStepWithTheFrames) {
    AudioSource* s = MakeSource(Tone(1500, 1.0));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    Step(10);
    // What the game reads back shows the sound rendered up to the frame before the last.
    EXPECT_NEAR(s->time(), 0.225f, 1e-4f);
    EXPECT_NEAR(Spectrum()[4], 0.25f, 0.01f);
    s->SetTime(0.9f);
    EXPECT_NEAR(s->time(), 0.9f, 1e-4f);
    Step(2);
    EXPECT_NEAR(s->time(), 0.925f, 1e-4f);
    Step(4);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);

    // A time set while stopped is where the next Play starts; pitch 0.5 takes twice as long.
    s->SetTime(0.5f);
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    s->pitch = 0.5f;
    s->Play();
    Step(39);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f + 38 / 80.0f, 1e-3f);
    Step(3);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioComponents, PauseHoldsTimeAndPlayResumes) {
    AudioSource* s = MakeSource(Tone(1500));
    s->Play();
    Step(8);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    Step(8);
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
    EXPECT_LT(Spectrum()[4], 1e-4f);
    s->Play();
    Step(4);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.275f, 1e-4f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioComponents, SnapshotMutesOneGroupWhileAnotherPlays) {
    auto mixer = AudioMixer::CreateDefault();
    auto mute = mixer->AddSnapshot("Mute");
    ASSERT_TRUE(mute->SetFloat("Music", -80.0f));
    auto unMute = mixer->FindSnapshot("Snapshot");
    ASSERT_TRUE(unMute);
    AudioSource* music = MakeSource(Tone(1500), "Music");
    AudioSource* sfx = MakeSource(Tone(6000), "Sfx");
    music->loop = sfx->loop = true;
    music->outputAudioMixerGroup = mixer->FindMatchingGroups("Music").at(0);
    sfx->outputAudioMixerGroup = mixer->FindMatchingGroups("Master/Sfx").at(0);
    music->Play();
    sfx->Play();
    Step(2);
    EXPECT_NEAR(Spectrum()[4], 0.25f, 0.01f);
    EXPECT_NEAR(Spectrum()[16], 0.25f, 0.01f);

    mixer->FindSnapshot("Mute")->TransitionTo(0.0f);
    Step(2);
    EXPECT_LT(Spectrum()[4], 1e-4f);
    EXPECT_NEAR(Spectrum()[16], 0.25f, 0.01f);
    EXPECT_TRUE(music->isPlaying());  // muted through the mixer, still running
    float dB = 0;
    ASSERT_TRUE(mixer->GetFloat("Music", dB));
    EXPECT_FLOAT_EQ(dB, -80.0f);

    // A one-second glide back is linear in dB: -40 dB halfway.
    unMute->TransitionTo(1.0f);
    Step(20);
    mixer->GetFloat("Music", dB);
    EXPECT_NEAR(dB, -40.0f, 0.01f);
    EXPECT_NEAR(Spectrum()[4], 0.25f * 0.01f, 0.001f);
    Step(21);
    EXPECT_NEAR(Spectrum()[4], 0.25f, 0.01f);

    // A value set by script overrides snapshots until cleared.
    EXPECT_TRUE(mixer->SetFloat("Sfx", -6.0206f));
    mute->TransitionTo(0.0f);
    Step(2);
    EXPECT_NEAR(Spectrum()[16], 0.125f, 0.005f);
    EXPECT_FALSE(mixer->SetFloat("NoSuchParameter", 0.0f));
    EXPECT_FALSE(mixer->GetFloat("NoSuchParameter", dB));

    // A listener's level multiplies onto the group's volume and never lifts a silenced group.
    mixer->SetGroupLevel(music->outputAudioMixerGroup.get(), 0.5f);
    Step(2);
    EXPECT_LT(Spectrum()[4], 1e-4f);
    unMute->TransitionTo(0.0f);
    Step(2);
    EXPECT_NEAR(Spectrum()[4], 0.125f, 0.005f);
    EXPECT_NEAR(Spectrum()[16], 0.125f, 0.005f) << "the other group keeps its own";
}

TEST_F(AudioComponents, MixersLoadByPathAndGroupsMatchByPath) {
    EXPECT_FALSE(AudioMixer::Load("SimpleAudio/Mixer"));
    auto mixer = AudioMixer::CreateDefault("Main");
    auto lobby = mixer->AddGroup("LobbyMusic", mixer->FindMatchingGroups("Music").at(0));
    AudioMixer::Register("SimpleAudio/Mixer", mixer);
    EXPECT_EQ(AudioMixer::Load("SimpleAudio/Mixer"), mixer);
    EXPECT_EQ(mixer->FindMatchingGroups("Master/Music/LobbyMusic").at(0), lobby);
    EXPECT_EQ(mixer->FindMatchingGroups("Music").size(), 1u);  // not "LobbyMusic"
    EXPECT_EQ(mixer->FindMatchingGroups("Voice").at(0)->parent(), mixer->master().get());
    EXPECT_TRUE(mixer->FindMatchingGroups("Drums").empty());
    // Groups route through their parents: muting Music silences LobbyMusic too.
    AudioSource* s = MakeSource(Tone(1500));
    s->outputAudioMixerGroup = lobby;
    s->Play();
    Step(2);
    EXPECT_NEAR(Spectrum()[4], 0.25f, 0.01f);
    mixer->SetFloat("Music", -80.0f);
    Step(2);
    EXPECT_LT(Spectrum()[4], 1e-4f);
    AudioMixer::Register("SimpleAudio/Mixer", nullptr);
}

TEST_F(AudioComponents, TwoSourcesStartedInOneFrameBothSound) {
    Step(2);
    AudioSource* a = MakeSource(Tone(1500), "A");
    AudioSource* b = MakeSource(Tone(3000), "B");
    a->Play();
    b->Play();
    Step(2);  // rendered in the first, read back after the second
    auto s = Spectrum();
    EXPECT_NEAR(s[4], 0.25f, 0.01f);
    EXPECT_NEAR(s[8], 0.25f, 0.01f);
    EXPECT_NEAR(a->time(), b->time(), 1e-6f);
}

TEST_F(AudioComponents, LowPassFilterComponentActsWhileEnabled) {
    AudioSource* s = MakeSource(Tone(6000));
    s->loop = true;
    auto* filter = s->gameObject()->AddComponent<AudioLowPassFilter>();
    filter->cutoffFrequency = 500.0f;
    s->Play();
    Step(4);
    EXPECT_LT(Spectrum()[16], 0.25f * 0.01f);  // 3.6 octaves up: over 40 dB down
    filter->SetEnabled(false);
    Step(4);
    EXPECT_NEAR(Spectrum()[16], 0.25f, 0.01f);
    filter->SetEnabled(true);
    filter->cutoffFrequency = 22000.0f;
    Step(4);
    EXPECT_NEAR(Spectrum()[16], 0.25f, 0.02f);
}

TEST_F(AudioComponents, ListenerVolumeAndPauseActOnEverything) {
    AudioSource* s = MakeSource(Tone(1500));
    s->Play();
    Step(4);
    AudioListener::volume = 0.5f;
    Step(2);
    EXPECT_NEAR(Spectrum()[4], 0.125f, 0.005f);
    AudioListener::pause = true;
    Step(2);
    float t = s->time();
    Step(4);
    EXPECT_LT(Spectrum()[4], 1e-4f);
    EXPECT_FLOAT_EQ(s->time(), t);
    AudioListener::pause = false;
    AudioListener::volume = 1.0f;
    Step(5);
    EXPECT_NEAR(s->time(), t + 0.1f, 1e-4f);
}

TEST_F(AudioComponents, OneShotsOverlapAndStopEndsThem) {
    AudioSource* s = MakeSource(nullptr);
    s->PlayOneShot(Tone(1500, 0.5), 1.0f);
    s->PlayOneShot(Tone(3000, 0.5), 0.5f);
    Step(2);
    auto bins = Spectrum();
    EXPECT_NEAR(bins[4], 0.25f, 0.01f);
    EXPECT_NEAR(bins[8], 0.125f, 0.01f);
    EXPECT_FALSE(s->isPlaying());  // one-shots are not the source's own playback
    s->Stop();
    Step(2);
    EXPECT_LT(Spectrum()[4], 1e-4f);
    // Finished one-shots give their voices back: many in a row never run out.
    for (int i = 0; i < 300; ++i) {
        s->PlayOneShot(Tone(1500, 0.01), 1.0f);
        Step(1);
    }
    EXPECT_EQ(CountLogs(LogLevel::Warning), 0);
    EXPECT_LE(AudioSystem::activeVoices(), 1);
}

TEST_F(AudioComponents, DisabledSourceRefusesToPlayAndDeactivationStops) {
    AudioSource* s = MakeSource(Tone(1500));
    s->SetEnabled(false);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(CountLogs(LogLevel::Warning, "disabled"), 1);
    s->SetEnabled(true);
    s->Play();
    Step(2);
    EXPECT_TRUE(s->isPlaying());
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    Step(2);
    EXPECT_LT(Spectrum()[4], 1e-4f);
    // playOnAwake starts the clip when the object comes back.
    s->playOnAwake = true;
    s->gameObject()->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioComponents, DestroyedSourceFallsSilent) {
    AudioSource* s = MakeSource(Tone(1500));
    s->loop = true;
    s->Play();
    Step(2);
    Destroy(s->gameObject());
    Step(3);  // destroyed at the end of the first frame
    EXPECT_LT(Spectrum()[4], 1e-4f);
    EXPECT_EQ(AudioSystem::activeVoices(), 0);
}

TEST_F(AudioComponents, AsyncLoadArrivesInALaterFrameOrFailsWithOneError) {
    std::string path = TempDir() + "/MySong.mp3";
    WriteFile(path, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, Sine(440, 1.0, 0.5, 44100, 2), 2,
              44100);
    int calls = 0;
    std::shared_ptr<AudioClip> got;
    AudioClip::LoadAsync(path, [&](std::shared_ptr<AudioClip> c) {
        ++calls;
        got = std::move(c);
    });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(StepUntil([&] { return calls > 0; }, 200));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->name(), "MySong");

    int failures = 0;
    AudioClip::LoadAsync(TempDir() + "/missing.mp3",
                         [&](std::shared_ptr<AudioClip> c) { failures += c ? 100 : 1; });
    EXPECT_TRUE(StepUntil([&] { return failures > 0; }, 200));
    Step(2);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(CountLogs(LogLevel::Error, "missing.mp3"), 1);
}

TEST_F(AudioComponents, AsyncLoadDecodesAClipThatWouldOtherwiseWaitForItsFirstPlay) {
    std::string path = TempDir() + "/Cheer.wav";
    WriteFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Sine(1500, 1.0, 0.5), 1, 48000);
    auto loaded = AudioClip::Load(path);
    ASSERT_TRUE(loaded && loaded->data()->onDemand() && !loaded->data()->resident());
    std::shared_ptr<AudioClip> got;
    AudioClip::LoadAsync(path, [&](std::shared_ptr<AudioClip> c) { got = std::move(c); });
    EXPECT_TRUE(StepUntil([&] { return got != nullptr; }, 200));
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->data()->onDemand());
    EXPECT_TRUE(got->data()->resident());
}

TEST_F(AudioComponents, APooledSourceHoldsNoSamplesOnceItsClipHasEnded) {
    // The game's effects player keeps idle sources with their last clip set: that must not keep
    // the clip's samples from going back when the budget needs them.
    DecodedBudget budget(1);
    std::string path = TempDir() + "/Blip.wav";
    WriteFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Sine(1500, 0.6, 0.5), 1, 48000);
    auto clip = AudioClip::Load(path);
    ASSERT_TRUE(clip);
    AudioSource* s = MakeSource(clip);
    for (int round = 0; round < 2; ++round) {
        s->Play();
        Step(4);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_TRUE(clip->data()->resident());
        EXPECT_NEAR(Spectrum()[4], 0.25f, 0.01f);
        Step(22);
        EXPECT_FALSE(s->isPlaying());
        Step(1);
        EXPECT_EQ(s->clip(), clip);
        EXPECT_FALSE(clip->data()->resident());
    }
}

TEST_F(AudioComponents, HeadlessRunWritesItsWholeOutputToWav) {
    std::string path = TempDir() + "/run.wav";
    AudioConfig config;
    config.wavOut = path;
    AudioSystem::Start(config);
    AudioSource* s = MakeSource(Tone(1000, 3.0, 0.5));
    s->Play();
    Step(80);  // 2 s at 40 frames per second
    AudioSystem::Stop();
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_TRUE(f);
    EXPECT_EQ(info.frames, 80 * 1200);
    std::vector<float> data(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(f, data.data(), info.frames);
    sf_close(f);
    EXPECT_NEAR(Rms(Channel(data, 0)), 0.5 / std::sqrt(2.0), 0.005);
    EXPECT_NEAR(ZeroCrossingHz(Channel(data, 1)), 1000.0, 0.5);
}

TEST_F(AudioComponents, MissingDeviceFallsBackToTheNullDeviceWithOneWarning) {
    AudioConfig config;
    config.headless = false;
    config.openDevice = [](std::string& error) -> std::unique_ptr<AudioDevice> {
        error = "alsa: no such device";
        return nullptr;
    };
    AudioSystem::Start(config);
    EXPECT_EQ(CountLogs(LogLevel::Warning, "alsa: no such device"), 1);
    EXPECT_EQ(AudioSystem::deviceName(), "null");
    AudioSource* s = MakeSource(Tone(1500));
    s->Play();
    Step(5);
    EXPECT_NEAR(s->time(), 0.1f, 1e-4f);
    EXPECT_EQ(CountLogs(LogLevel::Warning), 1);
}

namespace {
// A sound card the test calls back by hand.
class HandDevice : public AudioDevice {
  public:
    bool Start(RenderCallback render, std::string&) override {
        render_ = std::move(render);
        return true;
    }
    void Stop() override { render_ = nullptr; }
    int bufferFrames() const override { return 256; }
    int queuedFrames() const override { return 64; }
    std::string name() const override { return "hand"; }
    bool realtime() const override { return true; }
    std::vector<float> Call(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        render_(out.data(), frames);
        return out;
    }
    RenderCallback render_;
};
}  // namespace

TEST_F(AudioComponents, TheSpectrumIsReadAsLateAsTheSoundIsHeard) {
    struct Restore {
        ~Restore() { AudioSystem::SetVisualOffsetMs(0); }
    } restore;
    // Headless nobody hears the output as it renders: no latency, only the player's offset.
    EXPECT_EQ(AudioSystem::latencyMs(), 0.0);
    AudioSystem::SetVisualOffsetMs(40);
    EXPECT_EQ(AudioSystem::spectrumDelayFrames(), 1920);
    AudioSystem::SetVisualOffsetMs(-80);
    EXPECT_EQ(AudioSystem::spectrumDelayFrames(), 0);

    HandDevice* device = nullptr;
    AudioConfig config;
    config.headless = false;
    config.openDevice = [&device](std::string&) -> std::unique_ptr<AudioDevice> {
        auto d = std::make_unique<HandDevice>();
        device = d.get();
        return d;
    };
    AudioSystem::Start(config);
    ASSERT_TRUE(device);
    // The card's buffer, what is queued behind it and the limiter's look-ahead.
    const int latency = 256 + 64 + Limiter::latencyFrames();
    EXPECT_EQ(AudioSystem::latencyFrames(), latency);
    EXPECT_NEAR(AudioSystem::latencyMs(), latency / 48.0, 1e-9);
    EXPECT_EQ(AudioSystem::spectrumDelayFrames(), latency - 80 * 48 < 0 ? 0 : latency - 80 * 48);
    AudioSystem::SetVisualOffsetMs(10);
    EXPECT_EQ(AudioSystem::spectrumDelayFrames(), latency + 480);

    AudioSource* s = MakeSource(Tone(1500));
    s->Play();
    Step(1);  // the start and the delay reach the mixer
    device->Call(256);
    EXPECT_LT(Spectrum()[4], 1e-6f) << "rendered, not yet heard";
    device->Call(latency + 480);
    EXPECT_NEAR(Spectrum()[4], 0.25f, 0.01f);
}

namespace {
struct OverlapRun {
    std::vector<std::vector<float>> spectra;  // read after each frame
    std::vector<std::array<bool, 2>> playing;
    std::vector<char> wav;
};

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST_F(AudioComponents, ARenderOnTheWorkerSoundsAndReadsBackAsOneInTheFrame) {
    // A streamed Ogg song (restarted and sought in, pitched), a looping tone and one-shots: the
    // sound, and what the game reads back after each frame (the sound up to the frame before
    // the last), must not depend on whether each frame's render ran beside the next frame on a
    // worker or in the frame, with or without decode workers.
    const std::string song = TempDir() + "/overlap_song.ogg";
    ASSERT_TRUE(WriteFile(song, SF_FORMAT_OGG | SF_FORMAT_VORBIS, Sine(1125, 6.0, 0.3, 44100, 2), 2,
                          44100));
    auto run = [&](const char* how, bool fast) {
        setenv("PULSEHOP_AUDIO_RENDER", how, 1);
        AudioConfig config;
        config.fastFrames = fast;
        config.wavOut = TempDir() + "/overlap.wav";
        AudioSystem::Start(config);
        auto songClip = AudioClip::Load(song, ClipLoadMode::Streaming);
        AudioSource* music = MakeSource(songClip, "Music");
        AudioSource* hum = MakeSource(Tone(2250, 0.5, 0.2), "Hum");
        hum->loop = true;
        AudioSource* sfx = MakeSource(Tone(3000, 0.3), "Sfx");
        auto blip = Tone(4500, 0.15, 0.4);
        OverlapRun out;
        for (int f = 0; f < 70; ++f) {
            if (f == 1) music->Play();
            if (f == 2) hum->Play();
            if (f == 5 || f == 9 || f == 40) sfx->PlayOneShot(blip);
            if (f == 20) music->pitch = 0.6f;
            if (f == 28) music->SetTime(4.0f);  // a seek forward within the song
            if (f == 35) music->pitch = 1.0f;
            if (f == 45) music->Play();  // the same song from the start again
            if (f == 55) hum->Stop();
            Step(1);
            out.spectra.push_back(Spectrum());
            out.playing.push_back({music->isPlaying(), hum->isPlaying()});
        }
        AudioSystem::Stop();
        unsetenv("PULSEHOP_AUDIO_RENDER");
        out.wav = FileBytes(config.wavOut);
        for (GameObject* go : {music->gameObject(), hum->gameObject(), sfx->gameObject()})
            Engine::Instance().DestroyImmediate(go);
        return out;
    };
    const OverlapRun inFrame = run("frame", false);
    ASSERT_GT(inFrame.wav.size(), 70u * 1200 * 4);
    for (auto [how, fast] :
         {std::pair{"worker", false}, std::pair{"worker", true}, std::pair{"frame", true}}) {
        const OverlapRun other = run(how, fast);
        const std::string what = std::string(how) + (fast ? ", decode workers" : "");
        EXPECT_TRUE(inFrame.wav == other.wav) << what << ": the sound differs";
        for (size_t f = 0; f < inFrame.spectra.size(); ++f) {
            EXPECT_EQ(inFrame.spectra[f], other.spectra[f]) << what << ", frame " << f;
            EXPECT_EQ(inFrame.playing[f], other.playing[f]) << what << ", frame " << f;
        }
    }
    // Read back a frame late: the song started in frame 1 reads as playing from frame 1 (a
    // command not yet rendered reads as done), its sound shows in the spectrum from frame 3.
    EXPECT_FALSE(inFrame.playing[0][0]);
    EXPECT_TRUE(inFrame.playing[1][0]);
    float loudest = 0.0f;
    for (const auto& s : inFrame.spectra)
        loudest = std::max(loudest, *std::max_element(s.begin(), s.end()));
    EXPECT_GT(loudest, 0.05f);  // the spectra compared hold sound
}
