#include "app/Services.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/core/Debug.h"
#include "platform/core/Random.h"
#include "platform/core/Threads.h"
#include "platform/render/RenderSystem.h"

namespace app {

using namespace platform;

bool StartServices(const Options& o, Services& s) {
    RenderConfig rc;
    rc.headless = o.headless;
    rc.noRender = o.noRender;
    rc.walkScene = false;  // --no-render is a pure simulation
    rc.width = o.width;
    rc.height = o.height;
    rc.fullscreen = o.fullscreen;
    rc.x = o.windowX;
    rc.y = o.windowY;
    rc.vsync = 0;                                  // the loop paces itself to the game's frame rate
    rc.keepLastFrame = !o.screenshotPath.empty();  // a copy of every frame costs time
    if (!RenderSystem::Start(rc)) return false;
    s.render = true;

    AudioConfig ac;
    ac.headless = o.headless;
    ac.wavOut = o.audioOutPath;
    ac.seed = Random::seed();
    // Without drawing, a headless run goes tens of times faster than real time: the sound
    // engine then gives each frame's render a worker and songs decode workers where the
    // machine has the cores. Drawing, a frame takes milliseconds and neither is needed.
    ac.fastFrames = o.headless && o.noRender;
    if (!o.headless) {
        // Probing the sound device takes tens of milliseconds (longer where a driver has no
        // card to find): it opens on a helper while the first frames are drawn, and the sound
        // plays into the null device until then (nothing sounds while the game loads). Only
        // now, with SDL's video and events up on this thread, is it safe to start SDL's audio
        // on another one.
        auto open = [] {
            Services::OpenedDevice d;
            d.device = SdlAudioDevice::Open(d.error);
            return d;
        };
        if constexpr (platform::kHaveThreads) {
            s.opening = std::async(std::launch::async, open);
        } else {
            std::promise<Services::OpenedDevice> opened;
            opened.set_value(open());
            s.opening = opened.get_future();
        }
        s.wavOut = o.audioOutPath;
        ac.wavOut.clear();  // written by the real session, from its start
        ac.headless = true;
    }
    AudioSystem::Start(ac);
    s.audio = true;
    return true;
}

void UseSoundDeviceOnceOpen(Services& s) {
    using namespace std::chrono_literals;
    if (!s.opening.valid() || s.opening.wait_for(0s) != std::future_status::ready) return;
    auto opened = std::make_shared<Services::OpenedDevice>(s.opening.get());
    AudioConfig ac;
    ac.headless = false;
    ac.wavOut = s.wavOut;
    ac.seed = Random::seed();
    ac.openDevice = [opened](std::string& error) {
        error = opened->error;
        return std::move(opened->device);
    };
    AudioSystem::Start(ac);
}

bool FinishServices(const Options& o, Services& s) {
    // The screenshot reports its own failure.
    return !s.render || o.screenshotPath.empty() || RenderSystem::Screenshot(o.screenshotPath);
}

void StopServices(Services& s) {
    if (s.audio) AudioSystem::Stop();
    if (s.render) RenderSystem::Stop();
    s = {};
}

}  // namespace app
