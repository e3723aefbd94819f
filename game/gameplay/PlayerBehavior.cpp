/*
 * Drives the player through a cycle of jump, held stomp, dive and landing, along with the sound,
 * particles and time scale that go with each stage. The flags isInAir and isStomped carry the
 * state: Jump sets the first, Stomp adds the second and slows time, and the collision callbacks
 * clear them. GameController's OnBeat starts the dive, raised by Release or by the stomp timer in
 * Update. A landing on a new platform is handed to LevelDesign, and a caught hot spot puts the
 * player back into the airborne, stomped state. Init must run before a round, and Packed puts the
 * object away afterwards.
 */
#include "game/gameplay/PlayerBehavior.h"

#include <cmath>

#include "game/gameplay/GameController.h"
#include "game/gameplay/HotSpot.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/Plat.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/RigidbodySineBehavior.h"
#include "game/gameplay/Tuning.h"
#include "game/general/AdsManager.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/ui/PlayOverlays.h"
#include "game/ui/UIManager.h"
#include "game/visual/CameraShake.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/DistortionWave.h"
#include "game/visual/InvertController.h"
#include "game/visual/ThemeManager.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/TextMesh.h"
#include "platform/tween/Ease.h"

namespace game {

using namespace platform;

namespace {

// This and the helpers below do nothing, or return null, when their singleton or prefab is absent,
// so callers need no checks of their own.
void Shake(float m, float d) {
    if (CameraShake* s = CameraShake::script) s->Shake(m, d);
}
// Takes a pointer because ShortPick returns null for an empty list.
void Voice(const Clip* c, float volume = 1.0f) {
    if (c && *c && Sfx::player) Sfx::player->PlayVoice(*c, volume);
}
void Effect(const Clip& c, float volume = 1.0f) {
    if (c && Sfx::player) Sfx::player->PlaySFX(c, volume);
}
void SpawnTweenEffect(Vector3 pos, Transform* parent = nullptr) {
    if (!PlayerBehavior::tweenEffect) return;
    Instantiate(PlayerBehavior::tweenEffect, pos, Quaternion::identity(), parent);
}
AudioLowPassFilter* MusicFilter() {
    return Music::player ? Music::player->filter.get() : nullptr;
}
}  // namespace

// The result points into the list, so it is valid only while the list is unchanged. The upper
// bound is exclusive: three clips give index 0 or 1, and a single clip uses a bound of 1 so that
// the range is not empty.
const Clip* PlayerBehavior::ShortPick(const std::vector<Clip>& list) {
    if (list.empty()) return nullptr;
    int n = static_cast<int>(list.size());
    return &list[static_cast<size_t>(Random::Range(0, n > 1 ? n - 1 : 1))];
}

// A prefab that fails to load leaves its pointer null, which is why the effects are tested before
// each use. The jump and glow particles are stopped at once so that they do not play until a jump
// or a landing asks for them.
void PlayerBehavior::Awake() {
    instance = this;
    charge = GetComponentInChildren<ParticleSystem>(true);
    if (const Prefab* jp = Resources::Load("Prefabs/JumpParticle")) {
        GameObject* go = Instantiate(jp, transform());
        go->transform()->SetLocalPosition({0, 0, 0});
        parJump = go->GetComponent<ParticleSystem>();
        if (parJump) parJump->Stop();
    }
    if (const Prefab* dw = Resources::Load("Prefabs/DistortionWave")) {
        GameObject* go = Instantiate(dw, transform());
        distortion = go->GetComponent<DistortionWave>();
    }
    tutText = GetComponentInChildren<TutorialText>(true);
    loop = GetComponentInChildren<ParticleSystem>(true);
    colliderComponent = GetComponent<Collider2D>();
    rigidbodyComponent = GetComponent<Rigidbody2D>();
    tweenEffect = Resources::Load("Prefabs/TweenEffect");
    if (const Prefab* gw = Resources::Load("Prefabs/GlowWave")) {
        GameObject* go = Instantiate(gw, transform());
        glowWave = go->GetComponent<ParticleSystem>();
        if (glowWave) glowWave->Stop();
    }
    if (rigidbodyComponent) rigidbodyComponent->freezeRotation = true;
}

void PlayerBehavior::OnDestroy() {
    // The test keeps an old player from clearing the registration of a newer one that has already
    // taken over.
    if (instance == this) instance = nullptr;
}

// Starts a round with the player already falling in the stomped state, so the first platform is
// hit through the stomp branch of OnCollisionEnter2D. The performer must have been chosen by
// InitPerformer beforehand, or its random starting angle is skipped.
void PlayerBehavior::Init() {
    game = GameController::script;
    cam = Camera::main();
    transform()->SetPosition({0.0f, 8.6f, 0.0f});
    if (rigidbodyComponent) rigidbodyComponent->velocity = {0.0f, -PlayerTuning::kDiveSpeed};
    isInAir = true;
    isStomped = true;
    shakeController = CameraShake::script;
    invertColor = cam ? cam->GetComponent<InvertController>() : nullptr;
    if (!cam)
        Debug::LogError("PlayerBehavior: the play scene has no main camera");
    else if (!invertColor)
        Debug::LogError(
            "PlayerBehavior: the main camera has no colour inverter; stomps will not build up the "
            "inversion");
    if (!shakeController) Debug::LogError("PlayerBehavior: the play scene has no camera shake");
    if (performer)
        performer->transform()->SetLocalRotation(
            Quaternion::Euler(0, 0, Random::Range(0.0f, 360.0f)));
    // Reactivates the object that Packed switched off.
    gameObject()->SetActive(true);
    if (distortion) distortion->Play();
    if (doubleSize) {
        doubleSize->SetActive(AdsManager::isBigBody);
        if (AdsManager::isBigBody) StartCoroutine("DoubleSizeAnimation", DoubleSizeAnimation());
    }
    if (tutText) tutText->Init();
    if (UIManager::instance && UIManager::instance->fadeToAlpha)
        UIManager::instance->fadeToAlpha->Play();
    if (ThemeManager* theme = ThemeManager::script) {
        theme->transform()->SetParent(transform());
        theme->transform()->SetPosition(transform()->position() + Vector3(0, 0, 1));
        // The theme now moves with the player, so its stomp particles are hung under the scroll
        // root instead, where a burst does not follow the next jump.
        if (theme->stompPar) theme->stompPar->transform()->SetParent(GameController::ScrollRoot());
    }
}

void PlayerBehavior::Update() {
    // Real time, because this method changes the time scale itself: with scaled time, the recovery
    // from a near stop would be slowed by the very value it is raising.
    const float u = Time::realDeltaTime();
    LevelDesign* level = LevelDesign::script;
    const bool combo = level && level->comboEffectPlaying;
    ColorChanger* colors = ColorChanger::instance();

    // 1. The combo ring.
    if (ringMaterial) {
        if (combo && colors) {
            ringMaterial->SetColor("_Color", colors->colorC);
            // The cutoff runs opposite to comboTime: 0 when a hot spot has just set it to 1, and
            // 0.75 once it is down to 0.25.
            ringMaterial->SetFloat("_Cutoff", 1.0f - level->comboTime);
        } else {
            ringMaterial->SetColor("_Color", Color(0, 0, 0, 0));
        }
    }
    // 2. The loop particles take colour B.
    if (loop && colors)
        loop->main.startColor = Color(colors->colorB.r, colors->colorB.g, colors->colorB.b, 0.3f);

    // 3. Time scale.
    float target, base;
    // Without focus the game eases almost to a halt whatever else is going on. Slow motion counts
    // only while focused.
    if (isFocus && slowMotion) {
        target = PlayerTuning::kStompTimeScale;
        base = 0.5f;
    } else if (isFocus) {
        target = 1.0f;
        base = 0.8f;
    } else {
        target = 0.001f;
        base = 0.5f;
    }
    float k = Mathf::ApproachFactor(base, u);
    // A combo overrides all three cases and sets normal speed at once, without easing.
    Time::timeScale = combo ? 1.0f : Time::timeScale + (target - Time::timeScale) * k;
    // Scaling the physics step along with time keeps the number of steps per real second constant,
    // so slow motion stays smooth.
    Time::fixedDeltaTime = Time::timeScale * PlayerTuning::kPhysicsStep;

    // 4. The stomp timer.
    if (isStomped && slowTimeLeft <= 0.0f) {
        // The hold has run out, so the dive begins without a release. The huge value keeps the
        // timer from firing again during the same stomp; Stomp overwrites it next time.
        if (game) game->OnBeat = true;
        slowTimeLeft = 99999.0f;
    }
    slowTimeLeft -= u;

    // 5. Orientation of the performer.
    if (performer) {
        Transform* pt = performer->transform();
        if (isInAir) {
            Vector2 v = rigidbodyComponent ? rigidbodyComponent->velocity : Vector2();
            // The spin direction follows the sign of x times y velocity, and its rate grows with
            // the square of the speed. A velocity of (3, -4) turns at 15 times 25, or 375 degrees
            // per second, in the negative direction.
            float s = v.x * v.y >= 0.0f ? 1.0f : -1.0f;
            pt->Rotate({0.0f, 0.0f, s * 15.0f * (v.x * v.x + v.y * v.y) * Time::deltaTime});
            // Remembered on each airborne frame so that the grounded branch has the last flight
            // angle to snap to a quarter turn: 100 degrees becomes 90.
            faceAngle = pt->eulerAngles();
        } else {
            faceAngle.z = std::nearbyint(faceAngle.z / 90.0f) * 90.0f;  // ties to the even multiple
            pt->SetRotation(Quaternion::Euler(faceAngle));
        }
    }

    // 6. The stomp build-up.
    AudioLowPassFilter* filter = MusicFilter();
    // While a stomp is pending, the inversion grows by 1.25 per real second. The low-pass filter
    // waits for more than 0.1 seconds of slow motion, so a quick tap does not muffle the music.
    if (isInAir && isStomped) {
        if (slowMotion) lowPassWaitTime += u;
        if (invertColor) invertColor->InvertRate += 1.25f * u;
        if (lowPassWaitTime > 0.1f && filter) filter->SetEnabled(true);
        if (charge) charge->Clear();
    } else {
        if (invertColor) invertColor->InvertRate = 0.0f;
        // The filter is switched off only during play, which leaves it alone if something else has
        // set it outside play.
        if (PlayerController::Playable && filter) filter->SetEnabled(false);
        lowPassWaitTime = 0.0f;
    }
    // 7. The combo hold keeps the music filtered.
    if (level && level->noAir && filter) filter->SetEnabled(true);

    // 8. The dive.
    if (game && game->OnBeat && isInAir && isStomped) {
        slowMotion = false;
        Time::fixedDeltaTime = Time::timeScale * PlayerTuning::kDivePhysicsStep;
        if (rigidbodyComponent) rigidbodyComponent->velocity = {0.0f, -PlayerTuning::kDiveSpeed};
    }
}

// Ignored in the air, so there is no double jump.
void PlayerBehavior::Jump() {
    if (isInAir || isStomped) return;
    if (rigidbodyComponent)
        rigidbodyComponent->velocity = {
            // Launch speed from v² = 2gh, so the jump peaks at the same height whatever the
            // gravity. With gravity.y at -20 and a height of 2.5 it is 10. Gravity must point
            // down, or the root has no real value.
            rigidbodyComponent->velocity.x,
            std::sqrt(-2.0f * PlayerTuning::kJumpHeight * Physics2D::gravity.y)};
    if (parJump) parJump->Play();
    Shake(0.15f, 0.4f);
    Effect(blast, 1.0f);
    SpawnTweenEffect(transform()->position());
    if (performer) Voice(ShortPick(performer->jumpVoice));
    isInAir = true;
    isStomped = false;
}

// Works once per jump, since isStomped blocks a second call until a landing clears it. It only
// starts the hold; the downward speed comes from Update once OnBeat is raised.
void PlayerBehavior::Stomp() {
    if (!isInAir || isStomped) return;
    slowTimeLeft = PlayerTuning::kStompHoldSeconds;
    isStomped = true;
    slowMotion = true;
    if (performer) {
        if (performer->focusPar) {
            performer->focusPar->main.startLifetime = 0.075f;
            performer->focusPar->Play();
        }
        SpawnTweenEffect(performer->transform()->position(), performer->transform());
    }
    if (game && game->speedLine) game->speedLine->gameObject()->SetActive(true);
    if (performer) Voice(ShortPick(performer->chargeVoice));
}

// Ends the hold early by raising the same flag as the timer, so the dive starts in the next
// Update.
void PlayerBehavior::Release() {
    if (isStomped && game) game->OnBeat = true;
}

void PlayerBehavior::OnCollisionEnter2D(const Collision2D& c) {
    GameObject* other = c.gameObject;
    if (!other) return;
    if (other->CompareTag("Plat")) {
        // A stomp landing gets the full set of effects and a position snap; a plain landing gets a
        // lighter set. isStomped stays set here and is cleared by OnCollisionStay2D.
        if (isStomped) {
            ThemeManager* theme = ThemeManager::script;
            if (theme && theme->stompPar) {
                theme->stompPar->transform()->SetPosition(transform()->position() +
                                                          Vector3(0, -0.5f, 0));
                theme->stompPar->Play();
            }
            isInAir = false;
            SpawnTweenEffect(transform()->position() - Vector3(0, 0.25f, 0));
            Shake(0.3f, 0.5f);
            Vector3 p = transform()->position();
            // Places the body at a fixed height above the platform's centre, so the depth at which
            // a fast dive registered contact does not show.
            transform()->SetPosition(
                {p.x, other->transform()->position().y + PlayerTuning::kRestHeight, p.z});
            if (theme && theme->blur) theme->blur->blurSpread = 10.0f;
            if (glowWave) {
                glowWave->transform()->SetPosition(transform()->position());
                if (ColorChanger* cc = ColorChanger::instance())
                    glowWave->main.startColor = cc->colorA * 0.5f;
                glowWave->main.startLifetime = 1.2f;
                glowWave->Play();
            }
            if (performer) Voice(ShortPick(performer->stompVoice));
            Effect(stomp, 1.0f);
        } else {
            if (parJump) parJump->Play();
            Shake(0.2f, 0.5f);
            Effect(hitWall);
            if (performer) Voice(ShortPick(performer->landingVoice));
        }
        Plat* plat = other->GetComponent<Plat>();
        LevelDesign::ThisPlat = plat;
        // Only a platform other than the last one counts, so bouncing on the same platform does
        // not trigger the new-platform handling twice. LastPlat is updated before the call so that
        // the callee already sees the new value.
        if (LevelDesign* level = LevelDesign::script;
            level && plat && level->LastPlat.get() != plat) {
            level->LastPlat = plat;
            level->OnJumpNewPlat();
        }
    } else if (other->CompareTag("Wall")) {
        // Feedback only: the flight flags are untouched, so a jump or stomp continues through a
        // wall hit.
        if (parJump) parJump->Play();
        Shake(0.1f, 0.4f);
        Effect(hitWall, 1.0f);
        if (performer) Voice(ShortPick(performer->hitVoice));
    }
}

// Returns the player to the grounded state, which is what lets Jump work again. OnBeat must be
// lowered here, otherwise the next stomp would dive at once with no hold.
void PlayerBehavior::OnCollisionStay2D(const Collision2D& c) {
    if (!c.gameObject || !c.gameObject->CompareTag("Plat")) return;
    isInAir = false;
    isStomped = false;
    if (performer) performer->transform()->SetRotation(Quaternion::identity());
    if (game) {
        game->OnBeat = false;
        if (game->speedLine) game->speedLine->gameObject()->SetActive(false);
    }
    slowMotion = false;
}

// Turns a caught hot spot into the start of a combo. The platform is hidden and its sway stopped;
// Plat::RecyclePlat turns both back on. comboBoost counts catches, and the recycle code compares
// it with 3.
void PlayerBehavior::OnHotSpot(Plat* other) {
    if (!other) return;
    LevelDesign::comboBoost += 1;
    if (hotSpotPar) {
        hotSpotPar->transform()->SetPosition(other->transform()->position() + Vector3(0, 0.5f, 0));
        hotSpotPar->Play();
    }
    if (other->meshRenderer) other->meshRenderer->SetEnabled(false);
    if (other->sin) other->sin->SetEnabled(false);
    // Both flags together make Jump and Stomp return early, so the player cannot act until a
    // platform contact clears them.
    isInAir = true;
    isStomped = true;
    if (AudioLowPassFilter* f = MusicFilter()) f->cutoffFrequency = 0.0f;
    if (HotSpot* hs = other->hotSpotScript) {
        // Moved far below so that it cannot be touched again until a recycle places it anew.
        hs->transform()->SetPosition(transform()->position() + Vector3(0, -100.0f, 0));
        hs->StopAll();
    }
    if (LevelDesign* level = LevelDesign::script) level->comboTime = 1.0f;
    if (!outStanding.empty()) {
        Effect(outStanding[static_cast<size_t>(outStandingQue)]);
        // These clips play in turn and wrap round: with three, the order is 0, 1, 2, 0. The
        // hotSpotAudio clip below is drawn at random instead.
        outStandingQue = (outStandingQue + 1) % static_cast<int>(outStanding.size());
    }
    if (hotSpotSFX && Sfx::player) Sfx::player->PlayMasterVoice(hotSpotSFX, 1.0f);
    if (!hotSpotAudio.empty())
        Effect(hotSpotAudio[static_cast<size_t>(
                   Random::Range(0, static_cast<int>(hotSpotAudio.size())))],
               1.0f);
    Shake(0.4f, 0.75f);
    if (ThemeManager* theme = ThemeManager::script; theme && theme->blur)
        theme->blur->blurSpread = 10.0f;
    if (distortion) distortion->Play();
}

// Undoes what a round may have left behind, including slow motion and a disabled collider, before
// the object goes inactive. Init brings it back.
void PlayerBehavior::Packed() {
    if (glowWave) glowWave->transform()->SetParent(transform());
    if (colliderComponent) colliderComponent->SetEnabled(true);
    if (performer) performer->transform()->SetLocalRotation(Quaternion::identity());
    slowMotion = false;
    gameObject()->SetActive(false);
}

// Index 0 is the normal body and index 1 the big one. Exactly one is made active if both are
// present, and performer may end up null if the chosen slot is empty.
void PlayerBehavior::InitPerformer(bool big) {
    if (performerSource[0]) performerSource[0]->gameObject()->SetActive(!big);
    if (performerSource[1]) performerSource[1]->gameObject()->SetActive(big);
    performer = performerSource[big ? 1 : 0];
}

// Shows the banner for about four real seconds: one growing in, two holding, one fading. Real time
// keeps its pace independent of slow motion. It ends at once if there is no banner, and a missing
// text only skips the colouring.
Routine PlayerBehavior::DoubleSizeAnimation() {
    GameObject* banner = doubleSize;
    if (!banner) co_return;
    TextMesh* text = banner->GetComponent<TextMesh>();
    Transform* t = banner->transform();
    auto colourC = [] {
        ColorChanger* cc = ColorChanger::instance();
        return cc ? cc->colorC : Color::white();
    };
    auto jitter = [] { return Random::ColorHSV(0, 1, 0, 1, 0, 1, 1, 1); };
    // Colour C with a random glint, at `alpha` (the glint is drawn whether or not there is a
    // text to take it).
    auto glinting = [&](float alpha) {
        Color j = jitter();
        Color c = colourC() + Color(j.r, j.g, j.b, 0) * 0.1f;
        c.a = alpha;
        return c;
    };
    // Fractional part, used as a sawtooth: the scale shrinks slightly and then jumps back, which
    // gives the banner its pulse.
    auto frac = [](float x) { return x - std::floor(x); };
    banner->SetActive(true);
    Effect(doubleSizeAudio, 1.0f);
    float p = 0.0f;
    do {  // grow in
        p += Time::realDeltaTime();
        float a = EaseEvaluate(Ease::OutQuad, p);
        const Color c = glinting(a);
        if (text) text->color = c;
        // Shrinks from about twice the final size as the ease completes, with the pulse on top. At
        // p = 0.5 the ease is 0.75, so the scale is 3 × 1.25 × 1.0375, about 3.89.
        float s = 3.0f * (2.0f - a) * (1.05f - 0.05f * frac(2.5f * p));
        t->SetLocalScale({s, s, s});
        t->SetEulerAngles({0, 0, 90.0f * (1.0f - a)});
        // The world position is rewritten each frame, so the movement of any parent cannot carry
        // the banner along.
        t->SetPosition({0, 3.5f, 0});
        co_await NextFrame();
    } while (p < 1.0f);
    // Now counts down the seconds of the hold.
    p = 2.0f;
    if (doubleSizeParticle) doubleSizeParticle->Play();
    while (p > 0.0f) {  // hold
        p -= Time::realDeltaTime();
        if (text) text->color = colourC() + jitter() * 0.1f;
        // p falls here, so the sawtooth is added rather than subtracted to keep the pulse
        // shrinking and then jumping back. Five pulses a second give ten over the hold.
        float s = 3.0f * (0.95f + 0.05f * frac(5.0f * p));
        t->SetLocalScale({s, s, s});
        t->SetPosition({0, 3.5f, 0});
        t->SetEulerAngles({0, 0, 0});
        co_await NextFrame();
    }
    p = 0.0f;
    do {  // fade out
        p += Time::realDeltaTime();
        float a = EaseEvaluate(Ease::OutCubic, p);
        // The cubic ease drops the opacity early: halfway through, the ease is 0.875 and the alpha
        // is down to 0.125.
        const Color c = glinting(1.0f - a);
        if (text) text->color = c;
        float s = 3.0f * (1.05f - 0.05f * frac(5.0f * p));
        t->SetLocalScale({s, s, s});
        t->SetPosition({0, 3.5f, 0});
        co_await NextFrame();
    } while (p < 1.0f);
    banner->SetActive(false);
}

}  // namespace game
