// Engine overhead per frame for a scene of 1,000 objects, each with an Update and one running
// sequence, and the cost of one store write.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"

using namespace platform;

namespace {
struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += Time::deltaTime; }
    Routine Pulse() {
        for (;;) co_await NextFrame();
    }
    void Start() override { StartCoroutine(Pulse()); }
};
}  // namespace

static void BM_FrameOf1000Objects(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    for (int i = 0; i < 1000; ++i) GameObject::Create("o")->AddComponent<Spinner>();
    e.Step(1.0 / 40);
    for (auto _ : state) e.Step(1.0 / 40);
    state.SetItemsProcessed(state.iterations() * 1000);
    e.Reset();
}
BENCHMARK(BM_FrameOf1000Objects)->Unit(benchmark::kMicrosecond);

static void BM_StoreWrite(benchmark::State& state) {
    auto dir =
        std::filesystem::temp_directory_path() / ("pulsehop-bench-" + std::to_string(getpid()));
    PlayerPrefs::Open(dir.string());
    int i = 0;
    for (auto _ : state)
        PlayerPrefs::SetInt("TotalScores", ++i);  // a new value each time: a real write
    PlayerPrefs::Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMicrosecond);
