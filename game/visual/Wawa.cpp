#include "game/visual/Wawa.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace game {

using namespace platform;

void Wawa::Start() {
    if (Renderer* r = GetComponent<Renderer>()) {
        // Its own copy: the strip's offset must not move other objects drawn with the template
        // material.
        m = r->sharedMaterial()->Clone();
        r->SetSharedMaterial(m);
    }
    if (frame > 0) flickDistance = 1.0f / static_cast<float>(frame);
}

void Wawa::Update() {
    // A strip of no cells has nothing to play (and the remainder by 0 has no value).
    if (frame <= 0) return;
    progress = std::fmod(progress + Time::deltaTime * v, static_cast<float>(frame));
    if (m) m->SetMainTextureOffset({std::floor(progress) * flickDistance, 0.0f});
}

}  // namespace game
