#pragma once
// The mesh of a UI graphic while it is being built: a vertex list plus triangles. Graphics
// fill it; mesh effects (shadow, gradient) then change it before it is drawn.
#include <cstdint>
#include <vector>

#include "platform/ui/UIVertex.h"

namespace platform::ui {

class VertexHelper {
  public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    void AddVert(const UIVertex& v) { vertices_.push_back(v); }
    void AddTriangle(int a, int b, int c);
    // Four corners in order bottom-left, top-left, top-right, bottom-right, as two triangles
    // (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(const UIVertex quad[4]);
    void PopulateUIVertex(UIVertex& v, int i) const { v = vertices_.at(static_cast<size_t>(i)); }
    void SetUIVertex(const UIVertex& v, int i) { vertices_.at(static_cast<size_t>(i)) = v; }

    // The triangles expanded to a list of three vertices each.
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;
    // Replaces the mesh by a triangle list (every three vertices one triangle).
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

  private:
    std::vector<UIVertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace platform::ui
