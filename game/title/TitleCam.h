#pragma once
// The title screen's controller, on the title camera: the arrival sequence (camera spring,
// scores, unlocks, review request), the tap gate that starts a run, leaving for a run or the
// credits, the back key, and the title text's colour. `isInputable` is false while the
// arrival runs, so a cover dot cannot change the song under an unlock animation;
// `alphaFilter` is the full-screen tint the song switcher eases to the theme's colour.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"
#include "platform/tween/Ease.h"

namespace game {

class TitleCam : public platform::Component {
  public:
    static inline Ref<TitleCam> instance;

    bool isStart = false;
    bool isInputable = false;
    Ref<platform::TextMesh> text;
    Ref<platform::SpriteRenderer> alphaFilter;
    Ref<platform::ParticleSystem> highScoreAlphaFadeOutPar, fadeToFull, fragile, textPar;
    Clip gameStartSfx, gameOverSfx, creditsSfx;
    bool isGotoCredits = false;
    static constexpr float leaveAppCDMax = 1.5f;
    float leaveAppCD = 0.0f;

    void Tap();
    platform::Routine TitleUI();
    platform::Routine CheckIfTrophyUnlocked();
    platform::Routine UnlockAnimation(int id);
    static platform::Routine WaitForExactTime(float time);
    static platform::Routine EasingCoroutine(Ref<platform::GameObject> t, platform::Vector3 from,
                                             platform::Vector3 to, float duration,
                                             platform::Ease easeType, float overshoot);

    // The band of the screen in which a tap starts a run: strictly between 10 % and 55 % of the
    // height (viewport y of the main camera).
    static bool InStartBand(float viewportY) { return viewportY > 0.1f && viewportY < 0.55f; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // The title's own elements (its text, scores, prompt, song card, lock) are on this engine
    // layer, which the title camera shows only while the title's first page is current: the
    // other pages (options, badge, delete, the services' screens) are drawn alone.
    static constexpr int kTitlePageLayer = 10;
    static constexpr const char* kTitlePageLayerName = "TitlePage";
    static bool TitlePageShown();
    // Shows or hides that layer on the title camera for the current page.
    void RefreshTitlePageLayer();
    void OnDestroy() override;
};

}  // namespace game
