#pragma once
// The contract between the renderer and a graphics backend. The scene walk (platform_render)
// turns cameras, renderers and effects into the calls below; a backend only has to keep
// textures and render targets, take one vertex/index upload per pass and draw ranges of it
// with one of a fixed set of programs. The desktop backend is OpenGL ES 3.0 / GL 3.3
// (platform_render_gl); an Android GLES or WebGL2 backend implements the same interface with
// the same shader sources. The null backend draws nothing and only counts.
//
// Conventions every backend must keep:
//  - Render target 0 is the window's default framebuffer; others are RGBA8 colour targets
//    whose colour texture can be sampled (TargetTexture).
//  - Texture rows are uploaded top row first; texture coordinate v = 0 is the top row of the
//    image. Target textures are sampled with v = 0 at the bottom (GL convention); the renderer
//    accounts for this, the backend does not flip anything.
//  - Viewports and read-backs are in pixels with the origin at the bottom left.
//  - Colours are straight (not premultiplied) floats and may exceed 1 (no clamping before the
//    blend). No sRGB conversion anywhere: colours are blended as stored, as mobile games do.
//  - Draw calls are counted from BeginFrame to the next BeginFrame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

using TextureId = uint32_t;  // 0 = none
using TargetId = uint32_t;   // 0 = the window

// LA8: grey and alpha, sampled as (grey, grey, grey, alpha): art drawn in white and tinted, at
// half the memory of RGBA8.
enum class TextureFormat : uint8_t { RGBA8, R8, LA8 };
inline constexpr int BytesPerTexel(TextureFormat f) {
    return f == TextureFormat::RGBA8 ? 4 : f == TextureFormat::LA8 ? 2 : 1;
}
enum class FilterMode : uint8_t { Point, Bilinear };
enum class TextureWrapMode : uint8_t { Clamp, Repeat };

// Every program reads the uniforms below; which ones it uses is stated per program.
enum class DeviceProgram : uint8_t {
    Sprite,    // texture(0) * vertex colour * color
    Additive,  // texture(0) * vertex colour * tint (premultiplied by alpha for additive blend)
    Cutoff,    // like Sprite, discards where texture alpha < params.x (the ring's "_Cutoff")
    Gradient,  // vertical blend color1 (bottom) -> color2 (top), times texture(0) and vertex colour
    Distortion,  // samples texture(1) (the frame so far) displaced by intensity; see shader
    Invert,      // colour overlay; used with Blend::Invert
    Text,        // signed-distance glyphs in texture(0).r, times vertex colour * color
    // full-screen passes (DrawFullscreen): texture(0) is the source
    Copy,            // texture(0) * color
    BloomPrefilter,  // texture(0) averaged over four bilinear taps params.y texels off the
                     // centre, minus params.x (threshold)
    Blur,            // 9-tap Gaussian along params.xy (texel step), scaled by params.z
    BloomComposite,  // texture(0) read texel by texel plus texture(1) (the glow) x params.x,
                     // screened on when params.y = 1; the output must have texture(0)'s size
    Count
};

enum class BlendMode : uint8_t {
    Opaque,    // replace
    Alpha,     // src * a + dst * (1 - a)
    Additive,  // src * a + dst
    Invert,    // src * (1 - dst) + dst * (1 - a): at colour (1,1,1,1) the frame is inverted
    Multiply,  // src * dst
    Add,       // src + dst (colour only; destination alpha kept)
    Screen,    // src * (1 - dst) + dst (colour only)
};

struct Vertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// A vertex whose texture coordinates are both this reads white, whatever texture is bound
// (the Sprite and Additive programs): plain shapes can share a draw call with textured ones.
inline constexpr float kUntexturedUv = -1.0e6f;

struct DeviceUniforms {
    Matrix4x4 viewProjection;  // world -> clip
    Vector4 color{1, 1, 1, 1};
    Vector4 tint{0.5f, 0.5f, 0.5f, 0.5f};
    Vector4 params;  // per-program scalars (see DeviceProgram)
    Vector4 color1;
    Vector4 color2;
    Vector4 mainTexST{1, 1, 0, 0};  // scale xy, offset zw applied to texture coordinates
    Vector4 screen;                 // target width, height, 1/width, 1/height
    Vector4 time;                   // seconds since start, in x
};

struct DrawCommand {
    DeviceProgram program = DeviceProgram::Sprite;
    BlendMode blend = BlendMode::Alpha;
    TextureId textures[2] = {0, 0};
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    const DeviceUniforms* uniforms = nullptr;
};

struct DeviceRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class RenderDevice {
  public:
    virtual ~RenderDevice() = default;
    virtual const char* name() const = 0;

    // Size of the window's drawable in pixels (target 0).
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;

    virtual TextureId CreateTexture(int width, int height, TextureFormat format, const void* pixels,
                                    FilterMode filter, TextureWrapMode wrap) = 0;
    virtual void UpdateTexture(TextureId id, int x, int y, int width, int height,
                               const void* pixels) = 0;
    virtual void DestroyTexture(TextureId id) = 0;

    virtual TargetId CreateTarget(int width, int height) = 0;
    // The texture a target draws into; for target 0 (the window) only when the window is itself
    // offscreen (headless), else 0.
    virtual TextureId TargetTexture(TargetId id) const = 0;
    virtual void DestroyTarget(TargetId id) = 0;

    virtual void BeginFrame() = 0;
    // Binds a target and sets the viewport (and scissor) to `viewport` inside it.
    virtual void SetTarget(TargetId target, DeviceRect viewport) = 0;
    // Clears the current viewport.
    virtual void Clear(Color color) = 0;
    // Copies a region of the current target into a texture, its corner at (dstX, dstY) in the
    // texture (for effects that read the frame behind them). The texture must be RGBA8 and
    // large enough.
    virtual void CopyToTexture(DeviceRect region, TextureId texture, int dstX = 0,
                               int dstY = 0) = 0;

    // Replaces the geometry that the following Draw calls index into.
    virtual void UploadGeometry(const Vertex* vertices, size_t vertexCount, const uint32_t* indices,
                                size_t indexCount) = 0;
    // The same, written in place: space for the geometry, which the caller fills before its
    // next call to the device and then hands over with EndGeometry. False (and nothing to
    // end) when the device needs no geometry because it draws nothing. By default the space
    // is scratch memory passed on to UploadGeometry.
    virtual bool BeginGeometry(size_t vertexCount, size_t indexCount, Vertex*& vertices,
                               uint32_t*& indices) {
        scratchVertices_.resize(vertexCount);
        scratchIndices_.resize(indexCount);
        vertices = scratchVertices_.data();
        indices = scratchIndices_.data();
        return true;
    }
    virtual void EndGeometry() {
        UploadGeometry(scratchVertices_.data(), scratchVertices_.size(), scratchIndices_.data(),
                       scratchIndices_.size());
    }
    virtual void Draw(const DrawCommand& command) = 0;
    // A full-viewport pass (no geometry needed).
    virtual void DrawFullscreen(DeviceProgram program, BlendMode blend, TextureId t0, TextureId t1,
                                const DeviceUniforms& uniforms) = 0;

    // Reads RGBA8 pixels of a target, rows bottom first. Returns false if unsupported.
    virtual bool ReadPixels(TargetId target, DeviceRect region, uint8_t* out) = 0;
    virtual void Present() = 0;
    // Whether what target 0 holds is shown (false for an offscreen window, which only
    // screenshots read).
    virtual bool windowShown() const { return true; }

    virtual int drawCallsThisFrame() const = 0;

  private:
    std::vector<Vertex> scratchVertices_;
    std::vector<uint32_t> scratchIndices_;
};

}  // namespace platform
