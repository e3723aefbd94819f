#pragma once
// The trophy-based ad-free flag, set by the trophy manager when the last trophy is held. The
// flag lives here so progression does not depend on the run-pacing singleton; that singleton
// reads `isTrophyVip` or installs `onSetTrophyVip` (e.g. = &AdsManager::SetTrophyVip) to keep
// its own copy in step.
#include <functional>

namespace game {

struct AdsFlags {
    static inline bool isTrophyVip = false;
    static inline std::function<void(bool isVip)> onSetTrophyVip;

    static void SetTrophyVip(bool isVip) {
        isTrophyVip = isVip;
        if (onSetTrophyVip) onSetTrophyVip(isVip);
    }
    static void ResetState() {
        isTrophyVip = false;
        onSetTrophyVip = nullptr;
    }
};

}  // namespace game
