#pragma once
// Runs one run from its set-up to game over: scrolls the playfield, detects the fall, offers
// one continue, stores the best score and hands back to the title.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class Crusher;

class GameController : public platform::Component {
  public:
    static platform::Transform* ScrollRoot();
    static void SetScrollRoot(platform::Transform* t);
    static inline Ref<GameController> script;
    static inline bool isInterrupted = false;
    static inline bool isContinue = false;
    // The play screen's page that offers the continue.
    static constexpr int kContinuePage = 2;

    bool OnBeat = true;
    Ref<platform::Camera> mainCam;
    Ref<Crusher> crusher;
    Ref<platform::ParticleSystem> speedLine;
    Clip gameoverSfx, continueSfx;
    bool isContinuedOnce = false;
    // Authored per play scene; read by the colour cycle (no code writes it).
    float strengh = 0.5f;

    void OnGameOver();
    platform::Routine ContinueCheck();
    // Whether a fall at `score` is offered the continue, given the stored best.
    static bool IsContinueEligible(int score, int best, bool continuedOnce);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

  private:
    bool continueCheckRunning_ = false;
};

}  // namespace game
