#pragma once
// Offscreen drawing for tests that read frames back: one GL context per test process, on two
// llvmpipe threads so that parallel test runs do not crowd the machine.
#include <cstdlib>

#include "platform/render/RenderSystem.h"

namespace testing_support {

// Starts the offscreen renderer at `width` x `height` unless it already runs; false when no
// offscreen context can be made.
inline bool StartOffscreenRendering(int width, int height) {
    setenv("LP_NUM_THREADS", "2", 0);
    if (platform::RenderSystem::running()) return true;
    platform::RenderConfig c;
    c.headless = true;
    c.width = width;
    c.height = height;
    c.vsync = 0;
    return platform::RenderSystem::Start(c);
}

}  // namespace testing_support
