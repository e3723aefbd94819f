#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {

// The device of headless runs, and the fallback when no sound card opens. It has no clock of
// its own: each frame the engine asks it for the audio of that frame's real time, so a run
// with a fixed frame time produces the same samples every time.
//
// With a worker, a Pull() only hands the render to a thread of the device's, and the caller
// goes on with its next frame; Finish() waits for the render to end, or renders it itself when
// the worker has not taken it up yet (a busy machine that has not run the worker, which then
// costs nothing); while the worker mostly has not finished by then, the device renders inside
// Pull() for a while, as it always does without one. Either way the samples are the same and are
// ready after Finish().
class NullAudioDevice : public AudioDevice {
  public:
    ~NullAudioDevice() override;
    bool Start(RenderCallback render, std::string& error) override;
    void Stop() override;
    int bufferFrames() const override;
    std::string name() const override { return "null"; }
    bool realtime() const override { return false; }

    // Before Start().
    void SetWorker(bool worker) { useWorker_ = worker; }
    bool worker() const { return useWorker_; }

    // Renders the frames that `seconds` of real time hold, carrying the fraction of a frame to
    // the next call so that nothing drifts. Returns the frames asked for; the samples are in
    // lastOutput() once rendered (at once without a worker, else after Finish()) until the
    // next call. With a worker, a call first finishes the render before it.
    int Pull(double seconds);
    // With a worker: waits for the render that the last Pull() began (none: returns at once).
    void Finish();
    const std::vector<float>& lastOutput() const { return buffer_; }
    int64_t framesRendered() const { return frames_; }

  private:
    void Work();

    RenderCallback render_;
    bool useWorker_ = false;
    double elapsed_ = 0.0;
    int64_t frames_ = 0;
    std::vector<float> buffer_;

    // The hand-off: a job is a render of jobFrames_ frames into buffer_. Whoever moves job_
    // from Posted to their own state renders it, and puts it back to Idle when done.
    enum Job : uint32_t { kIdle, kPosted, kWorker, kCaller, kQuit };
    std::thread worker_;
    std::atomic<uint32_t> job_{kIdle};
    int jobFrames_ = 0;
    bool posted_ = false;  // the caller's: a job is out that Finish() has not seen end
    // How the worker keeps up: of the last `tried_` jobs, `late_` were not done when the
    // caller came for them.
    static constexpr int kTrialJobs = 64;
    static constexpr int kInFrameJobs = 1024;
    int tried_ = 0;
    int late_ = 0;
    int inFrameFor_ = 0;  // pulls still to render in the frame
};

}  // namespace platform
