#include "platform/render/RenderSystem.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Stats.h"
#include "platform/render/NullDevice.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/GlDevice.h"

namespace platform {

namespace {

class RenderEngineSystem : public EngineSystem {
  public:
    void OnRender() override;
};

struct State {
    bool running = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoReferenced = false;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<SceneRenderer> scene;
    RenderEngineSystem system;
    std::vector<float> frameMs;
    std::vector<float> draws;  // draw calls of each frame
    int maxDraws = 0;
    bool keepLastFrame = true;
    bool keepNext = false;
    bool offscreen = false;
    bool skipFrames = false;
    double firstFrameMs = -1;  // exec to the first frame presented
    bool paused = false;
};
State& S() {
    static State s;
    return s;
}

void Frame() {
    State& s = S();
    if (!s.scene || s.skipFrames || s.paused) return;
    // Other GL code in the process (tools, a benchmark's peer) may have made its own context
    // current since the last frame.
    if (s.context && SDL_GL_GetCurrentContext() != s.context)
        SDL_GL_MakeCurrent(s.window, s.context);
    auto t0 = std::chrono::steady_clock::now();
    s.scene->RenderFrame(s.keepLastFrame || std::exchange(s.keepNext, false));
    // Offscreen nothing is presented, so nothing paces the driver: without waiting for each
    // frame, a software driver queues frames without bound (memory grows, and the timing below
    // would only measure submission).
    if (s.offscreen && s.context) glFinish();
    auto t1 = std::chrono::steady_clock::now();
    s.frameMs.push_back(std::chrono::duration<float, std::milli>(t1 - t0).count());
    s.maxDraws = std::max(s.maxDraws, s.scene->lastDrawCalls());
    s.draws.push_back(static_cast<float>(s.scene->lastDrawCalls()));
    if (s.firstFrameMs < 0 && s.context) s.firstFrameMs = Stats::MillisecondsSinceProcessStart();
}

void RenderEngineSystem::OnRender() {
    Frame();
}

float Percentile(std::vector<float> v, float q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(
        std::clamp(q * (v.size() - 1) + 0.5f, 0.0f, static_cast<float>(v.size() - 1)));
    return v[i];
}

bool MakeContext(const RenderConfig& c, bool es) {
    State& s = S();
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (c.headless)
        flags |= SDL_WINDOW_HIDDEN;
    else
        flags |= SDL_WINDOW_RESIZABLE;
    if (c.fullscreen && !c.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Headless, the frame is a render target of its own (see GlDevice): the window only holds
    // the context, and a window of the frame's size would hold a second full-size surface
    // (8 MB at 1080x1920) that nothing ever draws into.
    const int ww = c.headless ? 1 : c.width, wh = c.headless ? 1 : c.height;
    const int x = !c.headless && c.x ? *c.x : SDL_WINDOWPOS_CENTERED;
    const int y = !c.headless && c.y ? *c.y : SDL_WINDOWPOS_CENTERED;
    s.window = SDL_CreateWindow(c.title.c_str(), x, y, ww, wh, flags);
    if (!s.window) return false;
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        return false;
    }
    return true;
}

}  // namespace

bool RenderSystem::Start(const RenderConfig& c) {
    State& s = S();
    if (s.running) Stop();
    if (c.width <= 0 || c.height <= 0) {
        Debug::LogError("renderer: window size must be positive, got " + std::to_string(c.width) +
                        "x" + std::to_string(c.height));
        return false;
    }
    if (c.noRender) {
        s.device = std::make_unique<NullDevice>(c.width, c.height);
    } else {
        // Headless runs draw through EGL with no display server at all.
        if (c.headless) {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            // ...and without touching an X server that DISPLAY may name: Mesa's EGL would
            // otherwise open a connection to it for nothing.
            setenv("EGL_PLATFORM", "surfaceless", 0);
        }
        // The renderer holds its own reference on SDL's video for the rest of the process
        // (SDL counts them): the window system and the GL driver then stay loaded across
        // restarts and past the device layer's shutdown, instead of being torn down and
        // rebuilt (which also loses driver memory that leak checkers report).
        if (!s.videoReferenced) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                Debug::LogError(std::string("renderer: cannot start SDL video: ") + SDL_GetError());
                return false;
            }
            s.videoReferenced = true;
        }
        // PULSEHOP_GL=core asks for the desktop profile first (driver comparisons).
        const char* want = std::getenv("PULSEHOP_GL");
        bool es = !(want && std::string(want) == "core");
        // Likewise the GL library: SDL would unload it with the last GL window.
        static bool pinned = SDL_GL_LoadLibrary(nullptr) == 0;
        (void)pinned;
        if (!MakeContext(c, es)) {
            std::string esError = SDL_GetError();
            es = !es;
            if (!MakeContext(c, es)) {
                Debug::LogError("renderer: no OpenGL ES 3.0 context (" + esError +
                                ") and no OpenGL 3.3 context (" + SDL_GetError() + ")");
                return false;
            }
        }
        SDL_GL_MakeCurrent(s.window, s.context);
        if (SDL_GL_SetSwapInterval(c.vsync) != 0 && c.vsync == -1) SDL_GL_SetSwapInterval(1);
        auto gl = std::make_unique<GlDevice>(es, s.window, c.headless, c.width, c.height);
        if (!gl->Init()) {
            gl.reset();
            SDL_GL_DeleteContext(s.context);
            SDL_DestroyWindow(s.window);
            s.context = nullptr, s.window = nullptr;
            return false;
        }
        s.device = std::move(gl);
        int w = s.device->drawableWidth(), h = s.device->drawableHeight();
        if (w > 0 && h > 0) Screen::width = w, Screen::height = h;
    }
    if (c.noRender) Screen::width = c.width, Screen::height = c.height;
    RenderContext::SetDevice(s.device.get());
    s.scene = std::make_unique<SceneRenderer>(*s.device);
    s.frameMs.clear();
    s.keepLastFrame = c.keepLastFrame;
    s.offscreen = c.headless && !c.noRender;
    s.skipFrames = c.noRender && !c.walkScene;
    s.maxDraws = 0;
    Engine::Instance().AddSystem(&s.system);
    s.draws.clear();
    Stats::SetProvider("draw_calls_max", [] { return nlohmann::json(S().maxDraws); });
    Stats::SetProvider("draw_calls_p50",
                       [] { return nlohmann::json(Percentile(S().draws, 0.5f)); });
    Stats::SetProvider("render_ms_per_frame", [] {
        auto& v = S().frameMs;
        return nlohmann::json{{"p50", Percentile(v, 0.5f)}, {"p99", Percentile(v, 0.99f)}};
    });
    s.firstFrameMs = -1;
    // Null when nothing was presented (no drawing).
    Stats::SetProvider("first_frame_ms", [] {
        return S().firstFrameMs < 0 ? nlohmann::json() : nlohmann::json(S().firstFrameMs);
    });
    Stats::SetProvider("render_backend",
                       [] { return nlohmann::json(S().device ? S().device->name() : "none"); });
    s.running = true;
    return true;
}

void RenderSystem::Stop() {
    State& s = S();
    if (!s.running) return;
    Engine::Instance().RemoveSystem(&s.system);
    s.scene.reset();
    RenderContext::SetDevice(nullptr);
    s.device.reset();
    if (s.context) SDL_GL_DeleteContext(s.context);
    if (s.window) SDL_DestroyWindow(s.window);
    s.context = nullptr, s.window = nullptr;
    s.running = false;
}

bool RenderSystem::running() {
    return S().running;
}
void RenderSystem::SetDrawingPaused(bool paused) {
    S().paused = paused;
}
RenderDevice* RenderSystem::device() {
    return S().device.get();
}
void* RenderSystem::window() {
    return S().window;
}
int RenderSystem::lastDrawCalls() {
    return S().scene ? S().scene->lastDrawCalls() : 0;
}
int RenderSystem::maxDrawCalls() {
    return S().maxDraws;
}

void RenderSystem::Finish() {
    if (S().context) glFinish();
}
void RenderSystem::RenderNow() {
    Frame();
}
void RenderSystem::KeepNextFrame() {
    S().keepNext = true;
}

void RenderSystem::OnResize(int width, int height) {
    if (auto* n = dynamic_cast<NullDevice*>(S().device.get())) n->SetSize(width, height);
}

bool RenderSystem::ReadFrame(Image& out) {
    return S().scene && S().scene->ReadLastFrame(out);
}

bool RenderSystem::Screenshot(const std::string& path) {
    Image img;
    if (!ReadFrame(img)) {
        Debug::LogError(
            "screenshot: no frame was kept (rendering is off, no frame ran, or keepLastFrame is "
            "off); '" +
            path + "' not written");
        return false;
    }
    return img.WritePng(path);
}

}  // namespace platform
