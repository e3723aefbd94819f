#pragma once
// Image effects on a camera: components on the camera's object that process the frame once the
// camera has drawn (before cameras of greater depth draw over it, so a UI camera stays sharp).
// Each is switched by its enabled flag and may change every frame.
#include "platform/core/Component.h"

namespace platform {

class PostEffectPass;

class PostEffect : public Component {
  public:
    // Called by the renderer with the frame so far.
    virtual void Render(PostEffectPass& pass) = 0;
};

enum class BloomScreenBlendMode { Screen, Add };
enum class BloomQuality { Cheap, High };

// Glow around bright parts: the parts of the frame brighter than `threshold` are blurred and
// blended back on top. The cheap mode works at a quarter of the resolution, High at half.
class Bloom : public PostEffect {
  public:
    float threshold = 0.25f;  // 0..1; colour above it per channel glows
    float intensity = 0.75f;
    float blurSize = 1.0f;  // spread of the blur, in (downsampled) pixels per tap
    int blurIterations = 1;
    BloomScreenBlendMode screenBlendMode = BloomScreenBlendMode::Add;
    BloomQuality quality = BloomQuality::High;

    // The passes it draws for a frame of this size: the bright part taken at 1/div of the
    // frame, halved down to 1/grid, and blurred there `iterations` times each way.
    struct Plan {
        int div = 2, grid = 2, iterations = 1;
    };
    Plan PlanFor(int frameWidth, int frameHeight) const;
    void Render(PostEffectPass& pass) override;
};

// Blurs the whole frame: `iterations` separable passes at half resolution, `blurSpread` pixels
// apart. "Hidden/BlurEffectConeTap" is its shader's name.
class Blur : public PostEffect {
  public:
    int iterations = 3;
    float blurSpread = 0.6f;
    std::string shaderName = "Hidden/BlurEffectConeTap";

    void Render(PostEffectPass& pass) override;
};

}  // namespace platform
