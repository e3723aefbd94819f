/*
 * Moves objects between an idle queue, m_pool, and a list of those in use, m_pool_using. Init
 * creates the root and fills the queue through Make and Park; ReUse takes from the front, and
 * Recovery parks objects at the back again. Both containers hold references that become empty when
 * an object is destroyed elsewhere, so each method that reads them has to allow for that.
 */
#include "utility/pool/ObjectPool.h"

#include <algorithm>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"

namespace QuokilGames {

using platform::GameObject;
using platform::Ref;

void ObjectPool::Awake() {
    if (autoInit) Init();
}

void ObjectPool::Init(const platform::Prefab* obj, int size) {
    objectTemplate = obj;
    initailSize = size;
    Init();
}

void ObjectPool::Init() {
    if (!objectTemplate) {
        platform::Debug::LogError("[ObjectPool] Init without an object template on " +
                                  gameObject()->name());
        return;
    }
    GameObject* root = GameObject::Create("Pool_" + objectTemplate->name());
    root->transform()->SetParent(transform(), stayTransform);
    poolRoot = root;
    for (int i = 0; i < initailSize; ++i) {
        GameObject* go = Make();
        // A failed copy ends the filling early; ReUse will try Make again when the queue is empty.
        if (!go) break;
        Park(go);
    }
}

GameObject* ObjectPool::Make() {
    GameObject* go = platform::Instantiate(objectTemplate);
    // Before Init there is no root, so the new object keeps the parent it was created with.
    if (go && poolRoot) go->transform()->SetParent(poolRoot->transform());
    return go;
}

void ObjectPool::Park(GameObject* go) {
    m_pool.emplace_back(go);
    go->SetActive(false);
    if (poolRoot) go->transform()->SetParent(poolRoot->transform());
}

GameObject* ObjectPool::ReUse(platform::Vector3 position, platform::Quaternion rotation) {
    GameObject* go = nullptr;
    // Idle objects destroyed by other code are dropped on the way.
    while (!m_pool.empty() && !go) {
        go = m_pool.front().get();
        m_pool.pop_front();
    }
    // Reached when the queue was empty or held just destroyed objects.
    if (!go) go = Make();
    if (!go) return nullptr;
    // Placed while still inactive, so that it does not become active at its old position.
    go->transform()->SetPositionAndRotation(position, rotation);
    go->SetActive(true);
    m_pool_using.emplace_back(go);
    return go;
}

void ObjectPool::Recovery(GameObject* recovery) {
    if (!recovery) return;
    // Returning an object that is already idle would queue it twice, and two later callers
    // would then be handed the same object; the second return is refused instead.
    if (std::any_of(m_pool.begin(), m_pool.end(),
                    [&](const Ref<GameObject>& r) { return r.get() == recovery; })) {
        platform::Debug::LogWarning("[ObjectPool] " + recovery->name() + " is already in " +
                                    (poolRoot ? poolRoot->name() : std::string("the pool")));
        return;
    }
    Park(recovery);
    // Also clears out entries whose objects were destroyed while in use.
    std::erase_if(m_pool_using,
                  [&](const Ref<GameObject>& r) { return r.get() == recovery || !r; });
}

void ObjectPool::Recovery(GameObject* recovery, float sec) {
    StartCoroutine(DelayedRecovery(recovery, sec));
}

platform::Routine ObjectPool::DelayedRecovery(Ref<GameObject> target, float sec) {
    co_await platform::WaitForSeconds(sec);
    // The reference is empty if the object was destroyed during the wait, and then nothing is
    // returned.
    if (GameObject* go = target.get()) Recovery(go);
}

void ObjectPool::RecoveryAll() {
    for (const Ref<GameObject>& ref : m_pool_using) {
        // An object marked for destruction can still be reached through its reference; parking it
        // would queue something about to vanish.
        if (GameObject* go = ref.get(); go && !go->isPendingDestroy()) {
            Park(go);
        } else {
            platform::Debug::LogWarning((poolRoot ? poolRoot->name() : std::string()) +
                                        " 池內物件發生未回收就被刪除的情況");
        }
    }
    // Cleared after the loop, since Park adds to m_pool but does not remove entries from this
    // list.
    m_pool_using.clear();
}

}  // namespace QuokilGames
