#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <cstring>

#include "platform/audio/AudioFormat.h"

namespace platform {

SdlAudioDevice::~SdlAudioDevice() {
    Stop();
    if (device_) SDL_CloseAudioDevice(device_);
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<AudioDevice> SdlAudioDevice::Open(std::string& error) {
    std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice());
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("SDL audio: ") + SDL_GetError();
            return nullptr;
        }
        dev->ownsSubsystem_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioChannels;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = dev.get();
    // Only a smaller buffer may be accepted: rate, format and layout are converted by SDL.
    dev->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev->device_ == 0) {
        error = std::string("SDL audio (") +
                (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "no driver") +
                "): " + SDL_GetError();
        return nullptr;
    }
    dev->bufferFrames_ = have.samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    dev->name_ = std::string("SDL ") + (driver ? driver : "?");
    return dev;
}

void SdlAudioDevice::Callback(void* self, unsigned char* stream, int bytes) {
    auto* dev = static_cast<SdlAudioDevice*>(self);
    int frames = bytes / static_cast<int>(sizeof(float) * kAudioChannels);
    if (dev->render_) {
        dev->render_(reinterpret_cast<float*>(stream), frames);
    } else {
        std::memset(stream, 0, static_cast<size_t>(bytes));
    }
}

bool SdlAudioDevice::Start(RenderCallback render, std::string&) {
    SDL_LockAudioDevice(device_);
    render_ = std::move(render);
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::Stop() {
    if (!device_) return;
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);
    render_ = nullptr;
    SDL_UnlockAudioDevice(device_);
}

}  // namespace platform
