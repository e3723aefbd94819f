#pragma once
// A platform: recycled to the top with a new width, speed and perhaps a hot spot once it
// leaves the bottom of the screen.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class PlayerBehavior;
class GameController;
class HotSpot;
class RigidbodySineBehavior;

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

}  // namespace game
