#pragma once
// Draws a sprite at its object's transform, tinted by `color`. Sprites of one atlas with the
// same material draw together in one call, whatever their draw mode.
//
// Draw modes:
//  - Simple: the sprite at its own size (rect / pixelsPerUnit), scaled by the transform.
//  - Sliced: nine-slicing. The sprite is drawn `size` local units large; its border (left,
//    bottom, right, top in pixels, from the atlas) marks corners that keep their size, edges
//    that stretch one way and a centre that stretches both ways, so a rounded button or panel
//    can take any size without distorting its corners. When `size` is smaller than two
//    borders, the corners shrink together to fit. The transform's scale still scales
//    everything, corners included: resize a sliced sprite through `size`.
#include <vector>

#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace platform {

enum class SpriteDrawMode { Simple, Sliced };

class SpriteRenderer : public Renderer {
  public:
    Sprite* sprite = nullptr;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    // The drawn size in Sliced mode, in local units (negative values count as zero).
    Vector2 size{1, 1};

    void Emit(GeometrySink& sink, const Camera& camera) override;
    const Texture* batchTexture() const override {
        return sprite ? sprite->texture.get() : nullptr;
    }
    bool HasContent() const override;
    bool Keep(KeptGeometry& out) override;

  private:
    // Everything the world-space geometry is made from. Most sprites stand still most of the
    // time, so the geometry is kept and made again only when one of these moves.
    struct GeometryKey {
        uint64_t placement = 0;  // the transform's world stamp
        const Material* material = nullptr;
        const Sprite* sprite = nullptr;
        const Texture* texture = nullptr;
        Rect rect;
        Vector2 pivot;
        float pixelsPerUnit = 0;
        Vector4 border;
        Sprite::MeshType meshType = Sprite::MeshType::FullRect;
        Color color;
        Vector2 size;
        bool flipX = false, flipY = false, tight = false;
        SpriteDrawMode drawMode = SpriteDrawMode::Simple;
        bool operator==(const GeometryKey&) const = default;
    };
    // Makes the geometry again if anything it is made from changed.
    void Refresh(Material* material);
    void BuildGeometry(bool tight);
    void BuildSliced(const Matrix4x4& m, Vector4 uv);
    GeometryKey key_;
    bool built_ = false;
    uint64_t version_ = 0;
    std::vector<Vertex> vertices_;   // world space
    std::vector<uint32_t> indices_;  // from the first of vertices_
};

}  // namespace platform
