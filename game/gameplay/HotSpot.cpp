/*
 * Checks every frame whether the falling player has reached the spot, and on a catch passes the
 * owning platform to PlayerBehavior::OnHotSpot and switches itself off. Awake registers the spot
 * with its platform, through which other code turns it on and off. Availability and the object's
 * active state are kept equal by going through SetAvailable.
 */
#include "game/gameplay/HotSpot.h"

#include <algorithm>
#include <cmath>

#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/Plat.h"
#include "game/gameplay/PlayerBehavior.h"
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

void HotSpot::Awake() {
    if (ownerPlat) ownerPlat->hotSpotScript = this;
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        par.emplace_back(ps);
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

void HotSpot::Update() {
    CheckHotSpot(PlayerBehavior::instance);
}

bool HotSpot::CheckHotSpot(PlayerBehavior* p) {
    if (!available_ || !p) return false;
    Vector3 pp = p->transform()->position(), hp = transform()->position();
    Vector3 ps = p->transform()->lossyScale();
    // Half the player's width plus a margin of 0.1: a player 0.5 wide is caught up to 0.35 to
    // either side.
    if (!(std::fabs(pp.x - hp.x) < ps.x * 0.5f + 0.1f)) return false;
    float dy = pp.y - hp.y;
    // The player's centre must be above the spot by less than half its height plus 0.55, so 0.8
    // for a height of 0.5.
    if (!(dy > 0.0f && dy < ps.y * 0.5f + 0.55f)) return false;
    // A rising player passes through; zero velocity still counts as a landing.
    if (!p->rigidbodyComponent || p->rigidbodyComponent->velocity.y > 0.0f) return false;
    if (!p->stomp) return false;
    // The climax carries the player past platforms with its velocity held at zero, which the test
    // above would let through.
    if (LevelDesign::script && LevelDesign::script->comboEffectPlaying) return false;
    p->OnHotSpot(ownerPlat);
    // Each lighting of the spot is good for one catch; it stays off until made available again.
    SetAvailable(false);
    return true;
}

}  // namespace game
