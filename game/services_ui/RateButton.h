#pragma once
// The title's rate button, and the rating request the title also makes once after a new best
// score: the review service is asked on a sequence host that survives scene changes.
#include "game/progression/ReviewService.h"
#include "game/ui/UIButton.h"
#include "platform/core/Coroutine.h"

namespace game {

class RateButton : public UIButton {
  public:
    // The review client, created on first use and kept for the life of the app.
    static ReviewService& reviewManager();

    static void OnRateUsPopUp();
    static platform::Routine RequestReviewFlow();

    void Released() override;
};

}  // namespace game
