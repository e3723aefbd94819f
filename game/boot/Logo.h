#pragma once
// The maker's logo: a short zoom of the camera with the logo's sound while "Title" loads in
// the background; then the music, sound-effect and colour components are enabled and the
// title may appear.
#include <memory>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace platform {
class AsyncOperation;
}

namespace game {

class Logo : public platform::Component {
  public:
    static constexpr float kZoomSeconds = 1.1f;
    static constexpr float kHoldSeconds = 1.1f;
    static constexpr float kFadeOutSeconds = 0.5f;
    // Share of the zoom after which the logo's sound starts.
    static constexpr float kSoundAt = 0.1f;

    Ref<platform::ParticleSystem> fadeIn, fadeOut;
    Ref<platform::AudioSource> developer;
    // Orthographic size of the camera at the start and at the end of the zoom (authored).
    float startOrthographic = 6.0f;
    float endOrthographic = 5.0f;
    Ref<platform::SpriteRenderer> lomo;
    Ref<platform::Camera> cam;

    // Uniform scale of the logo picture for a screen of shape factor `screenRatioAdjust`.
    static float LogoScale(float screenRatioAdjust);
    // Orthographic size at zoom progress p (0..1 over the zoom).
    float ZoomSize(float p) const;

    platform::Routine LogoSequence();

    void Start() override;
    void Update() override;

    // True once the sequence has enabled the shared components and released the title.
    bool finished() const { return finished_; }

  private:
    std::shared_ptr<platform::AsyncOperation> titleLoad_;
    bool finished_ = false;
};

}  // namespace game
