#pragma once
// CanvasRenderer: draws a canvas's graphics through the renderer's batched geometry. Put it on
// the canvas object, on a layer that a camera draws (the UI camera). Graphics are drawn in
// hierarchy order (later siblings on top), tinted by their canvas groups' alpha. An overlay
// canvas's pixel positions are placed in front of the camera that draws it.
#include "platform/render/Renderer.h"

namespace platform::ui {

class CanvasRenderer : public Renderer {
  public:
    void Emit(GeometrySink& sink, const Camera& camera) override;
    Material* DefaultMaterial() const override;
    // Quads written in the last Emit (tests and stats).
    int lastQuadCount() const { return lastQuads_; }

  private:
    int lastQuads_ = 0;
};

}  // namespace platform::ui
