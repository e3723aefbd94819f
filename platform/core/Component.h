#pragma once
// Component: the base of everything attached to a game object. Hooks follow the common
// component-engine convention:
//   Awake      once, when the object is first active (after the whole template is built)
//   OnEnable   every time the component becomes active and enabled
//   Start      once, before the component's first Update
//   FixedUpdate / Update / LateUpdate   per physics step / per frame / after the sequences
//   OnDisable  when it stops being active and enabled
//   OnDestroy  when it is destroyed, if it was ever awake
// Only components that override a hook are visited for it: AddComponent<T> records which
// hooks T overrides. Override hooks as public members.
// Within one hook, components run in the order they became active, except that a class may
// declare `static constexpr int kExecutionOrder`: lower orders run first (0 when absent), as
// the engine convention's script execution order does.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"

namespace platform {

class GameObject;
class Transform;
struct Collision2D;

namespace hook {
enum : uint32_t {
    Update = 1u << 0,
    LateUpdate = 1u << 1,
    FixedUpdate = 1u << 2,
    ApplicationFocus = 1u << 3,
    ApplicationPause = 1u << 4,
    CollisionEnter2D = 1u << 5,
    CollisionStay2D = 1u << 6,
    CollisionExit2D = 1u << 7,
};
}

class Component : public Object {
  public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Sequences (see Coroutine.h). Starting one on an inactive object logs a warning and
    // returns an empty handle, as the engine convention does.
    Coroutine StartCoroutine(Routine routine);
    Coroutine StartCoroutine(std::string name, Routine routine);
    void StopCoroutine(const Coroutine& handle);
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();

    // --- hooks ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnCollisionEnter2D(const Collision2D& collision) {}
    virtual void OnCollisionStay2D(const Collision2D& collision) {}
    virtual void OnCollisionExit2D(const Collision2D& collision) {}

    uint32_t hooks() const { return hooks_; }
    int executionOrder() const { return executionOrder_; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    template <class T>
    static constexpr uint32_t HooksOf();
    template <class T>
    static constexpr int ExecutionOrderOf() {
        if constexpr (requires { T::kExecutionOrder; }) return T::kExecutionOrder;
        return 0;
    }

  private:
    friend class GameObject;
    friend class Engine;
    friend class Scheduler;

    GameObject* gameObject_ = nullptr;
    uint32_t hooks_ = 0;
    int executionOrder_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;          // OnEnable called, OnDisable not yet
    bool constructing_ = false;  // added while a template or scene is being built
    bool destroying_ = false;
    int listIndex_[4] = {-1, -1, -1, -1};
    int runningRoutines_ = 0;

  public:
    // Used by Scheduler's bookkeeping; not part of the game-facing surface.
    int& runningRoutineCount() { return runningRoutines_; }
};

template <class T>
constexpr uint32_t Component::HooksOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= hook::Update;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        m |= hook::LateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        m |= hook::FixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationFocus), void (Component::*)(bool)>)
        m |= hook::ApplicationFocus;
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>)
        m |= hook::ApplicationPause;
    using CollisionHook = void (Component::*)(const Collision2D&);
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter2D), CollisionHook>)
        m |= hook::CollisionEnter2D;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionStay2D), CollisionHook>)
        m |= hook::CollisionStay2D;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionExit2D), CollisionHook>)
        m |= hook::CollisionExit2D;
    return m;
}

}  // namespace platform
