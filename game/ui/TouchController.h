#pragma once
// The title screen's pointer detector: press, drag and release of the primary pointer, the
// touch particles, and a short tap (under 10 pixels of travel, not a button's release) turned
// into TitleCam::Tap.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class TouchController : public platform::Component {
  public:
    // The live instance of the title scene, if any.
    static inline Ref<TouchController> script;

    Ref<platform::ParticleSystem> tapInPar, tapOutPar;
    bool isTouching = false;
    platform::Vector2 startPos, currentPos, lastDelta;
    // Cleared at each press; set when a UI button takes the release (or a button block the
    // press), so that the release is not a title tap.
    bool isTouchingAnyWhere = false;
    platform::Vector3 projectPoint;

    // Press, drag and release of the primary pointer; a short release is a title tap.
    platform::Routine Touch();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace game
