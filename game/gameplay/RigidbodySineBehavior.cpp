/*
 * Swings a platform sideways by moving its rigidbody a small step per physics tick. FixedUpdate
 * advances a phase counted in cycles, CaculateDelta turns the old and new phase into a sideways
 * step, and Do scales it by `magnitude` and adds it to the body's present x, leaving y alone.
 */
#include "game/gameplay/RigidbodySineBehavior.h"

#include <algorithm>
#include <cmath>

#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/Tuning.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Ease.h"

namespace game {

using namespace platform;

void RigidbodySineBehavior::Awake() {
    rigidbodyComponent = GetComponent<Rigidbody2D>();
}

void RigidbodySineBehavior::Start() {
    progress = 0.0f;
}

float RigidbodySineBehavior::CaculateDelta(float from, float to) {
    float d = std::sin(kTwoPi * to) - std::sin(kTwoPi * from);
    return std::asin(Mathf::Clamp(d, -1.0f, 1.0f));
}

void RigidbodySineBehavior::Do(float delta) {
    Rigidbody2D* rb = rigidbodyComponent;
    if (!rb) return;
    Vector2 p = rb->position();
    rb->MovePosition({p.x + magnitude * delta, p.y});
}

void RigidbodySineBehavior::FixedUpdate() {
    const float dt = Time::deltaTime;  // the physics step
    const float d = LevelDesign::DifficultyTimeScale;
    const float ts = Time::timeScale;
    // Closes nine tenths of the gap to 1 each step: from 0 it goes 0.9, 0.99, 0.999.
    vScale += (1.0f - vScale) * 0.9f;
    const float l = LevelTuning::SwingPace(d, ts);
    const float step = vScale * dt * d * l / period;
    const float old = progress;
    // Wrapping causes no jump, as the sine repeats each cycle: 0.98 to 0.02 gives the same change
    // as 0.98 to 1.02.
    progress = std::fmod(progress + step, 1.0f);
    Do(CaculateDelta(old, progress));
}

}  // namespace game
