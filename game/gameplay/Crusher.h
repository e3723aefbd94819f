#pragma once
// The crusher at the bottom of the playfield that swallows the platforms left behind, with
// its hum.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class Crusher : public platform::Component {
  public:
    static inline Ref<Crusher> crusher;
    float pitch = 0.1f;
    bool eating = false;
    platform::Vector3 size;

    void Start() override;
    void Update() override;
};

}  // namespace game
