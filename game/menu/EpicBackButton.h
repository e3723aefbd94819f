#pragma once
// The EPIC badge page's way back to the title page, and the page's little show: every time
// the page is shown the character falls in tumbling, lands with a burst, a boom and a cheer,
// shakes, and a distortion wave grows out from it.
#include "game/ui/UIButton.h"

namespace game {

class EpicBackButton : public UIButton {
  public:
    // The character's fall: local positions, Euler angles (degrees) and its length (seconds
    // of game time).
    static constexpr platform::Vector3 kMiuStart{0.0f, 5.5f, 20.0f};
    static constexpr platform::Vector3 kMiuEnd{0.0f, -0.5f, 20.0f};
    static constexpr platform::Vector3 kMiuStartEuler{45.0f, 0.0f, -45.0f};
    static constexpr platform::Vector3 kMiuEndEuler{-25.0f, 47.5f, -25.0f};
    static constexpr float kFallTime = 0.6f;
    // The wave after the landing grows from kWaveStartScale to kWaveEndScale over kWaveTime;
    // the landing shake fades from kShakeMagnitude to nothing over kShakeTime.
    static constexpr float kWaveTime = 3.0f;
    static constexpr float kWaveStartScale = 0.001f;
    static constexpr float kWaveEndScale = 15.0f;
    static constexpr float kShakeTime = 0.5f;
    static constexpr float kShakeMagnitude = 0.2f;

    // The character's object (its transform is what moves).
    Ref<platform::GameObject> miu;
    // The distortion wave's object, scaled after the landing.
    Ref<platform::GameObject> distortion;
    Ref<platform::ParticleSystem> stompPar;
    Clip awesome;  // voice at the landing
    Clip boom;     // sound effect at the landing

    void OnInit() override;
    float StartAnimation(float progress) override;
    void Released() override;

    // The character sequence; restarted from the top by every Init.
    platform::Routine MiuAni();

  private:
    void PlaceMiu(platform::Vector3 localPosition) const;
    void ScaleDistortion(float scale) const;
};

}  // namespace game
