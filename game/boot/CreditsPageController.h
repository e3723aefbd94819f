#pragma once
// The credits scene: the camera eases up into place, the player swipes between two pages six
// units apart, tapped credit lines open their web pages, the camera's depth pulses with the
// music, and the back key or the back button returns to the title.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"
#include "platform/tween/Ease.h"

namespace game {

class CreditsPageController : public platform::Component {
  public:
    // Page input.
    static constexpr float kPageWidth = 6.0f;   // world units between the two pages
    static constexpr float kSwipeShare = 0.3f;  // of the camera's width: flips a page
    static constexpr float kTapShare = 0.03f;   // of the camera's width: still a tap
    // Camera depth at rest, and the pulse's rule.
    static constexpr float kRestZ = -445.0f;
    static constexpr float kPulseGate = -455.0f;

    static inline Ref<CreditsPageController> instance;
    // The title camera's background, stored by the title when it leaves for the credits.
    static inline platform::Color bgColor{0, 0, 0, 1};
    // Set when the credits leave for the title; the title clears it.
    static inline bool cameFromCredits = false;

    bool isLeaving = false;
    Ref<platform::ParticleSystem> fadeToFull;
    float boomStrengh = 10.0f;
    Ref<platform::Camera> creditCam;
    Ref<platform::Camera> creditIconCam;

    // Target depth of the camera for its depth z and the music's loudness.
    static float PulseTargetZ(float z, float strengh, float boomStrengh);
    // The page anchor's x after a release with a horizontal viewport travel of dx.
    static float AnchorAfterRelease(float anchorX, float dx);

    platform::Routine CreditsSequence();
    platform::Routine SlideInput();

    // Frame-stepped wait and eased move, as the title screen uses them: progress grows by
    // frame time x time scale / duration and ends at the first frame that finds it >= 1.
    static platform::Routine WaitForExactTime(float time);
    static platform::Routine EasingCoroutine(platform::Transform* t, platform::Vector3 from,
                                             platform::Vector3 to, float duration,
                                             platform::Ease easeType, float overshoot);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // True while the page input runs (arrival done, not leaving).
    bool browsing() const { return browsing_; }

  private:
    bool browsing_ = false;
};

}  // namespace game
