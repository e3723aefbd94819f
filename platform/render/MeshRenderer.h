#pragma once
// A mesh (from the MeshFilter on the same object) drawn with its material's main texture.
// Meshes are unlit; their vertices are transformed on the CPU so that meshes sharing a
// material batch like sprites do.
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace platform {

class MeshFilter : public Component {
  public:
    std::shared_ptr<Mesh> mesh;
    Mesh* sharedMesh() const { return mesh.get(); }
};

class MeshRenderer : public Renderer {
  public:
    void Emit(GeometrySink& sink, const Camera& camera) override;
    bool HasContent() const override;

  private:
    mutable MeshFilter* filter_ = nullptr;
    MeshFilter* filter() const;
};

}  // namespace platform
