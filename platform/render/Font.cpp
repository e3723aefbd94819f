#include "platform/render/Font.h"
#include "platform/core/Threads.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/core/Assets.h"
#include "platform/core/Debug.h"

namespace platform {

namespace {
constexpr int kAtlasSize = 1024;

FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        FT_Int spread = Font::kSpread;
        FT_Property_Set(l, "sdf", "spread", &spread);
        return l;
    }();
    return lib;
}
}  // namespace

struct Font::Impl {
    FT_Face face = nullptr;
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path) {
    FT_Library lib = Library();
    if (!lib) {
        Debug::LogError("FreeType could not start");
        return nullptr;
    }
    std::unique_ptr<Font> f(new Font());
    f->impl_ = std::make_unique<Impl>();
    if (FT_New_Face(lib, path.c_str(), 0, &f->impl_->face) != 0) {
        Debug::LogError("cannot open font '" + path + "'");
        return nullptr;
    }
    FT_Face face = f->impl_->face;
    FT_Set_Pixel_Sizes(face, 0, kPixelSize);
    f->path_ = path;
    float em = static_cast<float>(face->units_per_EM ? face->units_per_EM : 2048);
    f->lineHeight_ = face->height / em;
    f->ascender_ = face->ascender / em;
    f->atlas_ =
        Texture::Create(kAtlasSize, kAtlasSize, TextureFormat::R8, {}, FilterMode::Bilinear);
    f->atlas_->name = "font atlas " + path;
    return f;
}

Font* Font::Default() {
    static std::unique_ptr<Font> font = [] {
        std::unique_ptr<Font> f;
        std::error_code ec;
        std::string dir = Assets::Path("fonts/");
        if (std::filesystem::is_directory(dir, ec)) {
            std::vector<std::string> files;
            for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
                auto ext = e.path().extension().string();
                if (ext == ".ttf" || ext == ".otf" || ext == ".TTF" || ext == ".OTF")
                    files.push_back(e.path().string());
            }
            std::sort(files.begin(), files.end());
            for (auto& p : files)
                if ((f = Load(p))) break;
        }
        if (!f) f = Load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        return f;
    }();
    return font.get();
}

float Font::Kerning(uint32_t left, uint32_t right) {
    FT_Face face = impl_->face;
    if (!FT_HAS_KERNING(face)) return 0;
    FT_Vector k{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                   FT_KERNING_UNSCALED, &k);
    return k.x / static_cast<float>(face->units_per_EM);
}

bool Font::Draw(void* facePtr, uint32_t cp, Drawn& d) {
    FT_Face face = static_cast<FT_Face>(facePtr);
    d.codepoint = cp;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 && cp != ' ') return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return false;
    d.found = true;
    Glyph& g = d.glyph;
    g.advance = face->glyph->advance.x / 64.0f / kPixelSize;
    if (face->glyph->outline.n_points == 0) return true;  // blank (space)
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) != 0) return true;
    const FT_Bitmap& bm = face->glyph->bitmap;
    int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w == 0 || h == 0) return true;
    d.width = w, d.height = h;
    d.field.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bm.buffer + (bm.pitch >= 0 ? y * bm.pitch : (h - 1 - y) * -bm.pitch);
        std::memcpy(&d.field[static_cast<size_t>(y) * w], row, static_cast<size_t>(w));
    }
    // The texels inside the outline (the field is 0.5 on the edge).
    int ix0 = w, iy0 = h, ix1 = -1, iy1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (d.field[static_cast<size_t>(y) * w + x] >= 128)
                ix0 = std::min(ix0, x), ix1 = std::max(ix1, x), iy0 = std::min(iy0, y),
                iy1 = std::max(iy1, y);
    if (ix1 < 0) ix0 = iy0 = 0, ix1 = w - 1, iy1 = h - 1;
    d.inkX0 = ix0, d.inkY0 = iy0, d.inkX1 = ix1, d.inkY1 = iy1;
    float inv = 1.0f / kPixelSize;
    g.inkLeft = (face->glyph->bitmap_left + ix0) * inv;
    g.inkTop = (face->glyph->bitmap_top - iy0) * inv;
    g.inkWidth = (ix1 + 1 - ix0) * inv;
    g.inkHeight = (iy1 + 1 - iy0) * inv;
    g.left = face->glyph->bitmap_left * inv;
    g.top = face->glyph->bitmap_top * inv;
    g.width = w * inv;
    g.height = h * inv;
    return true;
}

void Font::Place(const Drawn& d, Glyph& g) {
    g = d.glyph;
    const int w = d.width, h = d.height;
    if (w == 0 || h == 0) return;
    if (penX_ + w + 1 > kAtlasSize) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (penY_ + h + 1 > kAtlasSize) {
        if (!fullWarned_)
            Debug::LogWarning("glyph atlas of '" + path_ +
                              "' is full; further glyphs are not drawn");
        fullWarned_ = true;
        return;
    }
    auto& px = atlas_->mutablePixels();
    for (int y = 0; y < h; ++y)
        std::memcpy(&px[static_cast<size_t>(penY_ + y) * kAtlasSize + penX_],
                    &d.field[static_cast<size_t>(y) * w], static_cast<size_t>(w));
    atlas_->MarkDirty();
    g.u0 = static_cast<float>(penX_) / kAtlasSize;
    g.v0 = static_cast<float>(penY_) / kAtlasSize;
    g.u1 = static_cast<float>(penX_ + w) / kAtlasSize;
    g.v1 = static_cast<float>(penY_ + h) / kAtlasSize;
    g.visible = true;
    penX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
}

bool Font::Render(uint32_t cp, Glyph& g) {
    Drawn d;
    if (!Draw(impl_->face, cp, d)) return false;
    Place(d, g);
    return true;
}

void Font::Prerender(std::u32string_view codepoints) {
    std::vector<uint32_t> todo;
    for (char32_t c : codepoints) {
        const uint32_t cp = static_cast<uint32_t>(c);
        if (glyphs_.count(cp) || prerendering_.count(cp) ||
            std::find(todo.begin(), todo.end(), cp) != todo.end())
            continue;
        todo.push_back(cp);
    }
    if (todo.empty()) return;
    // A few glyphs each for a handful of workers: a face opens in well under a millisecond.
    const size_t workers = std::clamp<size_t>(todo.size() / 3, 1, 4);
    auto batch = std::make_shared<Batch>();
    const size_t per = (todo.size() + workers - 1) / workers;
    for (size_t first = 0; first < todo.size(); first += per) {
        std::vector<uint32_t> part(
            todo.begin() + static_cast<std::ptrdiff_t>(first),
            todo.begin() + static_cast<std::ptrdiff_t>(std::min(first + per, todo.size())));
        batch->parts.push_back(std::async(kBackground, [path = path_, part = std::move(part)] {
            std::vector<Drawn> out(part.size());
            FT_Library lib = nullptr;
            FT_Face face = nullptr;
            if (FT_Init_FreeType(&lib) != 0) return std::vector<Drawn>{};
            FT_Int spread = Font::kSpread;
            FT_Property_Set(lib, "sdf", "spread", &spread);
            if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
                FT_Set_Pixel_Sizes(face, 0, kPixelSize);
                for (size_t i = 0; i < part.size(); ++i)
                    if (!Draw(face, part[i], out[i])) out[i] = Drawn{part[i]};
                FT_Done_Face(face);
            } else {
                out.clear();  // the main thread draws them itself
            }
            FT_Done_FreeType(lib);
            return out;
        }));
    }
    for (uint32_t cp : todo) prerendering_[cp] = batch;
    batches_.push_back(std::move(batch));
}

void Font::Adopt(Batch& batch) {
    for (auto& part : batch.parts) {
        if (!part.valid()) continue;
        for (const Drawn& d : part.get()) {
            prerendering_.erase(d.codepoint);
            if (glyphs_.count(d.codepoint) || !d.found) continue;  // a missing one is asked again
            Glyph g;
            Place(d, g);
            glyphs_.emplace(d.codepoint, g);
        }
    }
    // Whatever a worker could not draw is drawn here when asked for.
    std::erase_if(prerendering_, [&](const auto& e) { return e.second.get() == &batch; });
    std::erase_if(batches_, [&](const auto& b) { return b.get() == &batch; });
}

void Font::AdoptPrerendered() {
    while (!batches_.empty()) {
        std::shared_ptr<Batch> b = batches_.front();
        Adopt(*b);
    }
}

const Font::Glyph& Font::GetGlyph(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    if (auto p = prerendering_.find(cp); p != prerendering_.end()) {
        std::shared_ptr<Batch> b = p->second;
        Adopt(*b);
        it = glyphs_.find(cp);
        if (it != glyphs_.end()) return it->second;
    }
    Glyph g;
    if (!Render(cp, g)) {
        if (cp != '?') {
            Glyph q = GetGlyph('?');
            return glyphs_.emplace(cp, q).first->second;
        }
    }
    return glyphs_.emplace(cp, g).first->second;
}

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const uint32_t minOf[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minOf[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

}  // namespace platform
