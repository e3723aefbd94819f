#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/ClipData.h"
#include "platform/core/Engine.h"

namespace platform {

class AudioClip;
class AudioEngine;
class AudioMixer;
class AudioMixerGroup;
class AudioSource;

struct AudioConfig {
    // No sound card: the null device, pulled by the frame clock, exactly repeatable.
    bool headless = true;
    // When set, the mixed output of the whole run is written here (16-bit stereo WAV, 48 kHz).
    std::string wavOut;
    // Kept for the run's record; the mixer itself has no random element, so a headless run is
    // the same for every seed given the same frames.
    uint64_t seed = 0;
    // Opens the real device when not headless (the app passes SdlAudioDevice::Open). When it
    // is missing or fails, the run falls back to the null device with one warning.
    std::function<std::unique_ptr<AudioDevice>(std::string& error)> openDevice;
    // With the null device, pull each frame's real time after LateUpdate by itself. Turn off
    // only to drive the mixer by hand through Pull().
    bool autoPull = true;
    // With the null device: render each frame's sound while the next frame runs (on a worker
    // thread where the machine has the cores, else in the frame as before; the sound is the
    // same either way). What the game reads back (playing, time, the spectrum) then shows the
    // sound rendered up to the frame before the last, one frame later than without, on every
    // machine alike. Auto: threaded on four cores or more.
    enum class Overlap { Off, Auto, Inline, Threaded };
    Overlap overlap = Overlap::Off;
    // With the null device: worker threads that decode a streamed song ahead in parallel, for
    // runs that go many times faster than real time (-1: by the cores; 0: none). The sound is
    // the same either way.
    int decodeWorkers = -1;
};

// Connects the components to the mixer. Once per frame, after LateUpdate, it sends every
// source's settings, the mixers' volumes and the listener's volume to the mixer, publishes the
// frame's commands, and with the null device renders that frame's audio (and writes it out;
// overlapped, the render of the frame before ends first, and its audio is written then).
//
// Without an explicit Start the first use starts it headless, so game code and tests always
// have a working (silent) output.
class AudioSystem : public EngineSystem {
  public:
    static void Start(const AudioConfig& config);
    // Renders `realSeconds` of audio on the null device (with autoPull off).
    static void Pull(double realSeconds);
    // Stops the device and finishes the WAV file. Sources keep their settings; a later Start
    // (or use) begins a new session.
    static void Stop();

    static bool started();
    static std::string deviceName();
    static int bufferFrames();
    static double latencyMs();
    static int activeVoices();
    static int64_t framesRendered();  // by the null device

    // The mixer of the current session (starting a headless one if none). Main thread only.
    static AudioEngine& Engine();
    static uint64_t session();
    // The mixer engine's id for a group in this session (created on first use).
    static int ResolveGroup(AudioMixerGroup* group);

    // Bookkeeping for the components and mixers.
    static void RegisterSource(AudioSource* s);
    static void UnregisterSource(AudioSource* s);
    static void RegisterMixer(AudioMixer* m);
    static void UnregisterMixer(AudioMixer* m);
    static void MixerChanged(AudioMixer* m);

    // Decodes a clip on a worker thread and hands it to `done` at the start of a later frame.
    static void LoadAsync(const std::string& path, ClipLoadMode mode,
                          std::function<void(std::shared_ptr<AudioClip>)> done);

    void OnBeginFrame() override;
    void OnAfterLateUpdate() override;
    void OnShutdown() override;

    ~AudioSystem() override;

  private:
    AudioSystem();
    static AudioSystem& Instance();
    struct State;
    void StartSession(const AudioConfig& config);
    void EndSession();
    // Stages the frame's commands (sources, mixers, listener); EndFrame() publishes them.
    void StageFrame();
    void PullFrames(double seconds);
    // Overlapped: waits for the render under way, writes its audio out and latches what the
    // game reads back.
    void FinishRender();
    std::unique_ptr<State> state_;
};

}  // namespace platform
