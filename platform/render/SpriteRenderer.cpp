/*
 * Turns a sprite, its tint and the object's transform into world-space vertices and indices. Emit
 * copies them into a sink, while Keep lends out pointers to the stored arrays. Both go through
 * Refresh, which compares a key of the inputs with the last one and rebuilds only on a difference.
 * BuildGeometry makes the simple shape itself and passes sliced sprites on to BuildSliced; both
 * fill the same two arrays, emptied first. Emit and Keep read through the sprite pointer, so
 * HasContent must hold before either is called.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/render/GeometrySink.h"

namespace platform {

namespace {
// Whether leaving out fully transparent texels changes nothing: true for the blends that
// weigh the source by its alpha, with the texture mapped as the sprite has it.
bool ClearTexelsInvisible(const Material& m) {
    // A blend that ignores alpha could show the colour stored in a clear texel, so cutting such
    // texels away would change the picture.
    BlendMode b = m.shader()->blend();
    if (b != BlendMode::Alpha && b != BlendMode::Additive) return false;
    // The outline is in fractions of the sprite's own rectangle; a scale or offset would slide
    // visible texels out of it.
    Vector2 s = m.GetTextureScale(Material::kMainTex()),
            o = m.GetTextureOffset(Material::kMainTex());
    return s.x == 1 && s.y == 1 && o.x == 0 && o.y == 0;
}
}  // namespace

// A sliced sprite with a zero or negative side, such as size {3, 0}, counts as empty; a simple one
// ignores size.
bool SpriteRenderer::HasContent() const {
    if (!sprite || color.a <= 0.0f) return false;
    return drawMode == SpriteDrawMode::Simple || (size.x > 0 && size.y > 0);
}

void SpriteRenderer::Refresh(Material* m) {
    const bool tight = drawMode == SpriteDrawMode::Simple && ClearTexelsInvisible(*m);
    // The sprite's fields are copied beside its pointer, so editing a pivot or rect in place is
    // noticed too. Likewise tight records the outcome of the material test, so a new blend mode on
    // the same material forces a rebuild when it changes that outcome.
    GeometryKey k{transform()->worldStamp(),
                  m,
                  sprite,
                  sprite->texture.get(),
                  sprite->rect,
                  sprite->pivot,
                  sprite->pixelsPerUnit,
                  sprite->border,
                  sprite->meshType,
                  color,
                  size,
                  flipX,
                  flipY,
                  tight,
                  drawMode};
    if (built_ && k == key_) return;
    BuildGeometry(tight);
    key_ = k;
    built_ = true;
    // The first build gets 1, so the initial 0 of version_ never stands for built geometry.
    static uint64_t versions = 0;  // one sequence for all sprites: a version is never reused
    version_ = ++versions;
}

// The pointers lead into this object's own vectors, so they hold only until the next rebuild
// refills them. Refresh has to run before the version, pointers and counts are read.
bool SpriteRenderer::Keep(KeptGeometry& out) {
    Material* m = sharedMaterial();
    Refresh(m);
    out.version = version_;
    out.material = m;
    out.texture = sprite->texture ? sprite->texture.get() : Texture::White().get();
    out.vertices = vertices_.data();
    out.vertexCount = static_cast<uint32_t>(vertices_.size());
    out.indices = indices_.data();
    out.indexCount = static_cast<uint32_t>(indices_.size());
    return true;
}

void SpriteRenderer::Emit(GeometrySink& sink, const Camera&) {
    Material* m = sharedMaterial();
    Texture* tex = sprite->texture ? sprite->texture.get() : Texture::White().get();
    sink.SetState(m, tex);
    Refresh(m);
    uint32_t base;
    // The stored indices count from 0, so the base returned here goes to AddIndices with them.
    Vertex* v = sink.AddVertices(static_cast<uint32_t>(vertices_.size()), base);
    std::copy(vertices_.begin(), vertices_.end(), v);
    sink.AddIndices(indices_.data(), static_cast<uint32_t>(indices_.size()), base);
}

void SpriteRenderer::BuildGeometry(bool tight) {
    vertices_.clear();
    indices_.clear();
    Matrix4x4 m4 = transform()->localToWorldMatrix();
    Vector4 uv = sprite->uv();  // v0 top, v1 bottom
    if (drawMode == SpriteDrawMode::Sliced) {
        BuildSliced(m4, uv);
        return;
    }
    // A 200 x 100 pixel sprite at 100 pixels per unit is 2 x 1 units; with a centred pivot x runs
    // from -1 to 1 and y from -0.5 to 0.5.
    Vector2 sz = sprite->size();
    float x0 = -sprite->pivot.x * sz.x, y0 = -sprite->pivot.y * sz.y;
    float x1 = x0 + sz.x, y1 = y0 + sz.y;
    // Flipping mirrors the sprite about its pivot (the object's origin).
    if (flipX) x0 = -x0, x1 = -x1;
    // After one flip the corners swap sides while their texture coordinates stay, which mirrors
    // the image and also reverses the triangles' winding; two flips restore it.
    if (flipY) y0 = -y0, y1 = -y1;
    static const std::vector<Vector2> kFull{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<Vector2>& outline = tight ? sprite->outline() : kFull;
    const uint32_t n = static_cast<uint32_t>(outline.size());
    vertices_.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        Vector2 f = outline[i];
        Vector3 p = m4.MultiplyPoint3x4({x0 + (x1 - x0) * f.x, y0 + (y1 - y0) * f.y, 0});
        // The outline's y goes up but v goes down, so v starts from the bottom value uv.w and
        // moves towards uv.y.
        vertices_[i] = {p.x,
                        p.y,
                        p.z,
                        uv.x + (uv.z - uv.x) * f.x,
                        uv.w + (uv.y - uv.w) * f.y,
                        color.r,
                        color.g,
                        color.b,
                        color.a};
    }
    // a fan over the convex outline, at most eight triangles
    for (uint32_t i = 1; i + 1 < n && indices_.size() + 3 <= 24; ++i)
        indices_.insert(indices_.end(), {0, i, i + 1});
}

// Lays a 4 x 4 grid of vertices over the sprite, its inner lines on the borders, and joins them
// into at most nine cells. The pivot is a fraction of the drawn size here, not of the sprite's
// own.
void SpriteRenderer::BuildSliced(const Matrix4x4& m4, Vector4 uv) {
    float ppu = sprite->pixelsPerUnit;
    float w = std::max(0.0f, size.x), h = std::max(0.0f, size.y);
    // Border widths in local units, never wider than the sprite itself.
    float rw = sprite->rect.width, rh = sprite->rect.height;
    // The left border is served first and the right gets what remains: 70 and 60 on a sprite 100
    // pixels wide become 70 and 30.
    float bl = std::clamp(sprite->border.x, 0.0f, rw),
          br = std::clamp(sprite->border.z, 0.0f, rw - bl);
    float bb = std::clamp(sprite->border.y, 0.0f, rh),
          bt = std::clamp(sprite->border.w, 0.0f, rh - bb);
    float left = bl / ppu, right = br / ppu, bottom = bb / ppu, top = bt / ppu;
    // Both sides shrink by one factor: borders of 1.5 and 0.5 in a width of 1 become 0.75 and
    // 0.25, leaving the centre no width.
    if (left + right > w) {
        float k = w / (left + right);
        left *= k, right *= k;
    }
    if (bottom + top > h) {
        float k = h / (bottom + top);
        bottom *= k, top *= k;
    }
    float x0 = -sprite->pivot.x * w, y0 = -sprite->pivot.y * h;
    float xs[4] = {x0, x0 + left, x0 + w - right, x0 + w};
    float ys[4] = {y0, y0 + bottom, y0 + h - top, y0 + h};
    if (flipX)
        for (float& x : xs) x = -x;
    if (flipY)
        for (float& y : ys) y = -y;
    // Texture coordinates of the slice lines (v = 0 at the top of the texture).
    float du = rw > 0 ? (uv.z - uv.x) / rw : 0, dv = rh > 0 ? (uv.w - uv.y) / rh : 0;
    // These use the pixel borders, not the shrunken widths, so a squeezed corner still shows its
    // whole piece of the texture.
    float us[4] = {uv.x, uv.x + bl * du, uv.z - br * du, uv.z};
    float vs[4] = {uv.w, uv.w - bb * dv, uv.y + bt * dv, uv.y};
    vertices_.resize(16);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            Vector3 p = m4.MultiplyPoint3x4({xs[i], ys[j], 0});
            vertices_[static_cast<size_t>(j * 4 + i)] = {p.x,     p.y,     p.z,     us[i],  vs[j],
                                                         color.r, color.g, color.b, color.a};
        }
    // Rows or columns of no width (no border on that side) get no triangles.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
            // Four vertices make a row, so a + 4 is the one above and a + 5 its right neighbour:
            // the centre cell uses 5, 6, 10 and 9.
            uint32_t a = static_cast<uint32_t>(j * 4 + i), b = a + 1, c = a + 5, d = a + 4;
            indices_.insert(indices_.end(), {a, b, c, a, c, d});
        }
}

}  // namespace platform
