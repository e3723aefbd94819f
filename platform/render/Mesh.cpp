/*
 * Builds simple shapes as indexed triangle lists, centred on the origin except for Extrude, which
 * keeps the outline's own x and y. The flat shapes lie at z = 0, and Box is an extruded rectangle.
 * Texture v runs downwards, 0 at the top, so the builders that derive it from y flip it. Segment
 * counts that are too low are raised to the least that still gives a shape.
 */
#include "platform/render/Mesh.h"

#include <cmath>

namespace platform {

std::pair<Vector3, Vector3> Mesh::bounds() const {
    if (vertices.empty()) return {};
    // Starts from a real vertex, not from zero, so a mesh lying away from the origin does not get
    // bounds stretched to reach it.
    Vector3 lo = vertices[0], hi = vertices[0];
    for (auto& v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    return {lo, hi};
}

std::shared_ptr<Mesh> Mesh::Quad(float w, float h) {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    m->vertices = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
    m->uv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    m->triangles = {0, 1, 2, 0, 2, 3};
    return m;
}

std::shared_ptr<Mesh> Mesh::Ring(float inner, float outer, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "Ring";
    segments = std::max(3, segments);
    // One pair more than there are segments: the last lies where the first does but has u = 1
    // instead of 0, so the texture ends at the seam and does not run backwards across the last
    // segment. With 4 segments that makes 10 vertices and 8 triangles.
    for (int i = 0; i <= segments; ++i) {
        float t = static_cast<float>(i) / segments;
        float a = Mathf::PI * 0.5f - t * 2 * Mathf::PI;  // from +y, clockwise
        float c = std::cos(a), s = std::sin(a);
        m->vertices.push_back({c * outer, s * outer, 0});
        m->vertices.push_back({c * inner, s * inner, 0});
        m->uv.push_back({t, 0});
        m->uv.push_back({t, 1});
    }
    for (int i = 0; i < segments; ++i) {
        // Even vertices are on the outer edge and odd ones on the inner, so a segment joins its
        // own pair to the next.
        int o0 = 2 * i, i0 = o0 + 1, o1 = o0 + 2, i1 = o0 + 3;
        m->triangles.insert(m->triangles.end(), {o0, o1, i1, o0, i1, i0});
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Disc(float r, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "Disc";
    segments = std::max(3, segments);
    m->vertices.push_back({0, 0, 0});
    m->uv.push_back({0.5f, 0.5f});
    // The rim's first point is repeated at the end, so the fan below can use i + 1 without
    // wrapping.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * Mathf::PI * i / segments;
        float c = std::cos(a), s = std::sin(a);
        m->vertices.push_back({c * r, s * r, 0});
        m->uv.push_back({0.5f + 0.5f * c, 0.5f - 0.5f * s});
    }
    for (int i = 1; i <= segments; ++i) m->triangles.insert(m->triangles.end(), {0, i, i + 1});
    return m;
}

std::shared_ptr<Mesh> Mesh::RoundedBar(float w, float h, float r, int cornerSegments) {
    // A larger radius would make the corner arcs overlap: a 4 by 1 bar asked for 2 gets 0.5, which
    // rounds its ends into half circles.
    r = std::clamp(r, 0.0f, std::min(w, h) * 0.5f);
    cornerSegments = std::max(1, cornerSegments);
    std::vector<Vector2> outline;
    const Vector2 centres[4] = {{w / 2 - r, h / 2 - r},
                                {-w / 2 + r, h / 2 - r},
                                {-w / 2 + r, -h / 2 + r},
                                {w / 2 - r, -h / 2 + r}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= cornerSegments; ++i) {
            // Corner c sweeps the quarter turn from c * 90 degrees, which ties the order of
            // centres to the angles: top right first, then anticlockwise. The straight sides come
            // from joining one corner's last point to the next one's first.
            float a = (c + static_cast<float>(i) / cornerSegments) * Mathf::PI * 0.5f;
            outline.push_back(centres[c] + Vector2(std::cos(a), std::sin(a)) * r);
        }
    auto m = std::make_shared<Mesh>();
    m->name = "RoundedBar";
    m->vertices.push_back({0, 0, 0});
    m->uv.push_back({0.5f, 0.5f});
    for (auto& p : outline) {
        m->vertices.push_back({p.x, p.y, 0});
        m->uv.push_back({w > 0 ? p.x / w + 0.5f : 0.5f, h > 0 ? 0.5f - p.y / h : 0.5f});
    }
    int n = static_cast<int>(outline.size());
    // No outline point is repeated here, so the modulo closes the fan: with 4 corner segments n is
    // 20 and the last triangle is 0, 20, 1.
    for (int i = 0; i < n; ++i)
        m->triangles.insert(m->triangles.end(), {0, 1 + i, 1 + (i + 1) % n});
    return m;
}

std::shared_ptr<Mesh> Mesh::Extrude(const std::vector<Vector2>& poly, float depth) {
    auto m = std::make_shared<Mesh>();
    m->name = "Extruded";
    int n = static_cast<int>(poly.size());
    // Fewer than three points enclose no area; the mesh comes back named but empty.
    if (n < 3) return m;
    float zf = -depth / 2, zb = depth / 2;  // front faces the camera (which looks along +z)
    Vector2 lo = poly[0], hi = poly[0];
    for (auto& p : poly)
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)},
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    auto uvOf = [&](Vector2 p) {
        return Vector2{hi.x > lo.x ? (p.x - lo.x) / (hi.x - lo.x) : 0.5f,
                       hi.y > lo.y ? 1 - (p.y - lo.y) / (hi.y - lo.y) : 0.5f};
    };
    // caps as fans (the outlines used are convex or star-shaped about their first point)
    for (float z : {zf, zb})
        for (auto& p : poly) {
            m->vertices.push_back({p.x, p.y, z});
            m->uv.push_back(uvOf(p));
        }
    // The front cap holds vertices 0 to n - 1 and the back cap n to 2n - 1. The back is wound the
    // other way round, so the two caps face opposite ways.
    for (int i = 1; i + 1 < n; ++i) {
        m->triangles.insert(m->triangles.end(), {0, i, i + 1});
        m->triangles.insert(m->triangles.end(), {n, n + i + 1, n + i});
    }
    // Each wall has four vertices of its own, shared with neither the caps nor the next wall. A
    // four-point outline gives 8 + 16 = 24 vertices and 4 + 8 = 12 triangles. Texture coordinates
    // ignore z, so a wall repeats the outline's edge colours through the depth.
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        int base = static_cast<int>(m->vertices.size());
        for (auto [p, z] : {std::pair{poly[i], zf}, {poly[j], zf}, {poly[j], zb}, {poly[i], zb}}) {
            m->vertices.push_back({p.x, p.y, z});
            m->uv.push_back(uvOf(p));
        }
        m->triangles.insert(m->triangles.end(),
                            {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Box(Vector3 s) {
    auto m = Extrude(
        {{-s.x / 2, -s.y / 2}, {s.x / 2, -s.y / 2}, {s.x / 2, s.y / 2}, {-s.x / 2, s.y / 2}}, s.z);
    m->name = "Box";
    return m;
}

}  // namespace platform
