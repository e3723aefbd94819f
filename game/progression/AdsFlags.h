#pragma once
// The trophy-based ad-free flag, set by the trophy manager when the last trophy is held. It is
// passed on to the run-pacing singleton (AdsManager::SetTrophyVip) unless `onSetTrophyVip` is
// installed in its place, and kept here too so progression can be read on its own.
#include <functional>

namespace game {

struct AdsFlags {
    static inline bool isTrophyVip = false;
    static inline std::function<void(bool isVip)> onSetTrophyVip;

    static void SetTrophyVip(bool isVip);
    static void ResetState() {
        isTrophyVip = false;
        onSetTrophyVip = nullptr;
    }
};

}  // namespace game
