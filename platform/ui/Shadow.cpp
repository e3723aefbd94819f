/*
 * Rewrites a finished mesh so that a tinted, shifted copy of its triangles comes before the
 * originals. The setters mark the graphic's vertices dirty only on a real change, so setting the
 * same value again asks for no rebuild.
 */
#include "platform/ui/Shadow.h"

#include <vector>

namespace platform::ui {

void Shadow::SetEffectColor(Color c) {
    if (c == effectColor_) return;
    effectColor_ = c;
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void Shadow::SetEffectDistance(Vector2 d) {
    if (d == effectDistance_) return;
    effectDistance_ = d;
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void Shadow::ModifyMesh(VertexHelper& vh) {
    if (!IsActive()) return;
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    std::vector<UIVertex> out;
    out.reserve(stream.size() * 2);
    const Color32 shadow = Color32::From(effectColor_);
    for (const UIVertex& v : stream) {
        UIVertex s = v;
        s.position.x += effectDistance_.x;
        s.position.y += effectDistance_.y;
        s.color = shadow;
        // With a shadow alpha of 128, a vertex alpha of 128 gives 128 * 128 / 255 = 64, so the
        // shadow fades along with the graphic.
        if (useGraphicAlpha) s.color.a = static_cast<uint8_t>((shadow.a * v.color.a) / 255);
        out.push_back(s);
    }
    out.insert(out.end(), stream.begin(), stream.end());  // the graphic itself on top
    vh.AddUIVertexTriangleStream(out);
}

}  // namespace platform::ui
