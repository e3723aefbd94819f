#pragma once
// The colour inversion of the whole screen, drawn at the strength other components set.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class InvertController : public platform::Component {
  public:
    float InvertRate = 0.0f;
    MaterialRef InvertMaterial;
    float shown = 0.0f;  // the strength drawn in the latest frame

    void Update() override;
};

}  // namespace game
