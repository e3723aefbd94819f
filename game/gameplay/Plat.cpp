/*
 * Runs a platform's life cycle at the bottom of the screen and its rebirth at the top. Update
 * watches the height and calls RecyclePlat once the platform has sunk far enough. RecyclePlat
 * settles the score, then derives width, sway and hot spot from the new score, the combo state and
 * a running platform number. Those counters are statics of LevelDesign shared by all platforms, so
 * the order of reads and writes within a recycle matters.
 */
#include "game/gameplay/Plat.h"

#include <algorithm>
#include <cmath>

#include "game/gameplay/Crusher.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/HotSpot.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/RigidbodySineBehavior.h"
#include "game/gameplay/Tuning.h"
#include "game/general/AssetHolder.h"
#include "game/music/Sfx.h"
#include "game/visual/CameraShake.h"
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
#include "platform/tween/Ease.h"

namespace game {

using namespace platform;

// The player found here may still be null if its own Awake has not run yet, so Update falls back
// to the singleton.
void Plat::Awake() {
    player = PlayerBehavior::instance;
    sin = GetComponent<RigidbodySineBehavior>();
    rigidbodyComponent = GetComponent<Rigidbody2D>();
    coll = GetComponent<Collider2D>();
    meshRenderer = GetComponent<MeshRenderer>();
    if (rigidbodyComponent) rigidbodyComponent->freezeRotation = true;
}

// Eases from 2.5 at score 0 through 1.875 at 75, then from 150 on decays from 1.5 towards 1.0.
float Plat::BaseWidth(int s) {
    if (s <= 149)
        return 2.5f +
               (1.25f - 2.5f) * EaseEvaluate(Ease::InOutSine, static_cast<float>(s) / 150.0f);
    return 1.5f - 0.5f * Mathf::Clamp01(1.0f - std::pow(0.98f, static_cast<float>(s - 150)));
}

Plat::Spread Plat::RandomSpread(int s) {
    if (s >= 51 && s <= 99) return {0.6f, 1.4f, 50.0f};
    if (s >= 200) return {0.6f, 1.8f, 100.0f};
    return {0.8f, 1.2f, 50.0f};
}

// Below 0.55 the platform is being eaten, and its particles stay pinned at that height while it
// sinks on. At 0.1 it recycles.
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
    // One-way platform: the collider is off while the player rises, so a jump passes through from
    // below and lands from above.
    if (coll && p && p->rigidbodyComponent)
        coll->SetEnabled(p->rigidbodyComponent->velocity.y <= 0.0f);
}

void Plat::RecyclePlat() {
    Transform* t = transform();
    t->SetPosition(t->position() +
                   Vector3(0, LevelTuning::kPlatformSpacing * LevelTuning::kPlatformCount, 0));
    LevelDesign* level = LevelDesign::script;
    const bool combo = level && level->comboEffectPlaying;
    // A hot spot left uncaught outside a combo breaks the chain. This must be read before the hot
    // spot is switched off further down.
    if (hotSpotScript && hotSpotScript->available() && !combo) LevelDesign::comboBoost = 0;
    if (isStomped)
        isStomped = false;
    else
        LevelDesign::AddScore();

    const int s = LevelDesign::score;
    const float c = BaseWidth(s);
    if (meshRenderer) meshRenderer->SetEnabled(true);

    Spread sp = RandomSpread(LevelDesign::score);
    float r = Random::Range(sp.lo, sp.hi);
    float d = Mathf::Clamp01(std::pow(0.99f, static_cast<float>(LevelDesign::score) - sp.knee));
    // Pulls the random factor towards 1 at low scores. Up to the knee d is 1, so r is exactly 1.
    // At score 200 the knee is 100 and d is about 0.37, so a roll of 1.8 becomes about 1.51.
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
            // Magnitude plus half of c comes to 2.25 for any c: 1.0 for a base width of 2.5, 1.5
            // for 1.5.
            sin->magnitude = (4.5f - c) * 0.5f;
            sin->period = Period(c, r);
        }
    }
    // r divides the width here but multiplies the period above, so a platform narrowed by its roll
    // also gets a longer period.
    t->SetLocalScale({c / r, 0.5f, 0.5f});
    Vector3 p = t->position();
    t->SetPosition({sin ? sin->OffsetAt(sin->progress) : p.x, p.y, p.z});
    if (hotSpotScript)
        hotSpotScript->transform()->SetLocalScale({0.5f / t->localScale().x, 1.0f, 1.0f});

    // Erasing before appending keeps one entry per platform and leaves the most recently recycled
    // one last.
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

// Reads the platform's position and scale, so RecyclePlat calls it after setting both. The margin
// of 0.25 keeps the spot off the edges: a width of 1.5 allows offsets up to 0.5 either way, and
// widths of 0.5 or less put it in the centre.
void Plat::SpawnHotSpot() {
    if (!hotSpotScript) return;
    Vector3 p = transform()->position();
    float w = transform()->lossyScale().x;
    float q = Random::Range(-1.0f, 1.0f);
    hotSpotScript->transform()->SetPosition(
        {p.x + q * std::max(w * 0.5f - 0.25f, 0.0f), p.y, p.z - 2.0f});
    hotSpotScript->SetAvailable(true);
    hotSpotScript->PlayAll();
}

}  // namespace game
