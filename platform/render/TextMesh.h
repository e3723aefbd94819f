#pragma once
// Text drawn in the world, in the manner of the common engines' 3D text mesh: UTF-8 text with
// line breaks, an anchor (where the transform's origin sits on the text block) and an
// alignment of lines within the block. Size: one em is characterSize x fontSize / 10 world
// units (fontSize 0 means 16), so characterSize 0.1 at fontSize 100 gives letters one unit tall.
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextAnchor.h"

namespace platform {

enum class TextAlignment { Left, Center, Right };

class TextMesh : public Renderer {
  public:
    std::string text;
    Color color = Color::white();
    float characterSize = 1.0f;
    int fontSize = 0;
    float lineSpacing = 1.0f;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    Font* font = nullptr;  // null: Font::Default()

    // Units per em for the current size.
    float emSize() const { return characterSize * (fontSize > 0 ? fontSize : 16) * 0.1f; }
    // Local-space bounds of the laid-out text (min, max), without scale.
    std::pair<Vector2, Vector2> localBounds();

    void Emit(GeometrySink& sink, const Camera& camera) override;
    bool HasContent() const override { return !text.empty() && color.a > 0.0f; }
    Material* DefaultMaterial() const override { return DefaultMaterials::Text(); }

  private:
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
        float ix0, iy0, ix1, iy1;  // the ink box inside it
    };
    void Layout();
    Font* activeFont() const;
    std::vector<Quad> quads_;
    Vector2 boundsMin_, boundsMax_;
    std::string laidText_;
    Font* laidFont_ = nullptr;
    float laidEm_ = -1, laidSpacing_ = -1;
    TextAnchor laidAnchor_{};
    TextAlignment laidAlign_{};
};

}  // namespace platform
