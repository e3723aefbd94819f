#pragma once
// A cover dot of the title's song row: holding or releasing it selects its song.
#include "game/ui/UIButton.h"

namespace game {

class SongSlideButton : public UIButton {
  public:
    // The song the dot selects; set by the scene composition.
    int songID = 1;

    // The dot does not pop: it is shown at full size at once.
    float StartAnimation(float progress) override { return 1.0f; }
    float ReleasedAnimation(float progress) override { return 1.0f; }
    void Released() override { SelectSong(); }
    void Pressing() override { SelectSong(); }

    // Makes songID current unless the title is still arriving or it already is.
    void SelectSong();
};

}  // namespace game
