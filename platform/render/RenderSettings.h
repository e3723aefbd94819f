#pragma once
// Renderer-wide settings. resolutionScale renders every frame at that fraction of the window's
// pixel size and scales it up when presenting: the desktop form of a quality level that lowers
// the rendering resolution (Screen and input coordinates keep the window's full size).
namespace platform {

struct RenderSettings {
    static inline float resolutionScale = 1.0f;  // clamped to 0.1 .. 1
};

}  // namespace platform
