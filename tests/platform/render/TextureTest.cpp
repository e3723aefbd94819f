// Textures loaded from files: their pixels go once a device holds them, outlines and coverage
// stay the same, and a new device (or a new sampling mode) reads the file again. These restart
// the shared offscreen context, so they run in their own suite.
#include "tests/platform/render/RenderTest.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/core/Assets.h"
#include "platform/render/PackedPixels.h"
#include "tests/support/TempFolder.h"

#include <stb/stb_image_write.h>

using namespace platform;
using render_test::Near;

namespace {
const Color kBg{0.1f, 0.2f, 0.3f, 1};

// A 70x36 image (not a power of two): a red diamond of radius 12 around (20, 18) on clear
// white texels, and an opaque blue block at x 44..63.
std::string WriteDiamond(const std::string& path) {
    const int w = 70, h = 36;
    std::vector<uint8_t> px(w * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(y * w + x) * 4];
            const bool diamond = std::abs(x - 20) + std::abs(y - 18) <= 12;
            const bool block = x >= 44 && x < 64;
            if (diamond) p[1] = p[2] = 0;
            if (block) p[0] = p[1] = 0;
            p[3] = diamond || block ? 255 : 0;
        }
    stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
    return path;
}
}  // namespace

class TextureTest : public render_test::RenderTest {
  protected:
    void TearDown() override {
        RenderTest::TearDown();
        Restart();
    }
    // A new offscreen device: every texture has to be uploaded again.
    static void Restart() { StartOffscreen(); }
};

TEST_F(TextureTest, LoadedPixelsGoOnceUploadedAndComeBackFromTheFileForANewDevice) {
    const std::string path = WriteDiamond(test_support::ProcessTempDir() + "texture_diamond.png");
    auto tex = Texture::Load(path);
    ASSERT_TRUE(tex);
    auto before = Sprite::Create(tex, {0, 0, 40, 36}, {0.5f, 0.5f}, 20);  // a texel a pixel
    const std::vector<Vector2> outline = before->outline();               // from the pixels
    ASSERT_GT(outline.size(), 4u);

    MakeCamera(kBg);
    SpriteRenderer* sr = MakeSquare({0, 4, 0}, Color::white());
    sr->sprite = before.get();
    auto frameIsDrawn = [&] {
        Image img = Frame();
        return Near(img.PixelAt(Px(0), Py(4)), Color::red()) &&
               Near(img.PixelAt(Px(0) + 15, Py(4)), kBg);  // clear texels stay clear
    };
    EXPECT_TRUE(frameIsDrawn());
    EXPECT_FALSE(tex->hasPixels());
    EXPECT_TRUE(tex->pixels().empty());
    EXPECT_LE(tex->cpuBytes(), 2u * 8 * 36) << "one bit a texel, rows of 64-bit words";
    // The same octagon from the coverage that is left.
    auto after = Sprite::Create(tex, {0, 0, 40, 36}, {0.5f, 0.5f}, 20);
    EXPECT_EQ(after->outline(), outline);

    // Put on the device as it is read (atlases): never held, the same coverage.
    auto direct = Texture::LoadToDevice(path);
    ASSERT_TRUE(direct);
    EXPECT_FALSE(direct->hasPixels());
    auto directSprite = Sprite::Create(direct, {0, 0, 40, 36}, {0.5f, 0.5f}, 20);
    EXPECT_EQ(directSprite->outline(), outline);

    // Put on the device only when first drawn (images most runs never show).
    auto later = Texture::LoadOnFirstDraw(path);
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->hasPixels());
    EXPECT_FALSE(later->uploaded());
    auto laterSprite = Sprite::Create(later, {0, 0, 40, 36}, {0.5f, 0.5f}, 20);
    EXPECT_EQ(laterSprite->outline(), outline);
    EXPECT_FALSE(later->uploaded()) << "outlines come from the coverage, not the device";
    sr->sprite = laterSprite.get();
    EXPECT_TRUE(frameIsDrawn());
    EXPECT_TRUE(later->uploaded());
    EXPECT_FALSE(later->hasPixels());
    sr->sprite = before.get();

    // A texture made from pixels keeps them: they may change at run time.
    auto made = Texture::Create(4, 4, TextureFormat::RGBA8, std::vector<uint8_t>(64, 255));
    EXPECT_NE(made->DeviceId(), 0u);
    EXPECT_TRUE(made->hasPixels());

    Restart();  // the scene stays, as when a context is lost
    sr->sprite = after.get();
    EXPECT_TRUE(frameIsDrawn()) << "read again from the file for the new device";
    EXPECT_FALSE(tex->hasPixels());
    sr->sprite = directSprite.get();
    EXPECT_TRUE(frameIsDrawn());
    EXPECT_FALSE(direct->hasPixels());
    sr->sprite = after.get();
    tex->filterMode = FilterMode::Point;  // a new sampling mode makes a new device texture
    EXPECT_TRUE(frameIsDrawn());

    // Writable pixels come back from the file and stay.
    auto edited = Texture::Load(path);
    ASSERT_TRUE(edited);
    EXPECT_NE(edited->DeviceId(), 0u);
    ASSERT_FALSE(edited->hasPixels());
    std::vector<uint8_t>& px = edited->mutablePixels();
    ASSERT_EQ(px.size(), 70u * 36 * 4);
    EXPECT_EQ(px[(18 * 70 + 20) * 4 + 0], 255);  // the diamond's centre is red
    EXPECT_EQ(px[(18 * 70 + 20) * 4 + 1], 0);
    EXPECT_EQ(px[(18 * 70 + 50) * 4 + 2], 255);  // the block is blue
    edited->MarkDirty();
    EXPECT_NE(edited->DeviceId(), 0u);
    EXPECT_TRUE(edited->hasPixels());

    // Without the file a new device gets a clear texture, said once, and drawing goes on.
    std::filesystem::remove(path);
    for (int i = 0; i < 2; ++i) {
        Restart();
        EXPECT_TRUE(Near(Frame().PixelAt(Px(0), Py(4)), kBg));
    }
    EXPECT_EQ(CountLogs(LogLevel::Error, "texture_diamond.png"), 1);
    EXPECT_EQ(after->outline(), outline);
    EXPECT_EQ(tex->mutablePixels().size(), 70u * 36 * 4) << "clear pixels of the right size";
}

TEST_F(TextureTest, CoverageSpansAreTheSameAfterThePixelsGo) {
    // Sparse texels over rows of three 64-bit words, some rows clear, so spans start and end
    // on either side of every word boundary.
    const int w = 150, h = 24;
    std::vector<uint8_t> px(w * h * 4, 0);
    std::mt19937 rng(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (y % 5 != 0 && rng() % 23 == 0) px[(y * w + x) * 4 + 3] = uint8_t(1 + rng() % 255);
    for (int x : {0, 63, 64, 127, 128, 149}) px[(5 * w + x) * 4 + 3] = 255;  // row 5: on the edges
    const std::string path = test_support::ProcessTempDir() + "texture_sparse.png";
    stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
    auto tex = Texture::Load(path);
    ASSERT_TRUE(tex);

    struct Span {
        bool any;
        int first, last;
        bool operator==(const Span&) const = default;
    };
    auto spans = [&] {
        std::vector<Span> out;
        for (int y = -1; y <= h; ++y)
            for (int x0 = -2; x0 <= w; ++x0)
                for (int x1 : {x0, x0 + 1, x0 + 2, x0 + 63, x0 + 64, x0 + 65, w, w + 3}) {
                    Span s{false, -1, -1};
                    s.any = tex->CoveredSpan(y, x0, x1, s.first, s.last);
                    out.push_back(s);
                }
        return out;
    };
    const std::vector<Span> fromPixels = spans();
    int first = 0, last = 0;
    ASSERT_TRUE(tex->CoveredSpan(5, 0, w, first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 149);
    ASSERT_TRUE(tex->CoveredSpan(5, 1, 127, first, last));
    EXPECT_EQ(first, 63);
    EXPECT_EQ(last, 64);
    EXPECT_FALSE(tex->CoveredSpan(10, 0, w, first, last)) << "a clear row";

    ASSERT_NE(tex->DeviceId(), 0u);
    ASSERT_FALSE(tex->hasPixels());
    EXPECT_TRUE(spans() == fromPixels);
}

// Atlases read ahead on workers from the asset build's pixel file: the same sprite, drawn and
// outlined as from the PNG; the file is read again for a new device; a damaged pixel file is
// named and the PNG stands in.
TEST_F(TextureTest, PreloadedAtlasesComeFromThePixelFileOrElseThePng) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(test_support::ProcessTempDir()) / "preload_assets";
    fs::remove_all(root);
    fs::create_directories(root / "sprites");
    const std::string png = WriteDiamond((root / "sprites" / "diamond.png").string());
    auto fromPng = Texture::Load(png);
    ASSERT_TRUE(fromPng);
    std::string error;
    ASSERT_TRUE(packed::Write((root / "sprites" / "diamond.pixels").string(), 70, 36,
                              fromPng->pixels().data(), error))
        << error;
    const std::string meta =
        R"({"image": "diamond.png", "pixels": "diamond.pixels", "pixelsPerUnit": 20,
        "sprites": {"d": {"x": 0, "y": 0, "w": 40, "h": 36}}})";
    for (const char* name : {"packed_a", "packed_b"})
        std::ofstream(root / "sprites" / (std::string(name) + ".json")) << meta;
    // packed_b's pixel file is cut short
    fs::copy_file(root / "sprites" / "diamond.pixels", root / "sprites" / "short.pixels");
    fs::resize_file(root / "sprites" / "short.pixels", 1000);
    {
        std::string m = meta;
        m.replace(m.find("diamond.pixels"), 14, "short.pixels");
        std::ofstream(root / "sprites" / "packed_b.json") << m;
    }
    const std::string oldRoot = Assets::Root();
    Assets::SetRoot(root.string());
    auto reference = Sprite::Create(fromPng, {0, 0, 40, 36}, {0.5f, 0.5f}, 20);

    Sprites::Preload({"packed_a", "packed_b"});
    EXPECT_FLOAT_EQ(Sprites::PreloadStep(), 0.5f);
    EXPECT_FLOAT_EQ(Sprites::PreloadStep(), 1.0f);
    EXPECT_FLOAT_EQ(Sprites::PreloadStep(), 1.0f) << "nothing left";
    Assets::SetRoot(oldRoot);

    MakeCamera(kBg);
    SpriteRenderer* sr = MakeSquare({0, 4, 0}, Color::white());
    for (const char* key : {"packed_a/d", "packed_b/d"}) {
        SCOPED_TRACE(key);
        Sprite* s = Sprites::Get(key);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->outline(), reference->outline());
        EXPECT_FALSE(s->texture->hasPixels());
        sr->sprite = s;
        Image img = Frame();
        EXPECT_TRUE(Near(img.PixelAt(Px(0), Py(4)), Color::red()));
        EXPECT_TRUE(Near(img.PixelAt(Px(0) + 15, Py(4)), kBg));
    }
    EXPECT_TRUE(Sprites::Get("packed_a/d")->texture->name.ends_with("diamond.pixels"));
    EXPECT_TRUE(Sprites::Get("packed_b/d")->texture->name.ends_with("diamond.png"));

    Restart();
    sr->sprite = Sprites::Get("packed_a/d");
    Image img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(Px(0), Py(4)), Color::red())) << "read again for the new device";
    EXPECT_EQ(CountLogs(LogLevel::Error, ""), 0);
    EXPECT_EQ(CountLogs(LogLevel::Warning, "short.pixels"), 1) << "the damaged file is named";
}

// White art that the game tints is kept grey and alpha, two bytes a texel: it draws the same
// colours as the RGBA8 of it, keeps its outline, and a new device reads the file again.
TEST_F(TextureTest, GreyArtIsKeptAsGreyAndAlphaAndDrawsTheSame) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(test_support::ProcessTempDir()) / "grey_assets";
    fs::remove_all(root);
    fs::create_directories(root / "sprites");
    // a grey diamond (r = g = b = 160) with a soft edge, on clear black texels
    const int w = 40, h = 36;
    std::vector<uint8_t> rgba(w * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d = std::abs(x - 20) + std::abs(y - 18);
            uint8_t* p = &rgba[(y * w + x) * 4];
            if (d <= 12) p[0] = p[1] = p[2] = 160, p[3] = d == 12 ? 128 : 255;
        }
    std::string error;
    const std::string file = (root / "sprites" / "grey.pixels").string();
    ASSERT_TRUE(packed::Write(file, w, h, rgba.data(), error)) << error;
    packed::Image read;
    ASSERT_TRUE(packed::Read(file, read, error)) << error;
    EXPECT_EQ(read.channels, 2);
    EXPECT_EQ(fs::file_size(file), 16 + w * h * 2 + packed::CoverStride(w) * h * 8);
    EXPECT_TRUE(read.Rgba() == rgba);
    std::ofstream(root / "sprites" / "grey.json")
        << R"({"image": "grey.png", "pixels": "grey.pixels", "pixelsPerUnit": 20,
        "sprites": {"d": {"x": 0, "y": 0, "w": 40, "h": 36}}})";
    const std::string oldRoot = Assets::Root();
    Assets::SetRoot(root.string());
    Sprites::Preload({"grey"});
    EXPECT_FLOAT_EQ(Sprites::PreloadStep(), 1.0f);
    Assets::SetRoot(oldRoot);
    Sprite* s = Sprites::Get("grey/d");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture->format(), TextureFormat::LA8);
    auto reference = Sprite::Create(Texture::Create(w, h, TextureFormat::RGBA8, rgba), {0, 0, w, h},
                                    {0.5f, 0.5f}, 20);
    EXPECT_EQ(s->outline(), reference->outline());

    MakeCamera(kBg);
    const Color tint{1.0f, 0.5f, 0.25f, 1.0f};
    SpriteRenderer* sr = MakeSquare({0, 4, 0}, tint);
    const float g = 160 / 255.0f;
    const Color expected{g * tint.r, g * tint.g, g * tint.b, 1};
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a new device" : "first device");
        if (restart) Restart();
        sr->sprite = s;
        Image img = Frame();
        EXPECT_TRUE(Near(img.PixelAt(Px(0), Py(4)), expected));
        EXPECT_TRUE(Near(img.PixelAt(Px(0) + 15, Py(4)), kBg));
    }
    EXPECT_EQ(CountLogs(LogLevel::Error, ""), 0);
}
