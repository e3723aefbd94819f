#include "game/visual/InvertController.h"

#include <algorithm>
#include <cmath>

#include "game/visual/ColorMath.h"
#include "game/visual/Comfort.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void InvertController::Update() {
    if (!InvertMaterial) return;
    float r = InvertRate;
    float x = r * r * r * r * r;
    // Reduced flashing: a faint inversion that comes and goes slowly, never the full swing
    // from a dark screen to a bright one.
    if (Comfort::ReducedFlashing())
        x = Comfort::Slew(shown, std::min(x, Comfort::kInvertMax),
                          Comfort::kInvertChangePerSecond * visual::RealDeltaTime());
    shown = x;
    static const int colorId = Shader::PropertyToID("_Color");
    InvertMaterial->SetColor(colorId, {x, x, x, x});
}

}  // namespace game
