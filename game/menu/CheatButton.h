#pragma once
// A tester's shortcut on the options page: sets the trophy counters to where most trophies
// are earned and reloads the title.
#include "game/ui/UIButton.h"

namespace game {

class CheatButton : public UIButton {
  public:
    void Released() override;
};

}  // namespace game
