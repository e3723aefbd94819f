/*
 * Simulates and draws particles and ribbon trails on the CPU. For particles, LateUpdate scales the
 * frame time and hands it to Step, which ages and moves the living ones first and then emits, so a
 * newborn first moves on the following step. EmitOne places each one from the shape and the
 * system's own random stream, and the sink overload of Emit builds camera-facing quads from the
 * result. Trails keep a list of timed points, trimmed and extended in LateUpdate and widened into
 * a strip when drawn.
 */
#include "platform/render/ParticleSystem.h"

#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/GeometrySink.h"
#include "platform/render/Sprite.h"

namespace platform {

void ParticleSystem::Awake() {
    rng_ = randomSeed ? randomSeed : Random::NextUInt();
    // Xorshift never leaves a state of 0, so the + 1 keeps a zero product usable. Seeding comes
    // before Play, which already draws a number for the start delay.
    rng_ = rng_ * 0x9E3779B97F4A7C15ull + 1;
    if (main.playOnAwake) Play();
}

float ParticleSystem::Rand01() {
    // xorshift64*: fast, small and independent of the engine's source once seeded
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // The shift keeps the top 24 bits, which a float holds exactly, so the result is at least 0
    // and below 1.
    return static_cast<float>((rng_ * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1 << 24);
}

void ParticleSystem::Play() {
    // Resuming from a pause keeps the clock, the delay and the burst counts.
    if (paused_) {
        paused_ = false;
        return;
    }
    // A system that is still emitting is left alone; one that is only letting its last particles
    // die starts a new cycle and keeps them.
    if (playing_ && !stopEmitting_) return;
    playing_ = true;
    stopEmitting_ = false;
    time_ = 0;
    emitAccumulator_ = 0;
    delayLeft_ = Range(main.startDelay);
    burstCyclesDone_.assign(emission.bursts.size(), 0);
}

void ParticleSystem::Stop(ParticleSystemStopBehavior b) {
    // playing_ stays true until LateUpdate finds no particles left, even when they are cleared
    // here.
    stopEmitting_ = true;
    paused_ = false;
    if (b == ParticleSystemStopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSystem::Pause() {
    if (playing_) paused_ = true;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // At the cap the request is dropped, not queued.
    if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
    Vector3 pos, dir{0, 0, 1};
    if (shape.enabled) {
        switch (shape.shapeType) {
            case ParticleSystemShapeType::Cone: {
                // The square root spreads points evenly over the area: a draw of 0.25 gives r =
                // 0.5, the circle holding a quarter of the disc.
                float a = Rand01() * 2 * Mathf::PI, r = std::sqrt(Rand01());
                Vector2 disc{std::cos(a) * r, std::sin(a) * r};
                pos = {disc.x * shape.radius, disc.y * shape.radius, 0};
                // A particle on the rim leaves at exactly the cone angle and one at the centre
                // straight along z; 25 degrees gives a spread of about 0.466.
                float spread = std::tan(shape.angle * Mathf::Deg2Rad);
                dir = Vector3(disc.x * spread, disc.y * spread, 1).normalized();
                break;
            }
            case ParticleSystemShapeType::Circle: {
                float a = Rand01() * shape.arc * Mathf::Deg2Rad;
                float r = std::sqrt(Rand01());
                dir = {std::cos(a), std::sin(a), 0};
                pos = dir * (r * shape.radius);
                break;
            }
            case ParticleSystemShapeType::Sphere: {
                // Uniform z with a uniform angle covers the sphere's surface evenly.
                float z = Rand01() * 2 - 1, a = Rand01() * 2 * Mathf::PI,
                      s = std::sqrt(std::max(0.0f, 1 - z * z));
                dir = {s * std::cos(a), s * std::sin(a), z};
                // The cube root does the same for volume: a draw of 0.125 lands at half the
                // radius, which encloses an eighth of the ball.
                pos = dir * (std::cbrt(Rand01()) * shape.radius);
                break;
            }
            case ParticleSystemShapeType::Edge:
                pos = {(Rand01() * 2 - 1) * shape.radius, 0, 0};
                dir = {0, 1, 0};
                break;
        }
    }
    Particle p;
    float speed = Range(main.startSpeed);
    p.velocity = dir * speed;
    p.position = pos;
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        Matrix4x4 m = transform()->localToWorldMatrix();
        p.position = m.MultiplyPoint3x4(pos);
        // Only the rotation is applied, so the object's scale moves the spawn point but does not
        // change the speed.
        p.velocity = transform()->rotation() * p.velocity;
    }
    p.age = 0;
    // The floor keeps the division of age by lifetime in drawing from dividing by zero.
    p.lifetime = std::max(1e-4f, Range(main.startLifetime));
    p.size = Range(main.startSize);
    p.rotation = Range(main.startRotation);
    // One draw serves all channels, so the colour lies on the straight blend between the two ends.
    float t = Rand01();
    p.color = Color::LerpUnclamped(main.startColor.min, main.startColor.max, t);
    particles_.push_back(p);
}

void ParticleSystem::Step(float dt) {
    if (dt <= 0) return;
    // age and move
    Vector3 g{0, -9.81f * main.gravityModifier, 0};
    if (main.simulationSpace == ParticleSystemSimulationSpace::Local && main.gravityModifier != 0)
        g = Quaternion::Inverse(transform()->rotation()) * g;  // gravity pulls down in the world
    // Survivors are packed towards the front in their old order, which is also the order they are
    // drawn in.
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        particles_[w++] = p;
    }
    particles_.resize(w);

    if (!playing_ || stopEmitting_) return;
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // The part of the step past the delay still counts: 0.25 s left and a step of 1 s leave
        // 0.75 s to emit in.
        dt = -delayLeft_;
    }
    time_ += dt;
    if (emission.enabled) {
        emitAccumulator_ += Range(emission.rateOverTime) * dt;
        // The fraction is carried over: at 10 a second and 1/60 s steps, each step adds about
        // 0.167, so a particle appears roughly every sixth step.
        int n = static_cast<int>(emitAccumulator_);
        emitAccumulator_ -= static_cast<float>(n);
        Emit(n);
        if (burstCyclesDone_.size() != emission.bursts.size())
            burstCyclesDone_.assign(emission.bursts.size(), 0);
        for (size_t b = 0; b < emission.bursts.size(); ++b) {
            const auto& burst = emission.bursts[b];
            // One long step can fire several cycles. Time 1, interval 0.5 and 3 cycles fire at 1,
            // 1.5 and 2, each on the first step whose clock has passed that moment.
            while (burstCyclesDone_[b] < std::max(1, burst.cycles)) {
                float at = burst.time + burstCyclesDone_[b] * std::max(0.01f, burst.repeatInterval);
                if (at >= time_) break;
                Emit(burst.count);
                ++burstCyclesDone_[b];
            }
        }
    }
    if (time_ >= main.duration) {
        if (main.loop) {
            // The overshoot carries into the next loop: 5.01 with a duration of 5 becomes 0.01.
            // The lower bound avoids a zero divisor.
            time_ = std::fmod(time_, std::max(1e-3f, main.duration));
            burstCyclesDone_.assign(emission.bursts.size(), 0);
        } else {
            stopEmitting_ = true;
        }
    }
}

// Long spans are cut into steps of at most 1/60 s, so 0.04 s runs as two full steps and one of
// about 0.0067. Pause and simulationSpeed are not consulted here.
void ParticleSystem::Simulate(float t) {
    const float step = 1.0f / 60.0f;
    while (t > 0) {
        Step(std::min(step, t));
        t -= step;
    }
}

void ParticleSystem::LateUpdate() {
    if (paused_) return;
    float dt =
        (main.useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime) * main.simulationSpeed;
    Step(dt);
    if (stopEmitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Emit(GeometrySink& sink, const Camera& camera) {
    Material* m = sharedMaterial();
    Texture* tex = m->mainTexture();
    Vector4 uv{0, 0, 1, 1};
    if (sprite && sprite->texture) tex = sprite->texture.get(), uv = sprite->uv();
    sink.SetState(m, tex ? tex : Texture::White().get());
    Vector3 right = camera.transform()->right(), up = camera.transform()->up();
    bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    Matrix4x4 toWorld = transform()->localToWorldMatrix();
    Vector3 scale = transform()->lossyScale();
    // World-space particles keep their size whatever the object's scale; local ones follow its x
    // scale.
    float sizeScale = local ? std::fabs(scale.x) : 1.0f;
    for (const Particle& p : particles_) {
        float life = p.age / p.lifetime;
        Color c = p.color;
        if (colorOverLifetime.enabled)
            c = c * Color::LerpUnclamped(colorOverLifetime.start, colorOverLifetime.end, life);
        float size = p.size * sizeScale;
        if (sizeOverLifetime.enabled)
            size *= Mathf::LerpUnclamped(sizeOverLifetime.start, sizeOverLifetime.end, life);
        Vector3 centre = local ? toWorld.MultiplyPoint3x4(p.position) : p.position;
        float h = size * 0.5f;
        Vector3 r = right * h, u = up * h;
        if (p.rotation != 0) {
            // The minus sign makes positive degrees turn clockwise on screen.
            float a = -p.rotation * Mathf::Deg2Rad, cs = std::cos(a), sn = std::sin(a);
            Vector3 r2 = r * cs + u * sn, u2 = u * cs - r * sn;
            r = r2, u = u2;
        }
        const Vector3 q[4] = {centre - r - u, centre + r - u, centre + r + u, centre - r + u};
        sink.AddQuad(q, uv, c);
    }
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // Without this, a re-enabled trail could stretch from where the object was when disabled.
    points_.clear();
}

void TrailRenderer::LateUpdate() {
    // Points are stored oldest first, so trimming stops at the first live one. It precedes the
    // emitting test so that a trail switched off still fades.
    float now = Time::time;
    while (!points_.empty() && now - points_.front().bornAt > time) points_.erase(points_.begin());
    if (!emitting) return;
    Vector3 p = transform()->position();
    if (points_.empty() || (points_.back().position - p).magnitude() >= minVertexDistance)
        points_.push_back({p, now});
}

void TrailRenderer::Emit(GeometrySink& sink, const Camera& camera) {
    Material* m = sharedMaterial();
    Texture* tex = m->mainTexture();
    sink.SetState(m, tex ? tex : Texture::White().get());
    // the head follows the object between dropped points
    std::vector<Point> pts = points_;
    Vector3 head = transform()->position();
    // A head within 1e-5 units of the last point is left out, as a segment of no length has no
    // direction to widen.
    if (emitting && (pts.empty() || (pts.back().position - head).sqrMagnitude() > 1e-10f))
        pts.push_back({head, Time::time});
    if (pts.size() < 2) return;
    Vector3 view = camera.transform()->forward();
    size_t n = pts.size();
    uint32_t base;
    Vertex* v = sink.AddVertices(static_cast<uint32_t>(n * 2), base);
    for (size_t i = 0; i < n; ++i) {
        // The last point has no successor and reuses the segment before it, hence the minimum of
        // two points.
        Vector3 dir = i + 1 < n ? pts[i + 1].position - pts[i].position
                                : pts[i].position - pts[i - 1].position;
        // Perpendicular to both the path and the view, so the ribbon's flat side faces the camera.
        Vector3 side = Vector3::Cross(dir, view).normalized();
        // A `time` of 0 or less counts as fully aged, which avoids the division.
        float age = time > 0 ? Mathf::Clamp01((Time::time - pts[i].bornAt) / time) : 1.0f;
        float w = Mathf::LerpUnclamped(startWidth, endWidth, age) * 0.5f;
        Color c = Color::LerpUnclamped(startColor, endColor, age);
        // u is 0 at the oldest point and 1 at the head.
        float u = static_cast<float>(i) / (n - 1);
        Vector3 a = pts[i].position + side * w, b = pts[i].position - side * w;
        v[2 * i] = {a.x, a.y, a.z, u, 0, c.r, c.g, c.b, c.a};
        v[2 * i + 1] = {b.x, b.y, b.z, u, 1, c.r, c.g, c.b, c.a};
    }
    std::vector<uint32_t> idx;
    idx.reserve((n - 1) * 6);
    for (uint32_t i = 0; i + 1 < n; ++i) {
        // Each point owns vertices 2i and 2i + 1, so segment 1 gives triangles 2, 3, 5 and 2, 5,
        // 4.
        uint32_t a = 2 * i;
        idx.insert(idx.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
    sink.AddIndices(idx.data(), static_cast<uint32_t>(idx.size()), base);
}

}  // namespace platform
