#include "game/visual/ThemeManager.h"

#include "game/custom/CustomSongs.h"
#include "game/music/Music.h"
#include "game/ui/TouchController.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/ColorMath.h"
#include "game/visual/Comfort.h"
#include "game/visual/PostEffectManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

namespace {

void SetAlpha(Material* m, float alpha) {
    if (!m) return;
    Color c = m->color();
    c.a = alpha;
    m->SetMainColor(c);
}

}  // namespace

void ThemeManager::Awake() {
    script = this;
    Camera* cam = Camera::main();
    if (cam) {
        Blur* b = cam->GetComponent<Blur>();
        if (!b) {
            b = cam->gameObject()->AddComponent<Blur>();
            b->iterations = 1;
            b->shaderName = "Hidden/BlurEffectConeTap";
        }
        blur = b;
    }
    // Decorations may be switched off in the template; they are still the theme's.
    _trail = GetComponentInChildren<TrailRenderer>(true);
    _particles.clear();
    for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        _particles.emplace_back(p);
    _sprite = GetComponentInChildren<SpriteRenderer>(true);
    if (cam) {
        if (Bloom* b = cam->GetComponent<Bloom>()) {
            b->quality = BloomQuality::Cheap;
            bloom = b;
        }
    }
    postEfeectController = GetComponent<PostEffectManager>();
}

void ThemeManager::Initialize() {
    Music* player = Music::player.get();
    AudioSource* source = player ? player->audioSoruce.get() : nullptr;
    if (source) {
        // A song of the player's own plays in its theme in place of the theme's song.
        if (Clip song = CustomSongs::MusicFor(music)) source->SetClip(song);
        source->SetTime(player->ResumeTime());
    }

    if (ColorChanger* colors = ColorChanger::instance()) {
        colors->colorMinLength = colorMinLength;
        colors->colorMaxLength = colorMaxLength;
        colors->v = v;
        colors->backgroundColorFrom = backgroundColorFrom;
        colors->backgroundColorTo = backgroundColorTo;
        float angle = colorAngle;
        if (player) CustomSongs::TintTheme(player->que, angle, colors->v);
        if (isHasStartColor || angle != colorAngle) {
            colors->colorAngleTo = angle;
            colors->SetColorC(0);
        }
    }

    if (glowA) {
        int id = Shader::PropertyToID("_Color");
        Color c = glowA->GetColor(id);
        c.a = glowDownAlpha;
        glowA->SetColor(id, c);
    }
    SetAlpha(glowB.get(), glowUpAlpha);
    SetAlpha(visualizerMaterial.get(), audioEffectAlpha);

    if (PostEffectManager* pem = postEfeectController.get()) pem->Init();

    // On the title the selected theme's decorations gather where the player touches.
    if (TouchController* touch = TouchController::script.get())
        transform()->SetPosition(touch->projectPoint);
}

void ThemeManager::ActiveSprite(bool isActive) {
    if (SpriteRenderer* s = _sprite.get()) s->SetEnabled(isActive);
}

void ThemeManager::ActiveTrail(bool isActive) {
    // Switching on starts a fresh trail, so it does not draw a streak from where the avatar
    // was last; switching off lets the existing trail fade by itself.
    if (!isActive) return;
    if (TrailRenderer* t = _trail.get()) t->Clear();
}

void ThemeManager::ActiveParticles(bool isActive) {
    for (auto& p : _particles)
        if (ParticleSystem* ps = p.get()) ps->emission.enabled = isActive;
}

float ThemeManager::BloomThreshold(float base, float spectrum1, float bloomRate) {
    return Mathf::Clamp(base + spectrum1 * 0.6f * bloomRate + 0.1f, 0.0f, 0.99f);
}

void ThemeManager::Update() {
    if (Bloom* b = bloom.get()) {
        if (PostEffectManager* pem = postEfeectController.get()) {
            Music* player = Music::player.get();
            float s1 = player ? player->spectrum[1] : 0.0f;
            const float target = BloomThreshold(pem->threshold, s1, bloomRate);
            // Reduced flashing: a softer glow that follows the music smoothly rather than
            // pulsing with every loud frame.
            if (Comfort::ReducedFlashing()) {
                b->threshold +=
                    (target - b->threshold) *
                    Mathf::ApproachFactor(Comfort::kBloomThresholdRate, Time::deltaTime);
                b->intensity = pem->intensity * Comfort::kBloomIntensityShare;
            } else {
                b->threshold = target;
                b->intensity = pem->intensity;
            }
        }
    }
    if (Blur* b = blur.get()) b->SetEnabled(false);
}

}  // namespace game
