/*
 * Answers the device interface from a size and two counters. Creating a texture or a target hands
 * out the next id, the two draw calls raise a count that BeginFrame resets, and calls that would
 * move pixels or geometry do nothing or return false.
 */
#pragma once
// The backend of a run without rendering (--no-render): it keeps handles and counts draw calls
// so that the figures of a run stay meaningful, and draws nothing.
#include <vector>

#include "platform/render/RenderDevice.h"

namespace platform {

class NullDevice : public RenderDevice {
  public:
    NullDevice(int width, int height) : width_(width), height_(height) {}
    const char* name() const override { return "null"; }
    int drawableWidth() const override { return width_; }
    int drawableHeight() const override { return height_; }
    void SetSize(int w, int h) { width_ = w, height_ = h; }

    TextureId CreateTexture(int, int, TextureFormat, const void*, FilterMode,
                            TextureWrapMode) override {
        // Incremented before use, so ids start at 1; textures and targets share the counter and
        // their ids do not collide.
        return ++next_;
    }
    void UpdateTexture(TextureId, int, int, int, int, const void*) override {}
    void DestroyTexture(TextureId) override {}
    TargetId CreateTarget(int, int) override { return ++next_; }
    // A target's id doubles as its texture's id.
    TextureId TargetTexture(TargetId id) const override { return id; }
    void DestroyTarget(TargetId) override {}
    void BeginFrame() override { draws_ = 0; }
    void SetTarget(TargetId, DeviceRect) override {}
    void Clear(Color) override {}
    void CopyToTexture(DeviceRect, TextureId, int, int) override {}
    void UploadGeometry(const Vertex*, size_t, const uint32_t*, size_t) override {}
    // Both pointers are left unset, so a caller must not write through them after this false.
    bool BeginGeometry(size_t, size_t, Vertex*&, uint32_t*&) override { return false; }
    void EndGeometry() override {}
    void Draw(const DrawCommand&) override { ++draws_; }
    void DrawFullscreen(DeviceProgram, BlendMode, TextureId, TextureId,
                        const DeviceUniforms&) override {
        ++draws_;
    }
    // The buffer stays unwritten when this returns false.
    bool ReadPixels(TargetId, DeviceRect, uint8_t*) override { return false; }
    void Present() override {}
    int drawCallsThisFrame() const override { return draws_; }

  private:
    int width_, height_;
    uint32_t next_ = 0;
    int draws_ = 0;
};

}  // namespace platform
