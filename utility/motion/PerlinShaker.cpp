/*
 * Runs every shake as a coroutine on one shared component, not on the shaken object. ShakePosition
 * passes the target to Shake, which loops once per frame until the time is up or the target is
 * destroyed. Each axis walks through the noise along its own random line, so the axes do not move
 * in step. A shake keeps its state in local variables, so several can run at once, even on one
 * target, each taking back only its own offset.
 */
#include "utility/motion/PerlinShaker.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "utility/ease/EaseUtility.h"
#include "utility/motion/Vector2Extension.h"

namespace QuokilGames {

using platform::Vector2;
using platform::Vector3;

PerlinShaker* PerlinShaker::Instance() {
    // The reference is empty before first use and after the shaker has been destroyed; both cases
    // build a new one.
    if (PerlinShaker* present = _instance.get()) return present;
    platform::GameObject* go = platform::GameObject::Create("PerlinShaker");
    _instance = go->AddComponent<PerlinShaker>();
    platform::DontDestroyOnLoad(go);
    return _instance.get();
}

platform::Coroutine PerlinShaker::ShakePosition(platform::Transform* transform, Vector3 magnetude,
                                                float duration, float motion, bool isSexy,
                                                bool isIgnoreTimeScale, EaseStyle easeStyle) {
    if (!transform) return {};
    PerlinShaker* shaker = Instance();
    return shaker->StartCoroutine(shaker->Shake(transform->gameObject(), magnetude, duration,
                                                motion, isSexy, isIgnoreTimeScale, easeStyle));
}

platform::Routine PerlinShaker::Shake(platform::Ref<platform::GameObject> target, Vector3 magnetude,
                                      float duration, float motion, bool isSexy,
                                      bool isIgnoreTimeScale, EaseStyle easeStyle) {
    const float lifeTime = duration;
    float age = duration;
    Vector3 offset;
    Vector2 seedX = Vector2Extension::RandomInSqaure() * 10.0f;
    Vector2 seedY = Vector2Extension::RandomInSqaure() * 10.0f;
    Vector2 seedZ = Vector2Extension::RandomInSqaure() * 10.0f;
    const Vector2 motionVectX = Vector2Extension::RandomOnCircle() * motion;
    const Vector2 motionVectY = Vector2Extension::RandomOnCircle() * motion;
    const Vector2 motionVectZ = Vector2Extension::RandomOnCircle() * motion;
    // Centres the noise on zero: 0.75 becomes 0.5 and 0.25 becomes -0.5.
    auto noise = [](Vector2 seed) {
        return 2.0f * (platform::Mathf::PerlinNoise(seed.x, seed.y) - 0.5f);
    };

    // A duration of zero or less skips the loop, so the division by lifeTime is not reached.
    while (target && age > 0.0f) {
        platform::Transform* t = target->transform();
        t->SetPosition(t->position() - offset);
        const float dt =
            isIgnoreTimeScale ? platform::Time::unscaledDeltaTime : platform::Time::deltaTime;
        age -= dt;
        const float fraction = age / lifeTime;
        // With a linear ease, half the time left gives 0.5 * 0.5 = 0.25 of the full strength.
        const float k = fraction * EaseUtility::EasedLerp(0.0f, 1.0f, fraction, easeStyle);
        const float m = isSexy ? k : 1.0f;
        seedX += motionVectX * (m * dt);
        seedY += motionVectY * (m * dt);
        seedZ += motionVectZ * (m * dt);
        offset = Vector3(magnetude.x * noise(seedX) * k, magnetude.y * noise(seedY) * k,
                         magnetude.z * noise(seedZ) * k);
        t->SetPosition(t->position() + offset);
        co_await platform::NextFrame();
    }
    // The last offset is still applied when the loop ends; without this step the target would stay
    // displaced.
    if (target) {
        platform::Transform* t = target->transform();
        t->SetPosition(t->position() - offset);
    }
}

}  // namespace QuokilGames
