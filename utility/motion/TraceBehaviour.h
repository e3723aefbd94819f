#pragma once
// TraceBehaviour: a pooled object that bursts off in a random direction, then homes in on a
// target with a growing acceleration (a collected coin or spark), and reports its arrival.
// Its flight runs on the shared sequence host, so it goes on while the object is inactive.
#include <functional>

#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "utility/pool/PoolableObject.h"

namespace QuokilGames {

class TraceBehaviour : public PoolableObject {
  public:
    using OnEnd = std::function<void(platform::GameObject* traced, platform::Vector3 target)>;

    // Towards a moving transform. If it is destroyed during the flight, the trace ends where
    // the object is and onEnd receives the target's last known position.
    platform::Coroutine StartTrace(platform::Transform* target, OnEnd onEnd);
    // Towards a fixed point; with isRelitiveSpeed, speeds and ranges scale with the screen
    // height in pixels.
    platform::Coroutine StartTrace(platform::Vector3 target, OnEnd onEnd, bool isRelitiveSpeed);

    platform::Vector2 explodeForceRandomRange{1.0f, 2.0f};
    float acc = 1.0f;
    float acc_ad = 1.0f;
    float currentAcc = 0.0f;
    bool is2D = false;
    float destroyRange = 0.5f;
    float smoothFactor = 0.1f;

  private:
    platform::Routine TraceToPoint(platform::Ref<TraceBehaviour> self, platform::Vector3 target,
                                   OnEnd onEnd, bool isRelitiveSpeed);
    platform::Routine TraceToTransform(platform::Ref<TraceBehaviour> self,
                                       platform::Ref<platform::GameObject> target, OnEnd onEnd);
};

}  // namespace QuokilGames
