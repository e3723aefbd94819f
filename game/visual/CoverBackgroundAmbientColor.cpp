/*
 * Each frame moves two shader colours of the sprite's material one step toward scaled colours of
 * the shared ColorChanger. The step starts from the value read back from the material, so the
 * material itself holds the state of the fade, and game time paces it.
 */
#include "game/visual/CoverBackgroundAmbientColor.h"

#include "game/visual/ColorChanger.h"
#include "game/visual/ColorMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void CoverBackgroundAmbientColor::Awake() {
    spreiteRenderer = GetComponent<SpriteRenderer>();
    gColor1_ID = Shader::PropertyToID("_gColor1");
    gColor2_ID = Shader::PropertyToID("_gColor2");
}

void CoverBackgroundAmbientColor::Update() {
    SpriteRenderer* sr = spreiteRenderer.get();
    ColorChanger* colors = ColorChanger::instance();
    // With no renderer or no colour cycle, the material keeps its last colours.
    if (!sr || !colors) return;
    Material* m = sr->material();
    float dt = Time::deltaTime;
    m->SetColor(gColor1_ID,
                visual::ApproachRgb(m->GetColor(gColor1_ID), colors->colorB * multColor, 0.9f, dt));
    m->SetColor(gColor2_ID,
                visual::ApproachRgb(m->GetColor(gColor2_ID), colors->colorA * multColor, 0.9f, dt));
}

}  // namespace game
