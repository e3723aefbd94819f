/*
 * Eases a sprite's colour towards the colour cycle each frame and sends a release on to
 * ServiceHelper. Awake caches the renderer that Update passes to the free function, which
 * TrophyButton calls as well.
 */
#include "game/services_ui/HighScoreButton.h"

#include "game/progression/ServiceHelper.h"
#include "game/visual/ColorChanger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void FollowCycleAtHalfOpacity(SpriteRenderer* r) {
    if (!r) return;
    ColorChanger* source = ColorChanger::instance();
    if (!source) return;
    const Color a = source->colorA;
    // The cycle's own alpha is ignored; opacity heads for 0.5 whatever colorA holds. Without a
    // renderer or a ColorChanger the colour is left as it is.
    const Color target(a.r, a.g, a.b, 0.5f);
    const float f = Mathf::ApproachFactor(0.9f, Time::deltaTime);
    const Color c = r->color;
    r->color = Color(c.r + (target.r - c.r) * f, c.g + (target.g - c.g) * f,
                     c.b + (target.b - c.b) * f, c.a + (target.a - c.a) * f);
}

void HighScoreButton::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}
void HighScoreButton::Update() {
    FollowCycleAtHalfOpacity(spriteRenderer);
}
void HighScoreButton::Released() {
    UIButton::Released();
    ServiceHelper::OpenLeaderboard();
}

}  // namespace game
