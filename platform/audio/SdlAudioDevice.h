#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace platform {

// The sound card through SDL2: 48 kHz stereo float, a buffer of at most 512 frames (about
// 10.7 ms). SDL converts if the hardware wants another format.
class SdlAudioDevice : public AudioDevice {
  public:
    static constexpr int kBufferFrames = 512;

    ~SdlAudioDevice() override;
    // Opens the default output. Null with SDL's reason when no driver or device opens (SDL
    // does not fall back between drivers by itself; the caller falls back to NullAudioDevice).
    static std::unique_ptr<AudioDevice> Open(std::string& error);

    bool Start(RenderCallback render, std::string& error) override;
    void Stop() override;
    int bufferFrames() const override { return bufferFrames_; }
    std::string name() const override { return name_; }
    bool realtime() const override { return true; }

  private:
    SdlAudioDevice() = default;
    static void Callback(void* self, unsigned char* stream, int bytes);

    unsigned device_ = 0;
    int bufferFrames_ = kBufferFrames;
    std::string name_;
    RenderCallback render_;
    bool ownsSubsystem_ = false;
};

}  // namespace platform
