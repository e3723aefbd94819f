#pragma once
// Shadow: a mesh effect that draws the graphic once more behind itself, shifted by
// effectDistance and in effectColor (its alpha multiplied by each vertex's alpha when
// useGraphicAlpha).
#include "platform/ui/Graphic.h"

namespace platform::ui {

class Shadow : public BaseMeshEffect {
  public:
    Color effectColor() const { return effectColor_; }
    void SetEffectColor(Color c);
    Vector2 effectDistance() const { return effectDistance_; }
    void SetEffectDistance(Vector2 d);
    bool useGraphicAlpha = true;

    void ModifyMesh(VertexHelper& vh) override;

  private:
    Color effectColor_{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 effectDistance_{1.0f, -1.0f};
};

}  // namespace platform::ui
