#include "platform/render/Texture.h"

#include <stb/stb_image.h>

#include <cmath>

#include "platform/render/RenderContext.h"

namespace platform {

Texture::Texture(int width, int height, TextureFormat format, std::vector<uint8_t> pixels,
                 FilterMode filter, TextureWrapMode wrap)
    : filterMode(filter), wrapMode(wrap), width_(width), height_(height), format_(format),
      pixels_(std::move(pixels)) {
    size_t want = static_cast<size_t>(width) * height * (format == TextureFormat::RGBA8 ? 4 : 1);
    pixels_.resize(want, 0);
}

Texture::~Texture() {
    RenderDevice* d = RenderContext::device();
    if (id_ && d && generation_ == RenderContext::generation()) d->DestroyTexture(id_);
}

std::shared_ptr<Texture> Texture::Create(int width, int height, TextureFormat format,
                                         std::vector<uint8_t> pixels, FilterMode filter,
                                         TextureWrapMode wrap) {
    return std::make_shared<Texture>(width, height, format, std::move(pixels), filter, wrap);
}

std::shared_ptr<Texture> Texture::Load(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = "cannot read image '" + path + "': " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return nullptr;
    }
    std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    auto t = Create(w, h, TextureFormat::RGBA8, std::move(px));
    t->name = path;
    return t;
}

std::shared_ptr<Texture> Texture::White() {
    static std::shared_ptr<Texture> t = [] {
        auto tex = Create(4, 4, TextureFormat::RGBA8, std::vector<uint8_t>(64, 255), FilterMode::Point);
        tex->name = "white";
        return tex;
    }();
    return t;
}

std::shared_ptr<Texture> Texture::SoftCircle() {
    static std::shared_ptr<Texture> t = [] {
        const int n = 64;
        std::vector<uint8_t> px(n * n * 4, 255);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                px[(y * n + x) * 4 + 3] = static_cast<uint8_t>(std::lround(a * a * (3 - 2 * a) * 255));
            }
        auto tex = Create(n, n, TextureFormat::RGBA8, std::move(px));
        tex->name = "soft-circle";
        return tex;
    }();
    return t;
}

std::shared_ptr<Texture> Texture::Ramp() {
    static std::shared_ptr<Texture> t = [] {
        std::vector<uint8_t> px(256 * 4, 255);
        for (int x = 0; x < 256; ++x) px[x * 4 + 3] = static_cast<uint8_t>(x);
        auto tex = Create(256, 1, TextureFormat::RGBA8, std::move(px));
        tex->name = "ramp";
        return tex;
    }();
    return t;
}

TextureId Texture::DeviceId() {
    RenderDevice* d = RenderContext::device();
    if (!d) return 0;
    if (generation_ != RenderContext::generation()) {
        id_ = 0;
        dirty_ = true;
    }
    if (id_ && (uploadedFilter_ != filterMode || uploadedWrap_ != wrapMode)) {
        d->DestroyTexture(id_);
        id_ = 0;
    }
    if (!id_) {
        id_ = d->CreateTexture(width_, height_, format_, pixels_.data(), filterMode, wrapMode);
        generation_ = RenderContext::generation();
        uploadedFilter_ = filterMode;
        uploadedWrap_ = wrapMode;
        dirty_ = false;
    } else if (dirty_) {
        d->UpdateTexture(id_, 0, 0, width_, height_, pixels_.data());
        dirty_ = false;
    }
    return id_;
}

}  // namespace platform
