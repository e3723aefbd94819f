#include "app/Services.h"

#include <SDL.h>

#include "platform/core/Application.h"
#include "platform/core/Debug.h"

namespace app {

bool StartServices(const Options& o, Services& s) {
    if (!o.headless) {
        Uint32 flags = SDL_WINDOW_RESIZABLE | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        s.plainWindow = SDL_CreateWindow("Pulsehop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
        if (!s.plainWindow) {
            platform::Debug::LogError(std::string("Could not open a window: ") + SDL_GetError() +
                                      " (try --headless on a machine without a display)");
            return false;
        }
    }
    return true;
}

void FrameDone(Services& s, double) {
    if (s.plainWindow) {
        if (SDL_Surface* surf = SDL_GetWindowSurface(s.plainWindow)) {
            SDL_FillRect(surf, nullptr, SDL_MapRGB(surf->format, 12, 8, 28));
            SDL_UpdateWindowSurface(s.plainWindow);
        }
    }
}

void FinishServices(const Options&, Services&) {}

void StopServices(Services& s) {
    if (s.plainWindow) SDL_DestroyWindow(s.plainWindow);
    s.plainWindow = nullptr;
}

}  // namespace app
