/*
 * Turns physics time into a phase and applies the resulting change of a wave to the object. Start
 * has to run first, because it fixes the amplitude, period and starting phase that FixedUpdate
 * works with; later edits to Magnitude or Period change nothing. FixedUpdate advances Progress,
 * takes the difference between two WaveValue results along the chosen axis and applies it as the
 * selected movement.
 */
#include "utility/motion/SineMovements.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"

namespace QuokilGames {

using platform::Vector3;

float SineMovements::WaveValue(Wave wave, float p) {
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(std::sin(2.0 * platform::Mathf::PI * p));
        case Wave::Sawtooth:
            return std::fmod(p, 1.0f);
        case Wave::Triangle:
            // Rises and falls over two units of p: 0.5 gives 0.5, 1 gives 1, 1.5 gives 0.5 again.
            return 1.0f - std::fabs(std::fmod(p, 2.0f) - 1.0f);
        case Wave::Square: {
            // Per cycle; a negative phase (a negative offset) counts from its own cycle start.
            float cycle = std::fmod(p, 1.0f);
            // For example -0.25 becomes 0.75, which lies in the +1 half.
            if (cycle < 0.0f) cycle += 1.0f;
            return cycle >= 0.5f ? 1.0f : -1.0f;
        }
    }
    return 0.0f;
}

Vector3 SineMovements::AxisVector(Direction direction) {
    switch (direction) {
        case Direction::XAxis:
            return {1, 0, 0};
        case Direction::YAxis:
            return {0, 1, 0};
        case Direction::ZAxis:
            return {0, 0, 1};
    }
    return {};
}

void SineMovements::Start() {
    ExactMagnitude = Magnitude + platform::Random::Range(-1.0f, 1.0f) * MagnitudeRandom;
    // FixedUpdate divides by this value, so a zero or negative Period is raised to the minimum.
    ExactPeriod = Period < kMinimumPeriod ? kMinimumPeriod : Period;
    ExactPeriodOffset = PeriodOffset;
    Progress = std::fmod(PeriodOffset / ExactPeriod, 1.0f);
    thisSprite = GetComponent<platform::SpriteRenderer>();
}

void SineMovements::FixedUpdate() {
    const float a = Progress;
    Progress = a + platform::Time::deltaTime / ExactPeriod;  // the physics step
    // A square wave going from phase 0.49 to 0.51 with magnitude 2 gives one step of (1 - -1) * 2
    // = 4, then zero until the cycle ends.
    DirectVector =
        AxisVector(direction) * ((WaveValue(wave, Progress) - WaveValue(wave, a)) * ExactMagnitude);
    platform::Transform* t = transform();
    switch (movement) {
        case Movement::Translate:
            t->Translate(DirectVector, platform::Space::Self);
            break;
        case Movement::Rotate:
            t->Rotate(DirectVector, platform::Space::Self);
            break;
        case Movement::Scale:
            t->SetLocalScale(t->localScale() + DirectVector);
            break;
        case Movement::Opacity:
            // Opacity and Velocity read just the x component, so with the Y or Z axis they add
            // zero.
            if (platform::SpriteRenderer* sprite = thisSprite.get())
                sprite->color.a += DirectVector.x;
            break;
        case Movement::Velocity:
            if (auto* body = GetComponent<platform::Rigidbody2D>())
                body->MovePosition(body->position() + platform::Vector2(DirectVector.x, 0.0f));
            break;
    }
}

}  // namespace QuokilGames
