#pragma once
// Plays the song list panel's open and close animations.
#include "game/PlatformTypes.h"
#include "game/ui/UIButton.h"
#include "platform/core/Component.h"

namespace game {

class PanelAnimator;

class SongSelec : public platform::Component {
  public:
    static constexpr const char* InKey = "UI_SongList_In";
    static constexpr const char* OutKey = "UI_SongList_Out";
    // The live instance; set on creation.
    static inline Ref<SongSelec> Instance;

    // The song list panel's animator.
    Ref<PanelAnimator> animator;

    void OnSongListOpen();
    // Bound to the panel's own close control.
    void OnSongListClose();

    void Awake() override;
};

}  // namespace game
