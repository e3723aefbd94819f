#pragma once
// A 2D image kept on the CPU and uploaded to the current device on first use (and again after
// a change or a new device). Rows are stored top row first, RGBA8 straight alpha or R8.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderDevice.h"

namespace platform {

class Texture {
public:
    Texture(int width, int height, TextureFormat format, std::vector<uint8_t> pixels,
            FilterMode filter = FilterMode::Bilinear, TextureWrapMode wrap = TextureWrapMode::Clamp);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> Create(int width, int height, TextureFormat format,
                                           std::vector<uint8_t> pixels,
                                           FilterMode filter = FilterMode::Bilinear,
                                           TextureWrapMode wrap = TextureWrapMode::Clamp);
    // Loads a PNG (or any format stb_image reads) as RGBA8. Returns null and sets `error`
    // (if given) when the file is missing or not an image.
    static std::shared_ptr<Texture> Load(const std::string& path, std::string* error = nullptr);

    // Procedural textures shared by the renderer.
    static std::shared_ptr<Texture> White();         // 4x4 opaque white
    static std::shared_ptr<Texture> SoftCircle();    // 64x64 white disc, alpha falling to the rim
    static std::shared_ptr<Texture> Ramp();          // 256x1, alpha 0 -> 1 left to right

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    std::string name;

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Writable pixels; call MarkDirty after changing them so the next draw uploads them.
    std::vector<uint8_t>& mutablePixels() { return pixels_; }
    void MarkDirty() { dirty_ = true; }

    // The device texture, uploading first if needed. 0 without a device.
    TextureId DeviceId();

private:
    int width_, height_;
    TextureFormat format_;
    std::vector<uint8_t> pixels_;
    TextureId id_ = 0;
    uint32_t generation_ = 0;
    bool dirty_ = true;
    FilterMode uploadedFilter_ = FilterMode::Bilinear;
    TextureWrapMode uploadedWrap_ = TextureWrapMode::Clamp;
};

}  // namespace platform
