#pragma once
// A platform's sideways sine motion, stepped with the physics and eased in from rest.
#include <cmath>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class RigidbodySineBehavior : public platform::Component {
  public:
    static constexpr float kTwoPi = 6.28318530718f;
    float magnitude = 0.0f;
    float period = 1.0f;
    float progress = 0.0f;
    float vScale = 0.0f;  // authored start: the motion eases in
    Ref<platform::Rigidbody2D> rigidbodyComponent;

    // How far off its centre line the platform stands at `phase` (in cycles).
    float OffsetAt(float phase) const { return magnitude * std::sin(kTwoPi * phase); }
    void Do(float delta);
    static float CaculateDelta(float from, float to);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace game
