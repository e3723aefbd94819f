/*
 * Small builders that scenes use to assemble game objects: each makes or takes an object, adds a
 * component with the game's usual settings and mostly returns it for further changes. Art and
 * sounds come from Library, so a missing one is handled there.
 */
#include "content/Parts.h"

#include "platform/physics/BoxCollider2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace content {

using namespace platform;

GameObject* Make(const std::string& name, Vector3 local, Transform* parent) {
    GameObject* go = GameObject::Create(name);
    // Attached without keeping the world position, then placed by local coordinates; with no
    // parent, `local` is the place in the world.
    if (parent) go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(local);
    return go;
}

SpriteRenderer* Picture(GameObject& go, Sprite* sprite, float size, int order, Color color) {
    auto* sr = go.AddComponent<SpriteRenderer>();
    sr->sprite = sprite;
    sr->color = color;
    sr->sortingOrder = order;
    // Sets the scale of the whole object, so children added to it grow or shrink as well.
    go.transform()->SetLocalScale({size, size, 1});
    return sr;
}

SpriteRenderer* Picture(GameObject& go, const std::string& art, float size, int order,
                        Color color) {
    return Picture(go, Library::Art(art), size, order, color);
}

void AddTouchArea(GameObject& go) {
    auto* box = go.AddComponent<BoxCollider2D>();
    // One unit before scaling: on an object that Picture scaled to 0.8, the area is 0.8 by 0.8.
    box->size = {1.0f, 1.0f};
    box->isTrigger = true;
}

void Cover(GameObject& go, Color color) {
    auto* sr = go.AddComponent<SpriteRenderer>();
    sr->sprite = Sprites::WhiteSquare();
    sr->color = color;
    go.transform()->SetLocalScale({5.0f, 9.0f, 1});
}

TextMesh* Label(Transform* parent, const std::string& name, const std::string& text, Vector3 local,
                float size) {
    GameObject* go = Node(parent, name, local);
    auto* t = go->AddComponent<TextMesh>();
    t->text = text;
    t->anchor = TextAnchor::MiddleCenter;
    t->alignment = TextAlignment::Center;
    t->characterSize = size;
    // Fixed for all labels; `size` changes the character size instead.
    t->fontSize = 64;
    t->sortingOrder = 20;
    return t;
}

std::vector<game::Clip> PressSounds() {
    return {Library::Sfx("button_press_0"), Library::Sfx("button_press_1")};
}
std::vector<game::Clip> ReleaseSounds() {
    return {Library::Sfx("button_release_0"), Library::Sfx("button_release_1")};
}

// Emits `count` particles at time 0 once played; playOnAwake is off, so the caller starts it.
ParticleSystem* AddBurst(GameObject& go, int count, float speed, float lifetime, float size,
                         Color color, float radius) {
    auto* ps = go.AddComponent<ParticleSystem>();
    ps->sprite = Library::SoftParticle();
    ps->main.loop = false;
    ps->main.duration = lifetime;
    ps->main.playOnAwake = false;
    // Each range runs up to the given value: a lifetime of 0.5 gives particles living 0.3 to 0.5
    // s.
    ps->main.startLifetime = MinMaxCurve(lifetime * 0.6f, lifetime);
    ps->main.startSpeed = MinMaxCurve(speed * 0.5f, speed);
    ps->main.startSize = MinMaxCurve(size * 0.6f, size);
    ps->main.startColor = MinMaxGradient(color);
    // Particles already out stay where they are when the object moves on.
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->emission.rateOverTime = MinMaxCurve(0.0f);
    ps->emission.bursts = {ParticleBurst{0.0f, count}};
    ps->shape.shapeType = ParticleSystemShapeType::Circle;
    ps->shape.radius = radius;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.start = Color::white();
    ps->colorOverLifetime.end = Color(1, 1, 1, 0);
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.start = 1.0f;
    ps->sizeOverLifetime.end = 0.2f;
    return ps;
}

// Reuses the burst's look and replaces its emission with a steady, looping rate. It keeps
// playOnAwake off, so a stream has to be started too.
ParticleSystem* AddStream(GameObject& go, float rate, float speed, float lifetime, float size,
                          Color color, float radius) {
    ParticleSystem* ps = AddBurst(go, 0, speed, lifetime, size, color, radius);
    ps->main.loop = true;
    // AddBurst left one burst of 0 particles here.
    ps->emission.bursts.clear();
    ps->emission.rateOverTime = MinMaxCurve(rate);
    return ps;
}

}  // namespace content
