/*
 * Keeps a fixed table of shader descriptions and a process-wide table that turns property names
 * into small integer ids. Both tables are function-local statics, filled on first use. Building
 * the shader list interns its property names through the same id table callers use, so an id got
 * from a name matches the one stored in a shader's property list. Lookups afterwards are plain
 * scans that hand out pointers into the shader list.
 */
#include "platform/render/Shader.h"

#include <deque>
#include <map>
#include <memory>

#include "platform/core/Debug.h"

namespace platform {

namespace {
// Slot 0 holds the empty name, so real ids start at 1 and 0 can mean no property. The deque
// matters: appending never moves existing strings, so references handed out by IDToName stay valid
// as names are added.
struct Ids {
    std::map<std::string, int, std::less<>> byName;
    std::deque<std::string> names{""};
};
Ids& IdTable() {
    static Ids ids;
    return ids;
}

// A Float default sits in the x component, as with _Cutoff below; without a default all four
// components come from an empty Vector4.
ShaderProperty Prop(std::string_view name, ShaderPropertyType type, Vector4 def = {}) {
    return {std::string(name), Shader::PropertyToID(name), type, def};
}

// Each shader is held by unique_ptr, so its address survives the vector's growth and the pointers
// Find returns last as long as the list.
const std::vector<std::unique_ptr<Shader>>& BuiltIns() {
    static std::vector<std::unique_ptr<Shader>> list = [] {
        using T = ShaderPropertyType;
        const Vector4 white{1, 1, 1, 1}, halfGrey{0.5f, 0.5f, 0.5f, 0.5f};
        std::vector<std::unique_ptr<Shader>> v;
        auto add = [&](std::string n, DeviceProgram p, BlendMode b,
                       std::vector<ShaderProperty> props, bool grab = false) {
            v.push_back(std::make_unique<Shader>(std::move(n), p, b, std::move(props), grab));
        };
        add("Sprites/Default", DeviceProgram::Sprite, BlendMode::Alpha,
            {Prop("_Color", T::Color, white), Prop("_MainTex", T::Texture)});
        add("Unlit/Transparent", DeviceProgram::Sprite, BlendMode::Alpha,
            {Prop("_Color", T::Color, white), Prop("_MainTex", T::Texture)});
        add("Unlit/Color", DeviceProgram::Sprite, BlendMode::Alpha,
            {Prop("_Color", T::Color, white)});
        // Half grey is the neutral tint here: the colour rule doubles it, and 2 * 0.5 = 1 leaves
        // texture and vertex colours unchanged.
        add("Particles/Additive", DeviceProgram::Additive, BlendMode::Additive,
            {Prop("_TintColor", T::Color, halfGrey), Prop("_MainTex", T::Texture)});
        add("Particles/Alpha Blended", DeviceProgram::Additive, BlendMode::Alpha,
            {Prop("_TintColor", T::Color, halfGrey), Prop("_MainTex", T::Texture)});
        add("Unlit/Cutoff", DeviceProgram::Cutoff, BlendMode::Alpha,
            {Prop("_Color", T::Color, white), Prop("_Cutoff", T::Float, {0.5f, 0, 0, 0}),
             Prop("_MainTex", T::Texture)});
        add("Custom/CoverGradient", DeviceProgram::Gradient, BlendMode::Alpha,
            {Prop("_gColor1", T::Color, white), Prop("_gColor2", T::Color, white),
             Prop("_MainTex", T::Texture)});
        // The trailing true sets readsFrame; the other entries leave it false.
        add("Custom/Distortion", DeviceProgram::Distortion, BlendMode::Opaque,
            {Prop("_IntensityAndScrolling", T::Vector), Prop("_MainTex", T::Texture)}, true);
        add("Hidden/Invert", DeviceProgram::Invert, BlendMode::Invert,
            {Prop("_Color", T::Color, {0, 0, 0, 0})});
        add("Text/SDF", DeviceProgram::Text, BlendMode::Alpha,
            {Prop("_Color", T::Color, white), Prop("_MainTex", T::Texture)});
        add("Hidden/BlurEffectConeTap", DeviceProgram::Blur, BlendMode::Opaque,
            {Prop("_MainTex", T::Texture)});
        return v;
    }();
    return list;
}
}  // namespace

Shader::Shader(std::string name, DeviceProgram program, BlendMode blend,
               std::vector<ShaderProperty> props, bool readsFrame)
    : name_(std::move(name)),
      program_(program),
      blend_(blend),
      readsFrame_(readsFrame),
      properties_(std::move(props)) {}

const Shader* Shader::Find(std::string_view name) {
    for (auto& s : BuiltIns())
        if (s->name() == name) return s.get();
    Debug::LogWarning("shader '" + std::string(name) + "' not found");
    return nullptr;
}

int Shader::PropertyToID(std::string_view name) {
    auto& t = IdTable();
    auto it = t.byName.find(name);
    if (it != t.byName.end()) return it->second;
    // Taken before the append, so the id equals the index the name lands at. Ids depend on the
    // order names are first seen, so they hold only within one run.
    int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.byName.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::IDToName(int id) {
    auto& t = IdTable();
    // Zero, negative and unissued ids all fall back to the empty name.
    return id > 0 && static_cast<size_t>(id) < t.names.size() ? t.names[static_cast<size_t>(id)]
                                                              : t.names[0];
}

const ShaderProperty* Shader::FindProperty(int id) const {
    for (auto& p : properties_)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace platform
