#pragma once
// "My music" in the song list: opens the list above.
#include "game/ui/UIButton.h"

namespace game {

class MyMusicButton : public UIButton {
  public:
    float StartAnimation(float) override { return 1.0f; }
    float ReleasedAnimation(float) override { return 1.0f; }
    void Released() override;
};

}  // namespace game
