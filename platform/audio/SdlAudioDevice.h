#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SdlAudioDeviceWatch.h"

namespace platform {

// The sound card through SDL2: 48 kHz stereo float, asking for 256-frame blocks (5.3 ms) and
// using whatever the card grants. SDL converts if the hardware wants another format. A
// machine that cannot keep up at that size (see UnderrunWatch) moves to 512, then 1,024
// frames, saying so once each time.
class SdlAudioDevice : public AudioDevice {
  public:
    static constexpr int kBufferFrames = 256;
    static constexpr int kLargestBufferFrames = 1024;

    ~SdlAudioDevice() override;
    // Opens the default output. Null with SDL's reason when no driver or device opens (SDL
    // does not fall back between drivers by itself; the caller falls back to NullAudioDevice).
    static std::unique_ptr<AudioDevice> Open(std::string& error);

    bool Start(RenderCallback render, std::string& error) override;
    void Stop() override;
    int bufferFrames() const override { return bufferFrames_; }
    std::string name() const override { return name_; }
    bool realtime() const override { return true; }
    void Poll(const std::function<void(const std::string&)>& log) override;
    int64_t underruns() const override { return watch_.underruns(); }
    int queuedFrames() const override;

  private:
    SdlAudioDevice() = default;
    bool OpenWith(int frames, std::string& error);
    static void Callback(void* self, unsigned char* stream, int bytes);

    unsigned device_ = 0;
    int asked_ = kBufferFrames;
    int bufferFrames_ = kBufferFrames;
    std::string name_;
    RenderCallback render_;
    bool started_ = false;
    bool ownsSubsystem_ = false;
    bool toldUnderrun_ = false;
    UnderrunWatch watch_;
};

}  // namespace platform
