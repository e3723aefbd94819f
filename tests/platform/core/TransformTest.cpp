/*
 * Checks rotations and the parent and child arithmetic of transforms. The rotation test turns unit
 * vectors and converts angles back and forth. The transform tests build small hierarchies and
 * compare world and local values after attaching, moving and detaching.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "tests/support/EngineTest.h"

using namespace platform;

namespace {
// Compares each axis with a tolerance, since rotations leave small rounding errors.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
using Transforms = testing_support::EngineTest;
}  // namespace

TEST(Rotation, EulerAnglesApplyZThenXThenY) {
    // z then x: the x axis turned to y by z=90, then x=90 tips y to z.
    Quaternion q = Quaternion::Euler(90, 0, 90);
    ExpectNear(q * Vector3::right(), Vector3(0, 0, 1));
    // These two fix the direction of positive angles: 90 about z takes right to up, and 90 about y
    // takes forward to right.
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3(0, 1, 0));
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3(1, 0, 0));
    for (Vector3 e :
         {Vector3(10, 20, 30), Vector3(0, 0, 270), Vector3(45, 300, 5), Vector3(350, 10, 180)}) {
        Vector3 back = Quaternion::Euler(e).eulerAngles();
        Quaternion again = Quaternion::Euler(back);
        // Compares the rotations and not the angles, because different Euler angles can describe
        // the same rotation.
        EXPECT_LT(Quaternion::Angle(again, Quaternion::Euler(e)), 0.01f)
            << e.x << "," << e.y << "," << e.z;
    }
    // Angles come back as positive values: 270, not -90.
    ExpectNear(Quaternion::Euler(0, 0, 270).eulerAngles(), Vector3(0, 0, 270), 1e-3f);
}

TEST_F(Transforms, SetParentKeepsWorldPlacementOrLocalValues) {
    GameObject* parent = GameObject::Create("P");
    parent->transform()->SetPosition({1, 2, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    parent->transform()->SetRotation(Quaternion::Euler(0, 0, 90));
    GameObject* child = GameObject::Create("C");
    child->transform()->SetPosition({3, 2, 0});

    child->transform()->SetParent(parent->transform(), true);
    ExpectNear(child->transform()->position(), Vector3(3, 2, 0));
    // World offset (3, 2, 0) - (1, 2, 0) = (2, 0, 0); turned back by 90 degrees it is (0, -2, 0),
    // and divided by the scale 2 it is (0, -1, 0).
    ExpectNear(child->transform()->localPosition(), Vector3(0, -1, 0));
    ExpectNear(child->transform()->lossyScale(), Vector3(1, 1, 1));

    GameObject* other = GameObject::Create("O");
    other->transform()->SetLocalPosition({1, 0, 0});
    other->transform()->SetParent(parent->transform(), false);
    ExpectNear(other->transform()->localPosition(), Vector3(1, 0, 0));
    // Local (1, 0, 0) becomes (2, 0, 0) when scaled and (0, 2, 0) when turned; adding the parent's
    // (1, 2, 0) gives (1, 4, 0).
    ExpectNear(other->transform()->position(), Vector3(1, 4, 0));  // turned 90 degrees, scaled 2

    parent->transform()->SetPosition({0, 0, 0});
    ExpectNear(other->transform()->position(), Vector3(0, 2, 0));  // children follow their parent
    EXPECT_EQ(parent->transform()->childCount(), 2);
    // Without a second argument the world placement is kept, so the object stays at (0, 2, 0).
    other->transform()->SetParent(nullptr);
    ExpectNear(other->transform()->position(), Vector3(0, 2, 0));
    EXPECT_EQ(parent->transform()->childCount(), 1);
}

TEST_F(Transforms, CyclesAreRefused) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    b->transform()->SetParent(a->transform());
    a->transform()->SetParent(b->transform());
    // The second call is ignored and A stays a root. In a loop, a walk up the parents would never
    // end.
    EXPECT_EQ(a->transform()->parent(), nullptr);
}
