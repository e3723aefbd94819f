// A whole run, headless: the built-in player plays song 1 for a fixed number of frames, first
// without drawing (simulation speed), then drawing offscreen at 540x960. Frames per second and
// peak memory are the figures. The rates are per second of wall-clock time: a headless run
// decodes its song on a helper thread, which the main thread's CPU time would leave out.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>

#include "content/Content.h"
#include "game/autoplay/Autoplay.h"
#include "game/general/AssetHolder.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/PlayerPrefs.h"

using namespace platform;

namespace {
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Brackets the sound's hook of the frame (the sources' parameters sent to the mixer, the
// latch, and the render of the frame's sound when it runs in the frame) in main-thread CPU
// time, so the game's own share of the frame can be told apart from the sound's.
struct SoundHookClock {
    struct Before : EngineSystem {
        double at = 0;
        void OnAfterLateUpdate() override { at = ThreadCpuSeconds(); }
    } before;
    struct After : EngineSystem {
        const Before* before = nullptr;
        double total = 0;
        void OnAfterLateUpdate() override { total += ThreadCpuSeconds() - before->at; }
    } after;
};

void RunFrames(benchmark::State& state, bool draw) {
    const int frames = static_cast<int>(state.range(0));
    RenderConfig rc;
    rc.headless = true;
    rc.noRender = !draw;
    rc.walkScene = false;
    rc.width = 540;
    rc.height = 960;
    rc.vsync = 0;
    rc.keepLastFrame = false;
    if (!RenderSystem::Start(rc)) {
        state.SkipWithError("no offscreen context");
        return;
    }
    SoundHookClock soundClock;
    soundClock.after.before = &soundClock.before;
    Engine::Instance().AddSystem(&soundClock.before);  // before the sound's hook
    AudioConfig ac;
    // As the game runs headless: without drawing, the render beside the frame on a worker and
    // the song's decode workers; drawing, neither.
    ac.fastFrames = !draw;
    AudioSystem::Start(ac);
    Engine::Instance().AddSystem(&soundClock.after);  // and after it
    PlayerPrefs::OpenInMemory();
    PlayerPrefs::SetInt("Score", 50);  // skip the first-run tutorial
    content::RegisterAll();
    const auto bot = game::Autoplay::Create();
    int64_t done = 0;
    double mainCpu = 0.0;   // the frame loop's own thread
    double soundCpu = 0.0;  // of which the sound's hook
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Instance().Reset();
        game::AssetHolder::isInitialized = false;
        Random::InitState(7);
        SceneManager::LoadSceneNow(1);
        Engine::Instance().AddSystem(bot.get());
        state.ResumeTiming();
        const double cpu0 = ThreadCpuSeconds();
        const double sound0 = soundClock.after.total;
        for (int i = 0; i < frames; ++i) Engine::Instance().Step(1.0 / 40.0);
        mainCpu += ThreadCpuSeconds() - cpu0;
        soundCpu += soundClock.after.total - sound0;
        done += frames;
        state.PauseTiming();
        Engine::Instance().RemoveSystem(bot.get());
        state.ResumeTiming();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
    state.counters["main_thread_us_per_frame"] =
        done > 0 ? mainCpu * 1e6 / static_cast<double>(done) : 0.0;
    state.counters["main_thread_sound_hook_us_per_frame"] =
        done > 0 ? soundCpu * 1e6 / static_cast<double>(done) : 0.0;
    state.counters["main_thread_game_us_per_frame"] =
        done > 0 ? (mainCpu - soundCpu) * 1e6 / static_cast<double>(done) : 0.0;
    state.counters["peak_rss_mb"] = PeakRssMb();
    Engine::Instance().Reset();
    Engine::Instance().RemoveSystem(&soundClock.before);
    Engine::Instance().RemoveSystem(&soundClock.after);
    AudioSystem::Stop();
    RenderSystem::Stop();
    PlayerPrefs::Close();
}
}  // namespace

static void BM_RunWithoutDrawing(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_RunWithoutDrawing)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

static void BM_RunDrawing540x960(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_RunDrawing540x960)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
