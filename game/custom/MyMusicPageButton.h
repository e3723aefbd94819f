#pragma once
// The "My music" list's page arrows: turn the page by `by`.
#include "game/ui/UIButton.h"

namespace game {

class MyMusicPageButton : public UIButton {
  public:
    int by = 1;
    void Released() override;
};

}  // namespace game
