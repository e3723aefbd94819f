#pragma once
// The engine services the executable starts around the frame loop: window and renderer,
// audio device, and what they write at the end of a run.
#include "app/Options.h"

struct SDL_Window;

namespace app {

struct Services {
    SDL_Window* plainWindow = nullptr;  // used while no renderer is built in
};

bool StartServices(const Options& o, Services& s);
void FrameDone(Services& s, double dt);
void FinishServices(const Options& o, Services& s);
void StopServices(Services& s);

}  // namespace app
