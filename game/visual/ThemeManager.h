#pragma once
// A song's theme: its music, colour-cycle parameters, material alphas, bloom settings and the
// decorations that follow the avatar.
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class PostEffectManager;

class ThemeManager : public platform::Component {
  public:
    static inline Ref<ThemeManager> script;

    platform::Color alphaColor{1, 1, 1, 1};
    Ref<platform::GameObject>
        childToGameController;  // re-parented by the run and the song switcher
    Clip music;
    float colorMinLength = 0.2f;
    float colorMaxLength = 0.8f;
    float v = 7.0f;
    MaterialRef visualizerMaterial;
    float audioEffectAlpha = 0.5f;
    MaterialRef glowA;
    float glowDownAlpha = 0.5f;
    MaterialRef glowB;
    float glowUpAlpha = 0.5f;
    platform::Color backgroundColorFrom{0, 0, 0, 1};
    platform::Color backgroundColorTo{1, 1, 1, 1};
    Ref<platform::Blur> blur;
    float bloomRate = 1.0f;
    float backgroundColorRatio = 0.1f;
    bool isHasStartColor = true;
    float colorAngle = 0.0f;
    float spectrumRatio = 1.0f;
    float smoothRatio = 1.0f;
    Ref<platform::ParticleSystem> stompPar;
    Ref<platform::Bloom> bloom;
    Ref<platform::TrailRenderer> _trail;
    Ref<PostEffectManager> postEfeectController;
    std::vector<Ref<platform::ParticleSystem>> _particles;
    Ref<platform::SpriteRenderer> _sprite;

    void Initialize();
    void ActiveSprite(bool isActive);
    void ActiveTrail(bool isActive);
    void ActiveParticles(bool isActive);

    // The bloom threshold for a base threshold and the spectrum's second bin: louder low-mid
    // frequencies raise it and thin the glow; kept below 1 so something can still glow.
    static float BloomThreshold(float base, float spectrum1, float bloomRate);

    void Awake() override;
    void Update() override;
};

}  // namespace game
