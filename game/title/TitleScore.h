#pragma once
// The title's score presentation: the best and last scores fade in under a growing line, or,
// after a run that beat the best score, the new best counts up in a flurry of random numbers
// with the music silent and ends in an explosion. It also colours the start prompt, whose
// wording the song switcher sets.
#include <string>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class TitleScore : public platform::Component {
  public:
    // Raised by the run controller when a run beat the stored best score; consumed by
    // ScoreAnimation.
    static inline bool isTopScored = false;
    // The live instance; set on creation.
    static inline Ref<TitleScore> instance;

    static constexpr float kLineDuration = 1.0f;
    static constexpr float kScoreFadeDuration = 3.0f;
    static constexpr float kScoreFadeDistance = 0.075f;
    static constexpr float kNewRecordDuration = 1.5f;
    static constexpr float kNewRecordRise = 8.0f;
    static constexpr float kNewRecordStartScale = 20.0f;

    // This visit's copies of isTopScored: the prompt stays white and the best score flickers
    // for the whole visit after the static is cleared.
    bool _isTopScored = false;
    Ref<platform::TextMesh> topScoreText;
    Ref<platform::TextMesh> lastScoreText;
    Ref<platform::TextMesh> tapToStart;
    // Set by the title once input is enabled; starts the prompt's blinking.
    bool tapToStartSwitch = false;
    Ref<platform::GameObject> line;
    Ref<platform::GameObject> crown;
    Ref<platform::ParticleSystem> explodePar;
    platform::Vector3 lineScale{1, 1, 1};
    bool topScoreFlashed = false;
    float tapToStartProgress = 0.0f;

    // Starts the animation that fits the visit; the handle ends with it.
    platform::Coroutine ScoreAnimation();
    platform::Routine EaseNewRecord(int score);
    platform::Routine EaseLastScore();
    platform::Routine EaseLine();
    platform::Routine EaseTopScore();
    platform::Routine NewRecordAnimation();
    platform::Routine NoNewRecordAnimation();
    // Progress grows by frame time x time scale / time each frame; ends at the first frame
    // that finds it >= 1 (at least one frame).
    static platform::Routine WaitForExactTime(float time);

    // The number the count-up shows at progress p towards `score`: uniform in 0..n-1 with
    // n = p x score rounded half to even, 0 while n is 0.
    static int CountUpValue(float p, int score);
    // The stored best score as shown: "0" when none is stored.
    static std::string BestScoreText();

    void Awake() override;
    void Update() override;
    void OnDisable() override;

  private:
    // Puts the music back to the player's own mute setting if the record silenced it.
    void RestoreMusic();
    static bool SelectedSongHeld();
    bool mutedMusic_ = false;
};

}  // namespace game
