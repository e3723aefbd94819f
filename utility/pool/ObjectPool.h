#pragma once
// ObjectPool: recycles plain scene objects made from one object template. Idle objects wait,
// inactive, under the pool's root object and are handed out first in, first out; an empty
// pool grows by one object per request and never shrinks.
#include <deque>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Resources.h"

namespace QuokilGames {

class ObjectPool : public platform::Component {
  public:
    void Init(const platform::Prefab* obj, int size);
    void Init();

    platform::GameObject* ReUse(platform::Vector3 position, platform::Quaternion rotation);
    // The T component of a handed-out object; an object without one is an error (logged, and
    // the object stays handed out).
    template <class T>
    T* ReUse(platform::Vector3 position, platform::Quaternion rotation);

    void Recovery(platform::GameObject* recovery);
    // Returns the object after `sec` seconds of game time, unless the pool's object is
    // deactivated or destroyed first.
    void Recovery(platform::GameObject* recovery, float sec);
    bool isReachPoolMax() const { return m_pool.empty(); }
    void RecoveryAll();
    int Count() const { return static_cast<int>(m_pool.size()); }

    void Awake() override;

    const platform::Prefab* objectTemplate = nullptr;
    int initailSize = 20;
    bool autoInit = false;
    bool stayTransform = true;
    platform::Ref<platform::GameObject> poolRoot;

    std::deque<platform::Ref<platform::GameObject>> m_pool;
    std::vector<platform::Ref<platform::GameObject>> m_pool_using;

  private:
    platform::GameObject* Make();
    void Park(platform::GameObject* go);
    platform::Routine DelayedRecovery(platform::Ref<platform::GameObject> target, float sec);
};

template <class T>
T* ObjectPool::ReUse(platform::Vector3 position, platform::Quaternion rotation) {
    platform::GameObject* go = ReUse(position, rotation);
    if (!go) return nullptr;
    T* component = go->GetComponent<T>();
    if (!component) platform::Debug::LogError("Object doesn't contain given Components");
    return component;
}

}  // namespace QuokilGames
