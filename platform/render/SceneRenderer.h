#pragma once
// The renderer's frame: every enabled camera in depth order draws its renderers (sorted and
// batched) into the frame target at the rendering resolution, runs its post effects, and the
// frame is scaled onto the window. A window that can be read as a texture (headless) is itself
// the frame target at full resolution. Works with any RenderDevice.
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/GeometrySink.h"
#include "platform/render/Image.h"
#include "platform/render/RenderDevice.h"

namespace platform {

class Camera;
class Renderer;
class Texture;

// What a post effect sees: the frame so far (as a texture it may read) and scratch targets.
// Effects write their result back into frame() with Blit.
class PostEffectPass {
  public:
    RenderDevice& device;
    int width() const { return width_; }
    int height() const { return height_; }
    // The target the frame is drawn in (0 when drawing straight to the window).
    TargetId frame() const { return frame_; }
    // The frame so far as a texture. Drawing into frame() afterwards does not change it.
    TextureId frameTexture();
    // Where the effect's result goes: the frame itself, or (for the frame's last effect) the
    // window, so that applying the effect and presenting the frame are one pass.
    TargetId output() const { return output_; }
    bool outputIsFrame() const { return output_ == frame_; }
    int outputWidth() const { return outW_; }
    int outputHeight() const { return outH_; }
    // A scratch target valid until the effect returns.
    TargetId Temp(int width, int height);
    // Runs a full-screen program into `target` (its whole area).
    void Blit(TargetId target, int width, int height, DeviceProgram program, BlendMode blend,
              TextureId t0, TextureId t1, DeviceUniforms uniforms);

  private:
    friend class SceneRenderer;
    PostEffectPass(RenderDevice& d) : device(d) {}
    int width_ = 0, height_ = 0;
    TargetId frame_ = 0, output_ = 0;
    int outW_ = 0, outH_ = 0;
    TextureId copy_ = 0;  // direct mode: the texture the window is copied into
    bool copied_ = false;
    std::multimap<std::pair<int, int>, TargetId>* pool_ = nullptr;
    std::vector<std::pair<std::pair<int, int>, TargetId>> taken_;
};

class SceneRenderer {
  public:
    explicit SceneRenderer(RenderDevice& device);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // keepLastFrame: keep each frame for ReadLastFrame: a real window's is copied aside before
    // presenting (its contents are gone after the swap); an offscreen one's stays where it is.
    void RenderFrame(bool keepLastFrame = true);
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
        uint32_t slot = 0;  // where it was in the unsorted list
    };
    static bool DrawsBefore(const Item& a, const Item& b);
    // Sorts `items` into `out`, trying `order` (last frame's: out[k] = items[order[k]]) first,
    // and leaves in `order` the one used.
    static void SortInto(std::vector<Item>& items, std::vector<Item>& out,
                         std::vector<uint32_t>& order);
    void EnsureTargets(int w, int h);
    void DrawCamera(Camera& cam, DeviceRect vp);
    // Whether drawing with these states and uniforms changes no pixel.
    static bool LeavesFrameAlone(DeviceProgram program, BlendMode blend, const DeviceUniforms& u);
    // The pixels a batch covers in `vp`, widened by `reach` (a fraction of the view); false
    // when they cannot be bounded (or nothing is on screen).
    bool ScreenBounds(uint32_t firstIndex, uint32_t indexCount, const Matrix4x4& vpm, DeviceRect vp,
                      float reach, DeviceRect& out) const;
    // One draw call: a batch, or neighbouring batches that draw as one.
    struct Draw {
        DeviceProgram program = DeviceProgram::Sprite;
        BlendMode blend = BlendMode::Alpha;
        DeviceUniforms uniforms;
        Texture* texture = nullptr;  // null: the white texture
        bool anyTexture = false;     // every vertex reads white: any texture will do
        bool merges = false;         // its colour is in its vertices: it may join a neighbour
        bool readsFrame = false;
        uint32_t firstIndex = 0, indexCount = 0;
    };
    // Turns the camera's batches into draw calls (see the definition).
    const std::vector<Draw>& PlanDraws();
    void WriteGeometry();
    // Returns the enabled post effects of a camera.
    static std::vector<class PostEffect*> EffectsOf(Camera& cam);
    void RunEffects(const std::vector<class PostEffect*>& effects, TargetId frame,
                    bool finalToWindow);

    RenderDevice& device_;
    int rw_ = 0, rh_ = 0;
    TextureId EnsureTexture(TextureId& tex, int& w, int& h, int wantW, int wantH);
    TargetId frame_ = 0, capture_ = 0;
    int W_ = 0, H_ = 0, frameW_ = 0, frameH_ = 0;
    bool direct_ = false;       // cameras draw straight into the window
    TextureId windowCopy_ = 0;  // frame copy for effects in direct mode
    int windowCopyW_ = 0, windowCopyH_ = 0;
    TextureId last_ = 0;  // the kept last frame in direct mode
    int lastW_ = 0, lastH_ = 0;
    bool lastKept_ = false;
    bool lastInWindow_ = false;  // the kept frame is the offscreen window's own texture
    bool lastInFrame_ = false;   // ... or the frame target, below the window's size
    int captureW_ = 0, captureH_ = 0;
    TextureId grab_ = 0;
    int grabW_ = 0, grabH_ = 0;
    std::multimap<std::pair<int, int>, TargetId> pool_;
    std::vector<Item> items_, sorted_;
    // What each renderer gave a camera's geometry last frame.
    struct KeptItem {
        Renderer* renderer = nullptr;
        uint64_t version = 0;  // 0: written anew each frame
        Material* material = nullptr;
        Texture* texture = nullptr;
        uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    };
    // A camera's drawing order and geometry, kept from one frame to the next. A camera made
    // again at the address of one gone only starts from a wrong guess, which is checked.
    struct CameraGeometry {
        std::vector<uint32_t> order;  // last frame's sorted order
        GeometrySink sink;
        std::vector<KeptItem> kept;
    };
    // Brings the camera's geometry up to the sorted renderers (see the definition).
    void GatherGeometry(CameraGeometry& cg, const Camera& cam);
    std::unordered_map<const Camera*, CameraGeometry> cameras_;
    // A material's colour to multiply into a stretch of vertices as they are uploaded.
    struct Fold {
        uint32_t first, last;
        Vector4 color;
        bool untextured;
    };
    std::vector<Fold> folds_;
    std::vector<Draw> draws_;
    GeometrySink* sink_ = nullptr;  // the camera's being drawn
    int lastDrawCalls_ = 0;
    bool hasFrame_ = false;
    float time_ = 0;
};

}  // namespace platform
