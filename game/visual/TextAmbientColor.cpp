/*
 * Reads colour A from the shared ColorChanger each frame and eases the text's colour toward a
 * lighter version of it, skipping frames where either is missing.
 */
#include "game/visual/TextAmbientColor.h"

#include "game/visual/ColorChanger.h"
#include "game/visual/ColorMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/TextMesh.h"

namespace game {

using namespace platform;

void TextAmbientColor::Awake() {
    textmesh = GetComponent<TextMesh>();
}

void TextAmbientColor::Update() {
    TextMesh* text = textmesh.get();
    ColorChanger* colors = ColorChanger::instance();
    if (!text || !colors) return;
    Color a = colors->colorA;
    // With addColor at 0.2, a channel of 0.5 in colour A gives a target of 0.7.
    Color target{addColor + a.r, addColor + a.g, addColor + a.b, 1.0f};
    text->color = visual::ApproachRgb(text->color, target, 0.9f, Time::deltaTime);
}

}  // namespace game
