#pragma once
// SineMovements: makes an object oscillate along one axis by a periodic wave: it moves, turns,
// scales or fades the object, or pushes its 2-D body. Each physics step applies only the
// change of the wave since the previous step, so the motion adds to whatever else moves the
// object.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {
class SpriteRenderer;
}

namespace QuokilGames {

class SineMovements : public platform::Component {
  public:
    enum class Wave : int { Sine = 0, Sawtooth = 1, Triangle = 2, Square = 3 };
    enum class Movement : int { Translate = 0, Rotate = 1, Scale = 2, Opacity = 3, Velocity = 4 };
    enum class Direction : int { XAxis = 0, YAxis = 1, ZAxis = 2 };

    // The wave's value at phase p (in cycles). Square is -1 in the first half of each cycle
    // and +1 in the second, so it repeats like the other waves.
    static float WaveValue(Wave wave, float p);
    static platform::Vector3 AxisVector(Direction direction);

    void Start() override;
    void FixedUpdate() override;

    Wave wave = Wave::Sine;
    Movement movement = Movement::Translate;
    Direction direction = Direction::XAxis;
    float Period = 1.0f;
    float PeriodOffset = 0.0f;
    float Magnitude = 1.0f;
    float MagnitudeRandom = 0.0f;

    float Progress = 0.0f;
    float ExactMagnitude = 0.0f;
    float ExactPeriod = 1.0f;
    float ExactPeriodOffset = 0.0f;
    platform::Vector3 DirectVector;
    platform::Ref<platform::SpriteRenderer> thisSprite;

    static constexpr float kMinimumPeriod = 0.01f;
};

}  // namespace QuokilGames
