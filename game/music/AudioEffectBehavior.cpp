/*
 * Eases the bar's scale each frame towards a target taken from one band of the spectrum that Music
 * refreshes, at the rate Music keeps in smooth.
 */
#include "game/music/AudioEffectBehavior.h"

#include <cmath>
#include "game/music/Music.h"

#include "game/visual/ThemeManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioMixerSnapshot.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/PostEffects.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

using namespace platform;

void AudioEffectBehavior::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
    if (spriteRenderer) spriteRenderer->color = Color(1, 1, 1, 0.2f);
}

void AudioEffectBehavior::Update() {
    Music* m = Music::player;
    if (!m) return;
    const float v = m->spectrum[static_cast<size_t>(std::clamp(feq, 0, 63))];
    const float ratio = ThemeManager::script ? ThemeManager::script->spectrumRatio : 1.0f;
    // The y scale shrinks as the band gets louder: silence gives 28.25, while feq 0 with v = 0.2
    // and ratio 1 gives 28.25 - 1000^0.2, about 24.27.
    const Vector3 target(
        1.5625f, 28.25f - std::pow(v * 5000.0f * ratio, 0.2f + 0.02f * static_cast<float>(feq)),
        1.0f);
    // smooth grows with loudness and frame time and can pass 1; the clamp stops the bar from
    // overshooting its target.
    const float f = Mathf::Clamp01(m->smooth);
    Vector3 s = transform()->localScale();
    transform()->SetLocalScale(s + (target - s) * f);
}

}  // namespace game
