#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "tests/support/EngineTest.h"
#include "utility/core/Benchmarker.h"
#include "utility/core/CoroutineManager.h"
#include "utility/core/SceneSingleton.h"

namespace game {
// Stands in for a game class: the game's namespace does not show in the created object's name.
class ContinuePanel : public QuokilGames::SceneSingleton<ContinuePanel> {};
}  // namespace game

namespace {

using namespace QuokilGames;
using platform::GameObject;
using platform::LogLevel;
using testing_support::EngineTest;

class Panel : public SceneSingleton<Panel> {};

class SelfReaching : public SceneSingleton<SelfReaching> {
  public:
    int awakeCount = 0;
    void Awake() override {
        ++awakeCount;
        // Reaching the singleton from its own Awake finds this object, not a second one.
        seenInAwake = Instance();
    }
    SelfReaching* seenInAwake = nullptr;
};

using SingletonTest = EngineTest;

TEST_F(SingletonTest, CreatesOnFirstUseOnceAndQuietlyAfter) {
    game::ContinuePanel* first = game::ContinuePanel::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "Singleton_ContinuePanel");
    EXPECT_EQ(CountLogs(LogLevel::Info, "[Singleton] Use Lazy Initialization\n"), 1);
    EXPECT_EQ(first->gameObject()->sceneHandle(), platform::Engine::kPersistentScene);
    const size_t lines = logs.size();
    EXPECT_EQ(game::ContinuePanel::Instance(), first);
    EXPECT_EQ(logs.size(), lines);

    SelfReaching* self = SelfReaching::Instance();
    EXPECT_EQ(self->gameObject()->name(), "Singleton_SelfReaching");
    EXPECT_EQ(self->awakeCount, 1);
    EXPECT_EQ(self->seenInAwake, self);
    EXPECT_EQ(platform::FindObjectsOfType<SelfReaching>().size(), 1u);
    EXPECT_EQ(Benchmarker::Instance()->gameObject()->name(), "Singleton_QuokilGames.Benchmarker");
}

TEST_F(SingletonTest, FindsOneOrTheFirstOfMany) {
    Panel* placed = GameObject::Create("Placed")->AddComponent<Panel>();
    EXPECT_EQ(Panel::Instance(), placed);
    EXPECT_EQ(CountLogs(LogLevel::Info, "[Singleton] Placed (Panel) was created"), 1);
    // Destroyed with its scene: the next access searches again, now finding two.
    platform::Destroy(placed->gameObject());
    Step();
    Panel* a = GameObject::Create("A")->AddComponent<Panel>();
    GameObject::Create("B")->AddComponent<Panel>();
    EXPECT_EQ(Panel::Instance(), a);
    EXPECT_EQ(CountLogs(LogLevel::Error, "[Singleton] Panel already has 2 in the scene"), 1);
}

TEST_F(SingletonTest, CoroutineManagerStaysGoneOnceDestroyed) {
    CoroutineManager* host = CoroutineManager::Instance();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->gameObject()->name(), "Singleton_QuokilGames.CoroutineManager");
    platform::Destroy(host->gameObject());
    Step();
    EXPECT_EQ(CoroutineManager::Instance(), nullptr);
    EXPECT_EQ(CoroutineManager::Instance(), nullptr);
    EXPECT_EQ(CountLogs(LogLevel::Warning,
                        "[Singleton] Instance QuokilGames.CoroutineManager have destroyed (Maybe "
                        "application quit)"),
              2);
}

TEST_F(SingletonTest, CoroutineManagerComesBackWithAFreshEngine) {
    ASSERT_NE(CoroutineManager::Instance(), nullptr);
    // An engine reset (between runs, at exit) destroys the host: during the reset it stays
    // gone, and the fresh engine starts with a new one.
    platform::Engine::Instance().Reset();
    EXPECT_NE(CoroutineManager::Instance(), nullptr);
}

TEST_F(SingletonTest, BenchmarkCountsFramesOverTheSampleTime) {
    float reported = -1;
    Benchmarker::Instance()->StarBenchmark(2, [&](float fps) { reported = fps; });
    EXPECT_EQ(CountLogs(LogLevel::Error, "BenchMark Start"), 1);
    Step(130, 1.0 / 60.0);
    EXPECT_NEAR(reported, 60.0f, 1.0f);
    EXPECT_EQ(CountLogs(LogLevel::Error, "BenchMark Done"), 1);
    EXPECT_EQ(CountLogs(LogLevel::Error, "平均FPS :6"), 1);
}

}  // namespace
