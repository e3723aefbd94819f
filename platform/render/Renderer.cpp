/*
 * Keeps the list of enabled renderers that a camera walks, the sorting layer names and the
 * fallback materials, all in static storage shared by the whole process. Enabling a renderer
 * appends it to the list and numbers it; disabling or destroying it takes it out. Removal reorders
 * the list, so ties in drawing order rest on the number, not the position.
 */
#include "platform/render/Renderer.h"

#include <map>

#include "platform/core/Transform.h"

namespace platform {

namespace {
std::vector<Renderer*>& Live() {
    static std::vector<Renderer*> v;
    return v;
}
uint64_t gOrder = 0;

struct Layers {
    std::vector<std::string> names{"Default"};
};
Layers& LayerTable() {
    static Layers l;
    return l;
}
}  // namespace

int SortingLayer::NameToID(std::string_view name) {
    auto& n = LayerTable().names;
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<int>(i);
    n.emplace_back(name);
    return static_cast<int>(n.size() - 1);
}
int SortingLayer::GetLayerValue(int id) {
    return id;
}
void SortingLayer::Reset() {
    // Ids handed out earlier are used again: the next new name gets 1.
    LayerTable().names.resize(1);
}

Renderer::~Renderer() {
    // From a destructor this reaches Renderer's own OnDisable, not a subclass's override; without
    // it the list would keep a dangling pointer.
    if (index_ >= 0) OnDisable();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    instanced_ = false;
}

Material* Renderer::material() {
    if (!instanced_) {
        // With no material set this clones the default, so changes to the copy leave the shared
        // default alone.
        material_ = sharedMaterial()->Clone();
        instanced_ = true;
    }
    return material_.get();
}

void Renderer::OnEnable() {
    if (index_ >= 0) return;
    // Enabling again takes a higher number, which puts the renderer behind its ties.
    order_ = ++gOrder;
    auto& v = Live();
    index_ = static_cast<int>(v.size());
    v.push_back(this);
}

void Renderer::OnDisable() {
    if (index_ < 0) return;
    auto& v = Live();
    Renderer* last = v.back();
    // The last entry fills the gap: removing A from A, B, C leaves C, B. `last` may be this
    // renderer, so index_ is cleared only at the end.
    v[static_cast<size_t>(index_)] = last;
    last->index_ = index_;
    v.pop_back();
    index_ = -1;
}

const std::vector<Renderer*>& Renderer::Enabled() {
    return Live();
}

Vector3 Renderer::sortPoint() const {
    return transform()->position();
}

Material* Renderer::DefaultMaterial() const {
    return DefaultMaterials::Sprite();
}

Material* DefaultMaterials::Sprite() {
    static auto m = [] {
        auto mat = Material::Create("Sprites/Default");
        mat->name = "Sprites-Default";
        return mat;
    }();
    return m.get();
}
Material* DefaultMaterials::Particle() {
    static auto m = [] {
        auto mat = Material::Create("Particles/Additive");
        mat->name = "Default-Particle";
        mat->SetMainTexture(Texture::SoftCircle());
        return mat;
    }();
    return m.get();
}
Material* DefaultMaterials::Text() {
    static auto m = [] {
        auto mat = Material::Create("Text/SDF");
        mat->name = "Font Material";
        return mat;
    }();
    return m.get();
}

}  // namespace platform
