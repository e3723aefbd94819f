#pragma once
// Runs one run from its set-up to game over: scrolls the playfield, detects the fall, offers
// one continue, stores the best score and hands back to the title.
#include <string>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace platform {
class AsyncOperation;
}

namespace game {

class Crusher;

// The scene loader every screen uses: loads in the background, activation held back until the
// caller allows it.
class ScenePreloader {
public:
    static inline std::shared_ptr<platform::AsyncOperation> async;
    static void LoadScene(const std::string& sceneName, bool isAutoLoad);
    static void LoadScene(int sceneNo, bool isAutoLoad);
};

// Marks its object to survive scene changes on its first frame.
class Internal : public platform::Component {
public:
    void Start() override;
};

class GameController : public platform::Component {
public:
    static platform::Transform* ScrollRoot();
    static void SetScrollRoot(platform::Transform* t);
    static inline Ref<GameController> script;
    static inline bool isInterrupted = false;
    static inline bool isContinue = false;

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
