/*
 * Opens a font with FreeType and keeps its glyphs as distance fields in one atlas texture, with a
 * table from code point to glyph. Fields come from a glyph file drawn ahead, from background
 * workers started by Prerender, or from drawing on demand in GetGlyph, and all of them enter the
 * atlas through Place. Workers hand back plain fields and leave the atlas and tables alone; Adopt
 * takes their results in on the calling thread. DecodeUtf8 turns text into the code points these
 * methods take.
 */
#include "platform/render/Font.h"
#include "platform/core/Threads.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include "platform/render/GlyphField.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/core/Assets.h"
#include "platform/core/Debug.h"

namespace platform {

namespace {
constexpr int kAtlasSize = 1024;

FT_Library Library() {
    // Made once and kept for the rest of the run, so faces can still be closed late. A failed
    // start is kept as null too, and every later Load then fails.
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
    std::vector<uint8_t> file;  // the face reads from it for its whole life
    ~Impl() {
        // The destructor body runs before the members are destroyed, so the face is closed while
        // its bytes still exist.
        if (face) FT_Done_Face(face);
    }
};

// Defaulted here because Impl is a complete type only from this point on.
Font::~Font() = default;
const int Font::kSpread = glyphs::kSpread;
const int Font::kPixelSize = glyphs::kPixelSize;

namespace {
bool ReadWhole(const std::string& path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    // An empty file counts as a failure, as does one whose size cannot be told.
    ok = size > 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}
}  // namespace

std::string Font::GlyphFileOf(const std::string& fontPath) {
    return std::filesystem::path(fontPath).replace_extension(".glyphs").string();
}

std::unique_ptr<Font> Font::Load(const std::string& path, Ahead ahead) {
    FT_Library lib = Library();
    if (!lib) {
        Debug::LogError("FreeType could not start");
        return nullptr;
    }
    std::unique_ptr<Font> f(new Font());
    f->impl_ = std::make_unique<Impl>();
    std::vector<uint8_t>& bytes = f->impl_->file;
    // FreeType does not copy the bytes given to a memory face, so the vector must not be resized
    // or replaced while the face is open.
    if (!ReadWhole(path, bytes) ||
        FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                           &f->impl_->face) != 0) {
        Debug::LogError("cannot open font '" + path + "'");
        return nullptr;
    }
    FT_Face face = f->impl_->face;
    FT_Set_Pixel_Sizes(face, 0, kPixelSize);
    f->path_ = path;
    // Metrics are stored in ems, independent of pixel size: a height of 1200 in a font of 1000
    // units per em becomes 1.2. A face without a unit count, such as a bitmap font, would
    // otherwise divide by zero.
    float em = static_cast<float>(face->units_per_EM ? face->units_per_EM : 2048);
    f->lineHeight_ = face->height / em;
    f->ascender_ = face->ascender / em;
    f->atlas_ =
        Texture::Create(kAtlasSize, kAtlasSize, TextureFormat::R8, {}, FilterMode::Bilinear);
    f->atlas_->name = "font atlas " + path;
    if (ahead == Ahead::Use) f->TakeDrawnAhead();
    return f;
}

// The glyph file is the asset build's: a missing one (a font of the player's system, a test's)
// is no fault, but one that does not match its font is worth a line in the log.
void Font::TakeDrawnAhead() {
    const std::string file = GlyphFileOf(path_);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    glyphs::File ahead;
    std::string error;
    if (!glyphs::Read(file, ahead, error)) {
        Debug::LogWarning("glyphs are drawn as they are needed: " + error);
        return;
    }
    const std::vector<uint8_t>& bytes = impl_->file;
    // Fields of another size or spread would not fit those drawn at run time, and the source check
    // catches a font file that changed after its glyphs were drawn.
    if (ahead.pixelSize != kPixelSize || ahead.spread != kSpread ||
        !(ahead.source == glyphs::SourceOf(bytes.data(), bytes.size()))) {
        Debug::LogWarning("glyphs are drawn as they are needed: '" + file +
                          "' was drawn from another font or at another size");
        return;
    }
    for (const glyphs::Field& d : ahead.glyphs) {
        if (glyphs_.count(d.codepoint)) continue;
        Glyph g;
        Place(d, g);
        glyphs_.emplace(d.codepoint, g);
        ++drawnAhead_;
    }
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
            // Directory order is unspecified, so sorting makes the choice repeatable: the first
            // file by name that loads wins.
            std::sort(files.begin(), files.end());
            for (auto& p : files)
                if ((f = Load(p))) break;
        }
        if (!f) f = Load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        // Null when no font loads; the static keeps that result, so later calls do not try again.
        return f;
    }();
    return font.get();
}

float Font::Kerning(uint32_t left, uint32_t right) {
    FT_Face face = impl_->face;
    if (!FT_HAS_KERNING(face)) return 0;
    FT_Vector k{};
    // Unscaled kerning comes in font units, and the division gives ems: -100 at 1000 units per em
    // is -0.1.
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                   FT_KERNING_UNSCALED, &k);
    return k.x / static_cast<float>(face->units_per_EM);
}

// Fills the atlas in rows from left to right, each row as high as its tallest glyph. The metrics
// are set before the early returns, so a glyph without a place in the atlas still advances the
// text, with `visible` left false.
void Font::Place(const glyphs::Field& d, Glyph& g) {
    g = Glyph{};
    g.left = d.left, g.top = d.top, g.width = d.width, g.height = d.height;
    g.advance = d.advance;
    g.inkLeft = d.inkLeft, g.inkTop = d.inkTop, g.inkWidth = d.inkWidth, g.inkHeight = d.inkHeight;
    const int w = d.fieldWidth, h = d.fieldHeight;
    // A glyph without ink, such as a space, takes no room in the atlas.
    if (w == 0 || h == 0) return;
    // One texel is kept free after each glyph so that bilinear filtering does not pick up its
    // neighbour. At pen 1000 a field 30 wide needs 1031, more than 1024, so a new row starts.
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
    // Copied line by line, because a field's rows are w bytes apart and the atlas's 1024.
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
    glyphs::Field d;
    if (!glyphs::Draw(impl_->face, cp, kPixelSize, d)) return false;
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
    // Rounded up so that no glyph is left over: 10 glyphs give 3 workers and parts of 4, 4 and 2.
    const size_t per = (todo.size() + workers - 1) / workers;
    for (size_t first = 0; first < todo.size(); first += per) {
        std::vector<uint32_t> part(
            todo.begin() + static_cast<std::ptrdiff_t>(first),
            todo.begin() + static_cast<std::ptrdiff_t>(std::min(first + per, todo.size())));
        // The task owns copies of the path and its code points, and opens its own library and
        // face, since FreeType objects must not be used by several threads at once.
        batch->parts.push_back(std::async(kBackground, [path = path_, part = std::move(part)] {
            std::vector<glyphs::Field> out(part.size());
            FT_Library lib = nullptr;
            FT_Face face = nullptr;
            if (FT_Init_FreeType(&lib) != 0) return std::vector<glyphs::Field>{};
            FT_Int spread = Font::kSpread;
            FT_Property_Set(lib, "sdf", "spread", &spread);
            if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
                FT_Set_Pixel_Sizes(face, 0, kPixelSize);
                for (size_t i = 0; i < part.size(); ++i)
                    glyphs::Draw(face, part[i], kPixelSize, out[i]);
                FT_Done_Face(face);
            } else {
                out.clear();  // the main thread draws them itself
            }
            FT_Done_FreeType(lib);
            return out;
        }));
    }
    // Lets GetGlyph find the batch that holds a code point, and keeps a second Prerender from
    // queuing it again.
    for (uint32_t cp : todo) prerendering_[cp] = batch;
    batches_.push_back(std::move(batch));
}

// Waits for each worker of the batch and places what it drew. The caller must hold its own shared
// pointer, because the last lines drop the batch from both tables that own it.
void Font::Adopt(Batch& batch) {
    for (auto& part : batch.parts) {
        // A future gives its result once; after that it is no longer valid and is passed over.
        if (!part.valid()) continue;
        for (const glyphs::Field& d : part.get()) {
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
    // Ends because Adopt removes the batch it was given from the list.
    while (!batches_.empty()) {
        std::shared_ptr<Batch> b = batches_.front();
        Adopt(*b);
    }
}

const Font::Glyph& Font::GetGlyph(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    // Waiting for the batch avoids drawing the same glyph twice. It takes in the whole batch, not
    // just this code point.
    if (auto p = prerendering_.find(cp); p != prerendering_.end()) {
        std::shared_ptr<Batch> b = p->second;
        Adopt(*b);
        it = glyphs_.find(cp);
        if (it != glyphs_.end()) return it->second;
    }
    Glyph g;
    if (!Render(cp, g)) {
        // A code point that cannot be drawn is stored with the glyph of '?', so the next request
        // finds it at once. The test stops the recursion when '?' itself is missing; an empty
        // glyph is stored then.
        if (cp != '?') {
            Glyph q = GetGlyph('?');
            return glyphs_.emplace(cp, q).first->second;
        }
    }
    return glyphs_.emplace(cp, g).first->second;
}

// Malformed input does not stop the decoding: each byte that starts no valid sequence becomes
// U+FFFD and reading resumes at the next byte. A text cut off after E2 82 therefore ends in two
// replacements.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length; 0 marks a stray continuation byte or an
        // impossible lead byte.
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
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the
            // euro sign.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest value each length may carry. C0 AF decodes to 0x2F, below the 0x80 for two
        // bytes, so this overlong form is refused, as are surrogates and values above 0x10FFFF.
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
