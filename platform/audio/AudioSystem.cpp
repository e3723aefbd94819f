#include "platform/audio/AudioSystem.h"

#include "platform/audio/ClipLoader.h"
#include "platform/core/Threads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/DecodedChunks.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/Debug.h"
#include "platform/core/Time.h"

namespace platform {

namespace {
// Set while the singleton exists, so that sources and mixers destroyed during process exit
// (after the system) do not reach for it.
AudioSystem* g_system = nullptr;
int g_visualOffsetMs = 0;
}  // namespace

struct AudioSystem::State {
    AudioConfig config;
    bool running = false;
    uint64_t session = 0;
    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<AudioDevice> device;
    NullAudioDevice* nullDevice = nullptr;  // the device, when it is the null one
    WavWriter wav;
    std::vector<float> tapped;
    bool tapOverflowReported = false;

    std::vector<AudioSource*> sources;
    std::vector<AudioMixer*> mixers;
    std::vector<AudioMixer*> changedMixers;
    bool groupsFullReported = false;
    float pushedVolume = 1.0f;
    bool pushedPause = false;
    double lastClock = 0.0;      // the engine's real time at the last pull
    bool renderPending = false;  // a pull began a render that FinishRender() has not ended
    int pushedDelay = 0;         // the spectrum delay the engine has

    // Clips decoded on worker threads, handed back at the start of a frame.
    struct Load {
        std::thread worker;
        std::function<void(std::shared_ptr<AudioClip>)> done;
        std::string path;
        std::shared_ptr<const ClipData> data;
        std::string error;
        int64_t startFrame = 0;
        bool finished = false;
    };
    std::mutex loadMutex;
    std::vector<std::unique_ptr<Load>> loads;
};

AudioSystem::AudioSystem() : state_(std::make_unique<State>()) {
    g_system = this;
    platform::Engine::Instance().AddSystem(this);
}

AudioSystem::~AudioSystem() {
    EndSession();
    // The engine was built before this system (the constructor asked for it), so it is still
    // there at process exit; it must not keep a pointer to a system that is gone.
    platform::Engine::Instance().RemoveSystem(this);
    for (auto& load : state_->loads) {
        if (load->worker.joinable()) load->worker.join();
    }
    g_system = nullptr;
}

AudioSystem& AudioSystem::Instance() {
    static AudioSystem system;
    return system;
}

// ---- Sessions --------------------------------------------------------------------------

void AudioSystem::Start(const AudioConfig& config) {
    Instance().StartSession(config);
}

void AudioSystem::Stop() {
    if (g_system) g_system->EndSession();
}

int AudioSystem::SpareCores() {
    // Decode workers only pay where cores would otherwise sit idle: on a busy machine they
    // cost more (a file handle each, their seeks, a wake-up a chunk) than they win.
    double load = 0.0;
    if (getloadavg(&load, 1) != 1) load = 0.0;
    return static_cast<int>(std::thread::hardware_concurrency()) -
           static_cast<int>(std::ceil(load));
}

bool AudioSystem::RenderOnWorker(const AudioConfig& config) {
    if (const char* how = std::getenv("PULSEHOP_AUDIO_RENDER")) {
        const std::string h = how;
        if (h == "frame") return false;
        if (h == "worker") return true;
        Debug::LogWarning("Audio: PULSEHOP_AUDIO_RENDER is 'frame' or 'worker', not '" + h +
                          "'; the engine chooses");
    }
    // A frame's render is worth a thread only where frames come back to back and the machine
    // has cores for it beside the frame loop and the song's decoders.
    return config.fastFrames && std::thread::hardware_concurrency() >= 4;
}

void AudioSystem::StartSession(const AudioConfig& config) {
    EndSession();
    State& s = *state_;
    s.config = config;
    ClipLoader::SetFramesBackToBack(config.fastFrames);

    std::unique_ptr<AudioDevice> device;
    if (!config.headless) {
        std::string error = "no device backend was given";
        if (config.openDevice) device = config.openDevice(error);
        if (!device) {
            Debug::LogWarning("Audio: no sound device could be opened (" + error +
                              "); playing into the null device instead");
        }
    }
    const bool realtime = device && device->realtime();
    // A browser page without threads calls the device's callback on its one thread: the songs
    // decode in that callback, as they do in the frame's render without a device.
    constexpr bool kThreads = kHaveThreads;
    const bool deviceThread = realtime && kThreads;

    // Runs many times faster than real time replay the same songs' openings: their decoded
    // stretches are kept for the next play (the memory of a run without drawing has room).
    DecodedChunks::SetBudget(config.fastFrames ? DecodedChunks::FastRunBudget() : 0);

    AudioEngine::Config engineConfig;
    engineConfig.driver = deviceThread ? AudioEngine::Config::Driver::Device
                          : kThreads && config.fastFrames && SpareCores() >= 3
                              ? AudioEngine::Config::Driver::FastFrames
                              : AudioEngine::Config::Driver::Frames;
    engineConfig.onError = [](const std::string& m) { Debug::LogError("Audio: " + m); };
    s.engine = std::make_unique<AudioEngine>(engineConfig);
    if (!realtime) {
        auto null = std::make_unique<NullAudioDevice>();
        null->SetWorker(kThreads && RenderOnWorker(config));
        s.nullDevice = null.get();
        device = std::move(null);
    }
    s.device = std::move(device);

    if (!config.wavOut.empty()) {
        std::string error;
        if (!s.wav.Open(config.wavOut, error)) Debug::LogError("Audio: " + error);
        // A real device renders on its own thread; a copy of the output comes back through a
        // ring the frame loop drains, so the WAV file is written on the main thread.
        if (realtime && s.wav.isOpen()) s.engine->EnableOutputTap(4.0);
    }

    AudioEngine* engine = s.engine.get();
    std::string error;
    AudioDevice::RenderCallback render;
    if (deviceThread) {
        render = [engine](float* out, int frames) { engine->Render(out, frames); };
    } else {
        render = [engine](float* out, int frames) { engine->RenderSynchronous(out, frames); };
    }
    if (!s.device->Start(std::move(render), error)) {
        Debug::LogWarning("Audio: the sound device did not start (" + error +
                          "); playing into the null device instead");
        auto null = std::make_unique<NullAudioDevice>();
        s.nullDevice = null.get();
        s.device = std::move(null);
        s.device->Start(
            [engine](float* out, int frames) { engine->RenderSynchronous(out, frames); }, error);
    }

    ++s.session;
    s.running = true;
    s.renderPending = false;
    s.lastClock = Time::unscaledTimeAsDouble;
    s.groupsFullReported = false;
    s.tapOverflowReported = false;
    s.pushedVolume = 1.0f;
    s.pushedPause = false;
    s.pushedDelay = 0;
    for (AudioSource* src : s.sources) src->ForgetVoices();
    // Every mixer's volumes go to the new engine with the first frame.
    s.changedMixers = s.mixers;
    platform::Engine::Instance().AddSystem(this);
}

void AudioSystem::EndSession() {
    State& s = *state_;
    if (!s.running) return;
    FinishRender();
    s.device->Stop();
    if (s.wav.isOpen()) {
        s.tapped.clear();
        s.engine->DrainOutputTap(s.tapped);
        s.wav.Write(s.tapped.data(), static_cast<int64_t>(s.tapped.size() / 2));
        s.wav.Close();
    }
    for (AudioSource* src : s.sources) src->ForgetVoices();
    s.device.reset();
    s.nullDevice = nullptr;
    s.engine.reset();
    s.running = false;
}

bool AudioSystem::started() {
    return g_system && g_system->state_->running;
}

uint64_t AudioSystem::session() {
    return g_system ? g_system->state_->session : 0;
}

AudioEngine& AudioSystem::Engine() {
    AudioSystem& sys = Instance();
    if (!sys.state_->running) sys.StartSession(AudioConfig{});
    return *sys.state_->engine;
}

std::string AudioSystem::deviceName() {
    return started() ? g_system->state_->device->name() : std::string("none");
}

int AudioSystem::bufferFrames() {
    return started() ? g_system->state_->device->bufferFrames() : 0;
}

int AudioSystem::latencyFrames() {
    if (!started() || g_system->state_->nullDevice) return 0;
    const AudioDevice& device = *g_system->state_->device;
    return device.bufferFrames() + device.queuedFrames() + Limiter::latencyFrames();
}

double AudioSystem::latencyMs() {
    return latencyFrames() * 1000.0 / kAudioSampleRate;
}

void AudioSystem::SetVisualOffsetMs(int ms) {
    g_visualOffsetMs = ms;
}

int AudioSystem::visualOffsetMs() {
    return g_visualOffsetMs;
}

int AudioSystem::spectrumDelayFrames() {
    const int64_t frames =
        latencyFrames() + static_cast<int64_t>(g_visualOffsetMs) * kAudioSampleRate / 1000;
    return static_cast<int>(std::clamp<int64_t>(frames, 0, AudioEngine::kMaxSpectrumDelay));
}

int64_t AudioSystem::underruns() {
    return started() ? g_system->state_->device->underruns() : 0;
}

int AudioSystem::activeVoices() {
    return started() ? g_system->state_->engine->activeVoices() : 0;
}

int64_t AudioSystem::framesRendered() {
    return started() && g_system->state_->nullDevice
               ? g_system->state_->nullDevice->framesRendered()
               : 0;
}

// ---- Registries ------------------------------------------------------------------------

void AudioSystem::RegisterSource(AudioSource* src) {
    Instance().state_->sources.push_back(src);
}

void AudioSystem::UnregisterSource(AudioSource* src) {
    if (g_system) std::erase(g_system->state_->sources, src);
}

void AudioSystem::RegisterMixer(AudioMixer* m) {
    State& s = *Instance().state_;
    s.mixers.push_back(m);
    s.changedMixers.push_back(m);
}

void AudioSystem::UnregisterMixer(AudioMixer* m) {
    if (!g_system) return;
    State& s = *g_system->state_;
    std::erase(s.mixers, m);
    std::erase(s.changedMixers, m);
    if (!s.running) return;
    // No source can still route here (group handles keep their mixer alive), so the engine's
    // groups can go back to the pool.
    for (auto& g : m->groups()) {
        if (g->session_ == s.session && g->engineGroup_ >= 0) s.engine->FreeGroup(g->engineGroup_);
    }
}

void AudioSystem::MixerChanged(AudioMixer* m) {
    if (!g_system) return;
    auto& changed = g_system->state_->changedMixers;
    if (std::find(changed.begin(), changed.end(), m) == changed.end()) changed.push_back(m);
}

int AudioSystem::ResolveGroup(AudioMixerGroup* group) {
    if (!group) return -1;
    State& s = *Instance().state_;
    if (!s.running) Engine();
    if (group->session_ == s.session) return group->engineGroup_;
    int parent = group->parent() ? ResolveGroup(group->parent()) : -1;
    int id = s.engine->CreateGroup(parent);
    group->session_ = s.session;
    group->engineGroup_ = id;
    if (id < 0) {
        if (!s.groupsFullReported) {
            Debug::LogWarning("Audio: too many mixer groups; '" + group->name() +
                              "' plays straight to the output");
            s.groupsFullReported = true;
        }
        return -1;
    }
    s.engine->SetGroupGain(id, group->audioMixer()->GroupGain(group));
    return id;
}

// ---- Async loading ---------------------------------------------------------------------

void AudioSystem::LoadAsync(const std::string& path, ClipLoadMode mode,
                            std::function<void(std::shared_ptr<AudioClip>)> done) {
    State& s = *Instance().state_;
    auto load = std::make_unique<State::Load>();
    State::Load* raw = load.get();
    raw->done = std::move(done);
    raw->path = path;
    raw->startFrame = platform::Engine::Instance().frame();
    {
        std::lock_guard lock(s.loadMutex);
        s.loads.push_back(std::move(load));
    }
    raw->worker = std::thread([&s, raw, path, mode] {
        std::string error;
        // A clip that would decode when first played is decoded here instead, so that playing
        // it costs the frame nothing.
        auto data = ClipData::LoadAhead(path, mode, error);
        std::lock_guard lock(s.loadMutex);
        raw->data = std::move(data);
        raw->error = std::move(error);
        raw->finished = true;
    });
}

void AudioSystem::OnBeginFrame() {
    State& s = *state_;
    std::vector<std::unique_ptr<State::Load>> finished;
    // With a real device a clip arrives whenever its decoding is done. Without one, a run must
    // be repeatable frame for frame, so each clip arrives exactly one frame after it was asked
    // for, waiting for the worker if need be.
    const bool waitForLoads = !s.running || s.nullDevice != nullptr;
    const int64_t frame = platform::Engine::Instance().frame();
    {
        std::lock_guard lock(s.loadMutex);
        for (auto& load : s.loads) {
            if (load->finished || (waitForLoads && load->startFrame < frame)) {
                finished.push_back(std::move(load));
            }
        }
        std::erase(s.loads, nullptr);
    }
    for (auto& load : finished) {
        load->worker.join();
        std::shared_ptr<AudioClip> clip;
        if (load->data) {
            clip = std::make_shared<AudioClip>(std::move(load->data));
        } else {
            Debug::LogError("AudioClip: cannot load '" + load->path + "': " + load->error);
        }
        if (load->done) load->done(std::move(clip));
    }
    // Preloading gives back no other clip's samples; that happens here, on the main thread.
    if (!finished.empty()) ClipData::TrimDecoded();
}

// ---- The frame -------------------------------------------------------------------------

void AudioSystem::Pull(double realSeconds) {
    if (started()) g_system->PullFrames(realSeconds);
}

void AudioSystem::PullFrames(double seconds) {
    State& s = *state_;
    if (!s.nullDevice) return;
    FinishRender();
    s.nullDevice->Pull(seconds);
    s.renderPending = true;
}

void AudioSystem::FinishRender() {
    State& s = *state_;
    if (!s.nullDevice || !s.renderPending) return;
    s.nullDevice->Finish();
    s.renderPending = false;
    const auto& out = s.nullDevice->lastOutput();
    if (s.wav.isOpen()) s.wav.Write(out.data(), static_cast<int64_t>(out.size() / 2));
    s.engine->Latch();
}

void AudioSystem::StageFrame() {
    State& s = *state_;
    AudioEngine& engine = *s.engine;

    for (AudioMixer* m : s.mixers) m->Advance(Time::deltaTime, Time::unscaledDeltaTime);
    // Advance() may mark mixers changed; push each changed mixer's group volumes once.
    std::vector<AudioMixer*> changed;
    changed.swap(s.changedMixers);
    for (AudioMixer* m : changed) {
        for (auto& g : m->groups()) {
            int id = ResolveGroup(g.get());
            if (id >= 0) engine.SetGroupGain(id, m->GroupGain(g.get()));
        }
    }

    float volume = std::clamp(AudioListener::volume, 0.0f, 1.0f);
    if (volume != s.pushedVolume) {
        engine.SetMasterGain(volume);
        s.pushedVolume = volume;
    }
    if (AudioListener::pause != s.pushedPause) {
        engine.SetPaused(AudioListener::pause);
        s.pushedPause = AudioListener::pause;
    }

    // Sent only when it moves, so a run that never sets it sends the mixer nothing new.
    const int delay = spectrumDelayFrames();
    if (delay != s.pushedDelay) {
        engine.SetSpectrumDelay(delay);
        s.pushedDelay = delay;
    }

    for (AudioSource* src : s.sources) src->PushToMixer(engine);
}

void AudioSystem::OnAfterLateUpdate() {
    State& s = *state_;
    if (!s.running) return;
    StageFrame();
    // The last frame's render may have run beside this frame; it ends before this frame's
    // commands go out.
    FinishRender();
    s.engine->EndFrame();
    if (s.nullDevice && s.config.autoPull) {
        // The frame's real time, taken from the engine's double-precision clock: the float
        // delta would add a frame of drift every twenty minutes at 40 frames per second.
        double now = Time::unscaledTimeAsDouble;
        double seconds = now >= s.lastClock ? now - s.lastClock : Time::unscaledDeltaTime;
        s.lastClock = now;
        PullFrames(seconds);
    }
    if (!s.nullDevice) {
        s.device->Poll([](const std::string& m) { Debug::LogWarning("Audio: " + m); });
    }
    if (!s.nullDevice && s.wav.isOpen()) {
        s.tapped.clear();
        s.engine->DrainOutputTap(s.tapped);
        s.wav.Write(s.tapped.data(), static_cast<int64_t>(s.tapped.size() / 2));
    }
}

void AudioSystem::OnShutdown() {
    // The engine is destroying every object (between tests, or at exit); their sources free
    // their voices as they go. The listener's settings return to their defaults.
    AudioListener::volume = 1.0f;
    AudioListener::pause = false;
}

}  // namespace platform
