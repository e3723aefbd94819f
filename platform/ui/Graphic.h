#pragma once
// Graphic: a UI element that has a mesh. It fills a VertexHelper from its rectangle and colour,
// then lets every enabled mesh effect on its object change it. The mesh is rebuilt lazily,
// only after something marked it dirty, so unchanged graphics cost nothing.
#include "platform/core/Math.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/VertexHelper.h"

namespace platform::ui {

class Graphic : public UIBehaviour {
  public:
    Color color() const { return color_; }
    // Marks the vertices dirty only when the colour really changes.
    void SetColor(Color c);

    // Hit by the pointer (when its canvas groups let raycasts through).
    bool raycastTarget = true;

    // The rectangle in local space: the object's RectTransform, or 100 x 100 around the pivot.
    Rect rect() const;

    void SetVerticesDirty();
    void SetMaterialDirty();
    void SetAllDirty();
    bool isVerticesDirty() const { return verticesDirty_; }
    // How often the graphic has been marked dirty / rebuilt: a cheap witness of needless work.
    int dirtyCount() const { return dirtyCount_; }
    int rebuildCount() const { return rebuildCount_; }

    // The finished mesh (rebuilt first if dirty).
    const VertexHelper& mesh();
    void Rebuild();

    // Whether a screen point (pixels for an overlay canvas) falls on the graphic.
    bool Raycast(Vector2 screenPoint) const;

    void OnEnable() override { SetAllDirty(); }
    void OnDisable() override { SetAllDirty(); }

  protected:
    // Fills the mesh; the default is one quad of the rectangle in the graphic's colour.
    virtual void OnPopulateMesh(VertexHelper& vh);

  private:
    Color color_ = Color::white();
    VertexHelper mesh_;
    bool verticesDirty_ = true;
    int dirtyCount_ = 0;
    int rebuildCount_ = 0;
};

// A component that changes the mesh of the graphic on its object.
class BaseMeshEffect : public UIBehaviour {
  public:
    virtual void ModifyMesh(VertexHelper& vh) = 0;
    Graphic* graphic() const { return GetComponent<Graphic>(); }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform::ui
