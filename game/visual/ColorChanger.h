#pragma once
// One hue angle colours the whole scene: colours A and B follow it, C is set on beats and
// theme starts; shared materials are written once per frame.
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class ColorChanger : public platform::Component {
  public:
    // The stored instance, or the first one found in the loaded scenes.
    static ColorChanger* instance();

    std::vector<MaterialRef> colorMaterialsA, colorMaterialsB, colorMaterialC, randomColor,
        colorAInvert;
    Ref<platform::Camera> mainCam;
    float colorMinLength = 0.2f;
    float colorMaxLength = 0.8f;
    float colorAngleNow = 0.0f;
    float colorAngleTo = 0.0f;
    platform::Color colorA, colorB, colorC;
    // The colour a beat asked for while flashing is reduced: colour C eases to it.
    platform::Color beatColor;
    bool beatColorEasing = false;
    // Colour C for a musical beat: at once, or eased with reduced flashing.
    void SetBeatColor(platform::Color c);
    platform::Color backgroundColorFrom{0, 0, 0, 1};
    platform::Color backgroundColorTo{1, 1, 1, 1};
    float v = 7.0f;

    platform::Color GetColor(float length, float angle) const;
    void SetColorC(int no);
    void AddColorAngle() { colorAngleTo += v; }
    void SetInstant();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // The camera background for the current colours A and B.
    platform::Color BackgroundColor() const;
    // Alpha of the inversion materials: stronger when the bloom glows harder.
    float InvertAlpha() const;

    static inline Ref<ColorChanger> instance_;
};

}  // namespace game
