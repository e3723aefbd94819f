#pragma once
// Tweens: a transform's scale or position (or any float) eased from its value at the start
// to a target over a duration. All tweens advance once per frame, after LateUpdate and
// before rendering, by the scaled frame time, or by the real (unscaled) frame time when
// SetUpdate(true) asks for independence from the time scale. A tween on a transform dies
// with the transform's object, silently.
//
//   DOScale(t, Vector3::one(), 0.5f).SetEase(Ease::OutBack).SetUpdate(true);
//   DOLocalMoveY(panel, 0.0f, 0.3f).SetEase(curve).OnComplete([] { ... });
//   DOComplete(t);  // every tween of t jumps to its end, without callbacks
//
// A Tween is a small handle; it stays safe to use after its tween has finished or died.
#include <cstdint>
#include <functional>

#include "platform/core/Math.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"

namespace platform {

class GameObject;
class Transform;

class Tween {
  public:
    Tween() = default;

    Tween& SetEase(Ease curve);
    Tween& SetEase(Ease curve, float overshoot);  // Back overshoot or Elastic amplitude
    Tween& SetEase(Ease curve, float amplitude, float period);
    Tween& SetEase(const AnimationCurve& curve);
    Tween& SetUpdate(bool independentOfTimeScale);
    Tween& SetDelay(float seconds);
    // Ties the tween's life to an object (transform tweens are tied to their own already).
    Tween& SetLink(GameObject* owner);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);

    // Stops the tween; with `complete` it first jumps to the end and calls OnComplete.
    void Kill(bool complete = false);
    // Jumps to the end and ends the tween, calling OnComplete when asked.
    void Complete(bool withCallbacks = true);

    bool IsActive() const;
    bool IsPlaying() const;  // active and past its delay
    float Elapsed() const;
    float Duration() const;
    explicit operator bool() const { return IsActive(); }

  private:
    friend class TweenSystem;
    Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Transform tweens. The start value is read when the tween starts (after any delay).
Tween DOScale(Transform* t, Vector3 to, float duration);
Tween DOScale(Transform* t, float to, float duration);
Tween DOScaleX(Transform* t, float to, float duration);
Tween DOScaleY(Transform* t, float to, float duration);
Tween DOLocalMove(Transform* t, Vector3 to, float duration);
Tween DOLocalMoveX(Transform* t, float to, float duration);
Tween DOLocalMoveY(Transform* t, float to, float duration);
Tween DOMove(Transform* t, Vector3 to, float duration);
Tween DOMoveX(Transform* t, float to, float duration);
Tween DOMoveY(Transform* t, float to, float duration);
// Every running tween of the transform jumps to its end and is removed; OnComplete runs
// only when asked. Returns how many there were.
int DOComplete(Transform* t, bool withCallbacks = false);
// Removes every tween of the transform; with `complete` they first jump to their ends
// (with callbacks). Returns how many there were.
int DOKill(Transform* t, bool complete = false);

class Tweens {
  public:
    // A float from `from` to `to`, handed to `setter` each frame.
    static Tween To(std::function<void(float)> setter, float from, float to, float duration);
    static int Complete(Transform* t, bool withCallbacks = false) {
        return DOComplete(t, withCallbacks);
    }
    static int Kill(Transform* t, bool complete = false) { return DOKill(t, complete); }
    static int KillAll(bool complete = false);
    static bool IsTweening(const Transform* t);
    static int ActiveCount();
};

}  // namespace platform
