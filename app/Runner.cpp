#include "app/Runner.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/CustomSong.h"
#include "app/Content.h"
#include "game/general/RunHistory.h"
#include "game/gameplay/LevelDesign.h"
#include "app/Replay.h"
#include "app/Services.h"
#include "platform/core/Application.h"
#include "platform/core/Assets.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Stats.h"
#include "platform/core/Time.h"
#include "platform/device/SdlDevice.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/text/Localisation.h"

namespace app {

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kHeadlessDefaultFrames = 400;

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

nlohmann::json Percentiles(std::vector<double> v) {
    if (v.empty()) return {{"p50", 0.0}, {"p99", 0.0}};
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))]; };
    return {{"p50", at(0.50)}, {"p99", at(0.99)}};
}

// A fingerprint of the world at the end of a run: every active object's name and placement.
// Two runs from the same seed and input must end with the same one.
std::string StateHash() {
    uint64_t h = 1469598103934665603ULL;  // FNV-1a
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    };
    for (const auto& go : Engine::Instance().objects()) {
        if (!go || !go->activeInHierarchy()) continue;
        mix(go->name().data(), go->name().size());
        Vector3 p = go->transform()->position();
        int32_t q[3] = {static_cast<int32_t>(std::lround(p.x * 1e4)), static_cast<int32_t>(std::lround(p.y * 1e4)),
                        static_cast<int32_t>(std::lround(p.z * 1e4))};
        mix(q, sizeof q);
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

bool StartScene(const std::string& scene) {
    // The first scene of the build, or the title while the boot scenes do not exist.
    if (scene.empty()) return SceneManager::LoadSceneNow(0) || SceneManager::LoadSceneNow("Title");
    bool numeric = !scene.empty() && std::all_of(scene.begin(), scene.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (numeric ? SceneManager::LoadSceneNow(std::stoi(scene)) : SceneManager::LoadSceneNow(scene)) return true;
    std::fprintf(stderr, "pulsehop: there is no scene '%s'\n", scene.c_str());
    return false;
}

}  // namespace

int Run(const Options& options, const std::string& exePath) {
    Options o = options;
    Assets::InitFromExecutable(exePath);
    if (o.headless) Debug::SetMinimumLevel(LogLevel::Warning);

    ReplayPlayer replay;
    if (!o.replayPath.empty()) {
        std::string error;
        if (!replay.Load(o.replayPath, error)) {
            std::fprintf(stderr, "pulsehop: %s\n", error.c_str());
            return 2;
        }
        // A replay repeats the recorded run: its seed, frame step and length.
        o.headless = true;
        o.seed = replay.seed();
        o.fps = replay.fps();
        if (o.frames < 0 && replay.frames() > 0) o.frames = static_cast<int>(replay.frames());
    }

    uint64_t seed = o.seed ? *o.seed : (o.headless ? 1 : static_cast<uint64_t>(std::time(nullptr)));
    Random::InitState(seed);

    ReplayRecorder recorder;
    if (!o.recordPath.empty()) {
        std::string error;
        if (!recorder.Open(o.recordPath, seed, o.fps, error)) {
            std::fprintf(stderr, "pulsehop: %s\n", error.c_str());
            return 2;
        }
        Input::SetFrameObserver([&recorder](const std::vector<InputEvent>& events) {
            recorder.Record(Engine::Instance().frame(), events);
        });
    }

    PlayerPrefs::Open(o.dataDir);
    Application::persistentDataPath = o.dataDir.empty() ? PlayerPrefs::DefaultFolder() : o.dataDir;

    if (!o.lang.empty() && !Localisation::SetLanguage(o.lang)) {
        std::fprintf(stderr, "pulsehop: no texts in the language '%s' (there are: ", o.lang.c_str());
        for (const std::string& l : Localisation::Languages()) std::fprintf(stderr, "%s ", l.c_str());
        std::fprintf(stderr, ")\n");
        return 2;
    }

    Screen::width = o.width;
    Screen::height = o.height;

    SdlDevice device;
    const bool windowed = !o.headless;
    if (windowed && !device.Init(true)) return 1;

    Services services;
    if (!StartServices(o, services)) return 1;

    RegisterContent();
    Autoplay bot;
    if (o.autoplay) Engine::Instance().AddSystem(&bot);
    CustomSong song(o.songPath);
    if (!o.songPath.empty()) Engine::Instance().AddSystem(&song);
    if (!StartScene(o.scene)) {
        StopServices(services);
        return 2;
    }

    const int frameLimit = o.frames >= 0 ? o.frames : (o.headless ? kHeadlessDefaultFrames : -1);
    std::vector<double> simMs;
    simMs.reserve(frameLimit > 0 ? static_cast<size_t>(frameLimit) : 4096);
    Engine& engine = Engine::Instance();
    auto last = Clock::now();
    int frames = 0;
    while (!Application::quitRequested() && (frameLimit < 0 || frames < frameLimit)) {
        if (windowed) device.PumpEvents();
        if (!o.replayPath.empty()) replay.Feed(engine.frame() + 1);
        double dt;
        if (!o.replayPath.empty()) {
            dt = replay.FrameTime(engine.frame() + 1);
        } else if (o.headless) {
            dt = 1.0 / o.fps;
        } else {
            auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
            if (!o.recordPath.empty()) recorder.RecordFrameTime(engine.frame() + 1, dt);
        }
        auto t0 = Clock::now();
        engine.Step(dt);
        simMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        ++frames;
        FrameDone(services, dt);
        if (windowed) {
            // Without vertical sync the loop paces itself to the requested frame rate.
            int target = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
            auto next = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
            std::this_thread::sleep_until(next);
        }
    }

    FinishServices(o, services);
    Engine::Instance().RemoveSystem(&bot);
    Engine::Instance().RemoveSystem(&song);
    Input::SetFrameObserver({});
    recorder.Close(frames);
    if (!o.statsPath.empty()) {
        nlohmann::json j = Stats::Collect();
        j["frames"] = frames;
        j["seed"] = seed;
        j["scenes"] = SceneManager::history();
        j["sim_ms_per_frame"] = Percentiles(simMs);
        j["peak_rss_mb"] = PeakRssMb();
        nlohmann::json runs = nlohmann::json::array();
        for (const game::RunRecord& r : game::RunHistory::runs)
            runs.push_back({{"score", r.score}, {"hot_spots", r.hotSpots}, {"continued", r.continued},
                            {"interrupted", r.interrupted}, {"frames", r.frames}, {"song", r.song}});
        j["runs"] = runs;
        j["score_now"] = game::LevelDesign::score;
        j["best_score"] = PlayerPrefs::GetInt("Score", 0);
        j["beats"] = game::RunHistory::beats;
        j["state_hash"] = StateHash();
        std::ofstream out(o.statsPath);
        out << j.dump(2) << "\n";
        if (!out) std::fprintf(stderr, "pulsehop: could not write %s\n", o.statsPath.c_str());
    }
    engine.Reset();
    StopServices(services);
    PlayerPrefs::Close();
    device.Shutdown();
    return 0;
}

}  // namespace app
