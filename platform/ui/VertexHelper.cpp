/*
 * Converts between an indexed mesh and a flat triangle list, in which no two triangles share a
 * vertex.
 */
#include "platform/ui/VertexHelper.h"

namespace platform::ui {

void VertexHelper::AddTriangle(int a, int b, int c) {
    indices_.push_back(static_cast<uint32_t>(a));
    indices_.push_back(static_cast<uint32_t>(b));
    indices_.push_back(static_cast<uint32_t>(c));
}

void VertexHelper::AddUIVertexQuad(const UIVertex quad[4]) {
    const int start = currentVertCount();
    for (int i = 0; i < 4; ++i) AddVert(quad[i]);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    // Shared corners are copied for each use: a quad of 4 vertices and 6 indices expands to 6
    // vertices.
    for (uint32_t i : indices_) stream.push_back(vertices_[i]);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    Clear();
    vertices_ = stream;
    indices_.reserve(stream.size());
    // One or two leftover vertices stay in the vertex list but form no triangle.
    for (size_t i = 0; i + 2 < stream.size(); i += 3) AddTriangle(int(i), int(i + 1), int(i + 2));
}

}  // namespace platform::ui
