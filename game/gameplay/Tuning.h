#pragma once
// The figures the run's rules are made of. The avatar, the playfield, the built-in player and
// the tests all read them from here, so a change of feel is made in one place and the player
// that plays the game by itself follows it.
#include <algorithm>
#include <cmath>

namespace game {

struct PlayerTuning {
    // Time runs at a twentieth while a stomp is held.
    static constexpr float kStompTimeScale = 0.05f;
    // A held stomp dives by itself after this many real seconds.
    static constexpr float kStompHoldSeconds = 1.0f;
    // The dive (and the drop that starts a run) goes straight down at this speed.
    static constexpr float kDiveSpeed = 50.0f;
    // A jump rises this high whatever the gravity: it leaves at sqrt(2 g h).
    static constexpr float kJumpHeight = 5.0f;
    // The avatar's width and height (the big body is half again as large).
    static constexpr float kBodySize = 0.5f;
    // A landed avatar's centre stands this high over its platform's centre.
    static constexpr float kRestHeight = 0.5f;
    // A physics step lasts this many seconds times the time scale; a dive steps finer, so it
    // cannot pass through a thin platform.
    static constexpr float kPhysicsStep = 0.03f;
    static constexpr float kDivePhysicsStep = 0.02f;
};

struct LevelTuning {
    // Once the first point is made the playfield scrolls down at this speed times the
    // difficulty.
    static constexpr float kScrollSpeed = 0.6f;
    // The playfield's platforms, one above the other this far apart; the lowest, once it sinks
    // into the crusher, goes back up over the highest.
    static constexpr int kPlatformCount = 3;
    static constexpr float kPlatformSpacing = 4.0f;
    // A combo's race carries the playfield down about this many platforms.
    static constexpr int kComboPlatforms = 20;
    // The inner faces of the side walls stand this far either side of the middle.
    static constexpr float kWallInnerX = 2.25f;

    // A swinging platform's phase moves on by difficulty * SwingPace / period per second of
    // game time: difficulty / period at full speed, and towards 5 / period, whatever the
    // difficulty, as time slows, so a stomp's slow motion slows the swing less than it slows
    // time.
    static float SwingPace(float difficulty, float timeScale) {
        return 5.0f / difficulty +
               (1.0f - 5.0f / difficulty) * std::min(std::sqrt(std::max(timeScale, 0.0f)), 1.0f);
    }
};

}  // namespace game
