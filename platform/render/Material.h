#pragma once
// A shader plus named property values. Materials are shared by default: every renderer that
// uses one sees a change at once (the colour cycle recolours the scene through a handful of
// them). Renderer::material() makes a renderer's own copy on first access.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace platform {

class Material {
  public:
    explicit Material(const Shader* shader);
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    // An unknown or null shader falls back to "Sprites/Default" (with the warning of Find).
    static std::shared_ptr<Material> Create(const Shader* shader);
    static std::shared_ptr<Material> Create(std::string_view shaderName);
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    std::string name;
    const Shader* shader() const { return shader_; }
    void SetShader(const Shader* shader);
    // Process-unique, for sorting and batching.
    uint64_t id() const { return id_; }

    // True when the shader offers the property.
    bool HasProperty(std::string_view name) const {
        return HasProperty(Shader::PropertyToID(name));
    }
    bool HasProperty(int id) const { return shader_->HasProperty(id); }

    void SetColor(int id, Color c) { SetVector(id, {c.r, c.g, c.b, c.a}); }
    void SetColor(std::string_view n, Color c) { SetColor(Shader::PropertyToID(n), c); }
    Color GetColor(int id) const {
        Vector4 v = GetVector(id);
        return {v.x, v.y, v.z, v.w};
    }
    Color GetColor(std::string_view n) const { return GetColor(Shader::PropertyToID(n)); }
    void SetFloat(int id, float f) { SetVector(id, {f, 0, 0, 0}); }
    void SetFloat(std::string_view n, float f) { SetFloat(Shader::PropertyToID(n), f); }
    float GetFloat(int id) const { return GetVector(id).x; }
    float GetFloat(std::string_view n) const { return GetFloat(Shader::PropertyToID(n)); }
    void SetVector(int id, Vector4 v);
    void SetVector(std::string_view n, Vector4 v) { SetVector(Shader::PropertyToID(n), v); }
    // The set value, else the shader's default, else zero.
    Vector4 GetVector(int id) const;
    Vector4 GetVector(std::string_view n) const { return GetVector(Shader::PropertyToID(n)); }

    void SetTexture(int id, std::shared_ptr<Texture> t);
    void SetTexture(std::string_view n, std::shared_ptr<Texture> t) {
        SetTexture(Shader::PropertyToID(n), std::move(t));
    }
    Texture* GetTexture(int id) const;
    Texture* GetTexture(std::string_view n) const { return GetTexture(Shader::PropertyToID(n)); }
    void SetTextureOffset(int id, Vector2 offset);
    void SetTextureOffset(std::string_view n, Vector2 o) {
        SetTextureOffset(Shader::PropertyToID(n), o);
    }
    Vector2 GetTextureOffset(int id) const;
    Vector2 GetTextureOffset(std::string_view n) const {
        return GetTextureOffset(Shader::PropertyToID(n));
    }
    void SetTextureScale(int id, Vector2 scale);
    void SetTextureScale(std::string_view n, Vector2 s) {
        SetTextureScale(Shader::PropertyToID(n), s);
    }
    Vector2 GetTextureScale(int id) const;

    // The main colour ("_Color") and main texture ("_MainTex"), as the engine convention has it.
    Color color() const { return GetColor(kColor()); }
    void SetMainColor(Color c) { SetColor(kColor(), c); }
    Texture* mainTexture() const { return GetTexture(kMainTex()); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(kMainTex(), std::move(t)); }
    Vector2 mainTextureOffset() const { return GetTextureOffset(kMainTex()); }
    void SetMainTextureOffset(Vector2 o) { SetTextureOffset(kMainTex(), o); }

    static int kColor();
    static int kMainTex();

  private:
    struct Value {
        int id;
        Vector4 v;
    };
    struct TextureSlot {
        int id;
        std::shared_ptr<Texture> texture;
        Vector2 offset{0, 0};
        Vector2 scale{1, 1};
    };
    TextureSlot* Slot(int id, bool create);
    const TextureSlot* Slot(int id) const;

    const Shader* shader_;
    uint64_t id_;
    std::vector<Value> values_;
    std::vector<TextureSlot> textures_;
};

}  // namespace platform
