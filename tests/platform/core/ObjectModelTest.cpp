/*
 * Steps frames by hand and compares what the objects did with the exact order expected. Recorder
 * writes its hook calls through the global gLog into a list owned by the fixture; a test acts,
 * calls Step and then empties the list with Take, so each comparison covers only what happened
 * since the last one. Smaller components count updates, look for a sibling or note focus changes.
 * The later tests cover templates, handles to destroyed objects, queries, fixed steps and
 * execution order.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/Resources.h"
#include "tests/support/EngineTest.h"

using namespace platform;

namespace {
std::vector<std::string>* gLog = nullptr;

// The id goes in front of the hook name, so two recorders on one object can be told apart in a
// single list.
struct Recorder : Component {
    std::string id = "R";
    void Log(const char* h) {
        // gLog is set only between SetUp and TearDown; a hook that runs outside that span is
        // dropped.
        if (gLog) gLog->push_back(id + "." + h);
    }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
};

struct OnlyUpdate : Component {
    int updates = 0;
    void Update() override { ++updates; }
};
struct Plain : Component {};
struct Derived : OnlyUpdate {};

// Awake of the first component must already see the second one of the same template.
struct NeedsSibling : Component {
    bool sawSibling = false;
    // The answer is stored because Awake cannot return it. It stays false if Awake runs before
    // Plain has been added.
    void Awake() override { sawSibling = GetComponent<Plain>() != nullptr; }
};

class ObjectModel : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        gLog = &events;
    }
    void TearDown() override {
        // The base goes first, while gLog still points at a live list, so hooks set off by the
        // teardown have somewhere to write. The pointer is cleared afterwards because events dies
        // with the fixture.
        EngineTest::TearDown();
        gLog = nullptr;
    }
    // Hands over the list and leaves an empty one behind, so a call is never counted in two
    // comparisons.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};
}  // namespace

TEST_F(ObjectModel, HookOrderAcrossEnableDisableAndDestroy) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    // No frame has run yet: both hooks are called from inside AddComponent.
    EXPECT_EQ(Take(), (std::vector<std::string>{"R.Awake", "R.OnEnable"}));

    Step();
    // Start waits for the first frame and comes before that frame's Update. The next Step shows
    // that it is not repeated.
    EXPECT_EQ(Take(), (std::vector<std::string>{"R.Start", "R.Update", "R.LateUpdate"}));
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"R.Update", "R.LateUpdate"}));

    auto* r = go->GetComponent<Recorder>();
    // The frame stepped while disabled adds no Update, and enabling again brings OnEnable but
    // neither Awake nor Start.
    r->SetEnabled(false);
    Step();
    r->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"R.OnDisable", "R.OnEnable", "R.Update", "R.LateUpdate"}));

    // There is no Step between these calls and the check, so switching the object off and on must
    // call the hooks at once.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"R.OnDisable", "R.OnEnable"}));

    // Destroy only marks the object. It still gets a full Update and LateUpdate in the next frame,
    // and then OnDisable before OnDestroy.
    Destroy(go);
    EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
    Step();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"R.Update", "R.LateUpdate", "R.OnDisable", "R.OnDestroy"}));
}

TEST_F(ObjectModel, AwakeWaitsUntilTheObjectIsFirstActive) {
    GameObject* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(parent->transform());
    // Under an inactive parent AddComponent does not wake the component, which leaves time to set
    // the id before Awake logs it. On an active object Awake would already have been logged with
    // the default "R".
    child->AddComponent<Recorder>()->id = "C";
    auto* disabled = child->AddComponent<Recorder>();
    disabled->id = "D";
    disabled->SetEnabled(false);
    Step(3);
    EXPECT_TRUE(Take().empty()) << "nothing runs under an inactive parent";

    parent->SetActive(true);
    // A disabled component is still woken, but neither enabled nor started.
    EXPECT_EQ(Take(), (std::vector<std::string>{"C.Awake", "C.OnEnable", "D.Awake"}));
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"C.Start", "C.Update", "C.LateUpdate"}));
    // D stays silent here: it is still disabled, so a change of the parent's activity does not
    // reach its OnDisable or OnEnable.
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"C.OnDisable", "C.OnEnable"})) << "Awake only once";
}

TEST_F(ObjectModel, TemplatesWakeOnlyOnceFullyBuilt) {
    // NeedsSibling is added before Plain on purpose. If components woke as they were added, as on
    // an ordinary active object, it would find no sibling.
    Resources::Register("Prefabs/Pair", [](GameObject& root) {
        root.AddComponent<NeedsSibling>();
        root.AddComponent<Plain>();
        GameObject* child = GameObject::Create("Inner");
        // With false the local values are kept, so the offset set next is relative to the root.
        child->transform()->SetParent(root.transform(), false);
        child->transform()->SetLocalPosition({0, 1, 0});
    });
    // The position given is the root's. Inner sits at local (0, 1, 0), so it must end up at (2, 3,
    // 0) + (0, 1, 0) = (2, 4, 0).
    GameObject* a =
        Instantiate(Resources::Load("Prefabs/Pair"), Vector3(2, 3, 0), Quaternion::identity());
    ASSERT_NE(a, nullptr);
    // The name is the last part of the path with "(Clone)" added.
    EXPECT_EQ(a->name(), "Pair(Clone)");
    EXPECT_TRUE(a->GetComponent<NeedsSibling>()->sawSibling);
    EXPECT_EQ(a->transform()->Find("Inner")->position(), Vector3(2, 4, 0));
    // An unknown path gives null and exactly one error that names the path.
    EXPECT_EQ(Resources::Load("Prefabs/Missing"), nullptr);
    EXPECT_EQ(CountLogs(LogLevel::Error, "Prefabs/Missing"), 1);
}

TEST_F(ObjectModel, OnlyOverridingComponentsAreVisited) {
    // HooksOf works on the class alone, without an instance. Zero means that no hook is
    // overridden, and equality with hook::Update means that nothing else is.
    EXPECT_EQ(Component::HooksOf<Plain>(), 0u);
    EXPECT_EQ(Component::HooksOf<OnlyUpdate>(), hook::Update);
    EXPECT_EQ(Component::HooksOf<Derived>(), hook::Update) << "an inherited override counts";
    auto* u = GameObject::Create()->AddComponent<Derived>();
    Step(3);
    EXPECT_EQ(u->updates, 3);
}

TEST_F(ObjectModel, RefTurnsFalseOnceTheObjectIsDestroyed) {
    GameObject* go = GameObject::Create("Gone");
    Ref<GameObject> ref(go);
    Ref<Plain> comp(go->AddComponent<Plain>());
    // A handle to the base made from one to the derived class must go dead together with it.
    Ref<Component> base = comp;
    Destroy(go);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    EXPECT_TRUE(base == nullptr);
    // A new object may reuse the slot; the old handle must not see it.
    GameObject* next = GameObject::Create("New");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Ref<GameObject>(next));
}

TEST_F(ObjectModel, DestroyingAComponentKeepsItsObject) {
    GameObject* go = GameObject::Create();
    auto* r = go->AddComponent<Recorder>();
    // Drops the Awake and OnEnable logged by AddComponent, so the next list starts with the frame.
    Take();
    // The component is marked before its first frame, yet it still gets Start and Update in that
    // frame.
    Destroy(r);
    Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"R.Start", "R.Update", "R.LateUpdate",
                                                "R.OnDisable", "R.OnDestroy"}));
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(go->components().size(), 0u);
}

TEST_F(ObjectModel, QueriesHonourActivityUnlessAskedForInactive) {
    GameObject* root = GameObject::Create("Root");
    // Hidden is attached before Shown, so it comes first in the search. A query that forgot to
    // check activity would return it, and the calls with true do return it.
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->transform()->SetParent(root->transform());
    hidden->AddComponent<Plain>();
    hidden->tag = "Wall";
    hidden->SetActive(false);
    GameObject* shown = GameObject::Create("Shown");
    shown->transform()->SetParent(root->transform());
    shown->AddComponent<Plain>();
    shown->tag = "Wall";

    EXPECT_EQ(root->GetComponentInChildren<Plain>(), shown->GetComponent<Plain>());
    EXPECT_EQ(root->GetComponentInChildren<Plain>(true), hidden->GetComponent<Plain>());
    EXPECT_EQ(root->GetComponentsInChildren<Plain>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Plain>(true).size(), 2u);
    EXPECT_EQ(FindObjectOfType<Plain>(), shown->GetComponent<Plain>());
    EXPECT_EQ(FindObjectsOfType<Plain>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Plain>(true).size(), 2u);
    EXPECT_EQ(GameObject::FindWithTag("Wall"), shown);
    EXPECT_EQ(GameObject::FindWithTag("Scroll"), nullptr);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
}

TEST_F(ObjectModel, FixedStepsFollowScaledTimeAndAChangingStep) {
    struct Physics : Component {
        int steps = 0;
        void FixedUpdate() override {
            ++steps;
            // The step length is written from inside a fixed step, so it can change while a frame
            // is still working through its steps.
            Time::fixedDeltaTime = 0.03f * Time::timeScale;  // as the avatar does
        }
    };
    auto* p = GameObject::Create()->AddComponent<Physics>();
    Time::fixedDeltaTime = 0.03f;
    Step(120);  // 3 s
    // 3 s / 0.03 s = 100 steps. One either way is allowed for a step that falls on the edge.
    EXPECT_NEAR(p->steps, 100, 1);
    p->steps = 0;
    Time::timeScale = 0.05f;
    // Set by hand too, because FixedUpdate corrects it only once a step has run. A frame is now
    // worth 0.025 * 0.05 = 0.00125 s, so an old step of 0.03 s could take 24 frames to come due.
    // With 0.0015 s, 120 frames give 0.15 / 0.0015 = 100 steps.
    Time::fixedDeltaTime = 0.03f * 0.05f;
    Step(120);
    EXPECT_NEAR(p->steps, 100, 2) << "the step scales with time, so real-time step rate stays";
    // The step length stays at 0.0015 s, since no FixedUpdate runs that would write 0 into it.
    Time::timeScale = 0.0f;
    p->steps = 0;
    Step(10);
    EXPECT_EQ(p->steps, 0) << "time scale 0 stops physics without hanging";
}

TEST_F(ObjectModel, FocusChangesReachLiveComponentsThatListen) {
    struct Listener : Component {
        std::vector<bool> seen;
        void OnApplicationFocus(bool f) override { seen.push_back(f); }
    };
    auto* on = GameObject::Create()->AddComponent<Listener>();
    auto* off = GameObject::Create()->AddComponent<Listener>();
    off->SetEnabled(false);
    // No frame is stepped, so SetFocus must call the listeners directly. The disabled one is
    // skipped.
    Engine::Instance().SetFocus(false);
    Engine::Instance().SetFocus(true);
    EXPECT_EQ(on->seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(off->seen.empty());
}

namespace {
// Shared by all Tagged components and not reset by the fixture, so a test must clear it before it
// compares.
std::vector<std::string> updateOrder;
struct Tagged : Component {
    std::string label;
    void Update() override { updateOrder.push_back(label); }
};
// A lower number runs earlier. Tagged declares none and runs after -5.
struct Early : Tagged {
    static constexpr int kExecutionOrder = -5;
};
}  // namespace

TEST_F(ObjectModel, AnExecutionOrderRunsBeforeActivationOrderButKeepsItAmongEquals) {
    updateOrder.clear();
    auto make = [](auto* c, std::string label) { c->label = std::move(label); };
    make(GameObject::Create("a")->AddComponent<Tagged>(), "a");
    make(GameObject::Create("b")->AddComponent<Tagged>(), "b");
    // Created last but expected first, which shows that the order number outranks the time of
    // creation.
    make(GameObject::Create("e1")->AddComponent<Early>(), "e1");
    Step();
    EXPECT_EQ(updateOrder, (std::vector<std::string>{"e1", "a", "b"}));

    // One that becomes active later joins at its place from its first frame; the list is not
    // reordered while it is being walked.
    struct Spawner : Tagged {
        bool done = false;
        void Update() override {
            // Records its own label before it spawns, so "s" is in the list even in the frame that
            // creates e2. The done flag keeps it to a single newcomer.
            Tagged::Update();
            if (done) return;
            done = true;
            GameObject::Create("e2")->AddComponent<Early>()->label = "e2";
        }
    };
    make(GameObject::Create("s")->AddComponent<Spawner>(), "s");
    updateOrder.clear();
    Step();
    EXPECT_EQ(updateOrder, (std::vector<std::string>{"e1", "a", "b", "s"}))
        << "a newcomer waits a frame";
    updateOrder.clear();
    Step();
    // e2 has the same order number as e1 but became active later, so it follows e1 and still
    // precedes a, b and s.
    EXPECT_EQ(updateOrder, (std::vector<std::string>{"e1", "e2", "a", "b", "s"}));
}
