#pragma once
// ObjectPoolManager: one nObjectPool per object template, made on demand on the manager's
// object, found again from the template or from any object made from it.
#include <map>

#include "platform/core/Ref.h"
#include "platform/core/Resources.h"
#include "utility/core/SceneSingleton.h"
#include "utility/pool/nObjectPool.h"

namespace QuokilGames {

class ObjectPoolManager : public SceneSingleton<ObjectPoolManager> {
  public:
    static constexpr int DEFAULT_POOL_SIZE = 3;

    // The pool of a template, or of the template an object was made from; made when missing.
    // An object no pool made has no pool: null, with an error.
    static nObjectPool* GetObjectPool(const platform::Prefab* objectTemplate);
    static nObjectPool* GetObjectPool(PoolableObject* poolableObject);
    static nObjectPool* CreateNewObjectPool(const platform::Prefab* refIPoolable, int size);

    static PoolableObject* GetObject(const platform::Prefab* poolableObject, platform::Vector3 pos,
                                     platform::Quaternion rot, platform::Transform* parent);
    template <class T>
    static T* GetObject(const platform::Prefab* poolableObject, platform::Vector3 pos,
                        platform::Quaternion rot, platform::Transform* parent) {
        nObjectPool* pool = GetObjectPool(poolableObject);
        return pool ? pool->ReUse<T>(pos, rot, parent) : nullptr;
    }

    // Pool key -> pool, for the whole process. A pool destroyed with its object (a manager
    // placed in a scene that unloaded) is replaced by a new one when next asked for.
    static std::map<int, platform::Ref<nObjectPool>>& PoolDict();

  private:
    static nObjectPool* PoolForKey(int key, const platform::Prefab* objectTemplate);
};

}  // namespace QuokilGames
