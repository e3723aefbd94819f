/*
 * Shows and flips a mute switch through the two functions its subclass supplies.
 */
#include "game/menu/MuteButton.h"

#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void MuteButton::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void MuteButton::Update() {
    SpriteRenderer* r = spriteRenderer;
    const std::optional<bool> isMuted = switch_.isMuted();
    // Without a known state the icon keeps the sprite it last had.
    if (!r || !isMuted) return;
    r->sprite = *isMuted ? muted : notMuted;
}

void MuteButton::Released() {
    switch_.toggle();
}

}  // namespace game
