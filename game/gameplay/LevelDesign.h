#pragma once
// Score and pace of a run: points, difficulty, the settle of the playfield onto each newly
// reached platform, and the combo sequence a caught hot spot starts.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class Plat;
class PlayerBehavior;
class PlayerPerformer;
class InvertController;

class LevelDesign : public platform::Component {
  public:
    // Statics persist across runs; the run controller resets score, hotspotCount and
    // SumPlatID at run start.
    static inline Ref<Plat> ThisPlat;
    static inline int score = 0;
    static inline int SumPlatID = 0;
    static inline int hotspotCount = 0;
    static inline Ref<LevelDesign> script;
    static inline float DifficultyTimeScale = 1.0f;
    static inline int comboBoost = 0;

    bool noAir = false;
    Ref<Plat> LastPlat;
    float comboTime = 0.0f;
    bool comboEffectPlaying = false;
    Ref<platform::SpriteRenderer> comboBar;
    Ref<platform::SpriteRenderer> comboBarLerp;
    Ref<InvertController> invert;
    Ref<PlayerBehavior> player;
    Ref<PlayerPerformer> performer;

    bool isTweening = false;
    platform::Vector3 from, to, delta;
    float TweenUpProgress = 0.0f;

    static void AddScore();
    void OnJumpNewPlat();
    platform::Routine comboSystem();
    platform::Routine TweenUP();
    platform::Routine ShowTutorial();

    // Difficulty after a landing at score s (unchanged from 150 to 200).
    static float DifficultyAfterLanding(int s, float current);
    static platform::Vector2 GravityFor(float difficulty);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    // The combo's steps, in the order the sequence runs them.
    platform::Routine WaitForHotSpot();
    void StartCombo();
    void CountHotSpot();
    platform::Routine Hang();
    platform::Routine Climax();
    void DrawRacingBar();
    void RaceFrame(float progress, platform::Vector3 rootFrom, platform::Vector3 avatarFrom,
                   float drop);
    void EndClimax();
    platform::Routine Hover();
    // The combo bar and the trail that eases after it.
    void ShowComboBar(bool shown);
    void PlaceComboBar(float y, float height, float viewFactor);
    void EaseComboBarTrail(float dt, float viewFactor);
};

}  // namespace game
