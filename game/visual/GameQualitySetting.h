#pragma once
// Three quality levels: a fraction of the native resolution, and whether bloom may show.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace game {

class GameQualitySetting {
  public:
    enum class Quality { Medium = 0, High = 1, Low = 2, Count = 3 };
    static constexpr const char* PP_quality = "quality";
    static Quality CurrentQuality();
    static void SetCurrentQuality(int value);
    static void RefreshResolution();
    static void SwitchQuality();
    static void screenSize(int& w, int& h);
    static inline bool screenSizeInited = false;

    // The resolution a level gives on a w x h screen: the products in single precision,
    // rounded half to even.
    static void ResolutionFor(Quality q, int w, int h, int& outW, int& outH);
    // What the latest RefreshResolution applied (0 x 0 before the first).
    static void appliedResolution(int& w, int& h);
};

}  // namespace game
