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

// Blinks a 3D text: dimmed for half a cycle, flickering colours for the other half. The dim
// half keeps the last colour at `dimAlpha`: a word that vanished fully 3.3 times a second
// could be read only half the time, and this one says what the page offers.
class TextFlash : public platform::Component {
public:
    float duration = 0.3f;
    float progress = 0.0f;
    float dimAlpha = 0.35f;
    platform::Color lit{1, 1, 1, 1};
    Ref<platform::TextMesh> text;

    void Start() override;
    void Update() override;
};

}  // namespace game
