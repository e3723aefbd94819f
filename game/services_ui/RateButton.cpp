/*
 * A release runs the base button handling, then starts ServiceHelper's review flow on the shared
 * CoroutineManager. OnRateUsPopUp is static and uses no button state, so other code can make the
 * same request.
 */
#include "game/services_ui/RateButton.h"

#include "game/progression/ServiceHelper.h"
#include "utility/core/CoroutineManager.h"

namespace game {

using namespace platform;

ReviewService& RateButton::reviewManager() {
    return ServiceHelper::reviewManager();
}

Routine RateButton::RequestReviewFlow() {
    return ServiceHelper::RequestReviewFlow();
}

void RateButton::OnRateUsPopUp() {
    QuokilGames::CoroutineManager* host = QuokilGames::CoroutineManager::Instance();
    if (!host) return;  // torn down at exit: the host has already said so
    host->StartCoroutine(RequestReviewFlow());
}

void RateButton::Released() {
    UIButton::Released();
    OnRateUsPopUp();
}

}  // namespace game
