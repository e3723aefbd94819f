#pragma once
// The small builders every scene and template of the content uses: objects under a parent,
// pictures, texts, buttons with their touch area and sounds, and the two common shapes of
// particle effect.
#include <string>

#include "content/Library.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace platform {
class ParticleSystem;
class SpriteRenderer;
class TextMesh;
}  // namespace platform

namespace content {

// A new object at `local` under `parent` (a root object when there is none).
platform::GameObject* Make(const std::string& name, platform::Vector3 local = {},
                           platform::Transform* parent = nullptr);
inline platform::GameObject* Node(platform::Transform* parent, const std::string& name,
                                  platform::Vector3 local = {}) {
    return Make(name, local, parent);
}

// A sprite of the atlases (or a given one) at a uniform scale.
platform::SpriteRenderer* Picture(platform::GameObject& go, const std::string& art, float size,
                                  int order = 0, platform::Color color = platform::Color::white());
platform::SpriteRenderer* Picture(platform::GameObject& go, platform::Sprite* sprite, float size,
                                  int order, platform::Color color = platform::Color::white());

// A button's touch area: a trigger, so that it answers the touch test but never stands in the
// way of a body.
void AddTouchArea(platform::GameObject& go);

// A full-screen plain sprite (the view is 4.5 by 8 units).
void Cover(platform::GameObject& go, platform::Color color);

// A centred text of the game's font.
platform::TextMesh* Label(platform::Transform* parent, const std::string& name,
                          const std::string& text, platform::Vector3 local, float size);

// The press and release sounds every button makes.
std::vector<game::Clip> PressSounds();
std::vector<game::Clip> ReleaseSounds();

// An icon button on a page: its picture, touch area and sounds.
template <class Button>
Button* MakeButton(platform::Transform* page, const std::string& name, const std::string& art,
                   platform::Vector3 local, float size) {
    platform::GameObject* go = Node(page, name, local);
    Picture(*go, art, size, 10);
    AddTouchArea(*go);
    auto* b = go->AddComponent<Button>();
    b->pressedSfx = PressSounds();
    b->releasedSfx = ReleaseSounds();
    return b;
}

// A one-shot burst of soft sparks, the common shape of the game's particle effects, and a
// steady stream of the same.
platform::ParticleSystem* AddBurst(platform::GameObject& go, int count, float speed, float lifetime,
                                   float size, platform::Color color, float radius = 0.2f);
platform::ParticleSystem* AddStream(platform::GameObject& go, float rate, float speed,
                                    float lifetime, float size, platform::Color color,
                                    float radius = 0.2f);

}  // namespace content
