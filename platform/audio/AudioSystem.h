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
    // With the null device: the frames run back to back, many times faster than real time
    // (headless without drawing). Each frame's sound then renders on a worker thread beside
    // the next frame where the machine has the cores (PULSEHOP_AUDIO_RENDER=frame or worker
    // overrides the choice), and songs get decode workers where cores sit idle. What the game
    // reads back from the sound (playing, time, the spectrum) shows the sound rendered up to
    // the frame before the last whichever way it ran, so runs and replays repeat exactly.
    bool fastFrames = false;
};

// Connects the components to the mixer. Once per frame, after LateUpdate, it sends every
// source's settings, the mixers' volumes and the listener's volume to the mixer, publishes the
// frame's commands, and with the null device starts the render of that frame's audio (the
// render of the frame before ends first, and its audio is written out then).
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
    // How late the output reaches the listener: the device's buffer, what is queued behind
    // it, and the limiter's look-ahead. 0 on the null device, where nobody hears the sound as
    // it renders (headless figures stay those of the mix itself).
    static int latencyFrames();
    static double latencyMs();
    // The player's own correction on top of that (a calibration), in ms: positive when the
    // sound reaches them later than the estimate. It moves only how far back the spectrum is
    // read (what the visuals pulse to), never anything the rules of play read. Kept across
    // sessions.
    static void SetVisualOffsetMs(int ms);
    static int visualOffsetMs();
    // latencyFrames() plus the offset, never below 0 (the spectrum of sound not yet rendered
    // cannot be read) and at most AudioEngine::kMaxSpectrumDelay.
    static int spectrumDelayFrames();
    static int activeVoices();
    static int64_t framesRendered();  // by the null device
    static int64_t underruns();       // times the sound card had to wait for the mixer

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
    // Waits for the render under way, writes its audio out and latches what the game reads
    // back.
    void FinishRender();
    static bool RenderOnWorker(const AudioConfig& config);
    static int SpareCores();  // cores not busy with other work
    std::unique_ptr<State> state_;
};

}  // namespace platform
