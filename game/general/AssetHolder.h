#pragma once
// Builds once per app life every long-lived object the title and the play scenes share, and
// parks the avatar and platforms between runs.
#include <string>
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class AudioEffectBehavior;
class Plat;
class PlayerBehavior;
class DistortionWave;

class AssetHolder : public platform::Component {
  public:
    static inline bool isInitialized = false;
    static inline Ref<AssetHolder> instance;

    std::vector<Ref<AudioEffectBehavior>> audioVisualizer;
    std::vector<Ref<Plat>> plats;
    Ref<PlayerBehavior> player;
    Ref<DistortionWave> distortionWave;

    // Shape of the visible area relative to a 9:16 portrait screen.
    static float screenRatioAdjust();
    static std::string GetTextValue(const std::string& id);
    void AwakeContoller();
    void Pack(platform::Transform* packedTransform);

    void Awake() override;
};

}  // namespace game
