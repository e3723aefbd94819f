// A whole run, headless: the built-in player plays song 1 for a fixed number of frames, first
// without drawing (simulation speed), then drawing offscreen at 540x960. Frames per second and
// peak memory are the figures.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "app/Autoplay.h"
#include "content/Content.h"
#include "game/general/AssetHolder.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/PlayerPrefs.h"

using namespace platform;

namespace {
double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void RunFrames(benchmark::State& state, bool draw) {
    const int frames = static_cast<int>(state.range(0));
    RenderConfig rc;
    rc.headless = true;
    rc.noRender = !draw;
    rc.width = 540;
    rc.height = 960;
    rc.vsync = 0;
    rc.keepLastFrame = false;
    if (!RenderSystem::Start(rc)) {
        state.SkipWithError("no offscreen context");
        return;
    }
    AudioConfig ac;
    AudioSystem::Start(ac);
    PlayerPrefs::OpenInMemory();
    PlayerPrefs::SetInt("Score", 50);  // skip the first-run tutorial
    content::RegisterAll();
    app::Autoplay bot;
    int64_t done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Instance().Reset();
        game::AssetHolder::isInitialized = false;
        Random::InitState(7);
        SceneManager::LoadSceneNow(1);
        Engine::Instance().AddSystem(&bot);
        state.ResumeTiming();
        for (int i = 0; i < frames; ++i) Engine::Instance().Step(1.0 / 40.0);
        done += frames;
        state.PauseTiming();
        Engine::Instance().RemoveSystem(&bot);
        state.ResumeTiming();
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = PeakRssMb();
    Engine::Instance().Reset();
    AudioSystem::Stop();
    RenderSystem::Stop();
    PlayerPrefs::Close();
}
}  // namespace

static void BM_RunWithoutDrawing(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_RunWithoutDrawing)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_RunDrawing540x960(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_RunDrawing540x960)->Arg(1200)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
