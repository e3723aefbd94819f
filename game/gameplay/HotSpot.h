#pragma once
// A platform's hot spot: lit on some recycled platforms, it starts the combo when the
// avatar falls onto it.
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class Plat;
class PlayerBehavior;

class HotSpot : public platform::Component {
  public:
    bool available() const { return available_; }
    void SetAvailable(bool isAvailable);
    bool CheckHotSpot(PlayerBehavior* player);
    void PlayAll();
    void StopAll();

    Ref<Plat> ownerPlat;
    std::vector<Ref<platform::ParticleSystem>> par;

    void Awake() override;
    void Update() override;

  private:
    bool available_ = false;
};

}  // namespace game
