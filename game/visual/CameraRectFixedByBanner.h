#pragma once
// The viewport rectangle of the game's cameras: the whole screen while its shape is between
// 9:16 and 3:4 (the shapes every screen is laid out for), else the largest centred box of the
// nearer of those shapes, with bars around it, so that nothing is cut on a landscape window
// or a very tall phone.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace game {

class CameraRectFixedByBanner : public platform::Component {
  public:
    static constexpr float kNarrowest = 9.0f / 16.0f;
    static constexpr float kWidest = 3.0f / 4.0f;
    static inline platform::Rect rect{0, 0, 1, 1};
    static platform::Rect FittedRect(int width, int height);
    // The box for the current screen; no banner is ever shown, so the height does not count.
    static void SetRect(int bannerHeight);
    static void UpdateRect() { SetRect(0); }
    // The camera on the same object, looked up once.
    platform::Camera* camera();
    void Start() override;
    // A window that changes its shape gets its box again.
    void LateUpdate() override;

  private:
    Ref<platform::Camera> camera_;
};

}  // namespace game
