#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {

// The device of headless runs, and the fallback when no sound card opens. It has no thread
// and no clock of its own: each frame the engine asks it for the audio of that frame's real
// time, so a run with a fixed frame time produces the same samples every time.
class NullAudioDevice : public AudioDevice {
  public:
    bool Start(RenderCallback render, std::string& error) override;
    void Stop() override;
    int bufferFrames() const override;
    std::string name() const override { return "null"; }
    bool realtime() const override { return false; }

    // Renders the frames that `seconds` of real time hold, carrying the fraction of a frame to
    // the next call so that nothing drifts. Returns the frames rendered; the samples stay in
    // lastOutput() until the next call.
    int Pull(double seconds);
    const std::vector<float>& lastOutput() const { return buffer_; }
    int64_t framesRendered() const { return frames_; }

  private:
    RenderCallback render_;
    double elapsed_ = 0.0;
    int64_t frames_ = 0;
    std::vector<float> buffer_;
};

}  // namespace platform
