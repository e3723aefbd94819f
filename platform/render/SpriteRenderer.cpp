#include "platform/render/SpriteRenderer.h"

#include "platform/core/Transform.h"
#include "platform/render/GeometrySink.h"

namespace platform {

void SpriteRenderer::Emit(GeometrySink& sink, const Camera&) {
    Material* m = sharedMaterial();
    Texture* tex = sprite->texture ? sprite->texture.get() : Texture::White().get();
    sink.SetState(m, tex);
    Vector2 sz = sprite->size();
    float x0 = -sprite->pivot.x * sz.x, y0 = -sprite->pivot.y * sz.y;
    float x1 = x0 + sz.x, y1 = y0 + sz.y;
    // Flipping mirrors the sprite about its pivot (the object's origin).
    if (flipX) x0 = -x0, x1 = -x1;
    if (flipY) y0 = -y0, y1 = -y1;
    Matrix4x4 m4 = transform()->localToWorldMatrix();
    const std::vector<Vector2>& outline = sprite->outline();
    Vector4 uv = sprite->uv();  // v0 top, v1 bottom
    if (outline.size() == 4) {
        const Vector3 c[4] = {m4.MultiplyPoint3x4({x0, y0, 0}), m4.MultiplyPoint3x4({x1, y0, 0}),
                              m4.MultiplyPoint3x4({x1, y1, 0}), m4.MultiplyPoint3x4({x0, y1, 0})};
        sink.AddQuad(c, uv, color);
        return;
    }
    uint32_t n = static_cast<uint32_t>(outline.size()), base;
    Vertex* v = sink.AddVertices(n, base);
    for (uint32_t i = 0; i < n; ++i) {
        Vector2 f = outline[i];
        Vector3 p = m4.MultiplyPoint3x4({x0 + (x1 - x0) * f.x, y0 + (y1 - y0) * f.y, 0});
        v[i] = {p.x, p.y, p.z, uv.x + (uv.z - uv.x) * f.x, uv.w + (uv.y - uv.w) * f.y, color.r, color.g, color.b, color.a};
    }
    uint32_t idx[3 * 8];
    uint32_t k = 0;
    for (uint32_t i = 1; i + 1 < n && k + 3 <= 24; ++i) idx[k++] = 0, idx[k++] = i, idx[k++] = i + 1;
    sink.AddIndices(idx, k, base);
}

}  // namespace platform
