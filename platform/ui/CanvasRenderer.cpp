/*
 * Emit walks the graphics under the canvas object, skips those with nothing to show, and writes
 * each mesh to the sink as world-space vertices with a material and a texture. Sprites and plain
 * colours share one path, while text vertices carry a character and a corner number that
 * GlyphCorner turns into the glyph's real quad.
 */
#include "platform/ui/CanvasRenderer.h"

#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/GeometrySink.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace platform::ui {

namespace {
// Where a text vertex's corner sits in its fixed-advance cell: top-left, top-right,
// bottom-right, bottom-left (the order Text writes its glyph quads in).
constexpr float kCornerX[4] = {0, 1, 1, 0};
constexpr float kCornerY[4] = {1, 1, 0, 0};

// The glyph's own quad inside the cell, for the corner the vertex stands for.
Vector3 GlyphCorner(const Font::Glyph& g, Vector3 cellCorner, int corner, float em) {
    // Cells are taken as 0.6 em wide and one em high. Taking the corner's offset away gives the
    // same bottom-left point from each of the four vertices, so every vertex can be handled alone.
    const float advance = em * 0.6f;
    const Vector3 cellBottomLeft{cellCorner.x - kCornerX[corner] * advance,
                                 cellCorner.y - kCornerY[corner] * em, cellCorner.z};
    // Centres the glyph in its cell: at em 20 the cell is 12 wide, so a glyph advance of 0.5 em
    // (10) moves the pen 1 to the right.
    const float penX = cellBottomLeft.x + (advance - g.advance * em) * 0.5f;
    const float baseline = cellBottomLeft.y + 0.22f * em;
    const float x = penX + (g.left + kCornerX[corner] * g.width) * em;
    const float y = baseline + (g.top - (1.0f - kCornerY[corner]) * g.height) * em;
    return {x, y, cellBottomLeft.z};
}
}  // namespace

Material* CanvasRenderer::DefaultMaterial() const {
    return DefaultMaterials::Sprite();
}

void CanvasRenderer::Emit(GeometrySink& sink, const Camera& camera) {
    lastQuads_ = 0;
    const Canvas* canvas = GetComponent<Canvas>();
    // A renderer without a canvas on its object is treated as an overlay.
    const bool overlay = !canvas || canvas->renderMode == RenderMode::ScreenSpaceOverlay;
    Font* font = nullptr;
    for (Graphic* graphic : gameObject()->GetComponentsInChildren<Graphic>()) {
        if (!graphic->IsActive()) continue;
        const float alpha = CanvasGroup::GroupAlpha(graphic->gameObject());
        // Tested before mesh() is called, so a graphic hidden by its groups is not rebuilt while
        // it stays hidden.
        if (alpha <= 0.0f) continue;
        const VertexHelper& mesh = graphic->mesh();
        if (mesh.currentIndexCount() == 0) continue;

        Text* text = dynamic_cast<Text*>(graphic);
        Image* image = dynamic_cast<Image*>(graphic);
        Vector4 uv{0, 0, 1, 1};  // u0, v0 (top), u1, v1 (bottom)
        if (text) {
            // Fetched at the first text and shared by the later ones; without a font, text is
            // skipped but images are still drawn.
            if (!font) font = Font::Default();
            if (!font) continue;
            sink.SetState(DefaultMaterials::Text(), font->atlas().get());
        } else {
            // The fallback for graphics with no sprite and for sprites with no texture.
            Texture* tex = Texture::White().get();
            if (image && image->sprite()) {
                if (image->sprite()->texture) tex = image->sprite()->texture.get();
                uv = image->sprite()->uv();
            }
            sink.SetState(sharedMaterial(), tex);
        }

        const Matrix4x4 toWorld = graphic->transform()->localToWorldMatrix();
        const float em = text ? static_cast<float>(text->fontSize()) : 0.0f;
        uint32_t base = 0;
        Vertex* out = sink.AddVertices(static_cast<uint32_t>(mesh.currentVertCount()), base);
        for (int i = 0; i < mesh.currentVertCount(); ++i) {
            const UIVertex& v = mesh.vertices()[static_cast<size_t>(i)];
            Vector3 local = v.position;
            // Maps 0..1 into the sprite's part of the texture: with u0 0.25 and u1 0.5, an input
            // of 0.5 gives 0.375. The v line starts from uv.w because uv0.y is 0 at the bottom.
            float u = uv.x + (uv.z - uv.x) * v.uv0.x;
            float vv = uv.w + (uv.y - uv.w) * v.uv0.y;
            if (text) {
                // In text, uv0.x holds the character code and uv0.y the corner number; the mask
                // keeps the index inside the four-entry corner tables.
                const int corner = static_cast<int>(v.uv0.y) & 3;
                const Font::Glyph& g = font->GetGlyph(static_cast<uint32_t>(v.uv0.x));
                local = GlyphCorner(g, v.position, corner, em);
                u = kCornerX[corner] > 0 ? g.u1 : g.u0;
                vv = kCornerY[corner] > 0 ? g.v0 : g.v1;
            }
            Vector3 world = toWorld.MultiplyPoint3x4(local);
            // Overlay positions are still pixels here. The depth of one unit past the near plane
            // keeps them in front of the camera without being clipped.
            if (overlay)
                world = camera.ScreenToWorldPoint({world.x, world.y, camera.nearClipPlane + 1.0f});
            const Color c = v.color.ToColor();
            out[i] = Vertex{world.x, world.y, world.z, u, vv, c.r, c.g, c.b, c.a * alpha};
        }
        sink.AddIndices(mesh.indices().data(), static_cast<uint32_t>(mesh.indices().size()), base);
        // A quad is two triangles, so 12 indices count as 2 quads.
        lastQuads_ += mesh.currentIndexCount() / 6;
    }
}

}  // namespace platform::ui
