/*
 * Checks how scenes are registered, loaded and replaced. Registering stores a builder under a name
 * and a build index; loading a scene runs its builder, and objects of the old scene are destroyed
 * unless they or a parent are marked to survive. The tests load at once or over several frames,
 * then look for objects by name or through Ref handles, which turn false when their object is
 * gone.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneManager.h"
#include "tests/support/EngineTest.h"

using namespace platform;

namespace {
struct Marker : Component {};

class Scenes : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The registry outlives a single test. Clearing it leaves exactly the scenes below, and
        // the count of 3 checked later depends on that.
        SceneManager::ClearRegistry();
        SceneManager::Register("Loading", 0,
                               [] { GameObject::Create("LoadingThing")->AddComponent<Marker>(); });
        SceneManager::Register("Song", 1,
                               [] { GameObject::Create("SongThing")->AddComponent<Marker>(); });
        // Index 10 leaves a gap after 1: build indices need not be consecutive, and the scene
        // count is 3, not 11.
        SceneManager::Register("Title", 10, [] { GameObject::Create("TitleThing"); });
    }
};
}  // namespace

TEST_F(Scenes, HeldActivationStopsAtNinetyPercentUntilAllowed) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Loading"));
    Ref<GameObject> persistent(GameObject::Create("Holder"));
    DontDestroyOnLoad(persistent);
    // LoadingThing can be found without a Step, because LoadSceneNow runs the builder before it
    // returns.
    Ref<GameObject> local(GameObject::Find("LoadingThing"));

    auto op = SceneManager::LoadSceneAsync("Title");
    // Must be set before the first Step, or the load could go through to activation.
    op->allowSceneActivation = false;
    // However many frames pass, progress stays at 0.9 and the old scene stays active with its
    // objects alive.
    Step(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Loading");
    EXPECT_TRUE(local);

    op->allowSceneActivation = true;
    // The loading is already done, so one frame is enough to switch scenes.
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Title");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 10);
    EXPECT_FALSE(local) << "the old scene's objects are gone";
    EXPECT_TRUE(persistent) << "objects marked to survive are kept";
    EXPECT_NE(GameObject::Find("TitleThing"), nullptr);
    EXPECT_EQ(SceneManager::history(), (std::vector<std::string>{"Loading", "Title"}));
}

TEST_F(Scenes, ChildrenOfPersistentObjectsSurviveAndByIndexLoadsWork) {
    ASSERT_TRUE(SceneManager::LoadSceneNow(0));
    GameObject* holder = GameObject::Create("Holder");
    DontDestroyOnLoad(holder);
    Ref<GameObject> avatar(GameObject::Create("Avatar"));
    // Avatar itself is never marked; it survives only because its parent is.
    avatar->transform()->SetParent(holder->transform());
    auto op = SceneManager::LoadSceneAsync(1);
    EXPECT_TRUE(StepUntil([&] { return op->isDone(); }, 10));
    EXPECT_TRUE(avatar);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Song");
    // An object parked under a scene object dies with that scene.
    avatar->transform()->SetParent(GameObject::Find("SongThing")->transform());
    // Surviving the load before gives no lasting protection: what counts is the parent at the time
    // of the load.
    SceneManager::LoadScene("Title");
    Step(2);
    EXPECT_FALSE(avatar);
}

TEST_F(Scenes, UnknownScenesAreReportedNotLoaded) {
    auto op = SceneManager::LoadSceneAsync("Nowhere");
    // The operation for an unknown name is returned already done, so code that waits for it does
    // not wait forever.
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(CountLogs(LogLevel::Error, "Nowhere"), 1);
    EXPECT_FALSE(SceneManager::LoadSceneNow(42));
}

// A scene at a taken build index would never be reached by that index (or would load in place
// of the other), and a taken name would hide one of the two: both are refused, with an error
// that names the scene already there. Registering a scene again as it was replaces its builder.
TEST_F(Scenes, ATakenNameOrBuildIndexIsRefusedWithTheSceneThatHoldsIt) {
    // The holder is the text by which the error must name the scene already registered.
    struct Case {
        const char* name;
        int buildIndex;
        const char* holder;
    };
    // The cases are a taken index, a taken name, and index 0, which counts as taken like any
    // other.
    for (const Case& c : {Case{"Song10", 10, "'Title' (build index 10)"},
                          Case{"Title", 11, "'Title' (build index 10)"},
                          Case{"Other", 0, "'Loading' (build index 0)"}}) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the counts of 1 below belong to this Register call alone.
        logs.clear();
        EXPECT_FALSE(SceneManager::Register(c.name, c.buildIndex, [] {}));
        EXPECT_EQ(CountLogs(LogLevel::Error, c.holder), 1);
        EXPECT_EQ(CountLogs(LogLevel::Error, c.name), 1);
    }
    // A refused call must leave the registry as it was.
    EXPECT_EQ(SceneManager::NameOf(10), "Title");
    EXPECT_EQ(SceneManager::BuildIndexOf("Title"), 10);
    EXPECT_FALSE(SceneManager::Has("Song10"));
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 3);

    logs.clear();
    // The same name with the same index is a replacement and not a clash, so nothing is logged.
    EXPECT_TRUE(SceneManager::Register("Title", 10, [] { GameObject::Create("NewTitleThing"); }));
    EXPECT_TRUE(logs.empty());
    ASSERT_TRUE(SceneManager::LoadSceneNow("Title"));
    EXPECT_NE(GameObject::Find("NewTitleThing"), nullptr) << "the builder given last builds it";
}
