// GetComponent remembers, per class, whether a component is a T and where its T part sits. The
// answers must stay those of dynamic_cast for every shape of class: a base, a cross-cast to an
// interface, a component that is not its class's first base, and components that come and go.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "tests/support/EngineTest.h"

using namespace platform;

namespace {

struct Clickable {
    virtual ~Clickable() = default;
    virtual int Clicks() const { return 1; }
};
struct Named {
    virtual ~Named() = default;
    std::string label = "named";
};

struct Plain : Component {};
struct Button : Component, Clickable {};
struct Special : Button {};
// The component part is not at the start of the object.
struct LateBase : Named, Clickable, Component {};

class ComponentLookup : public testing_support::EngineTest {};

template <class T>
void ExpectLikeDynamicCast(GameObject* go, const char* what) {
    std::vector<T*> expected;
    for (auto& c : go->components())
        if (auto* t = dynamic_cast<T*>(c.get())) expected.push_back(t);
    for (int pass = 0; pass < 3; ++pass) {  // the first pass fills the memory, the rest use it
        EXPECT_EQ(go->GetComponent<T>(), expected.empty() ? nullptr : expected.front()) << what;
        EXPECT_EQ(go->GetComponents<T>(), expected) << what;
    }
}

}  // namespace

TEST_F(ComponentLookup, AnswersAsDynamicCastForEveryShapeOfClass) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Plain>();
    auto* late = a->AddComponent<LateBase>();
    a->AddComponent<Special>();
    a->AddComponent<Button>();
    GameObject* b = GameObject::Create("b");
    b->AddComponent<Plain>();

    for (GameObject* go : {a, b}) {
        ExpectLikeDynamicCast<Plain>(go, "Plain");
        ExpectLikeDynamicCast<Button>(go, "Button");
        ExpectLikeDynamicCast<Special>(go, "Special");
        ExpectLikeDynamicCast<LateBase>(go, "LateBase");
        ExpectLikeDynamicCast<Clickable>(go, "Clickable");
        ExpectLikeDynamicCast<Named>(go, "Named");
        ExpectLikeDynamicCast<Component>(go, "Component");
    }
    EXPECT_EQ(a->GetComponent<Named>()->label, "named");
    EXPECT_EQ(a->GetComponent<Clickable>(), static_cast<Clickable*>(late));

    // Components destroyed and added later are seen as they are now.
    Destroy(late);
    Step();
    EXPECT_EQ(a->GetComponent<Named>(), nullptr);
    EXPECT_EQ(a->GetComponent<Clickable>(), static_cast<Clickable*>(a->GetComponent<Special>()));
    auto* again = b->AddComponent<LateBase>();
    EXPECT_EQ(b->GetComponent<Named>(), static_cast<Named*>(again));
    EXPECT_EQ(b->GetComponentInChildren<Clickable>(), static_cast<Clickable*>(again));
}
