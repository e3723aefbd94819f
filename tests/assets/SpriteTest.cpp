// Sprite atlases: every sprite the game refers to is there, inside its image, apart from its
// neighbours with padding that repeats its edge, and actually drawn. Plus the font's coverage.

#include "tests/assets/AssetFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include "stb_image.h"

#include "game/music/SongTable.h"
#include "platform/render/PackedPixels.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>

using namespace assets_test;

namespace {

struct Atlas {
    nlohmann::json meta;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* At(int x, int y) const {
        return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    }
};

bool LoadAtlas(const std::string& name, Atlas& a) {
    std::ifstream in(AssetDir() + "/sprites/" + name + ".json");
    if (!in) return false;
    in >> a.meta;
    int n = 0;
    unsigned char* px =
        stbi_load((AssetDir() + "/sprites/" + a.meta.at("image").get<std::string>()).c_str(), &a.w,
                  &a.h, &n, 4);
    if (!px) return false;
    a.rgba.assign(px, px + size_t(a.w) * size_t(a.h) * 4);
    stbi_image_free(px);
    return true;
}

// A cover per song of the song table.
std::vector<std::string> Covers() {
    std::vector<std::string> names;
    for (const game::SongRow& s : game::kSongs) names.push_back("cover_" + std::string(s.id));
    return names;
}

const std::map<std::string, std::vector<std::string>>& Expected() {
    static const std::map<std::string, std::vector<std::string>> expected = {
        {"gameplay",
         {"avatar_normal", "avatar_big", "platform", "hot_spot", "ring", "ring_dashed", "glow",
          "soft_particle", "spark", "white_pixel", "gradient_bar", "crusher", "crown", "lock",
          "speed_line", "tap_hint", "shard", "trail"}},
        {"ui", {"button_options",      "button_back",        "button_music_on",
                "button_music_off",    "button_sound_on",    "button_sound_off",
                "button_voice_on",     "button_voice_off",   "button_loop_one",
                "button_loop_all",     "button_quality_low", "button_quality_medium",
                "button_quality_high", "button_delete_data", "button_leaderboard",
                "button_trophies",     "button_rate",        "button_credits",
                "button_pause",        "button_continue",    "button_badge",
                "button_check",        "button_cross",       "button_song_list",
                "button_tutorial",     "cover_dot",          "banner_panel",
                "free_continue",       "title_line",         "epic_character"}},
        // the one coloured drawing of the menus, apart so that the ui atlas stays grey
        {"grading", {"epic_badge"}},
        {"covers", Covers()},
        {"logo", {"quokil_logo"}},
        {"tutorial", {"tap_0", "tap_1", "tap_2", "tap_3"}},
        {"backdrop", {"bg_grid", "bg_hex", "bg_skyline", "bg_equaliser", "bg_glow"}},
        {"boot", {"glow", "title_line"}},
    };
    return expected;
}

class AtlasCheck : public ::testing::TestWithParam<std::string> {};

TEST_P(AtlasCheck, HoldsEveryNamedSpriteLaidOutCleanly) {
    Atlas a;
    ASSERT_TRUE(LoadAtlas(GetParam(), a)) << GetParam();
    EXPECT_EQ(a.meta.at("width").get<int>(), a.w);
    EXPECT_EQ(a.meta.at("height").get<int>(), a.h);
    EXPECT_GT(a.meta.at("pixelsPerUnit").get<int>(), 0);
    const auto& sprites = a.meta.at("sprites");
    for (const std::string& name : Expected().at(GetParam())) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(sprites.contains(name));
        const auto& s = sprites[name];
        const int x = s.at("x"), y = s.at("y"), w = s.at("w"), h = s.at("h");
        ASSERT_GE(x, 2);
        ASSERT_GE(y, 2);
        ASSERT_LE(x + w + 2, a.w);
        ASSERT_LE(y + h + 2, a.h);
        EXPECT_EQ(s.at("pivot").size(), 2u);
        EXPECT_EQ(s.at("border").size(), 4u);
        // Drawn: some pixel is not transparent.
        bool drawn = false;
        for (int yy = y; yy < y + h && !drawn; ++yy)
            for (int xx = x; xx < x + w && !drawn; ++xx) drawn = a.At(xx, yy)[3] > 0;
        EXPECT_TRUE(drawn);
        // Padding repeats the edge: the two columns left of the sprite equal its first column.
        for (int yy = y; yy < y + h; yy += std::max(1, h / 16))
            for (int d = 1; d <= 2; ++d)
                ASSERT_TRUE(std::equal(a.At(x, yy), a.At(x, yy) + 4, a.At(x - d, yy)))
                    << "row " << yy;
    }
    // No two padded rectangles overlap.
    std::vector<std::array<int, 4>> rects;
    for (auto& [n, s] : sprites.items())
        rects.push_back({int(s["x"]) - 2, int(s["y"]) - 2, int(s["x"]) + int(s["w"]) + 2,
                         int(s["y"]) + int(s["h"]) + 2});
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const auto& p = rects[i];
            const auto& q = rects[j];
            EXPECT_FALSE(p[0] < q[2] && q[0] < p[2] && p[1] < q[3] && q[1] < p[3])
                << "overlap " << i << " " << j;
        }
}

// The game loads the device-ready pixel file, not the PNG: it must hold the same pixels, and its
// coverage bits must mark exactly the texels that are not clear.
TEST_P(AtlasCheck, PixelFileHoldsThePngsPixelsAndTheirCoverage) {
    Atlas a;
    ASSERT_TRUE(LoadAtlas(GetParam(), a));
    ASSERT_TRUE(a.meta.contains("pixels"));
    platform::packed::Image p;
    std::string error;
    ASSERT_TRUE(platform::packed::Read(
        AssetDir() + "/sprites/" + a.meta.at("pixels").get<std::string>(), p, error))
        << error;
    ASSERT_EQ(p.width, a.w);
    ASSERT_EQ(p.height, a.h);
    EXPECT_TRUE(p.Rgba() == a.rgba);
    EXPECT_TRUE(p.covered == platform::packed::CoverageOf(a.w, a.h, a.rgba.data()));
    // Art drawn in white for the game to tint is kept as grey and alpha, half the memory.
    EXPECT_EQ(p.channels, platform::packed::AllGrey(a.rgba.size() / 4, a.rgba.data()) ? 2 : 4);
}

INSTANTIATE_TEST_SUITE_P(All, AtlasCheck,
                         ::testing::Values("gameplay", "ui", "grading", "covers", "logo",
                                           "tutorial", "backdrop", "boot"));

TEST(Manifest, EveryEntryNamesAnExistingFile) {
    const nlohmann::json& m = Manifest();
    ASSERT_TRUE(m.contains("entries"));
    std::map<std::string, int> kinds;
    for (const auto& e : m["entries"]) {
        const std::string path = e.at("path");
        std::ifstream f(AssetDir() + "/" + path, std::ios::binary | std::ios::ate);
        EXPECT_TRUE(f && f.tellg() > 0) << path;
        ++kinds[e.at("kind")];
        if (e.at("kind") == "sprite") {
            EXPECT_TRUE(e.contains("atlas")) << e.at("name");
        }
    }
    EXPECT_EQ(kinds["song"], game::kSongCount);
    EXPECT_EQ(kinds["atlas"], 8);
    EXPECT_GE(kinds["sprite"], 60);
    EXPECT_GE(kinds["sfx"], 20);
    EXPECT_GE(kinds["voice"], 80);
    EXPECT_EQ(kinds["font"], 2);
    EXPECT_EQ(kinds["glyphs"], 1);  // the main font's, drawn ahead
}

TEST(Font, MainFontCoversLatinGreekAndCyrillic) {
    const nlohmann::json* e = FindEntry("font", "main");
    ASSERT_NE(e, nullptr);
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(
        FT_New_Face(lib, (AssetDir() + "/" + e->at("path").get<std::string>()).c_str(), 0, &face),
        0);
    // "LΞGΞND", a Russian and a Greek word, and the score digits.
    for (char32_t c : std::u32string(U"AZaz09LΞGΞNDРекордΡεκόρ&'!"))
        EXPECT_NE(FT_Get_Char_Index(face, FT_ULong(c)), 0u)
            << "missing U+" << std::hex << uint32_t(c);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

}  // namespace
