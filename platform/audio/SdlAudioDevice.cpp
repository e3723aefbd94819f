/*
 * Plays the program's audio through SDL: SDL calls Callback() on its own thread, which fills each
 * block from the render callback given to Start() and times it in watch_. Open() brings up SDL's
 * audio subsystem if needed and opens a device, which stays paused until Start(). The owner then
 * calls Poll() repeatedly, outside the callback, to report underruns and to move to a larger
 * buffer when rendering is too slow. render_ is shared with SDL's thread, so Start() and Stop()
 * replace it only under SDL's device lock.
 */
#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <chrono>
#include <cstring>

#include "platform/audio/AudioFormat.h"

namespace platform {

namespace {
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
// At 48 kHz, 480 frames give "480 frames (10.0 ms)".
std::string Frames(int frames) {
    char text[64];
    std::snprintf(text, sizeof text, "%d frames (%.1f ms)", frames,
                  frames * 1000.0 / kAudioSampleRate);
    return text;
}
}  // namespace

SdlAudioDevice::~SdlAudioDevice() {
    Stop();
    if (device_) SDL_CloseAudioDevice(device_);
    // Only the instance that initialised the subsystem shuts it down, so other SDL audio users
    // keep theirs.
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
    // On failure dev is destroyed here, which also gives back a subsystem started just above.
    if (!dev->OpenWith(kBufferFrames, error)) return nullptr;
    return dev;
}

bool SdlAudioDevice::OpenWith(int frames, std::string& error) {
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioChannels;
    want.samples = static_cast<Uint16>(frames);
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    // The card may grant another buffer size (SDL_AUDIO_ALLOW_SAMPLES_CHANGE): the size it
    // grants is the one it calls back with, so that is the one the latency is. Rate, format
    // and layout are converted by SDL.
    unsigned device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        error = std::string("SDL audio (") +
                (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "no driver") +
                "): " + SDL_GetError();
        return false;
    }
    device_ = device;
    // Kept apart from the granted size because Poll() doubles the request, whatever the card
    // granted.
    asked_ = frames;
    bufferFrames_ = have.samples > 0 ? have.samples : frames;
    const char* driver = SDL_GetCurrentAudioDriver();
    name_ = std::string("SDL ") + (driver ? driver : "?");
    return true;
}

void SdlAudioDevice::Callback(void* self, unsigned char* stream, int bytes) {
    auto* dev = static_cast<SdlAudioDevice*>(self);
    int frames = bytes / static_cast<int>(sizeof(float) * kAudioChannels);
    if (dev->render_) {
        const double start = Now();
        dev->render_(reinterpret_cast<float*>(stream), frames);
        dev->watch_.Observe(start, Now(), frames);
    } else {
        // SDL expects the callback to fill the whole block; zero bytes are silence in float
        // samples.
        std::memset(stream, 0, static_cast<size_t>(bytes));
    }
}

int SdlAudioDevice::queuedFrames() const {
    if (!device_) return 0;
    return static_cast<int>(SDL_GetQueuedAudioSize(device_) / (sizeof(float) * kAudioChannels));
}

bool SdlAudioDevice::Start(RenderCallback render, std::string&) {
    SDL_LockAudioDevice(device_);
    render_ = std::move(render);
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
    started_ = true;
    return true;
}

void SdlAudioDevice::Stop() {
    if (!device_) return;
    SDL_PauseAudioDevice(device_, 1);
    // Taking the lock waits out a callback in progress, so render_ is not cleared while it is
    // being called.
    SDL_LockAudioDevice(device_);
    render_ = nullptr;
    SDL_UnlockAudioDevice(device_);
    started_ = false;
}

void SdlAudioDevice::Poll(const std::function<void(const std::string&)>& log) {
    if (!toldUnderrun_ && watch_.underruns() > 0) {
        toldUnderrun_ = true;
        log("the sound card had to wait for the mixer (an underrun at " + Frames(bufferFrames_) +
            "); from now on they are only counted (audio_underruns)");
    }
    if (!watch_.tooSlow() || !started_ || asked_ >= kLargestBufferFrames) return;
    // SDL cannot resize an open device: close it (its thread ends with the callback it is
    // in) and open again, larger, with the same render.
    RenderCallback render = render_;
    Stop();
    SDL_CloseAudioDevice(device_);
    // Zero marks the device as closed, so if both opens below fail, Stop() and the destructor do
    // not touch the old id.
    device_ = 0;
    const int was = bufferFrames_;
    std::string error;
    const int next = asked_ * 2;
    if (!OpenWith(next, error)) {
        log("could not reopen the sound card with " + Frames(next) + " (" + error +
            "); staying at " + Frames(asked_));
        if (!OpenWith(asked_, error)) {
            log("the sound card did not open again (" + error + "); no sound from here on");
            // started_ is still false from Stop(), so later polls do not try to reopen.
            return;
        }
    } else {
        log("this machine cannot keep up with " + Frames(was) +
            " blocks; the sound card now takes " + Frames(bufferFrames_));
    }
    // The new device is still paused, so no callback is using watch_ while the measurements for
    // the old buffer are dropped.
    watch_.Restart();
    Start(std::move(render), error);
}

}  // namespace platform
