#pragma once
// PerlinShaker: shakes any transform with three-axis Perlin noise that fades out, on top of
// whatever else moves it (each frame it takes back the previous frame's offset first).
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "utility/ease/EaseStyle.h"

namespace QuokilGames {

class PerlinShaker : public platform::Component {
  public:
    // The shaker, created on first use on an object "PerlinShaker" that survives scene loads.
    static PerlinShaker* Instance();

    // `magnetude` per axis, `duration` seconds (real ones with isIgnoreTimeScale), `motion` the
    // speed of the noise; isSexy slows the noise down as the shake fades.
    static platform::Coroutine ShakePosition(platform::Transform* transform,
                                             platform::Vector3 magnetude, float duration,
                                             float motion, bool isSexy, bool isIgnoreTimeScale,
                                             EaseStyle easeStyle);

  private:
    platform::Routine Shake(platform::Ref<platform::GameObject> target, platform::Vector3 magnetude,
                            float duration, float motion, bool isSexy, bool isIgnoreTimeScale,
                            EaseStyle easeStyle);
    static inline platform::Ref<PerlinShaker> _instance;
};

}  // namespace QuokilGames
