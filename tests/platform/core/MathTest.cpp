#include <gtest/gtest.h>

#include "platform/core/Math.h"

using platform::Mathf;

// The eased approach used across the game must not depend on the frame rate: two frames of dt
// leave the same share of the distance as one frame of 2 dt.
TEST(Approach, CoversTheSameDistanceWhateverTheFrameRate) {
    for (float rate : {0.5f, 0.8f, 0.9f, 0.95f}) {
        const float dt = 1.0f / 120.0f;
        const float a = Mathf::ApproachFactor(rate, dt);
        const float twoSmall = 1.0f - (1.0f - a) * (1.0f - a);
        EXPECT_NEAR(twoSmall, Mathf::ApproachFactor(rate, 2 * dt), 1e-5f) << rate;
        EXPECT_NEAR(Mathf::ApproachFactor(rate, 1.0f / 60.0f), 1.0f - rate, 1e-6f) << rate;
    }
}

TEST(Approach, StaysAShareOfTheDistance) {
    EXPECT_EQ(Mathf::ApproachFactor(0.9f, 0.0f), 0.0f);     // a stopped frame does not move
    EXPECT_EQ(Mathf::ApproachFactor(1.0f, 0.5f), 0.0f);     // rate 1 never arrives
    EXPECT_EQ(Mathf::ApproachFactor(0.0f, 0.01f), 1.0f);    // rate 0 arrives at once
    EXPECT_EQ(Mathf::ApproachFactor(0.9f, 1000.0f), 1.0f);  // a long frame lands, never overshoots
}
