/*
 * Connects the stored voice switch to MuteButton through a reader and a toggler.
 */
#include "game/menu/VoiceButton.h"

#include "game/music/Sfx.h"

namespace game {

VoiceButton::VoiceButton()
    : MuteButton({[]() -> std::optional<bool> {
                      if (Sfx* p = Sfx::player) return p->isMuteVoice();
                      return std::nullopt;
                  },
                  [] {
                      // Unmuting confirms through PlaySFX, so the confirmation stays silent while
                      // effects are muted.
                      if (Sfx* p = Sfx::player) p->SwitchMuteVoice();
                  }}) {}

}  // namespace game
