#pragma once
// The engine services the executable starts around the frame loop: the renderer (window,
// offscreen context or nothing), the audio device (or the null device the frame clock pulls),
// and what they write at the end of a run.
#include <future>
#include <memory>
#include <string>

#include "app/Options.h"
#include "platform/audio/AudioDevice.h"

namespace app {

struct Services {
    bool render = false;
    bool audio = false;
    // In a window, the sound device opening on a helper thread; the frame loop switches the
    // sound over to it once it is open.
    struct OpenedDevice {
        std::unique_ptr<platform::AudioDevice> device;
        std::string error;
    };
    std::future<OpenedDevice> opening;
    std::string wavOut;
};

bool StartServices(const Options& o, Services& s);
// In a window, switches the sound over to the device once it has opened on its helper thread
// (called after every frame; nothing to do before then or after it).
void UseSoundDeviceOnceOpen(Services& s);
// False when what the run had to write at its end (the screenshot) could not be written.
bool FinishServices(const Options& o, Services& s);
void StopServices(Services& s);

}  // namespace app
