/*
 * Copies this component's values to the main camera's bloom. Init finds the bloom and applies them
 * at once; a field changed later has no effect until SetValueToBloom runs again.
 */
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

void PostEffectManager::Init() {
    Camera* cam = Camera::main();
    // With no camera the reference is empty, and SetValueToBloom then does nothing.
    bloom = cam ? cam->GetComponent<Bloom>() : nullptr;
    SetValueToBloom();
}

void PostEffectManager::SetValueToBloom() {
    Bloom* b = bloom.get();
    if (!b) return;
    b->blurIterations = iterations;
    // Any value other than 1 falls back to screen blending.
    b->screenBlendMode = blendMode == 1 ? BloomScreenBlendMode::Add : BloomScreenBlendMode::Screen;
    b->intensity = intensity;
    b->threshold = threshold;
    b->blurSize = blurSize;
}

}  // namespace game
