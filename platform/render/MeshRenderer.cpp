/*
 * Turns the mesh of the sibling MeshFilter into world-space vertices and indices for the sink.
 * HasContent has to hold before Emit runs, because Emit dereferences the filter and its mesh
 * untested.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/render/GeometrySink.h"

namespace platform {

// A found filter is cached, while a null result is looked up again on the next call.
MeshFilter* MeshRenderer::filter() const {
    if (!filter_) filter_ = GetComponent<MeshFilter>();
    return filter_;
}

bool MeshRenderer::HasContent() const {
    MeshFilter* f = filter();
    return f && f->mesh && !f->mesh->triangles.empty();
}

void MeshRenderer::Emit(GeometrySink& sink, const Camera&) {
    const Mesh& mesh = *filter()->mesh;
    Material* m = sharedMaterial();
    Texture* tex = m->mainTexture();
    sink.SetState(m, tex ? tex : Texture::White().get());
    Matrix4x4 m4 = transform()->localToWorldMatrix();
    uint32_t base;
    uint32_t n = static_cast<uint32_t>(mesh.vertices.size());
    Vertex* v = sink.AddVertices(n, base);
    // An array whose length differs from the vertex count is ignored whole, giving the texture's
    // centre or white instead.
    bool hasUv = mesh.uv.size() == n, hasColor = mesh.colors.size() == n;
    for (uint32_t i = 0; i < n; ++i) {
        Vector3 p = m4.MultiplyPoint3x4(mesh.vertices[i]);
        Vector2 t = hasUv ? mesh.uv[i] : Vector2{0.5f, 0.5f};
        Color c = hasColor ? mesh.colors[i] : Color::white();
        v[i] = {p.x, p.y, p.z, t.x, t.y, c.r, c.g, c.b, c.a};
    }
    std::vector<uint32_t> idx;
    idx.reserve(mesh.triangles.size());
    // With n = 4, indices -1 and 7 both become 0.
    for (int t : mesh.triangles)
        idx.push_back(t >= 0 && static_cast<uint32_t>(t) < n ? static_cast<uint32_t>(t) : 0);
    sink.AddIndices(idx.data(), static_cast<uint32_t>(idx.size()), base);
}

}  // namespace platform
