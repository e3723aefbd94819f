#pragma once
// Packing of sprite images into one atlas cut to the size they need (sides a multiple of 4, not
// a power of two), with a padding band around every sprite whose pixels repeat the sprite's
// edge (extrusion), so bilinear sampling at a sprite's border never picks up its neighbour.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight alpha
};

struct PackedSprite {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;  // top-left pixel of the sprite itself, padding excluded
};

// Packs the images (in the given order of names) into an atlas no wider than maxWidth (and no
// taller, where the sprites allow); returns false if one image is wider than the atlas allows.
bool PackAtlas(const std::vector<std::string>& names, const std::vector<Image>& images,
               int maxWidth, int padding, Image& atlas, std::vector<PackedSprite>& placed,
               std::string& error);

}  // namespace tools
