/*
 * Eases its sprite towards a lightened copy of the colour cycle's colour each frame, and opens the
 * song list when pressed.
 */
#include "game/title/SongListButton.h"

#include "game/title/SongSelec.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/ColorMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void SongListButton::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void SongListButton::Update() {
    SpriteRenderer* r = spriteRenderer;
    const ColorChanger* colors = ColorChanger::instance();
    if (!r || !colors) return;
    // With the cycle at (0.5, 0.4, 0.3) the target is (0.7, 0.6, 0.3); the sprite keeps its own
    // alpha.
    const Color target{colors->colorA.r + addColor, colors->colorA.g + addColor, colors->colorA.b,
                       r->color.a};
    r->color = Color::LerpUnclamped(r->color, target, Mathf::ApproachFactor(0.9f, Time::deltaTime));
}

void SongListButton::Pressed() {
    if (SongSelec* panel = SongSelec::Instance) panel->OnSongListOpen();
}

}  // namespace game
