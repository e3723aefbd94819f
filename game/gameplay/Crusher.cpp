/*
 * Holds a strip at a set distance below the camera and flickers its thickness and tint, louder and
 * higher in hum while eating. The eating flag is a request for one frame: Update clears it as it
 * acts on it, so it has to be raised again for each further frame. The eased pitch is the state
 * carried between frames, and the hum's volume follows from it.
 */
#include "game/gameplay/Crusher.h"

#include <algorithm>
#include <cmath>

#include "game/music/Sfx.h"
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

void Crusher::Start() {
    crusher = this;
    // Update scales from this authored size rather than from the current one, so its random
    // factors do not build up from frame to frame. Only y and z are used; the width is fixed
    // there.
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
    // Without a main camera the height is taken as 4, which puts the strip at 0.52 when eating and
    // 0.2 when idle.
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
        // Loudness follows pitch: near the eating pitch of 1.5 the volume is 1.9 / 2.5 = 0.76,
        // near the idle 0.2 it is 0.24.
        src->volume = (pitch + 0.4f) / 2.5f;
    }
    transform()->SetLocalScale({10.0f, size.y * g, size.z * g});
    if (auto* mr = GetComponent<MeshRenderer>()) {
        if (Material* m = mr->material()) {
            Color c = m->GetColor("_TintColor");
            // The tint covers a tenth of the way to its random target each frame, which smooths
            // the flicker: from 0.4 towards 0.9 it moves to 0.45.
            m->SetColor("_TintColor", c + (Color(t, t, t, t) - c) * 0.1f);
        }
    }
}

}  // namespace game
