#pragma once
// The renderer's frame: every enabled camera in depth order draws its renderers (sorted and
// batched) into the frame target at the rendering resolution, runs its post effects, and the
// frame is scaled onto the window. Works with any RenderDevice.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/render/GeometrySink.h"
#include "platform/render/Image.h"
#include "platform/render/RenderDevice.h"

namespace platform {

class Camera;
class Renderer;

// What a post effect sees: the frame so far and scratch targets.
class PostEffectPass {
public:
    RenderDevice& device;
    int width() const { return width_; }
    int height() const { return height_; }
    TargetId frame() const { return frame_; }
    TextureId frameTexture() const { return device.TargetTexture(frame_); }
    // A scratch target valid until the effect returns.
    TargetId Temp(int width, int height);
    // Runs a full-screen program into `target` (its whole area).
    void Blit(TargetId target, int width, int height, DeviceProgram program, BlendMode blend, TextureId t0,
              TextureId t1, DeviceUniforms uniforms);
    // A target of the frame's size to write a new frame into; becomes the frame on Swap().
    TargetId spare() const { return spare_; }
    void SwapFrame();

private:
    friend class SceneRenderer;
    PostEffectPass(RenderDevice& d) : device(d) {}
    int width_ = 0, height_ = 0;
    TargetId frame_ = 0, spare_ = 0;
    std::multimap<std::pair<int, int>, TargetId>* pool_ = nullptr;
    std::vector<std::pair<std::pair<int, int>, TargetId>> taken_;
};

class SceneRenderer {
public:
    explicit SceneRenderer(RenderDevice& device);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    void RenderFrame();
    // The last frame as shown on the window (window size). False before the first frame.
    bool ReadLastFrame(Image& out);

    int lastDrawCalls() const { return lastDrawCalls_; }
    int renderWidth() const { return rw_; }
    int renderHeight() const { return rh_; }

private:
    struct Item {
        int layer, order;
        float depth;
        uint64_t material;
        const void* texture;
        uint64_t seq;
        Renderer* renderer;
    };
    void EnsureTargets(int w, int h);
    void DrawCamera(Camera& cam, DeviceRect vp);
    void RunEffects(Camera& cam);

    RenderDevice& device_;
    int rw_ = 0, rh_ = 0;
    TargetId frame_ = 0, spare_ = 0, capture_ = 0;
    int captureW_ = 0, captureH_ = 0;
    TextureId grab_ = 0;
    int grabW_ = 0, grabH_ = 0;
    std::multimap<std::pair<int, int>, TargetId> pool_;
    std::vector<Item> items_;
    GeometrySink sink_;
    int lastDrawCalls_ = 0;
    bool hasFrame_ = false;
    float time_ = 0;
};

}  // namespace platform
