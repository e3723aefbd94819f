// The glyph file drawn ahead by the asset build: what it holds, what a font takes from it, and
// what it refuses.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "platform/core/Assets.h"
#include "platform/render/Font.h"
#include "platform/render/GlyphField.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class GlyphFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("pulsehop-glyphs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A copy of the game's font in the test's folder, so that a glyph file can sit beside it.
    std::string CopyOfFont(const std::string& name) {
        const std::string to = (dir_ / name).string();
        fs::copy_file(Font::Default()->path(), to);
        return to;
    }
    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Draws the code points with FreeType as the asset tool does, into a glyph file.
    static glyphs::File DrawAhead(const std::string& fontPath, std::u32string_view text) {
        glyphs::File file;
        file.pixelSize = glyphs::kPixelSize;
        file.spread = glyphs::kSpread;
        const std::vector<uint8_t> bytes = Bytes(fontPath);
        file.source = glyphs::SourceOf(bytes.data(), bytes.size());
        FT_Library lib = nullptr;
        FT_Face face = nullptr;
        EXPECT_EQ(FT_Init_FreeType(&lib), 0);
        FT_Int spread = glyphs::kSpread;
        FT_Property_Set(lib, "sdf", "spread", &spread);
        EXPECT_EQ(FT_New_Face(lib, fontPath.c_str(), 0, &face), 0);
        FT_Set_Pixel_Sizes(face, 0, glyphs::kPixelSize);
        for (char32_t c : text) {
            glyphs::Field f;
            glyphs::Draw(face, static_cast<uint32_t>(c), glyphs::kPixelSize, f);
            file.glyphs.push_back(std::move(f));
        }
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
        return file;
    }
    static std::vector<float> Numbers(const Font::Glyph& g) {
        return {g.left, g.top, g.width,   g.height, g.advance,  g.u0,       g.v0,
                g.u1,   g.v1,  g.inkLeft, g.inkTop, g.inkWidth, g.inkHeight};
    }
    fs::path dir_;
};

TEST_F(GlyphFileTest, ReadsBackWhatWasWritten) {
    const std::string font = CopyOfFont("f.ttf");
    const glyphs::File made = DrawAhead(font, U"A \u039E\U0001F600");  // the emoji is not in it
    std::string error;
    const std::string path = (dir_ / "f.glyphs").string();
    ASSERT_TRUE(glyphs::Write(path, made, error)) << error;
    glyphs::File back;
    ASSERT_TRUE(glyphs::Read(path, back, error)) << error;
    EXPECT_EQ(back.pixelSize, glyphs::kPixelSize);
    EXPECT_EQ(back.spread, glyphs::kSpread);
    EXPECT_TRUE(back.source == made.source);
    ASSERT_EQ(back.glyphs.size(), 3u) << "a code point the font lacks is not written";
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const glyphs::Field &a = made.glyphs[i], &b = back.glyphs[i];
        EXPECT_EQ(a.codepoint, b.codepoint);
        EXPECT_EQ(std::vector<float>({a.left, a.top, a.width, a.height, a.advance, a.inkLeft,
                                      a.inkTop, a.inkWidth, a.inkHeight}),
                  std::vector<float>({b.left, b.top, b.width, b.height, b.advance, b.inkLeft,
                                      b.inkTop, b.inkWidth, b.inkHeight}));
        EXPECT_EQ(a.fieldWidth, b.fieldWidth);
        EXPECT_EQ(a.field, b.field);
    }
    EXPECT_TRUE(back.glyphs[1].field.empty()) << "the space has no field";
}

TEST_F(GlyphFileTest, RefusesFilesOfAnotherKindOrDamaged) {
    const std::string font = CopyOfFont("f.ttf");
    std::string error;
    const std::string good = (dir_ / "good.glyphs").string();
    ASSERT_TRUE(glyphs::Write(good, DrawAhead(font, U"Ag"), error)) << error;
    const std::vector<uint8_t> bytes = Bytes(good);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = bytes;
        b[at] = v;
        return b;
    };
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    const size_t firstRecord = 40;
    const std::vector<Case> cases = {
        {"empty", {}},
        {"another magic", with(7, '2')},
        {"header cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20)},
        {"a field cut short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"a byte past the last glyph", longer},
        {"a field wider than any atlas", with(firstRecord + 5, 0xFF)},
        {"more glyphs than the file holds", with(32, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir_ / "bad.glyphs").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        glyphs::File out;
        error.clear();
        EXPECT_FALSE(glyphs::Read(path, out, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_TRUE(out.glyphs.empty());
    }
    glyphs::File out;
    EXPECT_FALSE(glyphs::Read((dir_ / "missing.glyphs").string(), out, error));
}

// A font beside its glyph file starts with those glyphs in its atlas, and they are the glyphs it
// would draw itself: the same metrics, the same field, the same place in the atlas. Anything
// else is still drawn when asked for.
TEST_F(GlyphFileTest, FontTakesTheGlyphsDrawnAheadAsItWouldDrawThem) {
    const std::string font = CopyOfFont("f.ttf");
    const std::u32string text = U"Ag %\u039E\u03C9";
    std::string error;
    ASSERT_TRUE(glyphs::Write(Font::GlyphFileOf(font), DrawAhead(font, text), error)) << error;
    auto ahead = Font::Load(font);
    auto drawn = Font::Load(font, Font::Ahead::Ignore);
    ASSERT_TRUE(ahead && drawn);
    EXPECT_EQ(ahead->glyphsDrawnAhead(), text.size());
    EXPECT_EQ(drawn->glyphsDrawnAhead(), 0u);
    for (char32_t c : text + U"Z\U0001F600") {
        SCOPED_TRACE(static_cast<uint32_t>(c));
        const Font::Glyph& a = ahead->GetGlyph(c);
        const Font::Glyph& d = drawn->GetGlyph(c);
        EXPECT_EQ(Numbers(a), Numbers(d));
        EXPECT_EQ(a.visible, d.visible);
    }
    EXPECT_TRUE(ahead->atlas()->pixels() == drawn->atlas()->pixels());
}

TEST_F(GlyphFileTest, GlyphsOfAnotherFontAreNotTaken) {
    const std::string font = CopyOfFont("f.ttf");
    glyphs::File made = DrawAhead(font, U"Ag");
    std::string error;
    // Drawn from a font file of other bytes (another version of the font, say).
    made.source.hash ^= 1;
    ASSERT_TRUE(glyphs::Write(Font::GlyphFileOf(font), made, error)) << error;
    auto f = Font::Load(font);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->glyphsDrawnAhead(), 0u);
    EXPECT_TRUE(f->GetGlyph('A').visible) << "drawn as it is needed instead";
    // Drawn at another size.
    made = DrawAhead(font, U"Ag");
    made.pixelSize = glyphs::kPixelSize * 2;
    ASSERT_TRUE(glyphs::Write(Font::GlyphFileOf(font), made, error)) << error;
    EXPECT_EQ(Font::Load(font)->glyphsDrawnAhead(), 0u);
}

// The game's own font: its glyph file holds every character of the game's texts, in every
// language, and they all fit in the atlas.
TEST(GameGlyphs, EveryCharacterOfTheTextsIsDrawnAhead) {
    Font* font = Font::Default();
    ASSERT_TRUE(font);
    if (!fs::exists(Font::GlyphFileOf(font->path())))
        GTEST_SKIP() << "the assets are not built: no glyph file beside " << font->path();
    std::ifstream csv(Assets::Path("text/localisation.csv"), std::ios::binary);
    ASSERT_TRUE(csv);
    const std::string texts{std::istreambuf_iterator<char>(csv), {}};
    auto f = Font::Load(font->path());
    ASSERT_TRUE(f);
    EXPECT_GT(f->glyphsDrawnAhead(), 100u);
    for (char32_t c : DecodeUtf8(texts)) {
        if (c < 0x20) continue;
        const Font::Glyph& g = f->GetGlyph(c);
        if (c != ' ') {
            EXPECT_TRUE(g.visible) << "U+" << std::hex << static_cast<uint32_t>(c);
        }
    }
    // Nothing was left to draw: the atlas holds exactly the glyphs of the file.
    auto drawnOnly = Font::Load(font->path());
    EXPECT_TRUE(f->atlas()->pixels() == drawnOnly->atlas()->pixels());
}

}  // namespace
