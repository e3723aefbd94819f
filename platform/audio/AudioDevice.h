#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// What a sound output must offer the audio system. A backend (SDL here; an Android or web
// backend would do the same) calls the render callback from its own thread with interleaved
// stereo float frames at kAudioSampleRate, in blocks of at most bufferFrames(). The callback
// never blocks; a backend must not call it again before it has returned.
class AudioDevice {
  public:
    using RenderCallback = std::function<void(float* out, int frames)>;

    virtual ~AudioDevice() = default;
    // Starts calling `render`. False with a message when the device cannot start.
    virtual bool Start(RenderCallback render, std::string& error) = 0;
    virtual void Stop() = 0;
    // The device's buffer, which sets the game's output latency.
    virtual int bufferFrames() const = 0;
    virtual std::string name() const = 0;
    // True when the device runs its own clock and thread. A device that is not realtime does
    // nothing by itself: the frame loop pulls it (see NullAudioDevice).
    virtual bool realtime() const = 0;
    // Main thread, once a frame: a device that has to change (a larger buffer on a machine
    // that cannot keep up) changes here and says so through `log`, once each time.
    virtual void Poll(const std::function<void(const std::string&)>& log) { (void)log; }
    // Frames handed to the device that it has not yet played beyond its own buffer (SDL's
    // queue). Main thread.
    virtual int queuedFrames() const { return 0; }
    // Times the device had to wait for the render since it opened.
    virtual int64_t underruns() const { return 0; }
};

}  // namespace platform
