#pragma once
// The desktop device layer: SDL's event queue turned into engine input, focus, resize and quit,
// and the application services that need the operating system (opening web pages, full
// screen). An Android backend implements the same two duties on its own events.
#include <functional>
#include <string>

#include "platform/core/Application.h"

namespace platform {

class SdlDevice : public ApplicationBackend {
public:
    // Initialises SDL's event (and, with video, window) subsystems. Returns false with a
    // logged error if SDL cannot start.
    bool Init(bool video);
    void Shutdown();
    // Moves every pending SDL event into the engine. Call once per frame, before the step.
    void PumpEvents();
    // A file dropped onto the window, by its path.
    std::function<void(const std::string&)> onFileDropped;

    bool OpenURL(const std::string& url) override;
    void SetFullScreen(bool fullScreen) override;

private:
    bool initialised_ = false;
    bool video_ = false;
};

}  // namespace platform
