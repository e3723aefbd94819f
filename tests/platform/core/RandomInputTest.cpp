/*
 * Checks the seeded random source and the input state seen by each frame. The random tests draw
 * many values and test their bounds and repeatability. The input tests send pointer and key
 * events, call Step to bring them into a frame and then read buttons, touches and keys. The last
 * test covers which addresses may be opened.
 */
#include <gtest/gtest.h>

#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "tests/support/EngineTest.h"

using namespace platform;

TEST(RandomSource, SameSeedSameNumbersAndRangesHoldTheirBounds) {
    // Each value mixes a float draw and an int draw, so one comparison covers both kinds.
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 200; ++i)
            v.push_back(Random::Range(0.0f, 10.0f) + static_cast<float>(Random::Range(0, 3)));
        return v;
    };
    Random::InitState(7);
    auto a = draw();
    Random::InitState(7);
    EXPECT_EQ(a, draw());
    Random::InitState(8);
    EXPECT_NE(a, draw());

    Random::InitState(1);
    bool sawTop = false;
    for (int i = 0; i < 20000; ++i) {
        int k = Random::Range(2, 5);
        ASSERT_GE(k, 2);
        ASSERT_LT(k, 5) << "the int upper bound is excluded";
        // Without this a range that stopped at 3 would pass the two bounds checks as well.
        sawTop |= k == 4;
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        // Unlike the int range, the float range may return its upper bound.
        ASSERT_LE(f, 1.0f);
        ASSERT_LE(Random::insideUnitCircle().sqrMagnitude(), 1.0f);
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-4f);
        // Hue is pinned to 0.5 at full saturation and value, which is cyan: (0, 1, 1).
        Color c = Random::ColorHSV(0.5f, 0.5f, 1, 1, 1, 1);
        ASSERT_NEAR(c.r, 0.0f, 1e-5f);
        ASSERT_NEAR(c.g, 1.0f, 1e-5f);
        ASSERT_NEAR(c.b, 1.0f, 1e-5f);
        // The first coordinate runs from -37 to 37, so negative input is covered too.
        float n = Mathf::PerlinNoise(f * 37.0f, static_cast<float>(i) * 0.013f);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
    }
    EXPECT_TRUE(sawTop);
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

using InputFrames = testing_support::EngineTest;

TEST_F(InputFrames, APressAndReleaseInOneFrameSpanTwoFrames) {
    Input::PointerDown({10, 20});
    Input::PointerUp({10, 20});
    Input::KeyDown(KeyCode::Space);
    Step();
    // The release is held back for a frame. If both took effect together, a quick tap would never
    // be seen as held.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space))
        << "events keep their order behind a deferred one";
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // The touch is still listed in the frame it ends and is gone one frame later.
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
}

TEST_F(InputFrames, HeldPointerMovesAndStays) {
    Input::PointerDown({0, 0});
    Step();
    Input::PointerMove({5, 0});
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 0));
    // No event arrives in this frame: the touch becomes stationary and keeps its last position.
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::mousePosition(), Vector3(5, 0, 0));
}

TEST_F(InputFrames, OnlyWebAddressesAreOpened) {
    EXPECT_TRUE(Application::OpenURL("https://example.org/credits"));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(Application::OpenURL("HTTP://example.org"));
    // Covers other schemes, a line break inside an https address, and an empty string.
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "steam://run/1", "https://a\nb", ""}) {
        EXPECT_FALSE(Application::OpenURL(bad)) << bad;
    }
    EXPECT_EQ(CountLogs(LogLevel::Warning, "only http and https"), 5);
}
