/*
 * Turns image files, raw pixels and small generated patterns into textures, and decides when their
 * texels live on the CPU, on the device or just in the file. Every file route goes through
 * Decoded; Load keeps the decoded pixels, while the other routes hand them to Upload or
 * ReleasePixels, which reduce them to coverage bits. DeviceId later creates, refreshes or rereads
 * the device copy as needed. The flag released_ ties it together: while it is set, pixels_ is
 * empty and covered_ answers CoveredSpan; while it is clear, pixels_ is the truth.
 */
#include "platform/render/Texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/render/PackedPixels.h"
#include "platform/render/RenderContext.h"

namespace platform {

// An image as read from its file: an atlas pixel file as it stands (RGBA8, or grey and alpha),
// anything else as stb_image decodes it (RGBA8). Safe on any thread (it touches no device and logs
// nothing).
struct Texture::Decoded {
    unsigned char* stb = nullptr;
    packed::Image packed;
    int width = 0, height = 0;
    Decoded() = default;
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    ~Decoded() { stbi_image_free(stb); }
    const uint8_t* data() const {
        // Null until a read has succeeded. The pointer belongs to this object, so it must outlive
        // any upload or copy made from it.
        return stb ? stb : packed.texels.empty() ? nullptr : packed.texels.data();
    }
    TextureFormat format() const {
        return !stb && packed.channels == 2 ? TextureFormat::LA8 : TextureFormat::RGBA8;
    }
    size_t bytes() const { return static_cast<size_t>(width) * height * BytesPerTexel(format()); }
    bool Read(const std::string& path, std::string& error) {
        if (path.ends_with(".pixels")) {
            if (!packed::Read(path, packed, error)) return false;
            width = packed.width, height = packed.height;
            return true;
        }
        int n = 0;
        // The final 4 makes stb_image expand every image to four channels, which is why format()
        // can report RGBA8 for it; n receives the file's own channel count and is not used.
        stb = stbi_load(path.c_str(), &width, &height, &n, 4);
        if (!stb)
            error = "cannot read image '" + path +
                    "': " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return stb != nullptr;
    }
};

void Texture::DecodedDeleter::operator()(Decoded* d) const {
    // Defined here because Decoded is complete only in this file; the header can hold a DecodedPtr
    // without knowing its layout.
    delete d;
}

Texture::DecodedPtr Texture::Decode(const std::string& path, std::string& error) {
    DecodedPtr img(new Decoded);
    if (!img->Read(path, error)) return nullptr;
    return img;
}

std::shared_ptr<Texture> Texture::FromDecoded(const std::string& path, Decoded& img,
                                              bool onFirstDraw) {
    // Starts with released_ set and no pixels; the branches below either leave it so or fill
    // pixels_ and clear the flag.
    auto t = OfImageSize(path, img);
    if (!img.packed.covered.empty()) {
        // The file brings its coverage: nothing to scan.
        t->coverStride_ = static_cast<int>(packed::CoverStride(img.width));
        // Has to come before Upload or ReleasePixels, since ReleasePixels scans the texels only
        // when covered_ is empty. The image loses its coverage here but keeps its texels.
        t->covered_ = std::move(img.packed.covered);
    }
    RenderDevice* d = RenderContext::device();
    if (onFirstDraw)
        t->ReleasePixels(img.data());
    else if (d)
        t->Upload(*d, img.data());
    else {
        // No device yet: the pixels stay, as a texture made from pixels keeps them.
        t->pixels_.assign(img.data(), img.data() + img.bytes());
        t->released_ = false;
        // Held pixels may be edited later, so the bits are dropped and CoveredSpan reads the alpha
        // itself.
        t->covered_ = {};
    }
    return t;
}

Texture::Texture(int width, int height, TextureFormat format, std::vector<uint8_t> pixels,
                 FilterMode filter, TextureWrapMode wrap)
    : filterMode(filter),
      wrapMode(wrap),
      width_(width),
      height_(height),
      format_(format),
      pixels_(std::move(pixels)) {
    size_t want = static_cast<size_t>(width) * height * BytesPerTexel(format);
    // Forces the buffer to exactly the texture's size: missing texels become zero and extra bytes
    // are cut. An empty vector therefore gives a clear texture, and an upload cannot read past the
    // end.
    pixels_.resize(want, 0);
}

Texture::~Texture() {
    RenderDevice* d = RenderContext::device();
    // An id means something only on the device generation that made it. After a device change the
    // old number could name another texture, so it is left alone.
    if (id_ && d && generation_ == RenderContext::generation()) d->DestroyTexture(id_);
}

std::shared_ptr<Texture> Texture::Create(int width, int height, TextureFormat format,
                                         std::vector<uint8_t> pixels, FilterMode filter,
                                         TextureWrapMode wrap) {
    return std::make_shared<Texture>(width, height, format, std::move(pixels), filter, wrap);
}

std::shared_ptr<Texture> Texture::Load(const std::string& path, std::string* error) {
    Decoded img;
    std::string why;
    if (!img.Read(path, why)) {
        if (error) *error = why;
        return nullptr;
    }
    auto t = Create(img.width, img.height, img.format(),
                    std::vector<uint8_t>(img.data(), img.data() + img.bytes()));
    t->name = path;
    // Setting source_ is what lets ReleasePixels drop the pixels after the first upload, because
    // they can then be read again.
    t->source_ = path;
    return t;
}

std::shared_ptr<Texture> Texture::Unheld(const std::string& path, Decoded& img,
                                         std::string* error) {
    std::string why;
    if (!img.Read(path, why)) {
        if (error) *error = why;
        return nullptr;
    }
    return OfImageSize(path, img);
}

std::shared_ptr<Texture> Texture::OfImageSize(const std::string& path, const Decoded& img) {
    // Made empty, then given the file's size: its pixels are only ever the decoded ones.
    auto t = Create(0, 0, img.format(), {});
    t->width_ = img.width;
    t->height_ = img.height;
    t->name = path;
    t->source_ = path;
    t->released_ = true;
    return t;
}

std::shared_ptr<Texture> Texture::LoadToDevice(const std::string& path, std::string* error) {
    RenderDevice* d = RenderContext::device();
    if (!d) return Load(path, error);
    Decoded img;
    auto t = Unheld(path, img, error);
    if (t) t->Upload(*d, img.data());
    return t;
}

std::shared_ptr<Texture> Texture::LoadOnFirstDraw(const std::string& path, std::string* error) {
    Decoded img;
    auto t = Unheld(path, img, error);
    if (t) t->ReleasePixels(img.data());  // keeps the coverage bits
    return t;
}

std::vector<uint8_t>& Texture::mutablePixels() {
    // Set before anything else so that ReleasePixels returns early from now on; otherwise the next
    // upload would throw away the caller's changes.
    keepPixels_ = true;
    if (released_) {
        // Without the file the texture starts again from clear texels.
        Decoded img;
        if (Reread(img))
            pixels_.assign(img.data(), img.data() + img.bytes());
        else
            pixels_.assign(bytes(), 0);
        released_ = false;
        covered_ = {};
    }
    return pixels_;
}

void Texture::MarkDirty() {
    // Brings released pixels back first, because the update in DeviceId reads from pixels_.
    mutablePixels();
    dirty_ = true;
}

bool Texture::Reread(Decoded& img) {
    std::string error;
    bool ok = img.Read(source_, error);
    // Size and format must match the first read: the coverage bits, the stride and the byte counts
    // were all worked out from them.
    if (ok && (img.width != width_ || img.height != height_ || img.format() != format_)) {
        ok = false;
        error = "image '" + source_ + "' is now " + std::to_string(img.width) + "x" +
                std::to_string(img.height) + ", was " + std::to_string(width_) + "x" +
                std::to_string(height_) + (img.format() != format_ ? " (or of another kind)" : "");
    }
    if (!ok) {
        // A missing file can be asked for again on later draws, so the flag limits the log to one
        // message per texture.
        if (!rereadFailed_)
            Debug::LogError("texture '" + name + "': " + error + "; drawn clear from now on");
        rereadFailed_ = true;
    }
    return ok;
}

void Texture::Upload(RenderDevice& d, const uint8_t* pixels) {
    id_ = d.CreateTexture(width_, height_, format_, pixels, filterMode, wrapMode);
    generation_ = RenderContext::generation();
    // Remembers the sampling settings given to the device, so that DeviceId can notice when the
    // public fields have changed.
    uploadedFilter_ = filterMode;
    uploadedWrap_ = wrapMode;
    dirty_ = false;
    if (id_) {
        ReleasePixels(pixels);
    } else if (released_ && pixels != pixels_.data()) {
        // Not on the device after all: hold the decoded pixels.
        pixels_.assign(pixels, pixels + bytes());
        released_ = false;
    }
}

// `texels` are the texture's pixels, held or just decoded.
void Texture::ReleasePixels(const uint8_t* texels) {
    // Pixels can go only if a file can restore them, nobody has asked to write them and the format
    // is one that Decoded produces, which R8 is not.
    if (source_.empty() || keepPixels_ || format_ == TextureFormat::R8 || !texels) return;
    // Coverage is taken before the swap below, since texels may point into pixels_ itself.
    if (covered_.empty()) {
        coverStride_ = static_cast<int>(packed::CoverStride(width_));
        covered_ = packed::CoverageOf(width_, height_, texels, BytesPerTexel(format_));
    }
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity, which
    // cpuBytes counts.
    std::vector<uint8_t>().swap(pixels_);
    released_ = true;
}

bool Texture::CoveredSpan(int y, int x0, int x1, int& first, int& last) const {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (y < 0 || y >= height_ || x0 >= x1) return false;
    if (!released_) {
        // The byte tested is the last of each texel: offset 3 in RGBA8, 1 in LA8 and 0 in R8.
        const int step = BytesPerTexel(format_), at = step - 1;
        const uint8_t* row = &pixels_[static_cast<size_t>(y) * width_ * step];
        int a = x0;
        while (a < x1 && !row[a * step + at]) ++a;
        if (a == x1) return false;
        // Needs no lower bound, because the scan stops at texel a at the latest.
        int b = x1 - 1;
        while (!row[b * step + at]) --b;
        first = a, last = b;
        return true;
    }
    if (covered_.empty()) return false;
    const uint64_t* bits = &covered_[static_cast<size_t>(y) * coverStride_];
    // first set bit at or after x0
    int w = x0 >> 6;
    // Masks off the bits left of x0. For x0 = 70, w is 1 and the low 6 bits are cleared, so bit 6
    // of word 1 is the first considered.
    uint64_t word = bits[w] & (~uint64_t(0) << (x0 & 63));
    while (!word && ++w <= (x1 - 1) >> 6) word = bits[w];
    if (!word) return false;
    const int a = w * 64 + std::countr_zero(word);
    // The last word may also hold bits at or beyond x1, so a hit there still means the span is
    // clear.
    if (a >= x1) return false;
    // last set bit at or before x1 - 1 (there is one: a)
    w = (x1 - 1) >> 6;
    // Keeps the bits up to x1 - 1. For x1 = 130, w is 2 and the shift is 62, leaving bits 0 and 1,
    // which are texels 128 and 129.
    word = bits[w] & (~uint64_t(0) >> (63 - ((x1 - 1) & 63)));
    while (!word) word = bits[--w];
    first = a;
    last = w * 64 + 63 - std::countl_zero(word);
    return true;
}

size_t Texture::cpuBytes() const {
    return pixels_.capacity() + covered_.capacity() * sizeof(uint64_t);
}

std::shared_ptr<Texture> Texture::White() {
    static std::shared_ptr<Texture> t = [] {
        auto tex =
            Create(4, 4, TextureFormat::RGBA8, std::vector<uint8_t>(64, 255), FilterMode::Point);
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
                // Falls from 1 at the centre to 0 at the rim, then is smoothed by a * a * (3 -
                // 2a): halfway out a is 0.5, the result is 0.5 and the stored alpha about 128. The
                // corners lie beyond the rim and clamp to 0.
                float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                px[(y * n + x) * 4 + 3] =
                    static_cast<uint8_t>(std::lround(a * a * (3 - 2 * a) * 255));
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
    // A new device knows nothing of the old id, so it is forgotten without a destroy call and the
    // creation path below runs.
    if (generation_ != RenderContext::generation()) {
        id_ = 0;
        dirty_ = true;
    }
    // Filter and wrap are fixed when the device texture is created, so a change means making it
    // anew. For a released texture that costs another read of the file.
    if (id_ && (uploadedFilter_ != filterMode || uploadedWrap_ != wrapMode)) {
        d->DestroyTexture(id_);
        id_ = 0;
    }
    if (!id_ && !released_) {
        Upload(*d, pixels_.data());
    } else if (!id_) {
        // Released: straight from the file again, or, without it, a clear texture of the same
        // size that keeps everything drawing.
        Decoded img;
        if (Reread(img)) {
            Upload(*d, img.data());
        } else {
            // Four bytes a texel is enough for either file format. Upload leaves existing coverage
            // bits alone, so CoveredSpan still answers from the original image.
            std::vector<uint8_t> clear(static_cast<size_t>(width_) * height_ * 4, 0);
            Upload(*d, clear.data());
        }
    } else if (dirty_) {
        d->UpdateTexture(id_, 0, 0, width_, height_, pixels_.data());
        dirty_ = false;
    }
    return id_;
}

}  // namespace platform
