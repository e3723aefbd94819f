#pragma once
// Renderer: the base of everything a camera draws. It holds the shared material (changing it
// changes every renderer that uses it, in the same frame) and, once material() has been asked
// for, the renderer's own copy. Drawing order within a camera: sorting layer, sortingOrder,
// distance from the camera (farther first), then material and texture so that neighbours with
// the same state share one draw call; ties keep the order in which renderers were enabled.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/RenderDevice.h"

namespace platform {

class Camera;
class GeometrySink;

// Named sorting layers drawn in the order they were added; "Default" is 0.
class SortingLayer {
  public:
    static int NameToID(std::string_view name);  // adds the layer on first use
    static int GetLayerValue(int id);            // its drawing rank
    static void Reset();
};

class Renderer : public Component {
  public:
    ~Renderer() override;

    Material* sharedMaterial() const { return material_ ? material_.get() : DefaultMaterial(); }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // The renderer's own copy of its material, made on first access (and after a new shared
    // material has been set).
    Material* material();
    void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
    bool hasInstancedMaterial() const { return instanced_; }

    int sortingOrder = 0;
    int sortingLayerID = 0;
    void SetSortingLayerName(std::string_view n) { sortingLayerID = SortingLayer::NameToID(n); }

    void OnEnable() override;
    void OnDisable() override;

    // --- renderer side ---
    // Writes this renderer's geometry for `camera`.
    virtual void Emit(GeometrySink& sink, const Camera& camera) = 0;
    // The point whose distance from the camera orders it among equals.
    virtual Vector3 sortPoint() const;
    // The texture the renderer will draw with, when known before drawing (orders equals so
    // that neighbours batch).
    virtual const Texture* batchTexture() const { return nullptr; }
    // False to skip drawing this frame (nothing to show).
    virtual bool HasContent() const { return true; }
    // Geometry a renderer keeps from frame to frame, in world space: what Emit writes, under
    // one material and texture, with a version that changes whenever any of it does. A camera
    // keeps what such renderers gave it last frame and rewrites only what changed.
    struct KeptGeometry {
        uint64_t version = 0;
        Material* material = nullptr;
        Texture* texture = nullptr;
        const Vertex* vertices = nullptr;
        uint32_t vertexCount = 0;
        const uint32_t* indices = nullptr;  // from the first of `vertices`
        uint32_t indexCount = 0;
    };
    // Brings the kept geometry up to date and describes it; false for renderers that write
    // theirs anew each frame.
    virtual bool Keep(KeptGeometry&) { return false; }
    // The material used when none has been set.
    virtual Material* DefaultMaterial() const;
    uint64_t registrationOrder() const { return order_; }

    static const std::vector<Renderer*>& Enabled();

  protected:
    std::shared_ptr<Material> material_;
    bool instanced_ = false;

  private:
    uint64_t order_ = 0;
    int index_ = -1;
};

// Materials that renderers fall back to; shared so that defaults batch together.
struct DefaultMaterials {
    static Material* Sprite();
    static Material* Particle();
    static Material* Text();
};

}  // namespace platform
