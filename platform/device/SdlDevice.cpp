#include "platform/device/SdlDevice.h"

#include <SDL.h>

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
    return {static_cast<float>(x) * sx, static_cast<float>(Screen::height) - static_cast<float>(y) * sy};
}

KeyCode MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_z: return KeyCode::Z;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        default: return KeyCode::None;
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
    initialised_ = true;
    video_ = video;
    Application::SetBackend(this);
    return true;
}

void SdlDevice::Shutdown() {
    if (!initialised_) return;
    if (Application::backend() == this) Application::SetBackend(nullptr);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | (video_ ? SDL_INIT_VIDEO : 0));
    initialised_ = false;
}

void SdlDevice::PumpEvents() {
    if (!initialised_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: Application::Quit(); break;
            case SDL_DROPFILE:
                if (e.drop.file) {
                    if (onFileDropped) onFileDropped(e.drop.file);
                    SDL_free(e.drop.file);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    Input::PointerDown(ToScreen(SDL_GetWindowFromID(e.button.windowID), e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    Input::PointerUp(ToScreen(SDL_GetWindowFromID(e.button.windowID), e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                Input::PointerMove(ToScreen(SDL_GetWindowFromID(e.motion.windowID), e.motion.x, e.motion.y));
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat)
                    if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) Input::KeyDown(k);
                break;
            case SDL_KEYUP:
                if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) Input::KeyUp(k);
                break;
            case SDL_WINDOWEVENT:
                // Only changes of focus reach the game. The application starts focused, so the
                // gain that comes with the window first appearing is no return from elsewhere
                // (the play scene would take it for one and freeze the run before it began).
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (Application::isFocused) break;
                        Application::isFocused = true;
                        Engine::Instance().SetFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (!Application::isFocused) break;
                        Application::isFocused = false;
                        Engine::Instance().SetFocus(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        SDL_Window* w = SDL_GetWindowFromID(e.window.windowID);
                        int pw = e.window.data1, ph = e.window.data2;
                        if (w) SDL_GL_GetDrawableSize(w, &pw, &ph);
                        if (pw > 0 && ph > 0) {
                            Screen::width = pw;
                            Screen::height = ph;
                        }
                        break;
                    }
                    case SDL_WINDOWEVENT_MINIMIZED: Engine::Instance().SetPause(true); break;
                    case SDL_WINDOWEVENT_RESTORED: Engine::Instance().SetPause(false); break;
                    default: break;
                }
                break;
            default: break;
        }
    }
}

bool SdlDevice::OpenURL(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        Debug::LogWarning("Could not open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

void SdlDevice::SetFullScreen(bool fullScreen) {
    if (SDL_Window* w = CurrentWindow()) SDL_SetWindowFullscreen(w, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace platform
