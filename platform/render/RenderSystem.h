#pragma once
// The renderer as the application starts it: opens the window (or an offscreen context for
// headless runs, or nothing for --no-render), registers the engine system that draws every
// camera once per frame after LateUpdate, and reports draw calls and frame times to --stats
// ("draw_calls_max", "render_ms_per_frame" {"p50","p99"}).
//
// Implemented in platform_render_gl, which only the app and the tests link.
#include <optional>
#include <string>

#include "platform/render/Image.h"

namespace platform {

class RenderDevice;

struct RenderConfig {
    bool headless = false;  // offscreen context, no window on screen (SDL_VIDEODRIVER=offscreen)
    bool noRender = false;  // no context at all: the null backend
    // With the null backend: still walk the scene each frame as if drawing it (draw-call
    // figures, text layout). Off, nothing of rendering runs at all: a pure simulation.
    bool walkScene = true;
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    // The window's place on the desktop; none: centred.
    std::optional<int> x, y;
    int vsync = 1;  // 0 off, 1 on, -1 adaptive where supported
    // Keep a copy of each frame for Screenshot/ReadFrame (a cheap copy; off saves it).
    bool keepLastFrame = true;
    std::string title = "Pulsehop";
};

class RenderSystem {
  public:
    // False, with a clear logged error, when no window or context can be made.
    static bool Start(const RenderConfig& config);
    static void Stop();
    static bool running();

    // Writes the last drawn frame (window size) as a PNG. False with a logged error when
    // there is no frame or the file cannot be written.
    static bool Screenshot(const std::string& path);
    // The last drawn frame, rows top first. False without one (or with the null backend).
    static bool ReadFrame(Image& out);
    // Keeps the next frame drawn for ReadFrame even when keepLastFrame is off (a capture of
    // every Nth frame pays for the copy only on those frames).
    static void KeepNextFrame();
    // Draws a frame now, outside the engine's frame (tools and tests).
    static void RenderNow();

    // While set, the engine's frames are not drawn (a recording fast-forwarded to the part
    // worth watching); the last drawn frame stays on screen.
    static void SetDrawingPaused(bool paused);
    // Waits until every submitted frame has been drawn (benchmarks).
    static void Finish();
    static RenderDevice* device();
    static int lastDrawCalls();
    static int maxDrawCalls();
    // The window's drawable size after a resize (the device layer reports it to Screen).
    static void OnResize(int width, int height);
    // The native window handle (SDL_Window*) for the device layer; null headless.
    static void* window();
};

}  // namespace platform
