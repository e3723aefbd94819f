/*
 * Finds or creates the pool that belongs to an object template. A template is turned into a number
 * by PoolKeyOf, and an object carries the same number in poolKey, so both lookups end in
 * PoolForKey and reach the same pool. The RecoverSelf methods of PoolableObject are defined here
 * too, since they go through this lookup.
 */
#include "utility/pool/ObjectPoolManager.h"

#include "platform/core/Debug.h"
#include "utility/core/UtilitySystem.h"
#include "utility/pool/PoolKey.h"

namespace QuokilGames {

namespace {
const bool kResetHook = [] {
    // Empties the lookup table on reset; a later request then creates a new pool.
    UtilitySystem::OnReset([] { ObjectPoolManager::PoolDict().clear(); });
    return true;
}();
}  // namespace

std::map<int, platform::Ref<nObjectPool>>& ObjectPoolManager::PoolDict() {
    // A local static is built on first use, so the table exists even if it is needed while other
    // statics are still being initialised.
    static std::map<int, platform::Ref<nObjectPool>> pools;
    return pools;
}

nObjectPool* ObjectPoolManager::PoolForKey(int key, const platform::Prefab* objectTemplate) {
    UtilitySystem::Sync();
    // An entry can outlive its pool. Its reference is then empty, and the request falls through to
    // creating a new one.
    if (auto it = PoolDict().find(key); it != PoolDict().end() && it->second)
        return it->second.get();
    return CreateNewObjectPool(objectTemplate, DEFAULT_POOL_SIZE);
}

nObjectPool* ObjectPoolManager::GetObjectPool(const platform::Prefab* objectTemplate) {
    if (!objectTemplate) {
        platform::Debug::LogError("[PoolManager] GetObjectPool without a template");
        return nullptr;
    }
    return PoolForKey(PoolKeyOf(objectTemplate), objectTemplate);
}

nObjectPool* ObjectPoolManager::GetObjectPool(PoolableObject* poolableObject) {
    // Keys start at 1, so the 0 of a missing object, or of one no pool made, matches no template
    // and ends in the error below.
    const int key = poolableObject ? poolableObject->poolKey : 0;
    const platform::Prefab* objectTemplate = TemplateOfPoolKey(key);
    if (!objectTemplate) {
        platform::Debug::LogError(
            "[PoolManager] " +
            (poolableObject ? poolableObject->gameObject()->name() : std::string("null")) +
            " was not made by a pool");
        return nullptr;
    }
    return PoolForKey(key, objectTemplate);
}

nObjectPool* ObjectPoolManager::CreateNewObjectPool(const platform::Prefab* refIPoolable,
                                                    int size) {
    UtilitySystem::Sync();
    ObjectPoolManager* manager = Instance();
    nObjectPool* pool = manager->gameObject()->AddComponent<nObjectPool>();
    // Init has to come before poolKey is read, because it is what sets the key.
    pool->Init(refIPoolable, size);
    platform::Debug::Log("[PoolManager][CreateNewPool] 創建新池: " + std::to_string(pool->poolKey));
    // Assignment overwrites an entry left by a destroyed pool, which an insert would keep.
    PoolDict()[pool->poolKey] = pool;
    return pool;
}

PoolableObject* ObjectPoolManager::GetObject(const platform::Prefab* poolableObject,
                                             platform::Vector3 pos, platform::Quaternion rot,
                                             platform::Transform* parent) {
    nObjectPool* pool = GetObjectPool(poolableObject);
    return pool ? pool->ReUse(pos, rot, parent) : nullptr;
}

void PoolableObject::RecoverSelf() {
    // If the object's pool has been destroyed, the lookup creates a new one and the object is
    // parked there.
    if (nObjectPool* pool = ObjectPoolManager::GetObjectPool(this)) pool->Recovery(this);
}

void PoolableObject::RecoverSelf(float delay) {
    // The delay runs on the pool, not on this object.
    if (nObjectPool* pool = ObjectPoolManager::GetObjectPool(this)) pool->Recovery(this, delay);
}

}  // namespace QuokilGames
