#pragma once
// Run pacing and the badge: a 30-second wall-clock cool-down decides big-body runs, and the
// EPIC badge page shows once. The game shows no advertisement: NoAds is always true.
#include <chrono>
#include <optional>

#include "platform/core/Component.h"
#include "utility/core/SceneSingleton.h"

namespace game {

class AdsManager : public QuokilGames::SceneSingleton<AdsManager> {
  public:
    using Clock = std::chrono::system_clock;
    static constexpr int AdsCDMax = 30;
    static inline Clock::duration showAdsInterval = std::chrono::seconds(AdsCDMax);
    static inline std::optional<Clock::time_point> _lastShowAdsTime;
    static inline bool isBigBody = false;
    static inline bool IsTrophyVIP = false;
    // The wall clock behind the cool-down: the engine's (virtual when headless, so a seeded run
    // repeats however long the machine took over it).
    static Clock::time_point now();

    static bool NoAds() { return true; }
    static Clock::time_point lastShowAdsTime();
    static bool isAdReady();
    static bool IsBadgeShowed();
    static void RefreshCD();
    static platform::Coroutine CallInterstitialAds();
    static void SetTrophyVip(bool isVip) { IsTrophyVIP = isVip; }
    static platform::Coroutine ShowBadgeIfAvailable(bool forceShow);
    static void SetBadgeShowed(bool isBadgeShowed);

    platform::Routine Nada();
    platform::Routine Badge(bool forceShow);
};

}  // namespace game
