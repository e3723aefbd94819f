#pragma once
// One glyph's signed distance field as FreeType draws it, and the glyph file the asset build
// writes beside the game's font: the fields of every glyph the game's own texts use, drawn
// ahead so that starting the game draws none (a field takes a millisecond or more a glyph, and
// the loading screen's first frame would wait for its glyphs).
//
// Header-only, on FreeType alone, so that the asset tool draws exactly what the game would.
// Numbers in the file are little-endian (the byte order of every machine the game runs on).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace platform::glyphs {

// The size the game's glyphs are drawn at, in pixels per em, and the distance in atlas pixels
// that the field covers on each side of an edge.
inline constexpr int kPixelSize = 48;
inline constexpr int kSpread = 6;

// A glyph as drawn, before it has a place in an atlas. Metrics are in em units relative to the
// pen on the baseline (y up).
struct Field {
    uint32_t codepoint = 0;
    bool found = false;  // the font has the code point (a blank glyph has no field)
    float left = 0, top = 0, width = 0, height = 0, advance = 0;
    // The part of the quad inside the outline.
    float inkLeft = 0, inkTop = 0, inkWidth = 0, inkHeight = 0;
    int fieldWidth = 0, fieldHeight = 0;
    std::vector<uint8_t> field;  // fieldWidth x fieldHeight distances, rows top first
};

// Draws one glyph of a face already sized to pixelSize, with the library's "sdf" spread set.
// False when the font lacks the code point or FreeType cannot load it.
inline bool Draw(FT_Face face, uint32_t cp, int pixelSize, Field& d) {
    d = Field{};
    d.codepoint = cp;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 && cp != ' ') return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return false;
    d.found = true;
    d.advance = face->glyph->advance.x / 64.0f / pixelSize;
    if (face->glyph->outline.n_points == 0) return true;  // blank (space)
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) != 0) return true;
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w == 0 || h == 0) return true;
    d.fieldWidth = w, d.fieldHeight = h;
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
    const float inv = 1.0f / pixelSize;
    d.inkLeft = (face->glyph->bitmap_left + ix0) * inv;
    d.inkTop = (face->glyph->bitmap_top - iy0) * inv;
    d.inkWidth = (ix1 + 1 - ix0) * inv;
    d.inkHeight = (iy1 + 1 - iy0) * inv;
    d.left = face->glyph->bitmap_left * inv;
    d.top = face->glyph->bitmap_top * inv;
    d.width = w * inv;
    d.height = h * inv;
    return true;
}

// The font a glyph file was drawn from: its size and a hash of its bytes, so that a file drawn
// from another font (a different Play, the fallback put in its place) is never used.
struct Source {
    uint64_t bytes = 0;
    uint64_t hash = 0;
    bool operator==(const Source&) const = default;
};

// FNV-1a over the font file's bytes: the file is small (hundreds of kilobytes) and read anyway.
inline Source SourceOf(const uint8_t* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return {size, h};
}

inline constexpr char kMagic[8] = {'P', 'H', 'G', 'L', 'Y', 'P', 'H', '1'};
inline constexpr uint32_t kMaxGlyphs = 1u << 16;
inline constexpr uint32_t kMaxSide = 4096;

struct File {
    int pixelSize = 0, spread = 0;
    Source source;
    std::vector<Field> glyphs;  // in the order they go into the atlas
};

namespace detail {
struct GlyphRecord {
    uint32_t codepoint, fieldWidth, fieldHeight;
    float left, top, width, height, advance, inkLeft, inkTop, inkWidth, inkHeight;
};
static_assert(sizeof(GlyphRecord) == 48);
struct Header {
    char magic[8];
    uint32_t pixelSize, spread;
    uint64_t sourceBytes, sourceHash;
    uint32_t count, reserved;
};
static_assert(sizeof(Header) == 40);
}  // namespace detail

// Only glyphs the font has are written: a missing one is looked up (and found missing) at run
// time, which costs nothing.
inline bool Write(const std::string& path, const File& file, std::string& error) {
    std::vector<const Field*> found;
    for (const Field& g : file.glyphs)
        if (g.found) found.push_back(&g);
    detail::Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.pixelSize = static_cast<uint32_t>(file.pixelSize);
    h.spread = static_cast<uint32_t>(file.spread);
    h.sourceBytes = file.source.bytes;
    h.sourceHash = file.source.hash;
    h.count = static_cast<uint32_t>(found.size());
    if (h.count > kMaxGlyphs) {
        error = "too many glyphs (" + std::to_string(h.count) + ")";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write '" + path + "'";
        return false;
    }
    bool ok = std::fwrite(&h, sizeof h, 1, f) == 1;
    for (const Field* g : found) {
        const detail::GlyphRecord r{g->codepoint,
                                    static_cast<uint32_t>(g->fieldWidth),
                                    static_cast<uint32_t>(g->fieldHeight),
                                    g->left,
                                    g->top,
                                    g->width,
                                    g->height,
                                    g->advance,
                                    g->inkLeft,
                                    g->inkTop,
                                    g->inkWidth,
                                    g->inkHeight};
        ok = ok && std::fwrite(&r, sizeof r, 1, f) == 1 &&
             std::fwrite(g->field.data(), 1, g->field.size(), f) == g->field.size();
    }
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write '" + path + "'";
    return ok;
}

// False with the reason when the file is missing, of another kind, cut short or damaged.
inline bool Read(const std::string& path, File& out, std::string& error) {
    out = File{};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open '" + path + "'";
        return false;
    }
    detail::Header h{};
    if (std::fread(&h, sizeof h, 1, f) != 1 || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 ||
        h.count > kMaxGlyphs || h.pixelSize == 0 || h.pixelSize > kMaxSide) {
        std::fclose(f);
        error = "'" + path + "' is not a glyph file";
        return false;
    }
    out.pixelSize = static_cast<int>(h.pixelSize);
    out.spread = static_cast<int>(h.spread);
    out.source = {h.sourceBytes, h.sourceHash};
    out.glyphs.resize(h.count);
    bool ok = true;
    for (Field& g : out.glyphs) {
        detail::GlyphRecord r{};
        if (std::fread(&r, sizeof r, 1, f) != 1 || r.fieldWidth > kMaxSide ||
            r.fieldHeight > kMaxSide || (r.fieldWidth == 0) != (r.fieldHeight == 0)) {
            ok = false;
            break;
        }
        g.codepoint = r.codepoint;
        g.found = true;
        g.left = r.left, g.top = r.top, g.width = r.width, g.height = r.height;
        g.advance = r.advance;
        g.inkLeft = r.inkLeft, g.inkTop = r.inkTop, g.inkWidth = r.inkWidth;
        g.inkHeight = r.inkHeight;
        g.fieldWidth = static_cast<int>(r.fieldWidth),
        g.fieldHeight = static_cast<int>(r.fieldHeight);
        g.field.resize(static_cast<size_t>(r.fieldWidth) * r.fieldHeight);
        if (std::fread(g.field.data(), 1, g.field.size(), f) != g.field.size()) {
            ok = false;
            break;
        }
    }
    // Anything after the last glyph means the file is not what its header says.
    ok = ok && std::fgetc(f) == EOF;
    std::fclose(f);
    if (!ok) {
        error = "'" + path + "' is cut short or damaged";
        out = File{};
    }
    return ok;
}

}  // namespace platform::glyphs
