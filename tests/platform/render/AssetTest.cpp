// Sprite atlases, materials' properties and the video player.
#include "tests/platform/render/RenderTest.h"

#include <filesystem>
#include <fstream>

#include <stb/stb_image_write.h>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/VideoPlayer.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using render_test::Near;

namespace {
// A 4x2 atlas: left half red, right half blue.
std::string WriteAtlas(const std::string& dir, const std::string& json) {
    // Every byte starts at 255 and the loop writes only red, green and blue, so alpha stays opaque
    // across the atlas.
    std::vector<uint8_t> px(4 * 2 * 4, 255);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = &px[(y * 4 + x) * 4];
            p[0] = x < 2 ? 255 : 0, p[1] = 0, p[2] = x < 2 ? 0 : 255;
        }
    // The last argument is the row stride in bytes: 4 pixels of 4 bytes make 16.
    stbi_write_png((dir + "/atlas.png").c_str(), 4, 2, 4, px.data(), 16);
    // The temporary stream closes at the end of this statement, so the JSON is on disk before the
    // returned path is loaded.
    std::ofstream(dir + "/atlas.json") << json;
    return dir + "/atlas.json";
}
}  // namespace

class AssetTest : public render_test::RenderTest {};

TEST_F(AssetTest, AtlasSpritesKeepTheirRectsAndPivotsAndDraw) {
    std::string dir = test_support::ProcessTempDir() + "render_atlas";
    std::filesystem::create_directories(dir);
    auto path =
        WriteAtlas(dir, R"({"image":"atlas.png","width":4,"height":2,"pixelsPerUnit":2,"sprites":{
        "red":{"x":0,"y":0,"w":2,"h":2,"pivot":[0.5,0.5],"border":[0,0,0,0]},
        "blue":{"x":2,"y":0,"w":2,"h":2,"pivot":[0,0]},
        "outside":{"x":3,"y":0,"w":2,"h":2},
        "broken":{"x":"?"}}})");
    // Two of the four entries are dropped, each with its own warning, while the rest still load:
    // "outside" would end at x 3 + 2 = 5 in an image 4 wide, and "broken" has text where a number
    // belongs.
    auto atlas = SpriteAtlas::Load(path);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->size(), 2u);
    EXPECT_EQ(CountLogs(LogLevel::Warning, "skipped"), 2);
    Sprite* blue = atlas->Get("blue");
    ASSERT_TRUE(blue);
    // 2 pixels at 2 pixels per unit give 1 world unit on each side.
    EXPECT_EQ(blue->size(), Vector2(1, 1));
    EXPECT_EQ(blue->pivot, Vector2(0, 0));

    MakeCamera();
    SpriteRenderer* a = MakeSquare({-1, 4, 0}, Color::white());
    a->sprite = atlas->Get("red");
    SpriteRenderer* b = MakeSquare({1, 4, 0}, Color::white());
    b->sprite = blue;  // pivot bottom-left: covers x 1..2, y 4..5
    Image img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(Px(-1), Py(4)), Color::red()));
    EXPECT_TRUE(Near(img.PixelAt(Px(1.5f), Py(4.5f)), Color::blue()));
    // Just left of the blue quad, whose left edge is its pivot at x 1. Had the pivot in the file
    // been ignored for a centred one, the quad would begin at x 0.5.
    EXPECT_TRUE(Near(img.PixelAt(Px(0.8f), Py(4.5f)), Color::black()));
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 1) << "one atlas, one material: one call";
}

TEST_F(AssetTest, BadAtlasesFailWithAClearMessage) {
    std::string dir = test_support::ProcessTempDir() + "render_atlas_bad";
    std::filesystem::create_directories(dir);
    EXPECT_FALSE(SpriteAtlas::Load(dir + "/missing.json"));
    EXPECT_EQ(CountLogs(LogLevel::Error, "not found"), 1);
    std::ofstream(dir + "/junk.json") << "{ not json";
    EXPECT_FALSE(SpriteAtlas::Load(dir + "/junk.json"));
    EXPECT_EQ(CountLogs(LogLevel::Error, "not valid JSON"), 1);
    // The JSON itself is valid here, so the failure comes from the image it names, and the error
    // has to carry that image's name.
    std::ofstream(dir + "/noimage.json") << R"({"image":"nothere.png","sprites":{}})";
    EXPECT_FALSE(SpriteAtlas::Load(dir + "/noimage.json"));
    EXPECT_EQ(CountLogs(LogLevel::Error, "nothere.png"), 1);
    EXPECT_EQ(Sprites::Get("no-such-atlas/x"), nullptr);

    // Settings of the wrong type: reported, and the atlas loads with the defaults.
    auto typed =
        WriteAtlas(dir, R"({"image":"atlas.png","pixelsPerUnit":"2","uploadOnFirstDraw":"yes",
        "sprites":{"red":{"x":0,"y":0,"w":2,"h":2}}})");
    // Only the badly typed settings fall back. The sprite is 2 pixels wide, so the default of 100
    // pixels per unit gives 0.02, whereas reading the text "2" as a number would have given 1.
    auto atlas = SpriteAtlas::Load(typed);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->Get("red")->size(), Vector2(0.02f, 0.02f)) << "100 pixels per unit";
    EXPECT_EQ(CountLogs(LogLevel::Warning, "\"pixelsPerUnit\" wants a number"), 1);
    EXPECT_EQ(CountLogs(LogLevel::Warning, "\"uploadOnFirstDraw\" wants true or false"), 1);
}

TEST_F(AssetTest, MaterialPropertiesByNameAndIdWithShaderDefaults) {
    auto m = Material::Create("Particles/Additive");
    int tint = Shader::PropertyToID("_TintColor");
    EXPECT_EQ(tint, Shader::PropertyToID("_TintColor"));
    EXPECT_TRUE(m->HasProperty("_TintColor"));
    EXPECT_FALSE(m->HasProperty("_Color"));
    // Nothing has been set on the material yet, so this value comes from the shader's default.
    EXPECT_EQ(m->GetColor(tint), Color(0.5f, 0.5f, 0.5f, 0.5f));
    m->SetColor(tint, Color::red());
    // Values written by id are read back by name here, and the texture offset below goes the other
    // way, so both forms must reach the same property.
    EXPECT_EQ(m->GetColor("_TintColor"), Color::red());
    m->SetTextureOffset("_MainTex", {0.25f, 0});
    EXPECT_EQ(m->GetTextureOffset(Shader::PropertyToID("_MainTex")), Vector2(0.25f, 0));
    auto copy = m->Clone();
    // The copy is changed after cloning and the original is then read, which would show blue if
    // the two shared their values.
    copy->SetColor(tint, Color::blue());
    EXPECT_EQ(m->GetColor(tint), Color::red()) << "a copy is independent";
    EXPECT_NE(copy->id(), m->id());
    // An unknown shader name still yields a usable material: it falls back to the default sprite
    // shader and logs one warning with the name asked for.
    auto unknown = Material::Create("No/Such");
    EXPECT_EQ(unknown->shader()->name(), "Sprites/Default");
    EXPECT_EQ(CountLogs(LogLevel::Warning, "No/Such"), 1);
}

TEST_F(AssetTest, TextureOffsetScrollsAStrip) {
    // a 4-cell strip shown one cell at a time by offsetting the main texture
    std::vector<uint8_t> px(4 * 1 * 4, 255);
    // Cell 2 is red and the other three are green; alpha keeps the 255 it was filled with.
    for (int x = 0; x < 4; ++x)
        px[x * 4 + 0] = x == 2 ? 255 : 0, px[x * 4 + 1] = x == 2 ? 0 : 255, px[x * 4 + 2] = 0;
    // Point filtering keeps neighbouring cells from blending when one texel is stretched over many
    // pixels.
    auto strip = Texture::Create(4, 1, TextureFormat::RGBA8, px, FilterMode::Point);
    MakeCamera();
    auto* go = GameObject::Create("strip");
    go->transform()->SetPosition({0, 4, 0});
    auto* sr = go->AddComponent<SpriteRenderer>();
    // The rectangle covers cell 0 alone, which is u 0 to 0.25, and at 1 pixel per unit it draws
    // one unit wide. The renderer gets a raw pointer, so this local must outlive the frames below.
    auto sprite = Sprite::Create(strip, {0, 0, 1, 1}, {0.5f, 0.5f}, 1);
    sr->sprite = sprite.get();
    // Offsets are fractions of the whole texture: 0.5 of 4 cells moves u to 0.5..0.75.
    sr->material()->SetTextureOffset("_MainTex", {0.5f, 0});  // cell 2
    EXPECT_TRUE(Near(Frame().PixelAt(Px(0), Py(4)), Color::red()));
    sr->material()->SetTextureOffset("_MainTex", {0.25f, 0});
    EXPECT_TRUE(Near(Frame().PixelAt(Px(0), Py(4)), Color::green()));
}

TEST_F(AssetTest, VideoPlayerPlaysFramesInRealTime) {
    // The clip stores raw sprite pointers, so this vector owns the sprites for the length of the
    // test.
    std::vector<std::shared_ptr<Sprite>> keep;
    VideoClip clip;
    // Each frame lasts 0.1 s, so the four frames run for 0.4 s.
    clip.frameRate = 10;
    for (int i = 0; i < 4; ++i) {
        keep.push_back(Sprite::Create(Texture::White(), {0, 0, 4, 4}));
        clip.frames.push_back(keep.back().get());
    }
    auto* go = GameObject::Create("video");
    auto* sr = go->AddComponent<SpriteRenderer>();
    auto* vp = go->AddComponent<VideoPlayer>();
    vp->clip = clip;
    vp->Play();
    EXPECT_TRUE(vp->isPlaying());
    // Play puts the first frame on the renderer at once, before any step has run.
    EXPECT_EQ(sr->sprite, clip.frames[0]);
    // At this scale 0.3 s would count as only 0.0003 s of game time and the video would still be
    // on frame 0, so reaching frame 3 shows that it follows unscaled time.
    Time::timeScale = 0.001f;  // a paused game: the video still plays
    Step(6, 0.05);             // 0.3 s
    EXPECT_EQ(vp->frame(), 3);
    EXPECT_EQ(sr->sprite, clip.frames[3]);
    // That makes 0.5 s in total, past the clip's 0.4 s.
    Step(4, 0.05);
    EXPECT_FALSE(vp->isPlaying()) << "ends after its last frame";
    vp->isLooping = true;
    vp->Play();
    Step(3, 0.05);  // 0.55 s: frame 5 -> wraps to 1
    EXPECT_EQ(vp->frame(), 1);
    vp->Pause();
    // These 0.2 s would advance two frames if the pause did not hold.
    Step(4, 0.05);
    EXPECT_EQ(vp->frame(), 1);
    // Unlike Pause, Stop also rewinds to the first frame.
    vp->Stop();
    EXPECT_EQ(vp->frame(), 0);
    EXPECT_FALSE(vp->isPlaying());
    // The time scale is static rather than part of this scene, so it is put back by hand.
    Time::timeScale = 1;
}

TEST_F(AssetTest, TightSpritesDrawExactlyThePixelsOfTheFullRectangle) {
    // a small soft disc and a diamond: the tight outline skips their clear parts only
    for (int shape = 0; shape < 2; ++shape) {
        const int n = 64;
        std::vector<uint8_t> px(n * n * 4, 255);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel centres are mapped to -1..1 on both axes; pixel 0, for example, lands at
                // 0.5 / 64 * 2 - 1 = -0.984.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                // The value is negative inside the shape and positive outside: a disc of radius
                // 0.5, or a diamond where |x| + |y| stays under 0.95.
                float d = shape == 0 ? std::sqrt(dx * dx + dy * dy) - 0.5f
                                     : std::fabs(dx) + std::fabs(dy) - 0.95f;
                // Alpha falls from 1 at d = -1/64 to 0 at d = 1/64. That span of 1/32 is one
                // pixel, so the edge has partly clear pixels which a too narrow outline would cut
                // off.
                px[(y * n + x) * 4 + 3] =
                    static_cast<uint8_t>(std::clamp(0.5f - d * 32, 0.0f, 1.0f) * 255);
            }
        auto tex = Texture::Create(n, n, TextureFormat::RGBA8, px);
        // The mesh type is left at its default here, and the test relies on that being the tight
        // outline. Both sprites share one texture and are 64 / 16 = 4 units wide.
        auto tight = Sprite::Create(tex, {0, 0, 64, 64}, {0.5f, 0.5f}, 16);
        auto full = Sprite::Create(tex, {0, 0, 64, 64}, {0.5f, 0.5f}, 16);
        full->meshType = Sprite::MeshType::FullRect;
        EXPECT_GT(tight->outline().size(), 4u) << shape;
        EXPECT_EQ(full->outline().size(), 4u);

        // Each shape gets a fresh scene. The square from the previous pass still points at a
        // sprite whose owner has gone out of scope, so the reset must come before the next frame.
        Engine::Instance().Reset();
        MakeCamera({0.2f, 0.3f, 0.4f, 1});
        SpriteRenderer* sr = MakeSquare({0.3f, 4.2f, 0}, Color::white());
        // The turn and the uneven position keep the quad's edges off the pixel grid, so the two
        // meshes are also compared where their triangles cut through pixels.
        sr->transform()->SetEulerAngles({0, 0, 30});
        sr->sprite = tight.get();
        Image a = Frame();
        // Only the sprite changes between the two frames, so a difference can come only from the
        // mesh.
        sr->sprite = full.get();
        Image b = Frame();
        int differing = 0;
        // This counts colour channels, not pixels, and lets each one differ by 1 of 255 for
        // rounding.
        for (size_t i = 0; i < a.rgba.size(); ++i)
            differing += std::abs(int(a.rgba[i]) - int(b.rgba[i])) > 1;
        EXPECT_EQ(differing, 0) << shape;
    }
    // a fully opaque sprite keeps its rectangle
    EXPECT_EQ(Sprites::WhiteSquare()->outline().size(), 4u);
}
