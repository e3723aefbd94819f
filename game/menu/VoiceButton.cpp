#include "game/menu/VoiceButton.h"

#include "game/music/Sfx.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void VoiceButton::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void VoiceButton::Update() {
    SpriteRenderer* r = spriteRenderer;
    Sfx* p = Sfx::player;
    if (!r || !p) return;
    r->sprite = p->isMuteVoice() ? muted : notMuted;
}

void VoiceButton::Released() {
    if (Sfx* p = Sfx::player) p->SwitchMuteVoice();
}

}  // namespace game
