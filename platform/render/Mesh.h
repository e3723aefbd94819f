#pragma once
// A triangle mesh in local space with optional texture coordinates and vertex colours, and the
// simple shapes the game's content is made of.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Mesh {
  public:
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;     // v = 0 at the top of the texture; may be empty
    std::vector<Color> colors;   // may be empty (white)
    std::vector<int> triangles;  // three indices per triangle
    std::string name;

    void Clear() { vertices.clear(), uv.clear(), colors.clear(), triangles.clear(); }
    // Local bounds (min, max).
    std::pair<Vector3, Vector3> bounds() const;

    // width x height centred on the origin, uv covering the texture.
    static std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);
    // Flat ring in the xy plane; u runs once round (from +y, clockwise seen from the camera),
    // v from 0 at the outer edge to 1 at the inner one. With a ramp texture and "Unlit/Cutoff"
    // this gives a fill-by-angle ring.
    static std::shared_ptr<Mesh> Ring(float innerRadius, float outerRadius, int segments = 64);
    static std::shared_ptr<Mesh> Disc(float radius, int segments = 48);
    // A bar with round ends of `radius` (at most half the height).
    static std::shared_ptr<Mesh> RoundedBar(float width, float height, float radius,
                                            int cornerSegments = 8);
    // A prism: the polygon (counter-clockwise, xy) extruded from z = -depth/2 to +depth/2.
    static std::shared_ptr<Mesh> Extrude(const std::vector<Vector2>& polygon, float depth);
    // A unit-sized box by default.
    static std::shared_ptr<Mesh> Box(Vector3 size = Vector3::one());
};

}  // namespace platform
