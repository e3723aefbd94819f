#include "game/menu/MusicButton.h"

#include "game/music/Music.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void MusicButton::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void MusicButton::Update() {
    SpriteRenderer* r = spriteRenderer;
    Music* p = Music::player;
    if (!r || !p) return;
    r->sprite = p->isMute() ? muted : notMuted;
}

void MusicButton::Released() {
    if (Music* p = Music::player) p->SwitchMute();
}

}  // namespace game
