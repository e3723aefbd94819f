#pragma once
// Where renderers write their geometry during a camera's pass. Each piece is written under a
// material and texture; consecutive pieces with the same state end up in one draw call.
#include <cstdint>
#include <vector>

#include "platform/render/RenderDevice.h"

namespace platform {

class Material;
class Texture;

struct Batch {
    Material* material = nullptr;
    Texture* texture = nullptr;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    // The lowest and highest vertex its indices name (lowest > highest while it has none).
    uint32_t minVertex = UINT32_MAX;
    uint32_t maxVertex = 0;
};

class GeometrySink {
  public:
    // Sets the state of what follows; a change closes the open batch.
    void SetState(Material* material, Texture* texture);
    // Appends vertices and indices (indices relative to the first vertex of this call).
    Vertex* AddVertices(uint32_t count, uint32_t& baseVertex);
    void AddIndices(const uint32_t* indices, uint32_t count, uint32_t baseVertex);
    // A quad from four corners in order bottom-left, bottom-right, top-right, top-left.
    void AddQuad(const Vector3 corners[4], Vector4 uv /* u0 v0(top) u1 v1(bottom) */, Color color);
    void AddQuad(const Vector3 corners[4], const Vector2 uvs[4], Color color);

    void Clear();
    // Back to the first `vertexCount` vertices and `indexCount` indices as they were written,
    // the batch they end in still open for more of its state: as if nothing after them had
    // been written yet.
    void Truncate(uint32_t vertexCount, uint32_t indexCount);
    // Writes over vertices from `firstVertex` and indices from `firstIndex` (given from the
    // first of these vertices), which must already be there, in the same batch.
    void WriteAt(uint32_t firstVertex, const Vertex* vertices, uint32_t vertexCount,
                 uint32_t firstIndex, const uint32_t* indices, uint32_t indexCount);
    const std::vector<Vertex>& vertices() const { return vertices_; }
    // For the renderer's last pass over a camera's geometry before it is uploaded.
    std::vector<Vertex>& mutableVertices() { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<Batch>& batches() const { return batches_; }

  private:
    void Open();
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
    Material* material_ = nullptr;
    Texture* texture_ = nullptr;
    bool open_ = false;
};

}  // namespace platform
