#include "platform/device/SdlDevice.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"

namespace platform {

namespace {
// Screen coordinates of the engine have their origin at the bottom left, SDL's at the top
// left; window points are scaled to drawable pixels.
Vector2 ToScreen(SDL_Window* w, int x, int y) {
    int ww = Screen::width, wh = Screen::height;
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    float sx = ww > 0 ? static_cast<float>(Screen::width) / static_cast<float>(ww) : 1.0f;
    float sy = wh > 0 ? static_cast<float>(Screen::height) / static_cast<float>(wh) : 1.0f;
    return {static_cast<float>(x) * sx,
            static_cast<float>(Screen::height) - static_cast<float>(y) * sy};
}

KeyCode MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_z:
            return KeyCode::Z;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_PAUSE:
            return KeyCode::Pause;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        default:
            return KeyCode::None;
    }
}

SDL_Window* CurrentWindow() {
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) return w;
    if (SDL_Window* w = SDL_GetMouseFocus()) return w;
    return SDL_GetKeyboardFocus();
}
}  // namespace

bool SdlDevice::Init(bool video) {
    Uint32 flags = SDL_INIT_EVENTS | (video ? SDL_INIT_VIDEO : 0);
    if (SDL_Init(flags) != 0) {
        Debug::LogError(std::string("Could not start SDL: ") + SDL_GetError());
        return false;
    }
    // Touches arrive as the primary mouse button (SDL's default on phones); the mouse must
    // not produce extra touch events on the desktop.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Pads report while the window is in the background too: a pad's button does not steal
    // the game from a player who switched away, but its release must still arrive.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Without pads (no joystick support on this machine) the game plays on as before.
    pads_on_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!pads_on_) Debug::LogWarning(std::string("Gamepads are off: ") + SDL_GetError());
    initialised_ = true;
    video_ = video;
    Application::SetBackend(this);
    return true;
}

void SdlDevice::Shutdown() {
    if (!initialised_) return;
    if (Application::backend() == this) Application::SetBackend(nullptr);
    while (!pads_.empty()) ClosePad(pads_.begin()->first);
    if (pads_on_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    pads_on_ = false;
    SDL_QuitSubSystem(SDL_INIT_EVENTS | (video_ ? SDL_INIT_VIDEO : 0));
    initialised_ = false;
}

namespace {
// The window leaves play: a focus loss reaches the game once.
void LoseFocus() {
    if (!Application::isFocused) return;
    Application::isFocused = false;
    Engine::Instance().SetFocus(false);
}

// Only changes of focus reach the game. The application starts focused, so the gain that
// comes with the window first appearing is no return from elsewhere (the play scene would
// take it for one and freeze the run before it began).
void OnWindowEvent(SdlDevice& device, const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (Application::isFocused) break;
            Application::isFocused = true;
            Engine::Instance().SetFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            LoseFocus();
            break;
        case SDL_WINDOWEVENT_MOVED:
            device.NoteWindow();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            SDL_Window* w = SDL_GetWindowFromID(e.windowID);
            int pw = e.data1, ph = e.data2;
            if (w) SDL_GL_GetDrawableSize(w, &pw, &ph);
            if (pw > 0 && ph > 0) {
                Screen::width = pw;
                Screen::height = ph;
            }
            device.NoteWindow();
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            // A minimised window is out of play whether or not the window system also takes
            // the focus away: the run pauses as on a focus loss.
            LoseFocus();
            Engine::Instance().SetPause(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            Engine::Instance().SetPause(false);
            break;
        default:
            break;
    }
}

void OnKeyDown(SdlDevice& device, const SDL_KeyboardEvent& e) {
    if (e.repeat) return;
    // F11 and Alt+Enter switch full screen; that Enter is no key of the game's.
    if (e.keysym.sym == SDLK_F11 ||
        ((e.keysym.sym == SDLK_RETURN || e.keysym.sym == SDLK_KP_ENTER) &&
         (e.keysym.mod & KMOD_ALT))) {
        device.ToggleFullScreen();
        return;
    }
    if (KeyCode k = MapKey(e.keysym.sym); k != KeyCode::None) Input::KeyDown(k);
}

Vector2 PointerAt(Uint32 windowID, int x, int y) {
    return ToScreen(SDL_GetWindowFromID(windowID), x, y);
}
}  // namespace

void SdlDevice::PumpEvents() {
    if (!initialised_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Application::Quit();
                break;
            case SDL_DROPFILE:
                if (e.drop.file) {
                    if (onFileDropped) onFileDropped(e.drop.file);
                    SDL_free(e.drop.file);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    Input::PointerDown(PointerAt(e.button.windowID, e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    Input::PointerUp(PointerAt(e.button.windowID, e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                Input::PointerMove(PointerAt(e.motion.windowID, e.motion.x, e.motion.y));
                break;
            case SDL_KEYDOWN:
                OnKeyDown(*this, e.key);
                break;
            case SDL_KEYUP:
                if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) Input::KeyUp(k);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                OpenPad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                ClosePad(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (auto it = pads_.find(e.cbutton.which); it != pads_.end())
                    if (KeyCode k = GamepadButtonKey(e.cbutton.button); k != KeyCode::None)
                        PadKey(it->second, k, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                    TriggerMoved(e.caxis.which, e.caxis.value);
                break;
            case SDL_WINDOWEVENT:
                OnWindowEvent(*this, e.window);
                break;
            default:
                break;
        }
    }
}

void SdlDevice::TriggerMoved(int instanceId, int value) {
    auto it = pads_.find(instanceId);
    if (it == pads_.end()) return;
    // Two thresholds, so a trigger resting near one does not chatter.
    Pad& pad = it->second;
    if (!pad.triggerHeld && value > 16000)
        pad.triggerHeld = true, PadKey(pad, KeyCode::Space, true);
    else if (pad.triggerHeld && value < 8000)
        pad.triggerHeld = false, PadKey(pad, KeyCode::Space, false);
}

KeyCode SdlDevice::GamepadButtonKey(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::Return;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::Pause;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::Right;
        default:
            return KeyCode::None;
    }
}

void SdlDevice::PadKey(Pad& pad, KeyCode key, bool down) {
    auto it = std::find(pad.held.begin(), pad.held.end(), key);
    if (down == (it != pad.held.end())) return;
    if (down)
        pad.held.push_back(key);
    else
        pad.held.erase(it);
    // Another pad (or the keyboard's own key) may hold the same key; the engine's key state
    // ignores a second press of a held key and a release of a free one.
    if (down)
        Input::KeyDown(key);
    else
        Input::KeyUp(key);
}

void SdlDevice::OpenPad(int deviceIndex) {
    if (!pads_on_ || !SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Debug::LogWarning(std::string("Could not open a gamepad: ") + SDL_GetError());
        return;
    }
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (pads_.count(id)) {
        SDL_GameControllerClose(c);  // SDL reports pads present at start twice
        return;
    }
    pads_[id].controller = c;
}

void SdlDevice::ClosePad(int instanceId) {
    auto it = pads_.find(instanceId);
    if (it == pads_.end()) return;
    Pad& pad = it->second;
    while (!pad.held.empty()) PadKey(pad, pad.held.back(), false);
    SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
    pads_.erase(it);
}

bool SdlDevice::OpenURL(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        Debug::LogWarning("Could not open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

std::vector<DisplayArea> SdlDevice::Displays() const {
    std::vector<DisplayArea> out;
    if (!video_) return out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

std::optional<WindowPlacement> SdlDevice::CurrentPlacement() const {
    SDL_Window* w = CurrentWindow();
    if (!w) return std::nullopt;
    WindowPlacement p;
    p.fullScreen = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
    // A window that opened in full screen has no size of its own yet: none is reported.
    if (windowed_)
        p = *windowed_, p.fullScreen = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
    else if (!p.fullScreen)
        SDL_GetWindowSize(w, &p.width, &p.height);
    return p;
}

void SdlDevice::NoteWindow() {
    SDL_Window* w = CurrentWindow();
    if (!w) return;
    // Full screen's size and place are the display's: what is kept is the window's own.
    if (!(SDL_GetWindowFlags(w) &
          (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) {
        WindowPlacement p;
        SDL_GetWindowSize(w, &p.width, &p.height);
        int x = 0, y = 0;
        SDL_GetWindowPosition(w, &x, &y);
        p.x = x, p.y = y;
        windowed_ = p;
    }
    if (onWindowChanged) onWindowChanged();
}

void SdlDevice::ToggleFullScreen() {
    SDL_Window* w = CurrentWindow();
    if (!w) return;
    const bool on = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!on) NoteWindow();  // the size and place to come back to
    SetFullScreen(!on);
    NoteWindow();
}

void SdlDevice::SetFullScreen(bool fullScreen) {
    if (SDL_Window* w = CurrentWindow())
        SDL_SetWindowFullscreen(w, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace platform
