// Text: layout, anchors, and glyph pixels drawn inside the text's box.
#include "tests/platform/render/RenderTest.h"

#include "platform/render/GeometrySink.h"
#include "platform/render/TextMesh.h"

using namespace platform;
using render_test::Near;

class TextTest : public render_test::RenderTest {
  protected:
    TextMesh* MakeText(const std::string& s, Vector3 pos, float size) {
        auto* go = GameObject::Create("text");
        go->transform()->SetPosition(pos);
        auto* t = go->AddComponent<TextMesh>();
        t->text = s;
        t->characterSize = size;
        t->fontSize = 100;
        t->anchor = TextAnchor::MiddleCenter;
        t->alignment = TextAlignment::Center;
        return t;
    }
    // Bright pixels inside and outside the world box [lo, hi].
    static std::pair<int, int> Count(const Image& img, Vector2 lo, Vector2 hi) {
        int in = 0, out = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                if (img.PixelAt(x, y).r < 0.5f) continue;
                float wx = (x + 0.5f) / 20 - 2.25f, wy = (y + 0.5f) / 20;
                bool inside = wx >= lo.x - 0.05f && wx <= hi.x + 0.05f && wy >= lo.y - 0.05f &&
                              wy <= hi.y + 0.05f;
                (inside ? in : out)++;
            }
        return {in, out};
    }
};

TEST_F(TextTest, GlyphsDrawInsideTheTextBox) {
    MakeCamera();
    TextMesh* t = MakeText("LΞGΞND", {0, 4, 0}, 0.06f);  // Greek capitals among Latin ones
    auto [lo, hi] = t->localBounds();
    EXPECT_NEAR((lo.x + hi.x) / 2, 0, 1e-4);  // centred on the origin
    EXPECT_NEAR((lo.y + hi.y) / 2, 0, 1e-4);
    EXPECT_GT(hi.x - lo.x, 2.0f);
    EXPECT_LT(hi.x - lo.x, 4.5f);
    Image img = Frame();
    auto [in, out] = Count(img, {lo.x, lo.y + 4}, {hi.x, hi.y + 4});
    EXPECT_GT(in, 150) << "glyph pixels";
    EXPECT_EQ(out, 0);
    EXPECT_EQ(CountLogs(LogLevel::Warning), 0);
}

TEST_F(TextTest, AnchorAndLinesPlaceTheBlock) {
    MakeCamera();
    TextMesh* t = MakeText("Привет\nA", {0, 4, 0}, 0.05f);
    auto [lo, hi] = t->localBounds();
    float h = hi.y - lo.y;
    t->anchor = TextAnchor::UpperLeft;
    auto [lo2, hi2] = t->localBounds();
    EXPECT_NEAR(lo2.x, 0, 1e-5);
    EXPECT_NEAR(hi2.y, 0, 1e-5);
    EXPECT_NEAR(hi2.y - lo2.y, h, 1e-4);
    t->anchor = TextAnchor::LowerRight;
    auto [lo3, hi3] = t->localBounds();
    EXPECT_NEAR(hi3.x, 0, 1e-5);
    EXPECT_NEAR(lo3.y, 0, 1e-5);
    t->text = "Привет";
    auto [lo4, hi4] = t->localBounds();
    EXPECT_LT(hi4.y - lo4.y, h * 0.7f) << "two lines are taller than one";
    Image img = Frame();
    auto [in, out] = Count(img, {lo4.x, lo4.y + 4}, {hi4.x, hi4.y + 4});
    EXPECT_GT(in, 40);
    EXPECT_EQ(out, 0);
}

TEST_F(TextTest, LargeTextStaysCrisp) {
    // At character size 0.4 (the score pop) a glyph edge still goes from dark to bright within
    // a couple of pixels: the distance field does not blur when magnified.
    MakeCamera();
    MakeText("I", {0, 4, 0}, 0.4f);
    Image img = Frame();
    int ramp = 0;
    for (int x = 0; x < img.width; ++x) {
        float r = img.PixelAt(x, 80).r;
        if (r > 0.1f && r < 0.9f) ++ramp;
    }
    EXPECT_GT(
        [&] {
            int n = 0;
            for (int x = 0; x < img.width; ++x) n += img.PixelAt(x, 80).r > 0.9f;
            return n;
        }(),
        8);
    EXPECT_LE(ramp, 4) << "pixels on the two edges of the stem";
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    const Case cases[] = {
        {"abc", U"abc"},
        {"LΞGΞND", U"LΞGΞND"},
        {"Привет", U"Привет"},
        {"\xE2\x82", U"\uFFFD\uFFFD"},  // truncated
        {"\xC0\xAF", U"\uFFFD\uFFFD"},  // overlong
        {"a\xFFz", U"a\uFFFDz"},
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xF0\x9F\x8E\xB5", U"\U0001F3B5"},
    };
    for (auto& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
}

TEST_F(TextTest, TrimmedGlyphQuadsLoseOnlyClearField) {
    // Large glyphs are drawn as their ink box plus a couple of pixels, not as the whole
    // distance field: nowhere on a trimmed quad's edge may the field still show (d above
    // 0.5 minus the antialiasing width, about 0.05 at this size).
    Camera* cam = MakeCamera();
    TextMesh* big = MakeText("Ag@", {0, 4, 0}, 0.4f);     // 80 px per em
    TextMesh* tiny = MakeText("Ag@", {0, 4, 0}, 0.004f);  // under a pixel per em: not trimmed
    GeometrySink trimmed, whole;
    big->Emit(trimmed, *cam);
    tiny->Emit(whole, *cam);
    ASSERT_EQ(trimmed.vertices().size(), whole.vertices().size());
    ASSERT_EQ(trimmed.vertices().size(), 12u);
    const auto& atlas = *Font::Default()->atlas();
    auto field = [&](float u, float v) {  // bilinear, as the shader reads it
        float x = u * atlas.width() - 0.5f, y = v * atlas.height() - 0.5f;
        int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        float fx = x - x0, fy = y - y0;
        auto at = [&](int xx, int yy) {
            xx = std::clamp(xx, 0, atlas.width() - 1), yy = std::clamp(yy, 0, atlas.height() - 1);
            return atlas.pixels()[static_cast<size_t>(yy) * atlas.width() + xx] / 255.0f;
        };
        return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
               (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
    };
    float trimmedArea = 0, wholeArea = 0;
    for (size_t q = 0; q < 3; ++q) {
        const Vertex* t = &trimmed.vertices()[q * 4];
        const Vertex* w = &whole.vertices()[q * 4];
        // the whole quad, scaled to the big text's size about the shared origin
        float wx0 = w[0].x * 100, wx1 = w[2].x * 100, wy0 = (w[0].y - 4) * 100 + 4,
              wy1 = (w[2].y - 4) * 100 + 4;
        EXPECT_GE(t[0].x, wx0 - 1e-3f);
        EXPECT_LE(t[2].x, wx1 + 1e-3f);
        EXPECT_GE(t[0].y, wy0 - 1e-3f);
        EXPECT_LE(t[2].y, wy1 + 1e-3f);
        // texture coordinates keep following the positions
        float u = w[0].u + (t[0].x - wx0) / (wx1 - wx0) * (w[2].u - w[0].u);
        EXPECT_NEAR(t[0].u, u, 1e-5f);
        trimmedArea += (t[2].x - t[0].x) * (t[2].y - t[0].y);
        wholeArea += (wx1 - wx0) * (wy1 - wy0);
        for (int s = 0; s <= 64; ++s) {
            float f = s / 64.0f;
            float us[4] = {t[0].u + (t[1].u - t[0].u) * f, t[1].u, t[0].u + (t[1].u - t[0].u) * f,
                           t[0].u};
            float vs[4] = {t[0].v, t[1].v + (t[2].v - t[1].v) * f, t[2].v,
                           t[1].v + (t[2].v - t[1].v) * f};
            for (int e = 0; e < 4; ++e)
                EXPECT_LT(field(us[e], vs[e]), 0.45f)
                    << "glyph " << q << " edge " << e << " at " << f;
        }
    }
    EXPECT_LT(trimmedArea, 0.75f * wholeArea);
}

// Glyphs drawn ahead on workers are the glyphs the main thread would draw: the same metrics,
// the same field in the atlas, laid out in the order given; a code point the font lacks still
// falls back to '?'.
TEST(FontPrerender, GivesTheGlyphsTheMainThreadWouldDraw) {
    const std::string path = Font::Default()->path();
    // Neither takes the glyph file: these glyphs are all drawn here or on the workers.
    auto direct = Font::Load(path, Font::Ahead::Ignore),
         ahead = Font::Load(path, Font::Ahead::Ignore);
    ASSERT_TRUE(direct && ahead);
    const std::u32string text = U"Ag %Ξ\U0001F600";
    ahead->Prerender(text);
    ahead->Prerender(U"gA");  // already under way: nothing new
    for (char32_t c : text) {
        SCOPED_TRACE(static_cast<uint32_t>(c));
        const Font::Glyph& a = ahead->GetGlyph(c);
        const Font::Glyph& d = direct->GetGlyph(c);
        EXPECT_EQ(std::vector<float>({a.left, a.top, a.width, a.height, a.advance, a.u0, a.v0, a.u1,
                                      a.v1, a.inkLeft, a.inkTop, a.inkWidth, a.inkHeight}),
                  std::vector<float>({d.left, d.top, d.width, d.height, d.advance, d.u0, d.v0, d.u1,
                                      d.v1, d.inkLeft, d.inkTop, d.inkWidth, d.inkHeight}));
        EXPECT_EQ(a.visible, d.visible);
    }
    EXPECT_TRUE(ahead->atlas()->pixels() == direct->atlas()->pixels());
    const Font::Glyph& q = direct->GetGlyph('?');
    EXPECT_EQ(ahead->GetGlyph(0x1F600).u0, q.u0) << "the emoji is not in the font: '?' stands in";
}
