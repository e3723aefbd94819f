/*
 * Blinks a text on real time, so the time scale does not alter the rate. With a duration of 0.3
 * the first 0.15 seconds show `lit` dimmed; after that each frame draws a new random `lit`, and
 * the last one drawn carries into the next dim half.
 */
#include "game/gameplay/TextFlash.h"

#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/tween/Ease.h"

namespace game {

using namespace platform;

void TextFlash::Start() {
    text = GetComponent<TextMesh>();
}

void TextFlash::Update() {
    progress += Time::realDeltaTime();
    const float f = std::fmod(progress, duration);
    if (!text) return;
    if (f < duration * 0.5f) {
        text->color = Color(lit.r, lit.g, lit.b, dimAlpha);
    } else {
        lit = Color(Random::Range(0.0f, 1.0f), Random::Range(0.0f, 1.0f), Random::Range(0.0f, 1.0f),
                    1.0f);
        text->color = lit;
    }
}

}  // namespace game
