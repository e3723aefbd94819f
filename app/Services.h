#pragma once
// The engine services the executable starts around the frame loop: the renderer (window,
// offscreen context or nothing), the audio device (or the null device the frame clock pulls),
// and what they write at the end of a run.
#include "app/Options.h"

namespace app {

struct Services {
    bool render = false;
    bool audio = false;
};

bool StartServices(const Options& o, Services& s);
void FrameDone(Services& s, double dt);
void FinishServices(const Options& o, Services& s);
void StopServices(Services& s);

}  // namespace app
