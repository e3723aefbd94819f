/*
 * Eases alpha toward alphaP on every Update, but writes the sprite's colour only while a music
 * player exists.
 */
#include "game/visual/TitleShade.h"

#include "game/music/Music.h"
#include "game/visual/ColorMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void TitleShade::Start() {
    alpha = 0.0f;
    ren = GetComponent<SpriteRenderer>();
}

void TitleShade::Update() {
    if (Music::player) {
        // The flicker scales only the drawn value, so it never feeds back into alpha: at 0.5 the
        // sprite gets 0.485 to 0.515.
        float u = Random::Range(-0.03f, 0.03f);
        if (SpriteRenderer* r = ren.get()) r->color = {0.0f, 0.0f, 0.0f, alpha * (1.0f + u)};
    }
    alpha = visual::Approach(alpha, alphaP, 0.8f, Time::deltaTime);
}

}  // namespace game
