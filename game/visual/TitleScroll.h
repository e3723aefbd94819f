#pragma once
// A title background layer that follows the title camera's travel away from its resting point,
// scaled by `parallax` (a layer's depth).
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class TitleScroll : public platform::Component {
  public:
    platform::Vector3 startPos;
    // The title screen controller's object. Left unset, the layer's own parent stands in (the
    // title's layers hang under its camera).
    Ref<platform::GameObject> parent;
    platform::Vector3 parentAnchor{0.0f, 4.25f, -10.0f};
    float parallax = 0.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace game
