#pragma once
// A row of the "My music" list: picks the song shown on it.
#include "game/ui/UIButton.h"

namespace game {

class MyMusicRowButton : public UIButton {
  public:
    int row = 0;
    float StartAnimation(float) override { return 1.0f; }
    float ReleasedAnimation(float) override { return 1.0f; }
    void Released() override;
};

}  // namespace game
