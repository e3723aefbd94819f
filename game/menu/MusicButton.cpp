/*
 * Hands MuteButton the music player's mute state and its flip.
 */
#include "game/menu/MusicButton.h"

#include "game/music/Music.h"

namespace game {

MusicButton::MusicButton()
    : MuteButton({[]() -> std::optional<bool> {
                      // The player is looked up on every call, so none needs to exist at
                      // construction.
                      if (Music* p = Music::player) return p->isMute();
                      return std::nullopt;
                  },
                  [] {
                      if (Music* p = Music::player) p->SwitchMute();
                  }}) {}

}  // namespace game
