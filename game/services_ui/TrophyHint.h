#pragma once
// The two-line banner that announces a newly earned trophy ("Theme Unlocked" and its name), a
// new best score in a run ("New Record") or the EPIC badge. It opens as a thin line, grows to
// full height, widens into a panel, holds, folds back to a line and disappears, two and a half
// seconds in all, while its background dims and the second line fades in.
//
// There is one banner per scene; it connects itself to the trophy manager's announcements on
// creation. A second announcement while one shows replaces the texts at once and runs its
// animation alongside the first; the banner stays up until the last of them has ended.
#include <string>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"

namespace game {

class TrophyHint : public platform::Component {
  public:
    static inline Ref<TrophyHint> instance;

    Ref<platform::SpriteRenderer> spriteRenderer;
    platform::Vector3 originalScale{1, 1, 1};
    Ref<platform::TextMesh> textMeshLineOne;
    Ref<platform::TextMesh> textMeshLineTwo;
    Clip sfx;

    // Phase lengths in seconds: the eased phases on real time, the waits on game time.
    static constexpr float kOpen = 0.2f, kWiden = 0.4f, kHold = 1.4f, kFold = 0.3f, kClose = 0.2f;
    static constexpr float kLineWidth = 0.05f;

    // "HighScore", "EPIC" or a trophy's name; does nothing without a banner in the scene.
    static void Play(const std::string& songName);
    // Over a run the banner keeps clear of the avatar: it holds one of two heights (local y of
    // its parent, upper or lower part of the view) and glides to the other when the avatar
    // comes near it. Elsewhere it stays where it was placed.
    float upperY = 2.2f, lowerY = -1.3f;
    // How near (share of the view's height, from the banner's centre) the avatar may come.
    float clearance = 0.16f;
    // The height to hold, from the one held now and the avatar's and both heights' places in
    // the view (0 bottom, 1 top).
    float ClearHeight(float heldY, float avatarViewportY, float upperViewportY,
                      float lowerViewportY) const;

    platform::Routine ShowAnimation();
    platform::Routine ColorAnimation();

    // Whether the banner is drawn: not while a page stands over the run.
    bool drawn() const;

    // How many banner animations are running now.
    int activeShows() const { return activeShows_; }

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    void SetDrawn(bool drawn);
    void SetScale(float x, float y);
    void SetBackground(platform::Color c);
    void SetLineTwo(platform::Color c);
    int activeShows_ = 0;
    bool placed_ = false;
    float heldY_ = 0.0f;
};

}  // namespace game
