#pragma once
// The play screen's overlays that the run reaches: the tutorial page and tap hint, the
// continue offer, the pause screen.
#include "game/PlatformTypes.h"
#include "game/ui/UIButton.h"
#include "platform/core/Component.h"

namespace game {

class PlayerBehavior;

class TutorialText : public platform::Component {
public:
    Ref<platform::SpriteRenderer> tap;
    Ref<PlayerBehavior> player;
    bool tutOn = false;

    void Init();
    platform::Routine Tut();
    platform::Routine Idle();
    platform::Routine Air();

    void Awake() override;
    void Update() override;
};

class TutorialButton : public UIButton {
public:
    Ref<platform::VideoPlayer> videoPlayer;
    static void ShowTutorial();
    static void PauseGame();
    float StartAnimation(float progress) override { return 1.0f; }
    void Released() override;
};

class TutorialBackButton : public UIButton {
public:
    static void ResumeGame();
    void Released() override;
};

class ContinuePanel : public platform::Component {
public:
    static ContinuePanel* Instance();
    static constexpr int countDownMax = 5;
    static inline float countDown = 0.0f;
    platform::Coroutine StartCountDown();
    static void SkipOneSecond();
};

class GamePlayPauseFilter : public UIButton {
public:
    static inline Ref<GamePlayPauseFilter> instance;
    static void PauseGame();
    static void ResumeGame();
};

}  // namespace game
