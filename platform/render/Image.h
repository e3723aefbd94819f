#pragma once
// A read-back frame: RGBA8 pixels, rows top first (as image files store them).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    // Pixel at x, y with y counted from the bottom (screen convention), as 0..1 floats.
    Color PixelAt(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
        const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
    // Writes a PNG; false (with a logged error) on failure.
    bool WritePng(const std::string& path) const;
};

}  // namespace platform
