/*
 * Flips the shared switches that hold play still or let it run. Each object is checked for null on
 * its own, so a missing one does not keep the others from being switched.
 * GamePlayPauseFilter::fadeOut polls Playable to choose its phase.
 */
#include "game/ui/PlayFreeze.h"

#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/PlayerController.h"
#include "game/music/Music.h"
#include "game/visual/CameraShake.h"
#include "platform/audio/AudioLowPassFilter.h"

namespace game {

void PlayFreeze::Stop() {
    PlayerController::Playable = false;
    if (PlayerBehavior* avatar = PlayerBehavior::instance) avatar->isFocus = false;
    if (CameraShake* shake = CameraShake::script) shake->SetEnabled(false);
    if (Music* music = Music::player)
        if (platform::AudioLowPassFilter* f = music->filter) f->SetEnabled(true);
}

void PlayFreeze::Resume() {
    PlayerController::Playable = true;
    if (PlayerBehavior* avatar = PlayerBehavior::instance) avatar->isFocus = true;
    if (CameraShake* shake = CameraShake::script) shake->SetEnabled(true);
}

}  // namespace game
