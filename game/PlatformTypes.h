#pragma once
// Engine types the game's headers refer to. Headers only hold handles to them; the sources
// include the engine headers they use.
#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {
class Component;
class GameObject;
class Transform;
class Camera;
class SpriteRenderer;
class MeshRenderer;
class Material;
class Sprite;
class ParticleSystem;
class TextMesh;
class TrailRenderer;
class Bloom;
class Blur;
class VideoPlayer;
class Rigidbody2D;
class Collider2D;
class AudioSource;
class AudioClip;
class AudioLowPassFilter;
class AudioMixerGroup;
class AudioMixerSnapshot;
class Prefab;
struct Collision2D;
}  // namespace platform

namespace game {
using platform::Ref;
using Clip = std::shared_ptr<platform::AudioClip>;
using MaterialRef = std::shared_ptr<platform::Material>;
using MixerGroupRef = std::shared_ptr<platform::AudioMixerGroup>;
}  // namespace game
