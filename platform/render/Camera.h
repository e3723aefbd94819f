#pragma once
// Camera: draws the renderers on the layers of its culling mask into its viewport rectangle,
// orthographic or perspective, looking along its transform's forward (+z) axis. Cameras draw in
// order of `depth` (lower first); post effects (Bloom, Blur) on the camera's object process the
// frame once the camera has drawn. Screen points are window pixels from the bottom-left, as
// Input reports them; `z` of a screen point is the distance in front of the camera.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
  public:
    bool orthographic = true;
    float orthographicSize = 5.0f;  // half the view's height in world units
    float fieldOfView = 60.0f;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Rect rect{0, 0, 1, 1};  // viewport, fractions of the screen
    float depth = 0.0f;
    uint32_t cullingMask = 0xffffffffu;
    // Only the drawn view: an offset from the camera's position and, when above 0, an
    // orthographic size that replace the camera's own for drawing. Everything that converts
    // points (screen to world and back) keeps the camera's own placement, so a view calmed
    // for the player changes nothing the game computes from its camera.
    Vector3 drawOffset;
    float drawOrthographicSize = 0.0f;

    // The first enabled camera tagged "MainCamera" on an active object, or null.
    static Camera* main();
    // Enabled cameras on active objects, in drawing order.
    static std::vector<Camera*> allCameras();

    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to camera space (right-handed, looking down -z, as GL expects), as drawn.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    void OnEnable() override;
    void OnDisable() override;

    uint64_t registrationOrder() const { return order_; }

  private:
    uint64_t order_ = 0;
};

}  // namespace platform
