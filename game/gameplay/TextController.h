#pragma once
// The run's score as a large 3D text: each point pops it big, then it drifts up and shrinks;
// passing the best score crowns the avatar.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class TextController : public platform::Component {
  public:
    static inline Ref<TextController> script;
    MaterialRef material;
    Ref<platform::TextMesh> text;
    int currentScore = 0;
    int lastPoint = 0;
    float param = 0.0f;
    int topScore = 0;
    bool isHighScore = false;
    Ref<platform::GameObject> crown;
    Ref<platform::ParticleSystem> highLightPar;

    void CheckHighScore();

    void Start() override;
    void Update() override;
};

}  // namespace game
