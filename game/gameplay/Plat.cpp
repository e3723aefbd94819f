#include "game/gameplay/Plat.h"

#include <algorithm>
#include <cmath>

#include "game/general/AssetHolder.h"
#include "platform/tween/Ease.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/Tuning.h"
#include "game/music/Sfx.h"
#include "game/visual/ScreenEffects.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace game {

using namespace platform;

namespace {
constexpr float kTwoPi = 6.28318530718f;
}

// ---------------------------------------------------------------- sine motion

void RigidbodySineBehavior::Awake() { rigidbodyComponent = GetComponent<Rigidbody2D>(); }

void RigidbodySineBehavior::Start() { progress = 0.0f; }

float RigidbodySineBehavior::CaculateDelta(float from, float to) {
    float d = std::sin(kTwoPi * to) - std::sin(kTwoPi * from);
    return std::asin(Mathf::Clamp(d, -1.0f, 1.0f));
}

void RigidbodySineBehavior::Do(float delta) {
    Rigidbody2D* rb = rigidbodyComponent;
    if (!rb) return;
    Vector2 p = rb->position();
    rb->MovePosition({p.x + magnitude * delta, p.y});
}

void RigidbodySineBehavior::FixedUpdate() {
    const float dt = Time::deltaTime;  // the physics step
    const float d = LevelDesign::DifficultyTimeScale;
    const float ts = Time::timeScale;
    vScale += (1.0f - vScale) * 0.9f;
    const float l = LevelTuning::SwingPace(d, ts);
    const float step = vScale * dt * d * l / period;
    const float old = progress;
    progress = std::fmod(progress + step, 1.0f);
    Do(CaculateDelta(old, progress));
}

// ---------------------------------------------------------------- platform

void Plat::Awake() {
    player = PlayerBehavior::instance;
    sin = GetComponent<RigidbodySineBehavior>();
    rigidbodyComponent = GetComponent<Rigidbody2D>();
    coll = GetComponent<Collider2D>();
    meshRenderer = GetComponent<MeshRenderer>();
    if (rigidbodyComponent) rigidbodyComponent->freezeRotation = true;
}

float Plat::BaseWidth(int s) {
    if (s <= 149) return 2.5f + (1.25f - 2.5f) * EaseEvaluate(Ease::InOutSine, static_cast<float>(s) / 150.0f);
    return 1.5f - 0.5f * Mathf::Clamp01(1.0f - std::pow(0.98f, static_cast<float>(s - 150)));
}

Plat::Spread Plat::RandomSpread(int s) {
    if (s >= 51 && s <= 99) return {0.6f, 1.4f, 50.0f};
    if (s >= 200) return {0.6f, 1.8f, 100.0f};
    return {0.8f, 1.2f, 50.0f};
}

void Plat::Update() {
    PlayerBehavior* p = player ? player.get() : PlayerBehavior::instance.get();
    Vector3 pos = transform()->position();
    if (pos.y <= 0.55f) {
        if (dyingPar) {
            if (!dyingPar->isPlaying()) dyingPar->Play();
            dyingPar->transform()->SetPosition({pos.x, 0.55f, -2.0f});
        }
        if (gameController && gameController->crusher) gameController->crusher->eating = true;
        if (pos.y <= 0.1f) {
            if (p && p->crushPar) {
                p->crushPar->transform()->SetPosition(pos);
                p->crushPar->Play();
            }
            RecyclePlat();
        }
    } else if (dyingPar) {
        dyingPar->Stop();
    }
    if (coll && p && p->rigidbodyComponent) coll->SetEnabled(p->rigidbodyComponent->velocity.y <= 0.0f);
}

void Plat::RecyclePlat() {
    Transform* t = transform();
    t->SetPosition(t->position() + Vector3(0, 12.0f, 0));
    LevelDesign* level = LevelDesign::script;
    const bool combo = level && level->comboEffectPlaying;
    if (hotSpotScript && hotSpotScript->available() && !combo) LevelDesign::comboBoost = 0;
    if (isStomped) isStomped = false;
    else LevelDesign::AddScore();

    const int s = LevelDesign::score;
    const float c = BaseWidth(s);
    if (meshRenderer) meshRenderer->SetEnabled(true);

    Spread sp = RandomSpread(LevelDesign::score);
    float r = Random::Range(sp.lo, sp.hi);
    float d = Mathf::Clamp01(std::pow(0.99f, static_cast<float>(LevelDesign::score) - sp.knee));
    r = r + (1.0f - r) * d;

    if (hotSpotScript) hotSpotScript->SetAvailable(false);
    if (sin) sin->SetEnabled(true);

    if (sin) {
        if (combo && level->comboTime > 0.15f && level->comboTime < 0.2f) {
            sin->progress = 0.0f;
            sin->magnitude = 0.0f;
            sin->period = 10.0f;
            if (LevelDesign::comboBoost >= 3) {
                LevelDesign::comboBoost = 0;
                if (hotSpotScript) {
                    hotSpotScript->transform()->SetPosition(t->position());
                    hotSpotScript->SetAvailable(true);
                    hotSpotScript->PlayAll();
                }
            }
        } else {
            sin->progress = Random::Range(0.0f, 1.0f);
            sin->magnitude = (4.5f - c) * 0.5f;
            sin->period = Period(c, r);
        }
    }
    t->SetLocalScale({c / r, 0.5f, 0.5f});
    Vector3 p = t->position();
    t->SetPosition({sin ? sin->magnitude * std::sin(kTwoPi * sin->progress) : p.x, p.y, p.z});
    if (hotSpotScript) hotSpotScript->transform()->SetLocalScale({0.5f / t->localScale().x, 1.0f, 1.0f});

    if (AssetHolder* holder = AssetHolder::instance) {
        auto& plats = holder->plats;
        std::erase_if(plats, [this](const Ref<Plat>& r2) { return r2.get() == this; });
        plats.emplace_back(this);
    }
    LevelDesign::SumPlatID += 1;
    platID = LevelDesign::SumPlatID;
    if (CarriesHotSpot(platID)) SpawnHotSpot();

    if (Crusher::crusher) Crusher::crusher->pitch = 0.1f;
    if (recycleSFX && Sfx::player) Sfx::player->PlaySFX(recycleSFX);
    if (CameraShake::script) CameraShake::script->Shake(0.3f, 0.5f);
}

void Plat::SpawnHotSpot() {
    if (!hotSpotScript) return;
    Vector3 p = transform()->position();
    float w = transform()->lossyScale().x;
    float q = Random::Range(-1.0f, 1.0f);
    hotSpotScript->transform()->SetPosition({p.x + q * std::max(w * 0.5f - 0.25f, 0.0f), p.y, p.z - 2.0f});
    hotSpotScript->SetAvailable(true);
    hotSpotScript->PlayAll();
}

// ---------------------------------------------------------------- hot spot

void HotSpot::Awake() {
    if (ownerPlat) ownerPlat->hotSpotScript = this;
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) par.emplace_back(ps);
    available_ = gameObject()->activeSelf();
}

void HotSpot::SetAvailable(bool isAvailable) {
    available_ = isAvailable;
    gameObject()->SetActive(isAvailable);
}

void HotSpot::PlayAll() {
    for (auto& p : par)
        if (p) p->Play();
}

void HotSpot::StopAll() {
    for (auto& p : par)
        if (p) p->Stop();
}

void HotSpot::Update() { CheckHotSpot(PlayerBehavior::instance); }

bool HotSpot::CheckHotSpot(PlayerBehavior* p) {
    if (!available_ || !p) return false;
    Vector3 pp = p->transform()->position(), hp = transform()->position();
    Vector3 ps = p->transform()->lossyScale();
    if (!(std::fabs(pp.x - hp.x) < ps.x * 0.5f + 0.1f)) return false;
    float dy = pp.y - hp.y;
    if (!(dy > 0.0f && dy < ps.y * 0.5f + 0.55f)) return false;
    if (!p->rigidbodyComponent || p->rigidbodyComponent->velocity.y > 0.0f) return false;
    if (!p->stomp) return false;
    if (LevelDesign::script && LevelDesign::script->comboEffectPlaying) return false;
    p->OnHotSpot(ownerPlat);
    SetAvailable(false);
    return true;
}

// ---------------------------------------------------------------- crusher

void Crusher::Start() {
    crusher = this;
    size = transform()->localScale();
    if (AudioSource* src = GetComponent<AudioSource>()) {
        if (Sfx::player) src->outputAudioMixerGroup = Sfx::player->sfxMixGroup;
        src->pitch = pitch;
        src->loop = true;
        if (!(Sfx::player && Sfx::player->isMuteSFX())) src->Play();
    }
}

void Crusher::Update() {
    const float k = Mathf::ApproachFactor(0.9f, Time::deltaTime);
    Camera* cam = Camera::main();
    const float camY = cam ? cam->transform()->position().y : 4.0f;
    float g, t;
    if (eating) {
        eating = false;
        g = Random::Range(0.8f, 1.5f);
        t = Random::Range(0.8f, 1.0f);
        pitch += (1.5f - pitch) * k;
        transform()->SetPosition({0.0f, camY - 3.48f, 0.0f});
    } else {
        g = Random::Range(0.4f, 0.6f);
        t = Random::Range(0.4f, 0.5f);
        transform()->SetPosition({0.0f, camY - 3.8f, 0.0f});
        pitch += (0.2f - pitch) * k;
    }
    if (AudioSource* src = GetComponent<AudioSource>()) {
        src->mute = Sfx::player && Sfx::player->isMuteSFX();
        src->pitch = pitch;
        src->volume = (pitch + 0.4f) / 2.5f;
    }
    transform()->SetLocalScale({10.0f, size.y * g, size.z * g});
    if (auto* mr = GetComponent<MeshRenderer>()) {
        if (Material* m = mr->material()) {
            Color c = m->GetColor("_TintColor");
            m->SetColor("_TintColor", c + (Color(t, t, t, t) - c) * 0.1f);
        }
    }
}

}  // namespace game
