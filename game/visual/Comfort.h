#pragma once
// The player's comfort settings, kept in the store: calmer light for photosensitive players
// and calmer motion for players prone to motion sickness. Both leave the rules of play alone:
// they change only what is drawn.
#include "platform/core/Math.h"

namespace game {

class Comfort {
  public:
    static constexpr const char* PP_ReducedFlashing = "ReducedFlashing";
    static constexpr const char* PP_ReducedMotion = "ReducedMotion";

    // Stored as 1 or 0 (default 0); on exactly when the stored value is 1.
    static bool ReducedFlashing();
    static bool ReducedMotion();
    static void SetReducedFlashing(bool on);
    static void SetReducedMotion(bool on);

    // With reduced motion, the camera shake, the camera pulse and the distortion wave move
    // this much of their full amplitude.
    static constexpr float kMotionFactor = 0.25f;
    static float MotionFactor() { return ReducedMotion() ? kMotionFactor : 1.0f; }

    // With reduced flashing, how far and how fast the light of the whole screen may swing.
    // The strongest inversion shown, and how fast the shown inversion may change per real
    // second: from nothing to the strongest takes half a second, so a stomp and its release
    // make at most one slow swing.
    static constexpr float kInvertMax = 0.12f;
    static constexpr float kInvertChangePerSecond = 0.24f;
    // The badge page's flash stands still at this alpha instead of blinking.
    static constexpr float kFlashSteadyAlpha = 0.75f;
    // Colour C eases to each beat's colour at this rate (about half a second to get most of
    // the way) instead of switching within a few frames.
    static constexpr float kBeatColorRate = 0.97f;
    // The bloom's threshold eases toward what the music asks at this rate, and it glows at
    // this share of the theme's intensity.
    static constexpr float kBloomThresholdRate = 0.95f;
    static constexpr float kBloomIntensityShare = 0.5f;

    // Moves `shown` toward `target` by at most `maxStep`.
    static float Slew(float shown, float target, float maxStep);
};

}  // namespace game
