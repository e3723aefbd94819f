#pragma once
// The renderer's built-in shaders, found by name. Each names the device program it runs, its
// blending and the properties a material of it offers (with their defaults):
//   "Sprites/Default"        _Color (1,1,1,1), _MainTex          alpha blend: tex * vertex * _Color
//   "Unlit/Transparent"      same as Sprites/Default
//   "Unlit/Color"            _Color                               alpha blend, no texture
//   "Particles/Additive"     _TintColor (0.5,0.5,0.5,0.5), _MainTex  additive: 2 * tint * vertex *
//   tex "Particles/Alpha Blended" _TintColor, _MainTex                alpha blend, same colour rule
//   "Unlit/Cutoff"           _Color, _Cutoff 0.5, _MainTex       drops pixels whose texture alpha
//                                                                 is below _Cutoff (fill rings)
//   "Custom/CoverGradient"   _gColor1 (bottom), _gColor2 (top), _MainTex
//   "Custom/Distortion"      _IntensityAndScrolling (0,0,0,0), _MainTex: displaces the frame
//                            behind it; xy strength, zw scrolling of the pattern per second
//   "Hidden/Invert"          _Color (0,0,0,0): at (1,1,1,1) the frame behind is inverted,
//                            at 0 it is untouched
//   "Text/SDF"               _Color: signed-distance glyphs (TextMesh's material)
//   "Hidden/BlurEffectConeTap" the blur effect's own shader (not for renderers)
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderDevice.h"

namespace platform {

enum class ShaderPropertyType : uint8_t { Float, Color, Vector, Texture };

struct ShaderProperty {
    std::string name;
    int id = 0;
    ShaderPropertyType type = ShaderPropertyType::Color;
    Vector4 defaultValue;
};

class Shader {
  public:
    // Null (with a warning) for an unknown name.
    static const Shader* Find(std::string_view name);
    // A process-wide id per property name; the same name always gives the same id.
    static int PropertyToID(std::string_view name);
    static const std::string& IDToName(int id);

    const std::string& name() const { return name_; }
    DeviceProgram program() const { return program_; }
    BlendMode blend() const { return blend_; }
    bool readsFrame() const { return readsFrame_; }
    const std::vector<ShaderProperty>& properties() const { return properties_; }
    const ShaderProperty* FindProperty(int id) const;
    bool HasProperty(int id) const { return FindProperty(id) != nullptr; }

    Shader(std::string name, DeviceProgram program, BlendMode blend,
           std::vector<ShaderProperty> props, bool readsFrame = false);

  private:
    std::string name_;
    DeviceProgram program_;
    BlendMode blend_;
    bool readsFrame_;
    std::vector<ShaderProperty> properties_;
};

}  // namespace platform
