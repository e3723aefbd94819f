#pragma once
// The renderer's own test scene: a playfield camera with bloom, sprites from a procedural
// atlas, texts, particle systems, a trail and a UI camera. Used by the demo executable and
// the benchmarks.
#include <vector>

namespace platform {
class Camera;
class ParticleSystem;
class SpriteRenderer;
class TextMesh;
}  // namespace platform

namespace render_demo {

struct DemoOptions {
    int sprites = 120;
    int texts = 4;
    int particleSystems = 3;
    bool bloom = true;
    bool cheapBloom = false;  // quarter-resolution bloom, as the game's themes use it
    bool background = true;   // a full-screen gradient behind everything
    bool extras = true;       // platforms, the avatar with its trail, the UI camera and label
};

struct DemoScene {
    platform::Camera* camera = nullptr;
    std::vector<platform::SpriteRenderer*> sprites;
    std::vector<platform::TextMesh*> texts;
    std::vector<platform::ParticleSystem*> particles;
};

// Builds the scene in the active engine scene.
DemoScene BuildDemoScene(const DemoOptions& options);
// Moves things a little (call once per frame).
void AnimateDemoScene(DemoScene& scene, float time);

}  // namespace render_demo
