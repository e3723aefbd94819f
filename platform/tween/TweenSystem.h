#pragma once
// The engine service that owns and advances every tween (see Tween.h). Internal to the
// tween library.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

namespace platform {

class TweenSystem : public EngineSystem {
  public:
    enum class Kind { Scale, LocalMove, Move, Float };
    struct Data {
        uint32_t generation = 1;
        bool alive = false;
        Kind kind = Kind::Float;
        uint8_t axes = 0b111;  // which of x, y, z the tween writes
        bool linked = false;   // the tween dies with `owner`
        Ref<GameObject> owner;
        Vector3 from, to;
        std::function<void(float)> setter;
        float duration = 0.0f;
        float delayLeft = 0.0f;
        float elapsed = 0.0f;
        bool started = false;
        bool independent = false;
        Ease ease = Ease::OutQuad;  // the common tween engines' default
        float overshoot = kDefaultOvershoot;
        float period = 0.0f;
        std::optional<AnimationCurve> curve;
        std::function<void()> onComplete, onUpdate;
    };

    static TweenSystem& Instance();

    Tween Create(Kind kind, Transform* target, uint8_t axes, Vector3 to, float duration);
    Tween CreateFloat(std::function<void(float)> setter, float from, float to, float duration);
    Data* Get(const Tween& t);
    void Finish(uint32_t index, bool callbacks);
    void Remove(uint32_t index);
    int ForTarget(const Transform* t, const std::function<void(uint32_t)>& fn);
    int KillAll(bool complete);
    int ActiveCount() const;

    void OnAfterLateUpdate() override;
    void OnShutdown() override;

  private:
    TweenSystem() = default;
    uint32_t Allocate();
    void Begin(Data& d);
    void Apply(Data& d, float progress);
    bool OwnerGone(const Data& d) const { return d.linked && !d.owner; }

    std::vector<std::unique_ptr<Data>> slots_;  // index 0 unused: a default Tween is none
    std::vector<uint32_t> free_;
    std::vector<uint32_t> order_;  // live tweens in creation order
};

}  // namespace platform
