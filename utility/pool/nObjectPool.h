#pragma once
// nObjectPool: recycles PoolableObject components made from one object template and tells
// each object when it is handed out (OnReUse) or returned (OnRecovery). Idle objects wait,
// inactive, under the pool's root and are handed out first in, first out.
#include <deque>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Resources.h"
#include "utility/pool/PoolableObject.h"

namespace QuokilGames {

class nObjectPool : public platform::Component {
  public:
    void Init(const platform::Prefab* obj, int size);
    void Init();
    PoolableObject* NewOne();

    PoolableObject* ReUse(platform::Vector3 position, platform::Quaternion rotation,
                          platform::Transform* parent);
    template <class T>
    T* ReUse(platform::Vector3 position, platform::Quaternion rotation,
             platform::Transform* parent) {
        PoolableObject* p = ReUse(position, rotation, parent);
        return p ? p->GetComponent<T>() : nullptr;
    }

    // Returning an object that is already idle does nothing.
    void Recovery(PoolableObject* poolableObject);
    void Recovery(PoolableObject* poolableObject, float sec);
    bool isReachPoolMax() const { return m_pool.empty(); }
    // Parks every handed-out object without calling OnRecovery.
    void RecoveryAll();
    int Count() const { return static_cast<int>(m_pool.size()); }

    void Awake() override;

    const platform::Prefab* poolableObject = nullptr;
    int initailSize = 3;
    bool autoInit = false;
    bool stayTransform = true;
    int poolKey = 0;
    platform::Ref<platform::GameObject> poolRoot;

    std::deque<platform::Ref<PoolableObject>> m_pool;
    std::vector<platform::Ref<PoolableObject>> m_pool_using;

  private:
    void Park(PoolableObject* p);
    platform::Routine DelayedRecovery(platform::Ref<PoolableObject> target, float sec);
};

}  // namespace QuokilGames
