/*
 * Takes objects out of two kinds of pool, gives them back and checks order, counts, parents,
 * callbacks and log messages. ObjectPoolManager finds or creates a pool per template and deals in
 * PoolableObject components, which remember their pool by key; ObjectPool is added to a host by
 * hand, needs Init before use and deals in whole game objects. Count covers idle objects only, so
 * it falls with ReUse and rises with Recovery.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "tests/support/EngineTest.h"
#include "utility/pool/ObjectPool.h"
#include "utility/pool/ObjectPoolManager.h"

namespace {

using namespace QuokilGames;
using platform::GameObject;
using platform::LogLevel;
using platform::Quaternion;
using platform::Vector3;

// Counts the pool's callbacks, so that a test can tell a reuse or recovery that happened twice
// from one that happened once.
struct Coin : PoolableObject {
    int reused = 0, recovered = 0;
    void OnReUse() override { ++reused; }
    void OnRecovery() override { ++recovered; }
};
// Is not a PoolableObject, so the template built from it suits only the pool that works on plain
// game objects.
struct Marker : platform::Component {};

// The static flag makes registration happen once per process, however many tests ask. Both
// templates are registered here.
const platform::Prefab* CoinTemplate() {
    static bool registered = false;
    if (!registered) {
        platform::Resources::Register("Tests/Coin",
                                      [](GameObject& root) { root.AddComponent<Coin>(); });
        platform::Resources::Register("Tests/Plain",
                                      [](GameObject& root) { root.AddComponent<Marker>(); });
        registered = true;
    }
    return platform::Resources::Load("Tests/Coin");
}
const platform::Prefab* PlainTemplate() {
    // Called for its registration; the returned template is not needed.
    CoinTemplate();
    return platform::Resources::Load("Tests/Plain");
}

using PoolTest = testing_support::EngineTest;

TEST_F(PoolTest, ManagerPoolStartsWithThreeGrowsByOneAndServesFirstInFirstOut) {
    const platform::Prefab* coin = CoinTemplate();
    std::vector<Coin*> out;
    // Three objects are ready at the start, so the fourth request makes the pool grow.
    for (int i = 0; i < 4; ++i)
        out.push_back(ObjectPoolManager::GetObject<Coin>(coin, {float(i), 0, 0}, {}, nullptr));
    nObjectPool* pool = ObjectPoolManager::GetObjectPool(coin);
    // One message for four requests: the first creates the pool, and the others and the lookup
    // above find it again.
    EXPECT_EQ(CountLogs(LogLevel::Info,
                        "[PoolManager][CreateNewPool] 創建新池: " + std::to_string(pool->poolKey)),
              1);
    EXPECT_EQ(pool->gameObject(), ObjectPoolManager::Instance()->gameObject());
    EXPECT_EQ(pool->poolRoot->name(), "Pool_Coin_" + std::to_string(pool->poolKey));
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_TRUE(pool->isReachPoolMax());
    for (Coin* c : out) {
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->gameObject()->activeSelf());
        EXPECT_EQ(c->reused, 1);
        EXPECT_EQ(c->poolKey, pool->poolKey);
    }
    EXPECT_EQ(out[2]->transform()->position(), Vector3(2, 0, 0));
    // Returned in the order 3, 0, 2, 1: handed out again in that order.
    for (int i : {3, 0, 2, 1}) out[i]->RecoverSelf();
    EXPECT_EQ(pool->Count(), 4);
    for (Coin* c : out) {
        EXPECT_FALSE(c->gameObject()->activeSelf());
        EXPECT_EQ(c->transform()->parent(), pool->poolRoot->transform());
        EXPECT_EQ(c->recovered, 1);
    }
    GameObject* parent = GameObject::Create("Parent");
    // Each request must return the object that has been idle longest, so the order of return is
    // the order of reuse.
    for (int i : {3, 0, 2, 1}) EXPECT_EQ(pool->ReUse<Coin>({}, {}, parent->transform()), out[i]);
    EXPECT_EQ(out[0]->transform()->parent(), parent->transform());
}

TEST_F(PoolTest, TemplateAndInstanceFindTheSamePool) {
    const platform::Prefab* coin = CoinTemplate();
    PoolableObject* made = ObjectPoolManager::GetObject(coin, {}, {}, nullptr);
    EXPECT_EQ(ObjectPoolManager::GetObjectPool(made), ObjectPoolManager::GetObjectPool(coin));
    EXPECT_EQ(ObjectPoolManager::PoolDict().size(), 1u);
    // An object no pool made has no pool.
    Coin* stray = GameObject::Create("Stray")->AddComponent<Coin>();
    EXPECT_EQ(ObjectPoolManager::GetObjectPool(stray), nullptr);
    EXPECT_EQ(CountLogs(LogLevel::Error, "Stray was not made by a pool"), 1);
}

TEST_F(PoolTest, DoubleRecoveryQueuesOnceInBothPools) {
    const platform::Prefab* coin = CoinTemplate();
    nObjectPool* pool = ObjectPoolManager::CreateNewObjectPool(coin, 1);
    Coin* c = static_cast<Coin*>(pool->ReUse({}, {}, nullptr));
    pool->Recovery(c);
    // The second return is ignored: the object is queued once and OnRecovery is not called again.
    pool->Recovery(c);
    EXPECT_EQ(pool->Count(), 1);
    EXPECT_EQ(c->recovered, 1);

    GameObject* host = GameObject::Create("Host");
    auto* plain = host->AddComponent<ObjectPool>();
    plain->Init(PlainTemplate(), 2);
    EXPECT_EQ(plain->poolRoot->name(), "Pool_Plain");
    EXPECT_EQ(plain->Count(), 2);
    GameObject* a = plain->ReUse({1, 2, 3}, {});
    plain->Recovery(a);
    plain->Recovery(a);  // refused: the object would otherwise be handed out twice
    // Taking one of two left 1 and the first return made it 2 again; an accepted second return
    // would give 3.
    EXPECT_EQ(plain->Count(), 2);
    EXPECT_EQ(CountLogs(LogLevel::Warning, "is already in Pool_Plain"), 1);
    GameObject* first = plain->ReUse({}, {});
    GameObject* second = plain->ReUse({}, {});
    EXPECT_NE(first, second);
}

TEST_F(PoolTest, RecoveryAllParksWithoutOnRecoveryAndReportsDestroyedObjects) {
    const platform::Prefab* coin = CoinTemplate();
    // Looking up a template without a pool creates one with three idle objects. Two are taken
    // below, which leaves one.
    nObjectPool* pool = ObjectPoolManager::GetObjectPool(coin);
    Coin* a = pool->ReUse<Coin>({}, {}, nullptr);
    Coin* b = pool->ReUse<Coin>({}, {}, nullptr);
    platform::Destroy(b->gameObject());
    // Destruction completes at the end of the frame, so this step is needed before RecoveryAll can
    // find the object gone.
    Step();
    pool->RecoveryAll();
    EXPECT_EQ(a->recovered, 0);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(pool->Count(), 2);  // the untouched idle one and a
    EXPECT_EQ(
        CountLogs(LogLevel::Warning, pool->poolRoot->name() + " 池內物件發生未回收就被刪除的情況"),
        1);
    // The entry of the destroyed object is dropped as well, not only the one that was parked.
    EXPECT_TRUE(pool->m_pool_using.empty());

    auto* plain = GameObject::Create("Host")->AddComponent<ObjectPool>();
    plain->Init(PlainTemplate(), 0);
    GameObject* x = plain->ReUse({}, {});
    // The pool makes an object for this request before finding that it has no Coin. The caller
    // gets null, but the object stays on the pool's books, which is why RecoveryAll ends with two.
    EXPECT_EQ(plain->ReUse<Coin>({}, {}), nullptr);
    EXPECT_EQ(CountLogs(LogLevel::Error, "Object doesn't contain given Components"), 1);
    plain->RecoveryAll();
    EXPECT_EQ(plain->Count(), 2);
    EXPECT_FALSE(x->activeSelf());
}

TEST_F(PoolTest, DelayedRecoveryWaitsGameTimeAndStopsWithThePool) {
    const platform::Prefab* coin = CoinTemplate();
    Coin* c = ObjectPoolManager::GetObject<Coin>(coin, {}, {}, nullptr);
    c->RecoverSelf(0.5f);
    Step(10, 0.025);
    EXPECT_TRUE(c->gameObject()->activeSelf());
    // 10 steps of 0.025 s give 0.25 s, half the delay; 12 more make 0.55 s, just past it.
    Step(12, 0.025);
    EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_EQ(c->recovered, 1);

    auto* plain = GameObject::Create("Host")->AddComponent<ObjectPool>();
    plain->Init(PlainTemplate(), 1);
    GameObject* x = plain->ReUse({}, {});
    plain->Recovery(x, 0.1f);
    plain->gameObject()->SetActive(false);  // stops the pending return
    // 0.25 s is well beyond the 0.1 s delay, so an object that is still active shows that the
    // return was cancelled and not merely late.
    Step(10, 0.025);
    EXPECT_TRUE(x->activeSelf());
}

}  // namespace
