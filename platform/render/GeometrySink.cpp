/*
 * Gathers vertices and indices into two growing arrays and cuts the indices into batches, one for
 * each run written under one material and texture. A state change only marks the batch closed, and
 * the next write opens a new one, so a state nothing is written under leaves no batch. Stored
 * indices are absolute, and AddIndices widens the batch's vertex range to cover them.
 */
#include "platform/render/GeometrySink.h"

#include <algorithm>

namespace platform {

void GeometrySink::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    open_ = false;
    material_ = nullptr;
    texture_ = nullptr;
}

void GeometrySink::Truncate(uint32_t vertexCount, uint32_t indexCount) {
    if (vertexCount == 0 && indexCount == 0) {
        Clear();
        return;
    }
    // The minimum keeps a count past the end from growing the arrays.
    vertices_.resize(std::min<size_t>(vertexCount, vertices_.size()));
    indices_.resize(std::min<size_t>(indexCount, indices_.size()));
    while (!batches_.empty() && batches_.back().firstIndex >= indices_.size()) batches_.pop_back();
    if (batches_.empty()) {
        open_ = false;
        material_ = nullptr, texture_ = nullptr;
        return;
    }
    Batch& b = batches_.back();
    const uint32_t end = static_cast<uint32_t>(indices_.size());
    // The cut fell inside this batch, so its vertex range is found anew from what is left: with
    // firstIndex 6, indexCount 12 and end 12, it keeps 6 indices.
    if (b.firstIndex + b.indexCount > end) {
        b.indexCount = end - b.firstIndex;
        b.minVertex = UINT32_MAX, b.maxVertex = 0;
        for (uint32_t i = b.firstIndex; i < end; ++i)
            b.minVertex = std::min(b.minVertex, indices_[i]),
            b.maxVertex = std::max(b.maxVertex, indices_[i]);
    }
    // Takes up the surviving batch's state, so that SetState with the same pair carries on in it.
    material_ = b.material, texture_ = b.texture;
    open_ = true;
}

// Batches are not touched, so the new indices must stay within the vertex range their batch
// already has.
void GeometrySink::WriteAt(uint32_t firstVertex, const Vertex* v, uint32_t nv, uint32_t firstIndex,
                           const uint32_t* idx, uint32_t ni) {
    std::copy(v, v + nv, vertices_.begin() + firstVertex);
    for (uint32_t i = 0; i < ni; ++i) indices_[firstIndex + i] = idx[i] + firstVertex;
}

void GeometrySink::SetState(Material* material, Texture* texture) {
    if (open_ && material == material_ && texture == texture_) return;
    material_ = material;
    texture_ = texture;
    open_ = false;
}

void GeometrySink::Open() {
    if (open_) return;
    batches_.push_back({material_, texture_, static_cast<uint32_t>(indices_.size()), 0});
    open_ = true;
}

Vertex* GeometrySink::AddVertices(uint32_t count, uint32_t& baseVertex) {
    Open();
    baseVertex = static_cast<uint32_t>(vertices_.size());
    vertices_.resize(vertices_.size() + count);
    // Valid only until the next AddVertices, which may move the array.
    return vertices_.data() + baseVertex;
}

void GeometrySink::AddIndices(const uint32_t* indices, uint32_t count, uint32_t baseVertex) {
    Open();
    size_t at = indices_.size();
    indices_.resize(at + count);
    // With baseVertex 4, indices 0 1 2 0 2 3 are stored as 4 5 6 4 6 7, so lo is 4 and hi is 7.
    uint32_t lo = UINT32_MAX, hi = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = indices[i] + baseVertex;
        indices_[at + i] = v;
        lo = std::min(lo, v), hi = std::max(hi, v);
    }
    Batch& b = batches_.back();
    b.indexCount += count;
    b.minVertex = std::min(b.minVertex, lo), b.maxVertex = std::max(b.maxVertex, hi);
}

void GeometrySink::AddQuad(const Vector3 c[4], Vector4 uv, Color col) {
    const Vector2 uvs[4] = {{uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}, {uv.x, uv.y}};
    AddQuad(c, uvs, col);
}

void GeometrySink::AddQuad(const Vector3 c[4], const Vector2 uvs[4], Color col) {
    uint32_t base;
    Vertex* v = AddVertices(4, base);
    for (int i = 0; i < 4; ++i)
        v[i] = {c[i].x, c[i].y, c[i].z, uvs[i].x, uvs[i].y, col.r, col.g, col.b, col.a};
    static const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    AddIndices(idx, 6, base);
}

}  // namespace platform
