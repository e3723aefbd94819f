/*
 * Gives MuteButton two callbacks, one reading and one flipping the stored effects switch; each
 * looks up the sound player when called.
 */
#include "game/menu/SfxButton.h"

#include "game/music/Sfx.h"

namespace game {

SfxButton::SfxButton()
    : MuteButton({[]() -> std::optional<bool> {
                      if (Sfx* p = Sfx::player) return p->isMuteSFX();
                      return std::nullopt;
                  },
                  [] {
                      if (Sfx* p = Sfx::player) p->SwitchMuteSFX();
                  }}) {}

}  // namespace game
