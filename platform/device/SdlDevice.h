#pragma once
// The desktop device layer: SDL's event queue turned into engine input, focus, resize and quit,
// and the application services that need the operating system (opening web pages, full
// screen). An Android backend implements the same two duties on its own events.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Input.h"
#include "platform/device/WindowPlacement.h"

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

    // Gamepads, through SDL's game controller API and hot-plugged, feed the same keys as the
    // keyboard: A is Return (press a focused button, or the one touch), the right trigger
    // Space (the one touch), B Escape (back), Start Pause, the d-pad the arrows. A pad
    // removed with a button held lets the button go, so a stomp never stays stuck.
    static KeyCode GamepadButtonKey(int sdlButton);
    // F11 and Alt+Enter: borderless full screen on the window's display, or back.
    void ToggleFullScreen();
    int gamepadCount() const { return static_cast<int>(pads_.size()); }

    // The displays' usable areas (empty without video).
    std::vector<DisplayArea> Displays() const;
    // The game window's size and place as it last was out of full screen, and whether it is
    // in full screen now; none without a window.
    std::optional<WindowPlacement> CurrentPlacement() const;
    // Called after the window moved, was resized or changed mode.
    std::function<void()> onWindowChanged;
    // Takes the window's size and place as they are now and reports them (the app also
    // calls it as it closes: a window system may never report the first place).
    void NoteWindow();

  private:
    struct Pad {
        void* controller = nullptr;  // SDL_GameController*
        std::vector<KeyCode> held;
        bool triggerHeld = false;
    };
    void PadKey(Pad& pad, KeyCode key, bool down);
    // The right trigger, read as the Space key.
    void TriggerMoved(int instanceId, int value);
    void OpenPad(int deviceIndex);
    void ClosePad(int instanceId);

    bool initialised_ = false;
    bool video_ = false;
    bool pads_on_ = false;
    std::optional<WindowPlacement> windowed_;  // the latest size and place out of full screen
    std::map<int, Pad> pads_;                  // by joystick instance id
};

}  // namespace platform
