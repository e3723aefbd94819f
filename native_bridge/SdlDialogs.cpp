#include "native_bridge/SdlDialogs.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "native_bridge/DesktopNativeClass.h"
#include "platform/core/Debug.h"

namespace QuokilAPIs {

namespace {

// A message box needs a real window: none in headless runs, and the offscreen and dummy video
// drivers have nothing to show one on.
SDL_Window* ShownWindow() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
        return nullptr;
    return SDL_GL_GetCurrentWindow();
}

int Present(const DialogRequest& request) {
    SDL_Window* window = ShownWindow();
    if (!window) {
        platform::Debug::Log(
            "Dialog \"" + DesktopNativeClass::Escaped(request.title) + "\": \"" +
            DesktopNativeClass::Escaped(request.message) + "\" answered \"" +
            DesktopNativeClass::Escaped(request.buttons.empty() ? "" : request.buttons[0]) + "\"");
        return 0;
    }
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        b.buttonid = static_cast<int>(i);
        b.text = request.buttons[i].c_str();
        // Return picks the positive button; Escape the negative one, or closes a one-button box.
        if (i == 0) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i == request.buttons.size() - 1) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(b);
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = window;
    data.title = request.title.c_str();
    data.message = request.message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        platform::Debug::LogWarning(std::string("Dialog could not be shown: ") + SDL_GetError());
        return 0;
    }
    return chosen;
}

}  // namespace

void InstallSdlDialogs() {
    DesktopNativeClass::dialogPresenter = Present;
}

}  // namespace QuokilAPIs
