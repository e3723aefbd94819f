/*
 * Decides whether a run gets the big body, and shows the badge page briefly. CallInterstitialAds
 * tests the cool-down before starting Nada, which restarts it; ShowBadgeIfAvailable starts Badge.
 * Both coroutines need the singleton as host, and without one the caller gets an empty Coroutine.
 */
#include "game/general/AdsManager.h"

#include "game/gameplay/PlayerBehavior.h"
#include "game/general/SceneTable.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/WallClock.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

using namespace platform;

AdsManager::Clock::time_point AdsManager::now() {
    return WallClock::Now();
}

AdsManager::Clock::time_point AdsManager::lastShowAdsTime() {
    // With no stamp yet, the first query starts the cool-down, so a fresh launch is not ready at
    // once.
    if (!_lastShowAdsTime) _lastShowAdsTime = now();
    return *_lastShowAdsTime;
}

bool AdsManager::isAdReady() {
    return now() - lastShowAdsTime() > showAdsInterval;
}

bool AdsManager::IsBadgeShowed() {
    return PlayerPrefs::GetInt("BadgeShowed", 0) == 1;
}
void AdsManager::SetBadgeShowed(bool v) {
    PlayerPrefs::SetInt("BadgeShowed", v ? 1 : 0);
}
void AdsManager::RefreshCD() {
    _lastShowAdsTime = now();
}

Coroutine AdsManager::CallInterstitialAds() {
    isBigBody = false;
    if (isAdReady()) {
        isBigBody = true;
        if (PlayerBehavior* p = PlayerBehavior::instance) p->InitPerformer(true);
    }
    AdsManager* host = Instance();
    // Nada restarts the cool-down whether or not it had run out, so calls 20 seconds apart never
    // earn the big body.
    return host ? host->StartCoroutine(host->Nada()) : Coroutine();
}

Routine AdsManager::Nada() {
    RefreshCD();
    co_return;
}

Coroutine AdsManager::ShowBadgeIfAvailable(bool forceShow) {
    AdsManager* host = Instance();
    return host ? host->StartCoroutine(host->Badge(forceShow)) : Coroutine();
}

Routine AdsManager::Badge(bool forceShow) {
    if (SceneManager::GetActiveScene().name != kTitleScene.name) co_return;
    if (IsBadgeShowed() && !forceShow) co_return;
    UIManager::SwitchUI(UIType::Title, 5);
    // Stored before the wait, so an unforced call during that half second stops at the test above.
    SetBadgeShowed(true);
    co_await WaitForSecondsRealtime(0.5f);
    UIManager::SwitchUI(UIType::Title, 4);
}

}  // namespace game
