#pragma once
// A font face rendered into a signed-distance-field glyph atlas (FreeType's SDF renderer).
// The glyphs of the game's own texts come drawn ahead from the glyph file beside the font (see
// GlyphField.h); any other glyph is drawn at run time on first use. One atlas texture per font,
// so every text in a font can batch. Distances let the text shader keep edges sharp at any size
// on screen.
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Texture.h"

namespace platform {

namespace glyphs {
struct Field;
}

class Font {
  public:
    struct Glyph {
        // Quad relative to the pen on the baseline, in em units (y up).
        float left = 0, top = 0, width = 0, height = 0;
        float advance = 0;
        // Atlas texture coordinates, v = 0 at the top.
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        // The part of the quad inside the outline (em, like the quad): the rest is the field's
        // spread, drawn only as far as the edge's antialiasing needs.
        float inkLeft = 0, inkTop = 0, inkWidth = 0, inkHeight = 0;
        bool visible = false;
    };

    ~Font();
    // Whether the glyphs drawn ahead beside the font file are taken (tests compare them with
    // glyphs drawn here).
    enum class Ahead { Use, Ignore };
    // Null with a logged error when the file cannot be opened as a font. The glyph file of
    // the same name with the extension ".glyphs" fills the atlas first, if it was drawn from
    // this very font file at this size.
    static std::unique_ptr<Font> Load(const std::string& path, Ahead ahead = Ahead::Use);
    // The glyph file that goes with a font file.
    static std::string GlyphFileOf(const std::string& fontPath);
    // How many glyphs came from the glyph file.
    size_t glyphsDrawnAhead() const { return drawnAhead_; }
    // The game's font: the first .ttf/.otf in Assets::Path("fonts/"), else DejaVu Sans Bold.
    static Font* Default();

    // The glyph of a code point; a missing one falls back to '?' and then to nothing.
    const Glyph& GetGlyph(uint32_t codepoint);

    // Starts drawing the glyphs of these code points on worker threads, each with a FreeType
    // face of its own (a distance field takes a millisecond or more a glyph). They join the
    // atlas when one of them is first asked for, or at AdoptPrerendered, all of one call
    // together and in the order given, so the atlas is laid out alike on every run.
    void Prerender(std::u32string_view codepoints);
    // Waits for every prerender started and puts its glyphs in the atlas.
    void AdoptPrerendered();
    float Kerning(uint32_t left, uint32_t right);
    float lineHeight() const { return lineHeight_; }  // em
    float ascender() const { return ascender_; }      // em
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    const std::string& path() const { return path_; }
    // Distance in atlas pixels that the field covers on each side of an edge, and the size
    // glyphs are drawn at (the glyph file's, see GlyphField.h).
    static const int kSpread;
    static const int kPixelSize;

  private:
    Font() = default;
    struct Batch {
        std::vector<std::future<std::vector<glyphs::Field>>> parts;  // in code point order
    };
    void Place(const glyphs::Field& d, Glyph& g);
    void TakeDrawnAhead();
    void Adopt(Batch& batch);
    bool Render(uint32_t codepoint, Glyph& out);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::shared_ptr<Texture> atlas_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    bool fullWarned_ = false;
    size_t drawnAhead_ = 0;
    std::vector<std::shared_ptr<Batch>> batches_;
    std::unordered_map<uint32_t, std::shared_ptr<Batch>> prerendering_;
    float lineHeight_ = 1.2f, ascender_ = 0.9f;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view s);

}  // namespace platform
