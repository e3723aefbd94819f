#pragma once
// OpenGL ES 3.0 backend (also runs on a desktop GL 3.3 core context: the shaders are written
// once and get a version preamble for either). Window and context creation live in
// GlWindow; this class only needs a current context.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderDevice.h"

namespace platform {

class GlDevice : public RenderDevice {
  public:
    // es: whether the current context is OpenGL ES. `drawableSize` reports target 0's size.
    // offscreenWindow: nothing is ever shown (headless), so target 0 is a render target of the
    // window's size that effects can read directly, and Present does nothing.
    // An offscreen window's drawable is a render target of offscreenWidth x offscreenHeight
    // (the window itself is only there to hold the context).
    GlDevice(bool es, void* sdlWindow, bool offscreenWindow = false, int offscreenWidth = 0,
             int offscreenHeight = 0);
    ~GlDevice() override;
    // False (with a logged error) when a shader fails to build: the context is unusable.
    bool Init();

    const char* name() const override { return es_ ? "gles3" : "gl33"; }
    int drawableWidth() const override;
    int drawableHeight() const override;

    TextureId CreateTexture(int w, int h, TextureFormat f, const void* pixels, FilterMode filter,
                            TextureWrapMode wrap) override;
    void UpdateTexture(TextureId id, int x, int y, int w, int h, const void* pixels) override;
    void DestroyTexture(TextureId id) override;
    TargetId CreateTarget(int w, int h) override;
    TextureId TargetTexture(TargetId id) const override;
    void DestroyTarget(TargetId id) override;
    void BeginFrame() override;
    void SetTarget(TargetId target, DeviceRect viewport) override;
    void Clear(Color color) override;
    void CopyToTexture(DeviceRect region, TextureId texture, int dstX, int dstY) override;
    void UploadGeometry(const Vertex* v, size_t nv, const uint32_t* idx, size_t ni) override;
    bool BeginGeometry(size_t nv, size_t ni, Vertex*& v, uint32_t*& idx) override;
    void EndGeometry() override;
    void Draw(const DrawCommand& c) override;
    void DrawFullscreen(DeviceProgram p, BlendMode b, TextureId t0, TextureId t1,
                        const DeviceUniforms& u) override;
    bool ReadPixels(TargetId target, DeviceRect region, uint8_t* out) override;
    void Present() override;
    bool windowShown() const override { return !offscreenWindow_; }
    int drawCallsThisFrame() const override { return draws_; }

  private:
    struct Program;
    struct Target {
        unsigned fbo = 0;
        TextureId texture = 0;
        int width = 0, height = 0;
    };
    // False when the program cannot be built: the draw is skipped.
    bool Use(DeviceProgram p, bool fullscreen, BlendMode b, TextureId t0, TextureId t1,
             const DeviceUniforms& u);
    // The program, built now if it was not (on failure one without an id, reported once).
    const Program* Build(DeviceProgram p, bool fullscreen);
    // Whether frames draw with `p` behind the full-screen triangle (or with geometry).
    static bool ExpectedPairing(DeviceProgram p, bool fullscreen);
    // Builds the next expected program not built yet; with none left, stops being called.
    void BuildOneExpected();
    void ApplyBlend(BlendMode b);
    // Binds unless already bound (the device tracks what it bound; nothing else binds).
    void BindTexture(int unit, TextureId id);
    void BindVertexArray(unsigned vao);
    Target MakeTarget(int w, int h);
    // An offscreen window's target is made when first used, at the drawable's size (a frame
    // drawn below that size may never need it).
    void EnsureWindowTarget() const;
    void FreeTarget(Target& t);

    bool es_;
    void* window_;
    bool offscreenWindow_;
    int offscreenWidth_ = 0, offscreenHeight_ = 0;
    std::vector<std::unique_ptr<Program>> programs_;    // geometry programs, by DeviceProgram
    std::vector<std::unique_ptr<Program>> fullscreen_;  // full-screen variants
    mutable std::vector<Target> targets_{Target{}};     // index = TargetId; 0 = window
    unsigned vao_ = 0, fullscreenVao_ = 0, fullscreenVbo_ = 0;
    unsigned vbo_[2] = {0, 0}, ibo_[2] = {0, 0};  // two pairs, filled in turn
    int buffer_ = 0;                              // the pair being filled
    void* fence_[2] = {nullptr, nullptr};         // passed when the draws of a pair left end
    size_t vboSize_ = 0, iboSize_ = 0;
    size_t vboAt_ = 0, iboAt_ = 0;          // where the next pass's geometry goes
    size_t indexBase_ = 0;                  // byte offset of the current pass's indices
    void* mapped_[2] = {nullptr, nullptr};  // the pass's stretches being written
    size_t writeBytes_[2] = {0, 0};
    std::vector<Vertex> scratchV_;  // where a stretch cannot be mapped
    std::vector<uint32_t> scratchI_;
    std::unordered_map<TextureId, TextureFormat> formats_;
    int draws_ = 0;
    int blend_ = -1;
    unsigned program_ = 0;             // GL's current program
    TextureId bound_[2] = {~0u, ~0u};  // on units 0 and 1; ~0: not known
    int activeUnit_ = -1;
    unsigned boundVao_ = ~0u;
    long long stateCalls_ = 0;  // calls that change program, uniform, texture or vertex array
    bool warmed_ = false;

    // PULSEHOP_GL_PASS_TIMES=1: every clear, copy and draw waits for the one before and for
    // itself (glFinish), and the mean time per frame of each kind of pass, by target and
    // program, is logged when the device goes. Serialising slows the frame as a whole; it
    // shows where the time goes, not how long a frame takes.
    void PassBegin();
    void PassEnd(const char* what, int program);
    bool timing_ = false;
    TargetId target_ = 0;
    int frames_ = 0;
    std::chrono::steady_clock::time_point passStart_;
    std::map<std::string, double> passMs_;
};

}  // namespace platform
