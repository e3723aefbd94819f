/*
 * Tests SimpleAudio, which plays music, lobby music and one-shot sounds, and MusicPicker, which
 * loads a song from disk through WebRequest. The fixture starts a fresh audio system and an
 * in-memory store for each test, and a mixer exists only where a test registers one. Audio moves
 * with engine frames, 0.025 s per Step() by default, while decoding runs on a worker in real time.
 * Most checks read component state; one records the mixed output and measures its loudness.
 */
#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"
#include "utility/audio/MixerAssets.h"
#include "utility/audio/MusicPicker.h"
#include "utility/audio/SimpleAudio.h"
#include "utility/web/WebRequest.h"

namespace {

using namespace QuokilGames;
using platform::AudioClip;
using platform::LogLevel;
using platform::PlayerPrefs;

// A mono sine at 48 kHz with peak 0.3. The phase grows by 0.05 per sample, which makes about 382
// Hz; Tone(0.2) holds 9600 samples.
std::shared_ptr<AudioClip> Tone(double seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * 48000));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * static_cast<float>(std::sin(i * 0.05));
    return AudioClip::Create("tone", s, 1, 48000);
}

class AudioTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Mute switches are written to the store, so each test gets an empty one that never
        // touches the disk.
        PlayerPrefs::OpenInMemory();
        platform::AudioSystem::Start(platform::AudioConfig{});
    }
    void TearDown() override {
        // The engine goes first, so that audio components are destroyed while the audio system
        // still runs.
        EngineTest::TearDown();
        platform::AudioSystem::Stop();
        // Called whether or not the test registered a mixer. One left behind would be found by the
        // test that expects none.
        MixerAssets::Unregister("SimpleAudio/Mixer");
        PlayerPrefs::Close();
    }
    // Tests that want a mixer call this before SimpleAudio::Instance(). Each group's volume is
    // exposed under the group's own name, so Db(*mixer, "Music") reads the Music group.
    std::shared_ptr<platform::AudioMixer> RegisterMixer() {
        auto mixer = platform::AudioMixer::Create("SimpleAudio");
        for (const char* group : {"Sfx", "Voice", "Music", "LobbyMusic"}) {
            auto g = mixer->AddGroup(group);
            mixer->ExposeVolume(group, g);
            mixer->SetFloat(group, -6.0f);
            mixer->ClearFloat(group);
        }
        MixerAssets::Register("SimpleAudio/Mixer", mixer);
        return mixer;
    }
    static float Db(platform::AudioMixer& mixer, const char* parameter) {
        // No test expects 1234, so a parameter that GetFloat leaves unset cannot pass for a real
        // volume.
        float db = 1234;
        mixer.GetFloat(parameter, db);
        return db;
    }
};

// The effects switch covers Sfx and Voice, the music switch Music and LobbyMusic. Muting sets a
// group to -80 dB, and unmuting brings back its original volume.
TEST_F(AudioTest, MuteSwitchesAreStoredAndActOnTheirOwnGroups) {
    auto mixer = RegisterMixer();
    SimpleAudio* audio = SimpleAudio::Instance();
    EXPECT_EQ(audio->gameObject()->name(), "SimpleAudio");
    EXPECT_EQ(SimpleAudio::sfxMixerGroup->name(), "Sfx");
    EXPECT_EQ(SimpleAudio::lobbyMixerGroup->name(), "LobbyMusic");
    const float start = Db(*mixer, "Music");
    SimpleAudio::SetIsSfxMute(true);
    // The stored keys are not spelled alike: this one has a PP_ prefix and the music key has none.
    // Changing either would lose the setting players have saved.
    EXPECT_EQ(PlayerPrefs::GetInt("PP_IsSfxMute"), 1);
    EXPECT_EQ(Db(*mixer, "Sfx"), -80.0f);
    EXPECT_EQ(Db(*mixer, "Voice"), -80.0f);
    EXPECT_EQ(Db(*mixer, "Music"), start);  // music stays audible
    SimpleAudio::SetIsMusicMute(true);
    EXPECT_EQ(PlayerPrefs::GetInt("IsMusicMute"), 1);
    EXPECT_EQ(Db(*mixer, "LobbyMusic"), -80.0f);
    SimpleAudio::SetIsSfxMute(false);
    EXPECT_EQ(Db(*mixer, "Sfx"), SimpleAudio::oriVolumeSFX);
    EXPECT_EQ(Db(*mixer, "Music"), -80.0f);  // sound effects back, music still muted
    EXPECT_TRUE(SimpleAudio::IsMusicMute());
    EXPECT_FALSE(SimpleAudio::IsSfxMute());
}

// With no mixer registered there are no groups to turn down, so the switches set the mute flag on
// the audio sources instead.
TEST_F(AudioTest, WithoutAMixerTheSwitchesMuteTheChannelsThemselves) {
    SimpleAudio* audio = SimpleAudio::Instance();
    EXPECT_EQ(SimpleAudio::mixer, nullptr);
    audio->PlayMusic(Tone(2));
    SimpleAudio::SetIsMusicMute(true);
    EXPECT_TRUE(audio->GetMusicAudioSource()->mute);
    audio->PlaySFX(Tone(0.2), SimpleAudio::AudioOutput::Sfx);
    SimpleAudio::SetIsSfxMute(false);  // does not undo the music switch
    EXPECT_TRUE(audio->GetMusicAudioSource()->mute);
    SimpleAudio::SetIsMusicMute(false);
    EXPECT_FALSE(audio->GetMusicAudioSource()->mute);
}

TEST_F(AudioTest, MusicStopsLobbyButNotTheOtherWayRound) {
    SimpleAudio* audio = SimpleAudio::Instance();
    // Two clips with the same name and the same samples: IsMusicPlaying(lobby) can be false below
    // only if clips are compared as objects.
    auto song = Tone(3), lobby = Tone(3);
    audio->PlayLobbyMusic(lobby);
    Step(2);
    EXPECT_TRUE(audio->GetLobbyMusicAudioSource()->isPlaying());
    EXPECT_TRUE(audio->GetLobbyMusicAudioSource()->loop);
    audio->PlayMusic(song);
    Step(2);
    EXPECT_FALSE(audio->GetLobbyMusicAudioSource()->isPlaying());
    EXPECT_TRUE(audio->IsMusicPlaying(song));
    EXPECT_FALSE(audio->IsMusicPlaying(lobby));
    // Lobby music asked for while a song plays must leave the song running.
    audio->PlayLobbyMusic(lobby);
    Step(2);
    EXPECT_TRUE(audio->IsMusicPlaying());
    EXPECT_GT(audio->GetMusicProgress(), 0.0f);
    // Progress is a fraction of the clip, so times its 3 s length it must give the play time.
    EXPECT_NEAR(audio->GetMusicPlayTime(), audio->GetMusicProgress() * 3.0f, 1e-3f);
    audio->StopMusic();
    Step();
    EXPECT_FALSE(audio->IsMusicPlaying());
}

// A source that is still busy cannot take a second sound, so two calls in one frame need two
// components. `sources` holds the idle ones, ready for reuse.
TEST_F(AudioTest, OneShotsInTheSameFrameUseTwoSourcesThenReturnToThePool) {
    RegisterMixer();
    SimpleAudio* audio = SimpleAudio::Instance();
    audio->PlaySFX(Tone(0.1), SimpleAudio::AudioOutput::Sfx);
    audio->PlaySFX(std::vector{Tone(0.1)}, SimpleAudio::AudioOutput::Voice);
    const auto sources = audio->gameObject()->GetComponents<platform::AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->outputAudioMixerGroup, SimpleAudio::sfxMixerGroup);
    EXPECT_EQ(sources[1]->outputAudioMixerGroup, SimpleAudio::voiceMixerGroup);
    // 20 frames of 0.025 s, well past the end of both 0.1 s tones.
    Step(20);  // 0.5 s
    EXPECT_EQ(audio->sources.size(), 2u);
    for (auto* s : sources) {
        EXPECT_FALSE(s->IsEnabled());
        // An idle source lets go of its clip, so the pool does not keep finished sounds alive.
        EXPECT_EQ(s->clip(), nullptr);
    }
    audio->PlaySFX(Tone(0.1), SimpleAudio::AudioOutput::Sfx);
    // Still two components: the sound took a source from the pool and did not add one.
    EXPECT_EQ(audio->gameObject()->GetComponents<platform::AudioSource>().size(), 2u);
    audio->PlaySFX(std::shared_ptr<AudioClip>(), SimpleAudio::AudioOutput::Sfx);  // ignored
    // One of the two idle sources was taken by the valid sound. The null clip must not take the
    // other.
    EXPECT_EQ(audio->sources.size(), 1u);
}

// What a player hears: the mixed output of a run, written to a WAV file and measured.
TEST_F(AudioTest, MutingSoundEffectsSilencesThemInTheMixedOutput) {
    // SetUp has already started the system without a recording, so it is stopped and started again
    // with an output path.
    platform::AudioSystem::Stop();
    platform::AudioConfig config;
    config.wavOut = "utility_simpleaudio.wav";
    platform::AudioSystem::Start(config);
    RegisterMixer();
    SimpleAudio* audio = SimpleAudio::Instance();
    audio->PlaySFX(Tone(0.5), SimpleAudio::AudioOutput::Sfx);
    Step(40);  // 1 s: the tone, then silence
    SimpleAudio::SetIsSfxMute(true);
    audio->PlaySFX(Tone(0.5), SimpleAudio::AudioOutput::Sfx);
    Step(40);
    // Stopping ends the recording, so the WAV file is complete before it is opened.
    platform::AudioSystem::Stop();

    SF_INFO info{};
    SNDFILE* f = sf_open(config.wavOut.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> pcm(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, pcm.data(), info.frames);
    sf_close(f);
    // Root mean square of the samples between two times in seconds. Channels are interleaved, so i
    // * 2 picks the first of the two in frame i. An empty window divides by 1 and gives 0.
    auto rms = [&](double from, double to) {
        double sum = 0;
        size_t n = 0;
        for (auto i = static_cast<size_t>(from * info.samplerate);
             i < static_cast<size_t>(to * info.samplerate); ++i) {
            sum += pcm[i * 2] * pcm[i * 2];
            ++n;
        }
        return std::sqrt(sum / std::max<size_t>(n, 1));
    };
    // The first tone fills 0 to 0.5 s and the second would fill 1.0 to 1.5 s; both windows stay
    // clear of the edges. A sine of peak 0.3 has an RMS of about 0.21, far above the limit.
    EXPECT_GT(rms(0.1, 0.4), 0.05);  // audible: the 0.3 peak tone
    EXPECT_LT(rms(1.1, 1.4), 1e-4);  // muted: silent
}

class MusicPickerTest : public AudioTest {
  protected:
    // Writes one second of a stereo tone as a real MP3 and returns its path. It relies on
    // libsndfile being able to encode MPEG.
    std::string WriteMp3() {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("utility_song_" + std::to_string(getpid()) + ".mp3"))
                                     .string();
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        std::vector<float> s(44100 * 2);
        // Samples are interleaved, so i / 2 is the frame number and both channels get the same
        // value.
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = 0.3f * static_cast<float>(std::sin((i / 2) * 0.06));
        sf_writef_float(f, s.data(), 44100);
        sf_close(f);
        // Remembered for TearDown, which removes the file however the test ends.
        written = path;
        return path;
    }
    void TearDown() override {
        if (!written.empty()) std::filesystem::remove(written);
        // This switch is static, so it is put back for the tests that follow.
        WebRequest::SetRepeatableArrival(false);
        AudioTest::TearDown();
    }
    std::string written;
};

TEST_F(MusicPickerTest, AValidMp3ArrivesAsAClipOnALaterFrame) {
    const std::string path = WriteMp3();
    int calls = 0;
    std::shared_ptr<AudioClip> got;
    auto record = [&](std::shared_ptr<AudioClip> clip) {
        ++calls;
        got = clip;
    };
    // Decoding runs on a worker; the clip arrives on whichever later frame finds it done.
    platform::Coroutine h = MusicPicker::LoadMusic(path, record);
    EXPECT_EQ(calls, 0);  // never within the call
    // The sleep gives the worker real time, which stepping the engine alone does not. The loop
    // gives up after 2000 rounds, at least 2 s.
    for (int i = 0; i < 2000 && calls == 0; ++i) {
        usleep(1000);
        Step();
    }
    EXPECT_EQ(calls, 1);
    ASSERT_NE(got, nullptr);
    // The tolerance is there because MP3 stores whole frames, so the decoded length can differ a
    // little from the second that was written.
    EXPECT_NEAR(got->length(), 1.0f, 0.1f);
    EXPECT_EQ(CountLogs(LogLevel::Error), 0);
    EXPECT_FALSE(h.IsRunning());

    // Repeatable arrival (headless runs): always on the next frame.
    WebRequest::SetRepeatableArrival(true);
    got = nullptr;
    MusicPicker::LoadMusic(path, record);
    Step();
    // The counter runs on from the first load, so 2 means exactly one more callback.
    EXPECT_EQ(calls, 2);
    EXPECT_NE(got, nullptr);
}

TEST_F(MusicPickerTest, ABadPathGivesOneErrorAndOneCallbackWithoutAClip) {
    int calls = 0;
    // Starts as true, so the check fails if the callback never comes.
    bool gotClip = true;
    WebRequest::SetRepeatableArrival(true);
    MusicPicker::LoadMusic("/no/such/dir/song.mp3", [&](std::shared_ptr<AudioClip> clip) {
        ++calls;
        gotClip = clip != nullptr;
    });
    Step(6);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(gotClip);
    // One error in all and one that names the path: together they show it is the same line.
    EXPECT_EQ(CountLogs(LogLevel::Error), 1);
    EXPECT_EQ(CountLogs(LogLevel::Error, "/no/such/dir/song.mp3"), 1);
}

TEST_F(MusicPickerTest, RequestsRefuseEveryOtherScheme) {
    for (const char* url : {"http://example.com/a.mp3", "https://example.com/a.mp3",
                            "ftp://x/a.mp3", "/plain/path"}) {
        auto request = WebRequest::GetAudioClip(url, AudioType::MPEG);
        request->SendWebRequest();
        EXPECT_FALSE(request->isDone());  // results come on a later frame
        Step();
        ASSERT_TRUE(request->isDone());
        EXPECT_TRUE(request->isNetworkError()) << url;
        EXPECT_NE(request->error().find("only file://"), std::string::npos);
        EXPECT_EQ(request->audioClip(), nullptr);
    }
}

TEST_F(MusicPickerTest, StoppingALoadDisposesItsRequest) {
    const std::string path = WriteMp3();
    int calls = 0;
    platform::Coroutine h =
        MusicPicker::LoadMusic(path, [&](std::shared_ptr<AudioClip>) { ++calls; });
    // The load is stopped before any frame has run, so its callback must not be called in the
    // frames that follow.
    MusicPicker::Instance()->StopCoroutine(h);
    Step(5);
    EXPECT_EQ(calls, 0);
}

}  // namespace
