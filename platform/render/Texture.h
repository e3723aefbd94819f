#pragma once
// A 2D image uploaded to the current device on first use (and again after a change or a new
// device). Rows are stored top row first, RGBA8 straight alpha, grey and alpha (LA8), or R8.
//
// Textures made from pixels keep them on the CPU. A texture loaded from a file lets go of its
// pixels once a device holds them (the driver keeps its own copy) and keeps only one bit a
// texel, whether it is clear, for sprite outlines; a later device gets the pixels read again
// from the file. Asking for writable pixels brings them back and keeps them from then on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderDevice.h"

namespace platform {

class Texture {
  public:
    Texture(int width, int height, TextureFormat format, std::vector<uint8_t> pixels,
            FilterMode filter = FilterMode::Bilinear,
            TextureWrapMode wrap = TextureWrapMode::Clamp);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> Create(int width, int height, TextureFormat format,
                                           std::vector<uint8_t> pixels,
                                           FilterMode filter = FilterMode::Bilinear,
                                           TextureWrapMode wrap = TextureWrapMode::Clamp);
    // Loads a PNG (or any format stb_image reads) as RGBA8, or an atlas pixel file as it is.
    // Returns null and sets `error` (if given) when the file is missing or not an image.
    static std::shared_ptr<Texture> Load(const std::string& path, std::string* error = nullptr);
    // The same, but put on the current device straight from the decoded file when there is
    // one, so its pixels are never held twice (sprite atlases); like Load without a device.
    static std::shared_ptr<Texture> LoadToDevice(const std::string& path,
                                                 std::string* error = nullptr);
    // The same, but nothing goes to the device until the texture is first drawn (read from
    // the file again then): for images that most runs never show. Only the coverage is kept.
    static std::shared_ptr<Texture> LoadOnFirstDraw(const std::string& path,
                                                    std::string* error = nullptr);

    // A load in two halves, for loading on worker threads: Decode reads the file (an atlas pixel
    // file, or any image stb_image reads) on any thread, touching no device and logging
    // nothing (null with the reason in `error`); FromDecoded, on the main thread, makes the
    // texture as LoadToDevice (or, with onFirstDraw, LoadOnFirstDraw) would have.
    struct Decoded;
    struct DecodedDeleter {
        void operator()(Decoded* d) const;
    };
    using DecodedPtr = std::unique_ptr<Decoded, DecodedDeleter>;
    static DecodedPtr Decode(const std::string& path, std::string& error);
    static std::shared_ptr<Texture> FromDecoded(const std::string& path, Decoded& image,
                                                bool onFirstDraw);

    // Procedural textures shared by the renderer.
    static std::shared_ptr<Texture> White();       // 4x4 opaque white
    static std::shared_ptr<Texture> SoftCircle();  // 64x64 white disc, alpha falling to the rim
    static std::shared_ptr<Texture> Ramp();        // 256x1, alpha 0 -> 1 left to right

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    std::string name;

    // The pixels, or empty once a loaded texture has released them (see above).
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    bool hasPixels() const { return !released_; }
    // Writable pixels (read back from the file first if they were released); call MarkDirty
    // after changing them so the next draw uploads them. The texture keeps them from then on.
    std::vector<uint8_t>& mutablePixels();
    void MarkDirty();

    // The first and last texel of row y within [x0, x1) that is not fully clear (alpha, or
    // the value of an R8 texture), whether or not the pixels are still held. False when the
    // whole span is clear or outside the texture.
    bool CoveredSpan(int y, int x0, int x1, int& first, int& last) const;
    // Bytes this texture holds on the CPU: its pixels and its coverage bits.
    size_t cpuBytes() const;

    // The device texture, uploading first if needed. 0 without a device.
    TextureId DeviceId();
    // Whether a device texture has been made (and not dropped) yet.
    bool uploaded() const { return id_ != 0; }

  private:
    // Reads `path` into `img` and makes a texture of its size that holds none of its pixels;
    // null with the reason in `error`.
    static std::shared_ptr<Texture> Unheld(const std::string& path, Decoded& img,
                                           std::string* error);
    // A texture named after `path`, of the decoded image's size, that holds none of its pixels.
    static std::shared_ptr<Texture> OfImageSize(const std::string& path, const Decoded& img);
    // Decodes the file again; false, logged the first time, when it is gone or has changed
    // size.
    bool Reread(Decoded& image);
    // Uploads to the current device and lets go of the pixels where that is allowed.
    void Upload(RenderDevice& device, const uint8_t* pixels);
    void ReleasePixels(const uint8_t* texels);
    size_t bytes() const { return static_cast<size_t>(width_) * height_ * BytesPerTexel(format_); }

    int width_, height_;
    TextureFormat format_;
    std::vector<uint8_t> pixels_;
    std::string source_;             // the file a loaded texture came from
    std::vector<uint64_t> covered_;  // one bit a texel, rows of coverStride_ words
    int coverStride_ = 0;
    bool released_ = false;
    bool keepPixels_ = false;  // changed at run time: the pixels stay
    bool rereadFailed_ = false;
    TextureId id_ = 0;
    uint32_t generation_ = 0;
    bool dirty_ = true;
    FilterMode uploadedFilter_ = FilterMode::Bilinear;
    TextureWrapMode uploadedWrap_ = TextureWrapMode::Clamp;
};

}  // namespace platform
