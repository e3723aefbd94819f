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
    const Vector3 c[4] = {m4.MultiplyPoint3x4({x0, y0, 0}), m4.MultiplyPoint3x4({x1, y0, 0}),
                          m4.MultiplyPoint3x4({x1, y1, 0}), m4.MultiplyPoint3x4({x0, y1, 0})};
    sink.AddQuad(c, sprite->uv(), color);
}

}  // namespace platform
