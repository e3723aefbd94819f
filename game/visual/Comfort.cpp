/*
 * Stores the comfort switches as 0 or 1 in PlayerPrefs and reads them afresh on each query.
 */
#include "game/visual/Comfort.h"

#include <algorithm>

#include "platform/store/PlayerPrefs.h"

namespace game {

using platform::PlayerPrefs;

bool Comfort::ReducedFlashing() {
    return PlayerPrefs::GetInt(PP_ReducedFlashing, 0) == 1;
}
bool Comfort::ReducedMotion() {
    return PlayerPrefs::GetInt(PP_ReducedMotion, 0) == 1;
}
void Comfort::SetReducedFlashing(bool on) {
    PlayerPrefs::SetInt(PP_ReducedFlashing, on ? 1 : 0);
}
void Comfort::SetReducedMotion(bool on) {
    PlayerPrefs::SetInt(PP_ReducedMotion, on ? 1 : 0);
}

// From 0.2 towards 1.0 with maxStep 0.1 this gives 0.3. maxStep must not be negative, or the clamp
// bounds cross.
float Comfort::Slew(float shown, float target, float maxStep) {
    return shown + std::clamp(target - shown, -maxStep, maxStep);
}

}  // namespace game
