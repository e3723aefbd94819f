// spritepack: rasterises the sprites of one atlas (SVG or procedural) and packs them into
// sprites/<atlas>.png (with the same pixels ready for the device in sprites/<atlas>.pixels)
// and sprites/<atlas>.json, plus a manifest fragment.
//   spritepack ATLASES.json ATLAS_NAME SVG_DIR OUT_DIR FRAGMENT.json [--prefix sprites/] [--preview
//   FILE.png]
//
// An atlas's "scale" (default 1) sets how many pixels it is rasterised at: every sprite's size
// and nine-slice border and the atlas's pixels per unit are multiplied by it, so each sprite
// keeps its size in the world and only its texture grows or shrinks. The sizes and borders in
// ATLASES.json stay those of scale 1; a scale that would leave any of them a fraction of a
// pixel is refused, since rounding it would change that sprite's world size. The padding
// between sprites stays 2 pixels.
//
// An atlas marked "uploadOnFirstDraw" reaches the device only when first drawn; one marked
// "loadOnUse" is not read while the game loads, only when one of its sprites is first asked for.
// The pixel file holds grey and alpha only where every texel is grey (see PackedPixels.h): a
// coloured drawing among white ones doubles its atlas's memory, so it goes in an atlas of its own.

#include "tools/spritepack/AtlasPacker.h"
#include "tools/spritepack/SvgRaster.h"

#include <nlohmann/json.hpp>

#include "stb_image_write.h"

#include "platform/render/PackedPixels.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// v pixels at scale 1, at the atlas's scale; nothing if that is not a whole number of pixels.
std::optional<int> ScaledPixels(int v, double scale) {
    const double s = v * scale;
    const double whole = std::round(s);
    if (std::fabs(s - whole) > 1e-6 || std::fabs(whole) > 1e6) return std::nullopt;
    return int(whole);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(
            stderr,
            "usage: spritepack ATLASES.json ATLAS SVG_DIR OUT_DIR FRAGMENT.json [--prefix REL/]\n");
        return 2;
    }
    const std::string specPath = argv[1], atlasName = argv[2], svgDir = argv[3], outDir = argv[4],
                      fragPath = argv[5];
    std::string prefix = "sprites/", preview;
    for (int i = 6; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--prefix")
            prefix = argv[i + 1];
        else if (a == "--preview")
            preview = argv[i + 1];  // the atlas over a dark backdrop, for looking at
        else {
            std::fprintf(stderr, "spritepack: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    nlohmann::json layout;
    try {
        std::ifstream in(specPath);
        if (!in) throw std::runtime_error("cannot open file");
        in >> layout;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "spritepack: %s: %s\n", specPath.c_str(), e.what());
        return 1;
    }
    if (!layout.contains("atlases") || !layout["atlases"].contains(atlasName)) {
        std::fprintf(stderr, "spritepack: %s: no atlas \"%s\"\n", specPath.c_str(),
                     atlasName.c_str());
        return 1;
    }
    const nlohmann::json atlasSpec = layout["atlases"][atlasName];
    const int ppu = atlasSpec.value("pixelsPerUnit", 256);
    const int maxWidth = atlasSpec.value("maxWidth", 4096);
    const int padding = 2;
    const nlohmann::json scaleSpec = atlasSpec.value("scale", nlohmann::json(1.0));
    const double scale = scaleSpec.is_number() ? scaleSpec.get<double>() : 0.0;
    if (!(scale > 0.0 && scale <= 4.0)) {
        std::fprintf(stderr,
                     "spritepack: atlas \"%s\": scale must be a number above 0 and at most 4\n",
                     atlasName.c_str());
        return 1;
    }
    // Written as a whole number where it is one, as every atlas at scale 1 has it.
    const double scaledPpu = ppu * scale;
    const nlohmann::json ppuOut = scaledPpu == std::round(scaledPpu)
                                      ? nlohmann::json(int(std::lround(scaledPpu)))
                                      : nlohmann::json(scaledPpu);

    std::vector<std::string> names;
    std::vector<tools::Image> images;
    std::vector<nlohmann::json> specs;
    std::vector<std::vector<int>> borders;
    std::map<std::string, std::string> svgCache;
    for (auto& [name, s] : atlasSpec.at("sprites").items()) {
        const std::vector<int> authored = s.value("size", std::vector<int>{ppu, ppu});
        if (authored.size() != 2 || authored[0] <= 0 || authored[1] <= 0 || authored[0] > 4096 ||
            authored[1] > 4096) {
            std::fprintf(stderr, "spritepack: sprite \"%s\": size must be [w, h] within 1..4096\n",
                         name.c_str());
            return 1;
        }
        std::vector<int> size, border;
        for (int v : authored)
            if (auto px = ScaledPixels(v, scale)) size.push_back(*px);
        if (size.size() != 2 || size[0] < 1 || size[1] < 1 || size[0] > 4096 || size[1] > 4096) {
            std::fprintf(stderr,
                         "spritepack: sprite \"%s\": size %dx%d at scale %g is not a whole number "
                         "of pixels within 1..4096\n",
                         name.c_str(), authored[0], authored[1], scale);
            return 1;
        }
        const std::vector<int> authoredBorder = s.value("border", std::vector<int>{0, 0, 0, 0});
        for (int v : authoredBorder)
            if (auto px = ScaledPixels(v, scale)) border.push_back(*px);
        if (authoredBorder.size() != 4 || border.size() != 4) {
            std::fprintf(
                stderr,
                "spritepack: sprite \"%s\": border must be four pixel counts, whole at scale %g\n",
                name.c_str(), scale);
            return 1;
        }
        tools::Image im;
        std::string error;
        bool ok;
        if (s.contains("procedural")) {
            ok = tools::ProceduralSprite(s["procedural"].get<std::string>(), size[0], size[1], im,
                                         error);
        } else {
            const std::string file = svgDir + "/" + s.at("svg").get<std::string>();
            if (!svgCache.count(file)) {
                std::ifstream in(file);
                if (!in) {
                    std::fprintf(stderr, "spritepack: sprite \"%s\": cannot open %s\n",
                                 name.c_str(), file.c_str());
                    return 1;
                }
                std::stringstream ss;
                ss << in.rdbuf();
                svgCache[file] = ss.str();
            }
            std::map<std::string, std::string> vars;
            const nlohmann::json varSpec = s.value("vars", nlohmann::json::object());
            for (auto& [k, v] : varSpec.items())
                vars[k] = v.is_string() ? v.get<std::string>() : v.dump();
            ok = tools::RasteriseSvg(svgCache[file], vars, size[0], size[1], im, error);
        }
        if (!ok) {
            std::fprintf(stderr, "spritepack: sprite \"%s\": %s\n", name.c_str(), error.c_str());
            return 1;
        }
        names.push_back(name);
        images.push_back(std::move(im));
        specs.push_back(s);
        borders.push_back(border);
    }

    tools::Image atlas;
    std::vector<tools::PackedSprite> placed;
    std::string error;
    if (!tools::PackAtlas(names, images, maxWidth, padding, atlas, placed, error)) {
        std::fprintf(stderr, "spritepack: atlas \"%s\": %s\n", atlasName.c_str(), error.c_str());
        return 1;
    }
    const std::string png = atlasName + ".png";
    if (!stbi_write_png((outDir + "/" + png).c_str(), atlas.width, atlas.height, 4,
                        atlas.rgba.data(), atlas.width * 4)) {
        std::fprintf(stderr, "spritepack: cannot write %s/%s\n", outDir.c_str(), png.c_str());
        return 1;
    }
    // The same pixels ready for the device, which the game loads instead of inflating the PNG
    // (the PNG stays for people and tools to look at).
    const std::string pixels = atlasName + ".pixels";
    if (!platform::packed::Write(outDir + "/" + pixels, atlas.width, atlas.height,
                                 atlas.rgba.data(), error)) {
        std::fprintf(stderr, "spritepack: %s\n", error.c_str());
        return 1;
    }
    if (!preview.empty()) {
        std::vector<uint8_t> rgb(size_t(atlas.width) * size_t(atlas.height) * 3);
        for (size_t i = 0; i < size_t(atlas.width) * size_t(atlas.height); ++i) {
            const uint8_t* p = &atlas.rgba[i * 4];
            const int bg[3] = {26, 20, 48};
            for (int c = 0; c < 3; ++c)
                rgb[i * 3 + size_t(c)] = uint8_t((p[c] * p[3] + bg[c] * (255 - p[3])) / 255);
        }
        stbi_write_png(preview.c_str(), atlas.width, atlas.height, 3, rgb.data(), atlas.width * 3);
    }
    nlohmann::json sprites = nlohmann::json::object();
    nlohmann::json entries = nlohmann::json::array();
    entries.push_back({{"kind", "atlas"},
                       {"name", atlasName},
                       {"path", prefix + atlasName + ".json"},
                       {"image", prefix + png},
                       {"pixelsPerUnit", ppuOut}});
    // Read when a sprite of it is first asked for, not while the game loads.
    if (atlasSpec.value("loadOnUse", false)) entries.back()["loadOnUse"] = true;
    for (size_t i = 0; i < placed.size(); ++i) {
        const auto& p = placed[i];
        sprites[p.name] = {{"x", p.x},
                           {"y", p.y},
                           {"w", p.w},
                           {"h", p.h},
                           {"pivot", specs[i].value("pivot", std::vector<double>{0.5, 0.5})},
                           {"border", borders[i]}};
        // Named atlas/sprite: the same small helper sprite (a white pixel) may sit in several
        // atlases.
        entries.push_back({{"kind", "sprite"},
                           {"name", atlasName + "/" + p.name},
                           {"sprite", p.name},
                           {"atlas", atlasName},
                           {"path", prefix + png}});
    }
    nlohmann::json meta = {
        {"image", png},           {"pixels", pixels},        {"width", atlas.width},
        {"height", atlas.height}, {"pixelsPerUnit", ppuOut}, {"sprites", sprites}};
    // Atlases that most runs never show reach the device only when first drawn.
    if (atlasSpec.value("uploadOnFirstDraw", false)) meta["uploadOnFirstDraw"] = true;
    std::ofstream(outDir + "/" + atlasName + ".json") << meta.dump(1) << "\n";
    std::ofstream frag(fragPath);
    frag << nlohmann::json{{"entries", entries}}.dump(1) << "\n";
    if (!frag) {
        std::fprintf(stderr, "spritepack: cannot write %s\n", fragPath.c_str());
        return 1;
    }
    std::printf("spritepack: %s %dx%d, %zu sprites, scale %g\n", atlasName.c_str(), atlas.width,
                atlas.height, placed.size(), scale);
    return 0;
}
