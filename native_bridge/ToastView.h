#pragma once
// The desktop's toast: a short line of text on a dark band near the bottom of the
// screen, drawn on the "UI" layer by the camera that draws that layer, shown for Android's
// short toast length and faded in and out. It runs on real time, so a toast shown while the
// game is paused or slowed still comes and goes on time. A new toast replaces the one showing.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Camera;
class SpriteRenderer;
class TextMesh;
}  // namespace platform

namespace QuokilAPIs {

class ToastView : public platform::Component {
  public:
    static constexpr float kDuration = 2.0f;  // seconds on screen, fades included
    static constexpr float kFade = 0.25f;     // seconds of each fade
    static constexpr int kLayer = 5;          // "UI"
    // Fraction of the view's half-height below its centre where the band sits.
    static constexpr float kHeightBelowCentre = 0.62f;
    // The band never gets wider than this fraction of the view: longer texts wrap.
    static constexpr float kMaxWidthFraction = 0.9f;

    // The toast object, made on the first toast and kept across scenes.
    static inline platform::Ref<ToastView> instance;
    // The camera to draw on; unset, the camera of highest depth that draws the "UI" layer.
    static inline platform::Ref<platform::Camera> hostCamera;

    static void Show(const std::string& msg);

    platform::Ref<platform::TextMesh> text;
    platform::Ref<platform::SpriteRenderer> backdrop;
    std::string message;
    float elapsed = kDuration;

    bool showing() const { return elapsed < kDuration; }
    // Opacity at `elapsed` seconds: up over the first fade, down over the last.
    static float AlphaAt(float elapsed);

    void Update() override;
    void OnDestroy() override;

  private:
    void Build();
    void Layout();
    void Apply();
    static platform::Camera* FindCamera();
};

}  // namespace QuokilAPIs
