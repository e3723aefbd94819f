/*
 * Changes only mark the graphic dirty, and mesh() rebuilds it when someone next asks for it. A
 * rebuild fills the mesh from the rectangle and colour and then passes it through the enabled
 * effects on the object.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

void Graphic::SetColor(Color c) {
    if (c == color_) return;
    color_ = c;
    SetVerticesDirty();
}

Rect Graphic::rect() const {
    if (const RectTransform* rt = GetComponent<RectTransform>()) return rt->rect();
    return {-50.0f, -50.0f, 100.0f, 100.0f};
}

void Graphic::SetVerticesDirty() {
    verticesDirty_ = true;
    ++dirtyCount_;
}

void Graphic::SetMaterialDirty() {
    // Only counted: the vertices do not depend on the material, so no rebuild is requested.
    // SetAllDirty therefore raises the count by two.
    ++dirtyCount_;
}

void Graphic::SetAllDirty() {
    SetMaterialDirty();
    SetVerticesDirty();
}

const VertexHelper& Graphic::mesh() {
    if (verticesDirty_) Rebuild();
    return mesh_;
}

void Graphic::Rebuild() {
    mesh_.Clear();
    OnPopulateMesh(mesh_);
    // Effects run one after another on the same mesh, so each sees the result of those before it.
    for (BaseMeshEffect* effect : gameObject()->GetComponents<BaseMeshEffect>())
        if (effect->IsEnabled()) effect->ModifyMesh(mesh_);
    // Cleared last, so a dirty mark set while the mesh is being built does not cause another
    // rebuild.
    verticesDirty_ = false;
    ++rebuildCount_;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = rect();
    const Color32 c = Color32::From(color_);
    const UIVertex quad[4] = {
        {{r.xMin(), r.yMin(), 0}, c, {0, 0}},
        {{r.xMin(), r.yMax(), 0}, c, {0, 1}},
        {{r.xMax(), r.yMax(), 0}, c, {1, 1}},
        {{r.xMax(), r.yMin(), 0}, c, {1, 0}},
    };
    vh.AddUIVertexQuad(quad);
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    // The point is given the graphic's own world z before it is taken into local space. Points
    // exactly on an edge count as hits.
    const Vector3 local = transform()->InverseTransformPoint(
        {screenPoint.x, screenPoint.y, transform()->position().z});
    const Rect r = rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

void BaseMeshEffect::OnEnable() {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void BaseMeshEffect::OnDisable() {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

}  // namespace platform::ui
