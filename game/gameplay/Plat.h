#pragma once
// A platform, its hot spot, its sideways sine motion and the crusher that swallows it.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class PlayerBehavior;
class GameController;
class HotSpot;

class RigidbodySineBehavior : public platform::Component {
public:
    float magnitude = 0.0f;
    float period = 1.0f;
    float progress = 0.0f;
    float vScale = 0.0f;  // authored start: the motion eases in
    Ref<platform::Rigidbody2D> rigidbodyComponent;

    void Do(float delta);
    static float CaculateDelta(float from, float to);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
};

class Plat : public platform::Component {
public:
    bool isStomped = false;
    int platID = 0;
    Ref<PlayerBehavior> player;
    Ref<RigidbodySineBehavior> sin;
    Ref<HotSpot> hotSpotScript;
    Ref<platform::Rigidbody2D> rigidbodyComponent;
    Ref<platform::Collider2D> coll;
    Ref<platform::MeshRenderer> meshRenderer;
    Ref<GameController> gameController;
    Clip recycleSFX;
    Ref<platform::ParticleSystem> dyingPar;

    void RecyclePlat();
    void SpawnHotSpot();

    // The recycle formulas at score s: base width c, and the random factor's range and knee.
    static float BaseWidth(int s);
    struct Spread {
        float lo, hi, knee;
    };
    static Spread RandomSpread(int s);
    static float Period(float c, float r) { return (1.5f / (0.7f * c + 0.3f) + 0.5f) * r; }
    static bool CarriesHotSpot(int platID) { return platID % 10 == 0 || platID % 50 == 5; }

    void Awake() override;
    void Update() override;
};

class HotSpot : public platform::Component {
public:
    bool available() const { return available_; }
    void SetAvailable(bool isAvailable);
    bool CheckHotSpot(PlayerBehavior* player);
    void PlayAll();
    void StopAll();

    Ref<Plat> ownerPlat;
    std::vector<Ref<platform::ParticleSystem>> par;

    void Awake() override;
    void Update() override;

private:
    bool available_ = false;
};

class Crusher : public platform::Component {
public:
    static inline Ref<Crusher> crusher;
    float pitch = 0.1f;
    bool eating = false;
    platform::Vector3 size;

    void Start() override;
    void Update() override;
};

}  // namespace game
