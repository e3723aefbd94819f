/*
 * Plays the in or out state on the panel's animator.
 */
#include "game/title/SongSelec.h"

#include "game/title/PanelAnimator.h"
#include "platform/core/GameObject.h"

namespace game {

void SongSelec::Awake() {
    Instance = this;
}

void SongSelec::OnSongListOpen() {
    PanelAnimator* a = animator;
    if (!a) return;
    // Activated first, because Play starts no animation on an inactive object.
    a->gameObject()->SetActive(true);
    a->Play(InKey);
}

void SongSelec::OnSongListClose() {
    if (PanelAnimator* a = animator) a->Play(OutKey);
}

}  // namespace game
