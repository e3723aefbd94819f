// Mixing cost per second of 48 kHz stereo audio, ours beside SDL_mixer on the same voices.
//
// Every benchmark renders one second of audio per iteration in 512-frame device blocks, so the
// reported time per iteration is the CPU cost of one second of sound ("10 ms" = 1 % of a core).
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/ClipData.h"
#include "platform/audio/Limiter.h"

using namespace platform;

namespace {

constexpr int kVoices = 16;
constexpr int kBlock = 512;
constexpr int kRate = 48000;
constexpr int kFramesPerRender = 1200;  // one frame of the game at 40 fps

// Stereo test sounds, 0.5 to 2 s long, different for every voice.
std::vector<float> Sound(int i) {
    int frames = kRate / 2 + i * kRate / 10;
    std::vector<float> s(static_cast<size_t>(frames) * 2);
    double hz = 220.0 * (1 + i * 0.37);
    for (int n = 0; n < frames; ++n) {
        float v = static_cast<float>(0.05 * std::sin(2 * std::numbers::pi * hz * n / kRate));
        s[2 * n] = v;
        s[2 * n + 1] = -v;
    }
    return s;
}

// Proof that a benchmark mixed real sound rather than silence.
double Rms(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x) sum += double(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

// Writes interleaved stereo frames as a sound file of the given rate and format.
void WriteStereo(const std::string& path, const std::vector<float>& frames, int rate, int format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_writef_float(f, frames.data(), static_cast<sf_count_t>(frames.size() / 2));
    sf_close(f);
}

std::string SongFile() {
    std::string path =
        (std::filesystem::temp_directory_path() / "pulsehop_bench_song.ogg").string();
    if (std::filesystem::exists(path)) return path;
    std::vector<float> s(static_cast<size_t>(kRate) * 2 * 30);
    for (size_t n = 0; n < s.size() / 2; ++n) {
        float v = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 110 * n / kRate) +
                                     0.1 * std::sin(2 * std::numbers::pi * 1760 * n / kRate));
        s[2 * n] = s[2 * n + 1] = v;
    }
    WriteStereo(path, s, kRate, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    return path;
}

struct OurMix {
    AudioEngine engine;
    std::vector<std::shared_ptr<const ClipData>> clips;
    int song = -1;
    VoiceParams songParams;

    static AudioEngine::Config Sync(bool limiter) {
        AudioEngine::Config c;
        c.driver = AudioEngine::Config::Driver::Frames;
        c.limiter = limiter;
        return c;
    }

    explicit OurMix(bool withSong, bool streamSong, float voicePitch = 1.0f, bool limiter = true)
        : engine(Sync(limiter)) {
        int sfx = engine.CreateGroup(-1);
        for (int i = 0; i < kVoices; ++i) {
            auto s = Sound(i);
            clips.push_back(
                ClipData::FromSamples("v", s.data(), static_cast<int64_t>(s.size() / 2), 2, kRate));
            VoiceParams p;
            p.loop = true;
            p.group = sfx;
            p.volume = 0.8f;
            p.pitch = voicePitch;
            int v = engine.AllocVoice();
            engine.Play(v, clips.back(), 0.0, p);
        }
        if (withSong) {
            std::string error;
            auto clip = ClipData::Load(
                SongFile(), streamSong ? ClipLoadMode::Streaming : ClipLoadMode::DecompressOnLoad,
                error);
            int music = engine.CreateGroup(-1);
            songParams.loop = true;
            songParams.group = music;
            songParams.filter = true;
            songParams.cutoff = 2000;
            song = engine.AllocVoice();
            engine.Play(song, clip, 0.0, songParams);
        }
        engine.EndFrame();
    }

    // One second of audio: 40 game frames, each moving the song's pitch and cutoff and reading
    // the spectrum, rendered by the device in 512-frame blocks.
    void RenderSecond(std::vector<float>& out, int& frameCounter, int block = kBlock) {
        float spectrum[64];
        int rendered = 0, nextFrameAt = 0;
        while (rendered < kRate) {
            if (rendered >= nextFrameAt) {
                if (song >= 0) {
                    float t = static_cast<float>(frameCounter++) / 40.0f;
                    // The music's range in the game: 0.1 after a run, 0.5 on the title, 1 in play.
                    songParams.pitch = 0.55f + 0.45f * std::sin(t);
                    songParams.cutoff = 3000.0f + 2500.0f * std::sin(t * 1.7f);
                    engine.SetParams(song, songParams);
                    engine.GetSpectrum(spectrum, 64, 0);
                    benchmark::DoNotOptimize(spectrum);
                }
                engine.EndFrame();
                nextFrameAt += kFramesPerRender;
            }
            int n = std::min(block, kRate - rendered);
            engine.RenderSynchronous(out.data(), n);
            rendered += n;
        }
        benchmark::DoNotOptimize(out.data());
    }
};

void Run(benchmark::State& state, bool withSong, bool streamSong, float voicePitch = 1.0f) {
    OurMix mix(withSong, streamSong, voicePitch);
    std::vector<float> out(kBlock * 2);
    int frameCounter = 0;
    for (auto _ : state) mix.RenderSecond(out, frameCounter);
    state.counters["rms"] = Rms(out);
    state.counters["audio_s_per_s"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Ours_16Voices(benchmark::State& state) {
    Run(state, false, false);
}
// Every voice off the sample grid: the cubic varispeed path for all of them.
void BM_Ours_16PitchedVoices(benchmark::State& state) {
    Run(state, false, false, 1.1f);
}
void BM_Ours_16Voices_FilteredPitchedSong_Spectrum(benchmark::State& state) {
    Run(state, true, false);
}
void BM_Ours_16Voices_StreamedOggSong_Spectrum(benchmark::State& state) {
    Run(state, true, true);
}

// The output limiter alone, per 256-frame block (a sound card's block): on a mix under its
// ceiling (the usual case: only the delay) and on one over it all the time (the 4x peak
// estimate on every frame, the gain always moving).
void LimiterBlocks(benchmark::State& state, double amplitude) {
    constexpr int kFrames = 256;
    std::vector<float> signal(static_cast<size_t>(kRate) * 2);
    for (int n = 0; n < kRate; ++n) {
        const double t = double(n) / kRate;
        signal[2 * n] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 110 * t));
        signal[2 * n + 1] =
            static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 1760 * t));
    }
    Limiter limiter;
    std::vector<float> block(kFrames * 2);
    size_t at = 0;
    for (auto _ : state) {
        std::copy_n(signal.begin() + static_cast<std::ptrdiff_t>(at), kFrames * 2, block.begin());
        at = (at + kFrames * 2) % (signal.size() - kFrames * 2);
        limiter.Process(block.data(), kFrames);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["limited"] = static_cast<double>(limiter.framesLimited() > 0);
}
void BM_Limiter_256Frames_UnderCeiling(benchmark::State& state) {
    LimiterBlocks(state, 0.4);
}
void BM_Limiter_256Frames_LimitingAllTheTime(benchmark::State& state) {
    LimiterBlocks(state, 2.0);
}

// The worst load (16 voices, the filtered, pitched song, the spectrum) in a sound card's
// 256-frame blocks, with the limiter (arg 1) and without (arg 0), the mix 12 dB too loud so
// that the limiter works all the time. Time per iteration is one second of sound; the
// counter is the time per block.
// The second argument is how far back the spectrum reads (a sound card's latency and a
// player's offset: 256 + 96 frames and 40 ms make 2,272).
void BM_Ours_WorstLoad_256Frames(benchmark::State& state) {
    OurMix mix(true, false, 1.0f, state.range(0) != 0);
    mix.engine.SetMasterGain(4.0f);
    mix.engine.SetSpectrumDelay(static_cast<int>(state.range(1)));
    std::vector<float> out(256 * 2);
    int frameCounter = 0;
    for (auto _ : state) mix.RenderSecond(out, frameCounter, 256);
    state.counters["rms"] = Rms(out);
    state.counters["s_per_block"] = benchmark::Counter(
        kRate / 256.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The sound of a game frame in play: the song streamed from a 44.1 kHz file at pitch 1 (the
// sinc path), one looping hum far below its pitch (cubic), four effects on the sample grid and
// the spectrum, pulled 1,200 frames at a time as a headless run does. The song is a WAV file,
// so decoding costs next to nothing and the figure is the mixing. Time per iteration is one
// second of sound, that is 40 game frames.
std::string GameSongFile() {
    std::string path =
        (std::filesystem::temp_directory_path() / "pulsehop_bench_song44.wav").string();
    if (std::filesystem::exists(path)) return path;
    const int rate = 44100;
    std::vector<float> s(static_cast<size_t>(rate) * 2 * 20);
    for (size_t n = 0; n < s.size() / 2; ++n) {
        s[2 * n] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 110 * n / rate));
        s[2 * n + 1] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 1760 * n / rate));
    }
    WriteStereo(path, s, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    return path;
}

// With arg 1 the same load as a sound card plays it: in 256-frame blocks, the spectrum read
// 2,272 frames back (the card's latency and a 40 ms offset), under the limiter as always.
void BM_Ours_GameFrameSound(benchmark::State& state) {
    AudioEngine::Config config;
    config.driver = AudioEngine::Config::Driver::Frames;
    AudioEngine engine(config);
    const bool device = state.range(0) != 0;
    if (device) engine.SetSpectrumDelay(2272);
    std::vector<std::shared_ptr<const ClipData>> clips;
    int sfx = engine.CreateGroup(-1);
    for (int i = 0; i < 5; ++i) {
        auto s = Sound(i);
        clips.push_back(
            ClipData::FromSamples("v", s.data(), static_cast<int64_t>(s.size() / 2), 2, kRate));
        VoiceParams p;
        p.loop = true;
        p.group = sfx;
        p.volume = i == 0 ? 0.25f : 0.8f;
        p.pitch = i == 0 ? 0.2f : 1.0f;
        engine.Play(engine.AllocVoice(), clips.back(), 0.0, p);
    }
    std::string error;
    auto song = ClipData::Load(GameSongFile(), ClipLoadMode::Streaming, error);
    VoiceParams p;
    p.loop = true;
    p.group = engine.CreateGroup(-1);
    engine.Play(engine.AllocVoice(), song, 0.0, p);
    std::vector<float> out(kFramesPerRender * 2);
    float spectrum[64];
    for (auto _ : state) {
        for (int frame = 0; frame < 40; ++frame) {
            engine.GetSpectrum(spectrum, 64, 0);
            benchmark::DoNotOptimize(spectrum);
            engine.EndFrame();
            if (!device) {
                engine.RenderSynchronous(out.data(), kFramesPerRender);
                continue;
            }
            for (int done = 0; done < kFramesPerRender; done += 256)
                engine.RenderSynchronous(out.data(), std::min(256, kFramesPerRender - done));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rms"] = Rms(out);
    state.counters["s_per_game_frame"] = benchmark::Counter(
        40.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["s_per_block"] = benchmark::Counter(
        kRate / 256.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- SDL_mixer --------------------------------------------------------------------------
// SDL_mixer mixes only from inside an audio device callback. To time its mixing alone (no
// device thread, no pacing), the bench stands in for SDL's device: libSDL2_mixer's calls to
// these functions resolve to the executable's definitions, which record the callback that
// SDL_mixer installs. The benchmark then calls it directly, exactly as a device would.
SDL_AudioCallback g_mixCallback = nullptr;
void* g_mixUserdata = nullptr;
constexpr SDL_AudioDeviceID kFakeDevice = 4242;

}  // namespace

extern "C" {
SDL_AudioDeviceID SDL_OpenAudioDevice(const char*, int, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int) {
    g_mixCallback = desired->callback;
    g_mixUserdata = desired->userdata;
    if (obtained) *obtained = *desired;
    return kFakeDevice;
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID, int) {}
void SDL_LockAudioDevice(SDL_AudioDeviceID) {}
void SDL_UnlockAudioDevice(SDL_AudioDeviceID) {}
void SDL_CloseAudioDevice(SDL_AudioDeviceID) {}
}

namespace {

void BM_SdlMixer_16Voices(benchmark::State& state) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (Mix_OpenAudioDevice(kRate, AUDIO_F32SYS, 2, kBlock, nullptr, 0) != 0 || !g_mixCallback) {
        state.SkipWithError(Mix_GetError());
        return;
    }
    Mix_AllocateChannels(kVoices);
    std::vector<std::vector<float>> sounds;
    std::vector<Mix_Chunk*> chunks;
    for (int i = 0; i < kVoices; ++i) {
        sounds.push_back(Sound(i));
        chunks.push_back(
            Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(sounds.back().data()),
                              static_cast<Uint32>(sounds.back().size() * sizeof(float))));
        Mix_Volume(i, MIX_MAX_VOLUME * 8 / 10);
        Mix_PlayChannel(i, chunks.back(), -1);
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        for (int rendered = 0; rendered < kRate; rendered += kBlock) {
            int n = std::min(kBlock, kRate - rendered);
            g_mixCallback(g_mixUserdata, reinterpret_cast<Uint8*>(out.data()),
                          n * 2 * static_cast<int>(sizeof(float)));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rms"] = Rms(out);
    state.counters["audio_s_per_s"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks) Mix_FreeChunk(c);
    Mix_CloseAudio();
}

}  // namespace

BENCHMARK(BM_Ours_16Voices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlMixer_16Voices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_16PitchedVoices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_16Voices_FilteredPitchedSong_Spectrum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_16Voices_StreamedOggSong_Spectrum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_GameFrameSound)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Limiter_256Frames_UnderCeiling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Limiter_256Frames_LimitingAllTheTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_WorstLoad_256Frames)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 2272})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
