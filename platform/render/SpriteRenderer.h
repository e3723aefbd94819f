#pragma once
// Draws a sprite at its object's transform, tinted by `color`. Sprites of one atlas with the
// same material draw together in one call.
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace platform {

class SpriteRenderer : public Renderer {
public:
    Sprite* sprite = nullptr;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

    void Emit(GeometrySink& sink, const Camera& camera) override;
    const Texture* batchTexture() const override { return sprite ? sprite->texture.get() : nullptr; }
    bool HasContent() const override { return sprite != nullptr && color.a > 0.0f; }
};

}  // namespace platform
