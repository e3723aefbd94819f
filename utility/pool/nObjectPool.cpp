/*
 * Recycles objects through their PoolableObject component, keeping idle ones in m_pool and
 * handed-out ones in m_pool_using. Init derives the key and fills the queue; NewOne stamps that
 * key on each object, which lets the object find its pool again later. ReUse and Recovery move an
 * object between the two containers and then call its hook. References to objects destroyed
 * elsewhere become empty and are dropped along the way.
 */
#include "utility/pool/nObjectPool.h"

#include <algorithm>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "utility/pool/PoolKey.h"

namespace QuokilGames {

using platform::GameObject;
using platform::Ref;

void nObjectPool::Awake() {
    if (autoInit) Init();
}

void nObjectPool::Init(const platform::Prefab* obj, int size) {
    poolableObject = obj;
    initailSize = size;
    Init();
}

void nObjectPool::Init() {
    if (!poolableObject) {
        platform::Debug::LogError("[nObjectPool] Init without an object template on " +
                                  gameObject()->name());
        return;
    }
    // Set before the loop below, because NewOne copies it into each object.
    poolKey = PoolKeyOf(poolableObject);
    GameObject* root =
        GameObject::Create("Pool_" + poolableObject->name() + "_" + std::to_string(poolKey));
    root->transform()->SetParent(transform(), stayTransform);
    poolRoot = root;
    for (int i = 0; i < initailSize; ++i) {
        PoolableObject* p = NewOne();
        // A template that fails once, for example for lack of the component, would fail and log
        // again on each further pass.
        if (!p) break;
        Park(p);
    }
}

PoolableObject* nObjectPool::NewOne() {
    GameObject* go = platform::Instantiate(poolableObject);
    if (!go) return nullptr;
    PoolableObject* p = go->GetComponent<PoolableObject>();
    if (!p) {
        platform::Debug::LogError("[nObjectPool] " + poolableObject->name() +
                                  " has no PoolableObject component");
        // The copy already exists in the scene, so it is removed instead of being left there
        // without an owner.
        platform::Destroy(go);
        return nullptr;
    }
    if (poolRoot) go->transform()->SetParent(poolRoot->transform());
    p->SetPoolKey(poolKey);
    return p;
}

// Leaves m_pool_using alone: Init parks objects that were never handed out, and the other callers
// update that list themselves.
void nObjectPool::Park(PoolableObject* p) {
    m_pool.emplace_back(p);
    p->gameObject()->SetActive(false);
    if (poolRoot) p->transform()->SetParent(poolRoot->transform());
}

PoolableObject* nObjectPool::ReUse(platform::Vector3 position, platform::Quaternion rotation,
                                   platform::Transform* parent) {
    PoolableObject* p = nullptr;
    while (!m_pool.empty() && !p) {  // idle objects destroyed by other code are dropped
        p = m_pool.front().get();
        m_pool.pop_front();
    }
    // With 3 idle objects, a fourth request without any return comes here and the pool grows to 4.
    if (!p) p = NewOne();
    if (!p) return nullptr;
    // Position and parent are set while the object is still inactive, so it becomes active in its
    // final place.
    p->transform()->SetPositionAndRotation(position, rotation);
    p->transform()->SetParent(parent, true);
    p->gameObject()->SetActive(true);
    m_pool_using.emplace_back(p);
    // Called last, so an override sees the object placed, active and listed as in use.
    p->OnReUse();
    return p;
}

void nObjectPool::Recovery(PoolableObject* obj) {
    if (!obj) return;
    // A second return is ignored; queuing the object twice would hand it to two users. OnRecovery
    // is not repeated either.
    if (std::any_of(m_pool.begin(), m_pool.end(),
                    [&](const Ref<PoolableObject>& r) { return r.get() == obj; }))
        return;
    Park(obj);
    std::erase_if(m_pool_using, [&](const Ref<PoolableObject>& r) { return r.get() == obj || !r; });
    // By now the object is inactive and queued, under the root if there is one.
    obj->OnRecovery();
}

void nObjectPool::Recovery(PoolableObject* obj, float sec) {
    StartCoroutine(DelayedRecovery(obj, sec));
}

platform::Routine nObjectPool::DelayedRecovery(Ref<PoolableObject> target, float sec) {
    co_await platform::WaitForSeconds(sec);
    // An object destroyed during the wait leaves an empty reference and is skipped.
    if (PoolableObject* p = target.get()) Recovery(p);
}

void nObjectPool::RecoveryAll() {
    for (const Ref<PoolableObject>& ref : m_pool_using) {
        // Objects already marked for destruction are not parked, or ReUse could later meet them in
        // the queue.
        if (PoolableObject* p = ref.get(); p && !p->gameObject()->isPendingDestroy()) {
            Park(p);
        } else {
            platform::Debug::LogWarning((poolRoot ? poolRoot->name() : std::string()) +
                                        " 池內物件發生未回收就被刪除的情況");
        }
    }
    m_pool_using.clear();
}

}  // namespace QuokilGames
