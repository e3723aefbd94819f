#pragma once
// The avatar: jump from a platform, stomp in slow motion, dive onto the next platform. It owns
// the game's time scale, the music filter during stomps and the landing and hot-spot effects.
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class GameController;
class Plat;
class CameraShake;
class InvertController;
class DistortionWave;
class TutorialText;

// One of the avatar's two bodies (normal and big) with its voice set; data only.
class PlayerPerformer : public platform::Component {
  public:
    std::vector<Clip> jumpVoice, stompVoice, hitVoice, chargeVoice, landingVoice, gameOverVoice,
        gameStartVoice, highScoreVoice, newRecord;
    Clip comboHighVoice, climaxHintVoice, gameTitleVoice;
    Ref<platform::ParticleSystem> focusPar;
};

class PlayerBehavior : public platform::Component {
  public:
    static inline Ref<PlayerBehavior> instance;
    static inline Ref<PlayerPerformer> performer;
    static inline Ref<platform::ParticleSystem> parJump;
    static inline const platform::Prefab* tweenEffect = nullptr;

    bool isInAir = false;
    bool isStomped = false;
    bool slowMotion = false;
    float slowTimeLeft = 99999.0f;
    platform::Vector3 faceAngle;
    bool isFocus = true;
    float lowPassWaitTime = 0.0f;
    int outStandingQue = 0;

    Ref<PlayerPerformer> performerSource[2];
    Ref<platform::Camera> cam;
    MaterialRef ringMaterial;
    Clip stomp, blast, hitWall, hotSpotSFX;
    std::vector<Clip> hotSpotAudio, scoreVoice, outStanding;
    Ref<platform::ParticleSystem> climaxPar, climaxEnd, hotSpotPar, highScorePar, crushPar,
        glowWave, charge, loop;
    Ref<CameraShake> shakeController;
    Ref<InvertController> invertColor;
    Ref<GameController> game;
    Ref<TutorialText> tutText;
    Ref<DistortionWave> distortion;
    Ref<platform::Collider2D> colliderComponent;
    Ref<platform::Rigidbody2D> rigidbodyComponent;
    Ref<platform::GameObject> doubleSize;  // carries a TextMesh
    Ref<platform::ParticleSystem> doubleSizeParticle;
    Clip doubleSizeAudio;

    void Init();
    void Jump();
    void Stomp();
    void Release();
    void Press() {
        Stomp();
        Jump();
    }
    void AutoJump() { Jump(); }
    void OnHotSpot(Plat* other);
    void Packed();
    void InitPerformer(bool isBigbuddy);
    platform::Routine DoubleSizeAnimation();

    // A short pick: an index uniform in 0..count-2, so the last clip of a longer list never plays.
    static const Clip* ShortPick(const std::vector<Clip>& list);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnCollisionEnter2D(const platform::Collision2D& c) override;
    void OnCollisionStay2D(const platform::Collision2D& c) override;
};

}  // namespace game
