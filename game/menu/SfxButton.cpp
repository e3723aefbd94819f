#include "game/menu/SfxButton.h"

#include "game/music/Sfx.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void SfxButton::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void SfxButton::Update() {
    SpriteRenderer* r = spriteRenderer;
    Sfx* p = Sfx::player;
    if (!r || !p) return;
    r->sprite = p->isMuteSFX() ? muted : notMuted;
}

void SfxButton::Released() {
    if (Sfx* p = Sfx::player) p->SwitchMuteSFX();
}

}  // namespace game
