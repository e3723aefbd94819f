#pragma once
// The confirmation page's "yes": erases every saved value, clears the run's score and hot-spot
// count, and reloads the title so that every screen is rebuilt from the empty store.
#include "game/ui/UIButton.h"

namespace game {

class DeleteDataCheckButton : public UIButton {
  public:
    void Released() override;

    // The erasing itself, without the reload.
    static void EraseAll();
};

}  // namespace game
