// The three game-services buttons of the title screen.
#include <algorithm>
#include <cmath>

#include "game/progression/ServiceHelper.h"
#include "game/services_ui/HighScoreButton.h"
#include "game/services_ui/RateButton.h"
#include "game/services_ui/TrophyButton.h"
#include "game/visual/ColorChanger.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"
#include "utility/core/CoroutineManager.h"

namespace game {

using namespace platform;

// Blends from the renderer's present colour, so a change in the cycle shows as a glide and not a
// jump. All four channels move by the same share f: at f = 0.25 an alpha of 1 becomes 1 + (0.5 -
// 1) * 0.25 = 0.875.
void FollowCycleAtHalfOpacity(SpriteRenderer* r) {
    if (!r) return;
    ColorChanger* source = ColorChanger::instance();
    if (!source) return;
    const Color a = source->colorA;
    const Color target(a.r, a.g, a.b, 0.5f);
    const float f = Mathf::ApproachFactor(0.9f, Time::deltaTime);
    const Color c = r->color;
    r->color = Color(c.r + (target.r - c.r) * f, c.g + (target.g - c.g) * f,
                     c.b + (target.b - c.b) * f, c.a + (target.a - c.a) * f);
}

void HighScoreButton::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}
void HighScoreButton::Update() {
    FollowCycleAtHalfOpacity(spriteRenderer);
}
// The base class handles the release first; the leaderboard request follows it.
void HighScoreButton::Released() {
    UIButton::Released();
    ServiceHelper::OpenLeaderboard();
}

void TrophyButton::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}
// Runs the same easing as the leaderboard button, so both sprites head for the same colour.
void TrophyButton::Update() {
    FollowCycleAtHalfOpacity(spriteRenderer);
}
void TrophyButton::Released() {
    UIButton::Released();
    ServiceHelper::OpenAchievements();
}

ReviewService& RateButton::reviewManager() {
    return ServiceHelper::reviewManager();
}

Routine RateButton::RequestReviewFlow() {
    return ServiceHelper::RequestReviewFlow();
}

// Static, so it can run without a button. With no host the request is dropped and not retried.
void RateButton::OnRateUsPopUp() {
    QuokilGames::CoroutineManager* host = QuokilGames::CoroutineManager::Instance();
    if (!host) return;  // torn down at exit: the host has already said so
    // The routine belongs to the host and not to the button, so it does not depend on the button
    // staying alive.
    host->StartCoroutine(RequestReviewFlow());
}

void RateButton::Released() {
    UIButton::Released();
    OnRateUsPopUp();
}

}  // namespace game
