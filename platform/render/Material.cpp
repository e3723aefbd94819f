/*
 * Keeps a material's set values and texture slots in lists searched by property id, so setting one
 * again replaces it in place. A value that was not set reads as the shader's default, then as
 * zero; a missing texture slot reads as no texture, offset 0 and scale 1.
 */
#include "platform/render/Material.h"

namespace platform {

namespace {
uint64_t NextMaterialId() {
    static uint64_t next = 1;
    return next++;
}
// GetVector calls through the shader without a check, so a null one is replaced before it is
// stored.
const Shader* OrDefault(const Shader* s) {
    return s ? s : Shader::Find("Sprites/Default");
}
}  // namespace

int Material::kColor() {
    static int id = Shader::PropertyToID("_Color");
    return id;
}
int Material::kMainTex() {
    static int id = Shader::PropertyToID("_MainTex");
    return id;
}

Material::Material(const Shader* shader) : shader_(OrDefault(shader)), id_(NextMaterialId()) {}

// Values are copied but the textures themselves are shared. The copy gets its own id, so sorting
// and batching tell the two apart.
Material::Material(const Material& o)
    : name(o.name + " (Instance)"),
      shader_(o.shader_),
      id_(NextMaterialId()),
      values_(o.values_),
      textures_(o.textures_) {}

std::shared_ptr<Material> Material::Create(const Shader* shader) {
    return std::make_shared<Material>(shader);
}
std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
    return std::make_shared<Material>(Shader::Find(shaderName));
}

// Set values and textures stay, as they are keyed by property id and not by shader.
void Material::SetShader(const Shader* shader) {
    shader_ = OrDefault(shader);
}

void Material::SetVector(int id, Vector4 v) {
    for (auto& val : values_)
        if (val.id == id) {
            val.v = v;
            return;
        }
    values_.push_back({id, v});
}

Vector4 Material::GetVector(int id) const {
    for (auto& val : values_)
        if (val.id == id) return val.v;
    if (auto* p = shader_->FindProperty(id)) return p->defaultValue;
    return {};
}

Material::TextureSlot* Material::Slot(int id, bool create) {
    for (auto& t : textures_)
        if (t.id == id) return &t;
    if (!create) return nullptr;
    // The new slot has offset 0, 0 and scale 1, 1, so either can be set before the texture. The
    // pointer returned holds only until another slot is added.
    textures_.push_back({id, nullptr});
    return &textures_.back();
}
const Material::TextureSlot* Material::Slot(int id) const {
    for (auto& t : textures_)
        if (t.id == id) return &t;
    return nullptr;
}

void Material::SetTexture(int id, std::shared_ptr<Texture> t) {
    Slot(id, true)->texture = std::move(t);
}
Texture* Material::GetTexture(int id) const {
    auto* s = Slot(id);
    return s ? s->texture.get() : nullptr;
}
void Material::SetTextureOffset(int id, Vector2 o) {
    Slot(id, true)->offset = o;
}
Vector2 Material::GetTextureOffset(int id) const {
    auto* s = Slot(id);
    return s ? s->offset : Vector2{0, 0};
}
void Material::SetTextureScale(int id, Vector2 sc) {
    Slot(id, true)->scale = sc;
}
Vector2 Material::GetTextureScale(int id) const {
    auto* s = Slot(id);
    return s ? s->scale : Vector2{1, 1};
}

}  // namespace platform
