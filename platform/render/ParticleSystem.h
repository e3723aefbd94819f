#pragma once
// A CPU particle system in the manner of the common engines' Shuriken: modules with the
// familiar names (main, emission, shape, colorOverLifetime, sizeOverLifetime), one draw call per
// system. Each system draws from its own random stream, seeded from the engine's seeded source
// when the system wakes, so a seeded run repeats exactly and particles never disturb the
// game's own random sequence after that.
//
// Shapes follow the engine convention: a Cone emits along the local +z axis (rotate the
// object by (-90, 0, 0) to emit upward in a 2D view), a Circle lies in the local xy plane and
// emits outward, a Sphere emits in all directions, an Edge is a segment along local x that
// emits along local +y. Particles face the camera.
#include <cstdint>
#include <vector>

#include "platform/render/Renderer.h"

namespace platform {

class Sprite;

// A constant, or uniformly random between two constants per particle.
struct MinMaxCurve {
    float min = 0, max = 0;
    MinMaxCurve() = default;
    MinMaxCurve(float v) : min(v), max(v) {}
    MinMaxCurve(float lo, float hi) : min(lo), max(hi) {}
    float constant() const { return max; }
};

// A colour, or uniformly random between two colours per particle.
struct MinMaxGradient {
    Color min = Color::white(), max = Color::white();
    MinMaxGradient() = default;
    MinMaxGradient(Color c) : min(c), max(c) {}
    MinMaxGradient(Color a, Color b) : min(a), max(b) {}
    Color color() const { return max; }
};

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShapeType { Cone, Circle, Sphere, Edge };
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleBurst {
    float time = 0;
    int count = 0;
    int cycles = 1;
    float repeatInterval = 0.01f;
};

class ParticleSystem : public Renderer {
  public:
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        MinMaxCurve startDelay{0.0f};
        MinMaxCurve startLifetime{5.0f};
        MinMaxCurve startSpeed{5.0f};
        MinMaxCurve startSize{1.0f};
        MinMaxCurve startRotation{0.0f};  // degrees
        MinMaxGradient startColor{Color::white()};
        float gravityModifier = 0.0f;  // x 9.81 units/s^2 downward
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        float simulationSpeed = 1.0f;
        bool useUnscaledTime = false;
        bool playOnAwake = true;
        int maxParticles = 1000;
    } main;
    struct EmissionModule {
        bool enabled = true;
        MinMaxCurve rateOverTime{10.0f};
        std::vector<ParticleBurst> bursts;
    } emission;
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float angle = 25.0f;  // cone half-angle, degrees
        float radius = 1.0f;
        float arc = 360.0f;  // circle
    } shape;
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Color start = Color::white(), end = Color::white();  // multiplied into the start colour
    } colorOverLifetime;
    struct SizeOverLifetimeModule {
        bool enabled = false;
        float start = 1.0f, end = 1.0f;  // multipliers of the start size
    } sizeOverLifetime;
    uint32_t randomSeed = 0;  // 0: take one from Random when the system wakes

    void Play();
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause();
    void Clear();
    // Emits n particles at once, also while stopped.
    void Emit(int count);
    // Advances the simulation by t seconds (tests, warm-up).
    void Simulate(float t);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    bool isEmitting() const { return playing_ && !stopEmitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }

    // Each particle's image: a sprite of an atlas, whose rectangle it shows, so that particles
    // are drawn in one call with the sprites of that atlas next to them in the drawing order;
    // none, the material's main texture whole (texture scale and offset apply either way).
    Sprite* sprite = nullptr;

    void Awake() override;
    void LateUpdate() override;
    void Emit(GeometrySink& sink, const Camera& camera) override;
    bool HasContent() const override { return !particles_.empty(); }
    Material* DefaultMaterial() const override { return DefaultMaterials::Particle(); }

  private:
    struct Particle {
        Vector3 position, velocity;
        float age, lifetime, size, rotation;
        Color color;
    };
    float Rand01();
    float Range(const MinMaxCurve& c) { return c.min + (c.max - c.min) * Rand01(); }
    void EmitOne();
    void Step(float dt);

    std::vector<Particle> particles_;
    bool playing_ = false, paused_ = false, stopEmitting_ = false;
    float time_ = 0, emitAccumulator_ = 0, delayLeft_ = 0;
    std::vector<int> burstCyclesDone_;
    uint64_t rng_ = 0;
};

// A ribbon behind a moving object: points are dropped as the object moves and fade out after
// `time` seconds; width and colour run from start (at the object) to end (the oldest point).
class TrailRenderer : public Renderer {
  public:
    float time = 5.0f;
    float startWidth = 1.0f, endWidth = 0.0f;
    Color startColor = Color::white(), endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;

    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }

    void LateUpdate() override;
    void OnEnable() override;
    void Emit(GeometrySink& sink, const Camera& camera) override;
    bool HasContent() const override { return !points_.empty(); }

  private:
    struct Point {
        Vector3 position;
        float bornAt;
    };
    std::vector<Point> points_;
};

}  // namespace platform
