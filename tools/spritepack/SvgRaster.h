#pragma once
// SVG to straight-alpha RGBA through librsvg and cairo, and the few sprites that are easier
// to compute than to draw (glows, soft particles, gradients, a white pixel).

#include "tools/spritepack/AtlasPacker.h"

#include <map>
#include <string>

namespace tools {

// Replaces every {{key}} in the SVG text with its value before rendering, so one drawing can
// serve several frames or tints.
bool RasteriseSvg(const std::string& svgText, const std::map<std::string, std::string>& vars,
                  int width, int height, Image& out, std::string& error);

// kind: "white", "glow", "soft", "gradient" (vertical, opaque at the bottom), "ring".
bool ProceduralSprite(const std::string& kind, int width, int height, Image& out,
                      std::string& error);

}  // namespace tools
