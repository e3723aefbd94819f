/*
 * Flies an object to a point or to a moving target, one step per frame, in a coroutine hosted by
 * CoroutineManager. Both forms start with a random burst velocity, then let Steer bend it towards
 * the target while currentAcc grows. The velocity is a distance per frame, which is why it is
 * added to the position unscaled and compared directly with the remaining distance. On arrival the
 * object is put exactly on the target, and onEnd is called one frame later if the object still
 * exists.
 */
#include "utility/motion/TraceBehaviour.h"

#include <cmath>
#include <optional>

#include "platform/core/Application.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "utility/core/CoroutineManager.h"
#include "utility/motion/Vector2Extension.h"

namespace QuokilGames {

using platform::Vector3;

namespace {
// Homing step shared by both forms: pulls v towards delta and damps it per 1/60 s.
void Steer(Vector3& v, Vector3 delta, float dt, float currentAcc, float smoothFactor) {
    const float distance = delta.magnitude();
    // At a distance of almost zero there is no usable direction, and dividing would give huge or
    // invalid numbers, so the pull is left out.
    const Vector3 direction = distance <= 0.00001f ? Vector3() : delta / distance;
    v += direction * (dt * currentAcc);
    // The exponent ties damping to time, not to frames: with a factor of 0.1, one step of 1/30 s
    // keeps 0.9 * 0.9 = 0.81, the same as two steps of 1/60 s.
    v *= static_cast<float>(std::pow(1.0 - smoothFactor, 60.0 * dt));
}
}  // namespace

platform::Coroutine TraceBehaviour::StartTrace(platform::Transform* target, OnEnd onEnd) {
    CoroutineManager* host = CoroutineManager::Instance();
    // Without a host no flight starts and onEnd is not called.
    if (!host) return {};
    return host->StartCoroutine(
        TraceToTransform(this, target ? target->gameObject() : nullptr, std::move(onEnd)));
}

platform::Coroutine TraceBehaviour::StartTrace(Vector3 target, OnEnd onEnd, bool isRelitiveSpeed) {
    CoroutineManager* host = CoroutineManager::Instance();
    if (!host) return {};
    return host->StartCoroutine(TraceToPoint(this, target, std::move(onEnd), isRelitiveSpeed));
}

platform::Routine TraceBehaviour::TraceToPoint(platform::Ref<TraceBehaviour> self, Vector3 target,
                                               OnEnd onEnd, bool isRelitiveSpeed) {
    const float l = isRelitiveSpeed ? static_cast<float>(platform::Screen::height) : 1.0f;
    const Vector3 r = platform::Random::onUnitSphere();
    const float s = platform::Random::Range(explodeForceRandomRange.x, explodeForceRandomRange.y);
    Vector3 v = r * s * l;
    if (is2D) {
        // The flat burst draws a circle direction and a new strength, so its full speed lies in
        // the plane.
        const float s2 =
            platform::Random::Range(explodeForceRandomRange.x, explodeForceRandomRange.y);
        const platform::Vector2 d = Vector2Extension::RandomOnCircle() * (s2 * l);
        v = Vector3(d.x, d.y, 0.0f);
    }
    currentAcc = acc * l;
    std::optional<bool> face;
    Vector3 delta;
    bool first = true;
    for (;;) {
        // The host keeps this coroutine running after the object is destroyed, so self must be
        // checked after each wait, before any member is used.
        if (!self) co_return;  // the object itself went away: nothing left to move
        // delta is still zero on the first pass and would count as arrival. Later it holds the
        // distance before the last move: with 3 left and a step of 4, the object has reached or
        // passed the target.
        if (!first && (delta.magnitude() <= v.magnitude() || delta.magnitude() <= destroyRange))
            break;
        first = false;
        const float dt = platform::Time::deltaTime;
        platform::Transform* t = transformCache();
        const Vector3 p = t->position();
        delta = Vector3(target.x - p.x, target.y - p.y, 0.0f);
        currentAcc += dt * acc_ad * l;
        Steer(v, delta, dt, currentAcc, smoothFactor);
        if (is2D) v.z = 0.0f;
        t->SetPosition(p + v);
        const bool side = delta.x >= 0.0f;
        if (!face) face = side;
        // A change of side means the object has passed the target in x. Close by, that ends the
        // flight; farther away the new side is remembered and homing goes on.
        if (side != *face) {
            if (delta.magnitude() < destroyRange * l) break;
            face = side;
        }
        co_await platform::NextFrame();
    }
    transformCache()->SetPosition(target);
    co_await platform::NextFrame();
    if (onEnd && self) onEnd(gameObject(), target);
}

platform::Routine TraceBehaviour::TraceToTransform(platform::Ref<TraceBehaviour> self,
                                                   platform::Ref<platform::GameObject> target,
                                                   OnEnd onEnd) {
    const Vector3 r = platform::Random::onUnitSphere();
    const float s = platform::Random::Range(explodeForceRandomRange.x, explodeForceRandomRange.y);
    // Dropping z can shorten the burst: direction (0.6, 0, 0.8) with strength 2 gives a speed of
    // 1.2.
    Vector3 v(r.x * s, r.y * s, 0.0f);
    currentAcc = acc;
    std::optional<bool> face;
    Vector3 delta;
    // With no target at the start, onEnd receives the object's own position.
    Vector3 lastTarget = target ? target->transform()->position() : transformCache()->position();
    bool first = true;
    bool lost = false;
    for (;;) {
        if (!self) co_return;
        if (!target) {
            lost = true;
            break;
        }
        if (!first && (delta.magnitude() <= v.magnitude() || delta.magnitude() <= destroyRange))
            break;
        first = false;
        const float dt = platform::Time::deltaTime;
        platform::Transform* t = transformCache();
        const Vector3 p = t->position();
        lastTarget = target->transform()->position();
        delta = Vector3(lastTarget.x - p.x, lastTarget.y - p.y, 0.0f);
        currentAcc += dt * acc_ad;
        Steer(v, delta, dt, currentAcc, smoothFactor);
        t->SetPosition(p + v);
        const bool side = delta.x >= 0.0f;
        if (!face) face = side;
        if (side != *face) {
            if (delta.magnitude() < destroyRange) break;
            face = side;
        }
        co_await platform::NextFrame();
    }
    // Unless lost is set, the target was checked in this same pass with no wait since, so it can
    // be used here.
    if (!lost) transformCache()->SetPosition(target->transform()->position());
    co_await platform::NextFrame();
    // The target may move or be destroyed during the wait; if it is gone, the last known position
    // stands.
    if (target) lastTarget = target->transform()->position();
    if (onEnd && self) onEnd(gameObject(), lastTarget);
}

}  // namespace QuokilGames
